// Alert, URL, window mode, cursor and exit.
#include "System.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "Internal.h"

// Keeps one process-wide state for modal alerts, the window mode, the cursor, the exit flag and
// spawned URL openers, and answers the game's calls from it. An alert is a group of shapes on the
// overlay plus a record in a list; a touch on a button and pressAlertButton both end in the same
// press routine, which finds the record by id. URLs are checked before a helper process is
// started, and its pid stays listed until reapChildren collects it. resetSystem clears the alerts
// and flags, but leaves helpers that are still running on the list.
extern char** environ;

namespace plat::sys {

namespace {

struct Alert {
    int id;
    GroupPtr group;
    // Upper bound for pressAlertButton, whose indexes run from 1 to this count.
    size_t buttons;
    std::function<void(int)> onButton;
};

struct SystemState {
    std::vector<Alert> alerts;
    int nextAlertId = 1;
    WindowMode mode = WindowMode::Normal;
    bool cursor = true;
    bool exit = false;
    std::vector<pid_t> children;
};

SystemState& ss() {
    // Allocated once and never freed, so code running during static destruction can still use it.
    static auto* s = new SystemState;
    return *s;
}

// The modal goes before its callback runs, so the callback may show another.
void press(int alertId, int index) {
    auto& s = ss();
    auto it = std::find_if(s.alerts.begin(), s.alerts.end(), [&](const Alert& a) { return a.id == alertId; });
    if (it == s.alerts.end()) return;
    // Callback and group are copied out because the erase destroys the record that holds them. An
    // id no longer listed returns before this, so a second press of the same alert does nothing.
    auto cb = it->onButton;
    auto g = it->group;
    s.alerts.erase(it);
    g->removeSelf();
    if (cb) cb(index);
}

std::string printable(const std::string& s) {
    std::string out;
    // Cuts to 200 bytes and turns each byte outside printable ASCII into '?', so a refused URL
    // with a line break still logs as one line.
    for (unsigned char c : s.substr(0, 200)) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

int showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttonsIn,
              std::function<void(int)> onButton) {
    auto& s = ss();
    std::vector<std::string> buttons = buttonsIn.empty() ? std::vector<std::string>{"OK"} : buttonsIn;
    int id = s.nextAlertId++;
    auto g = newGroup(detail::overlay().get());
    g->name = "alert";
    const double cx = kScreenW / 2.0, cy = kScreenH / 2.0;

    // Larger than the screen so that the letterbox bars are covered too.
    auto dim = newRect(g.get(), cx, cy, kScreenW * 3.0, kScreenH * 3.0);
    dim->fill = Color{0, 0, 0, 0.6};
    dim->name = "alert.dim";
    dim->addTouchListener([](const TouchEvent&) { return true; });

    const double panelW = 560, pad = 30, btnH = 56, gap = 16;
    auto titleText = std::make_shared<Text>();
    titleText->text = title;
    titleText->font = "Baldur";
    titleText->size = 30;
    titleText->color = Color{1, 0.86, 0.45, 1};
    auto msg = std::make_shared<Text>();
    msg->text = message;
    msg->font = "Maiandra GD";
    msg->size = 22;
    msg->wrapWidth = panelW - 2 * pad;
    double th = title.empty() ? 0 : titleText->height(), mh = message.empty() ? 0 : msg->height();
    // An empty title or message takes neither height nor gap. With a 36 high title and a 52 high
    // message: 30 + 36 + 14 + 52 + 24 + 56 + 30 = 242; with neither, 116.
    double panelH = pad + th + (th > 0 ? 14 : 0) + mh + (mh > 0 ? 24 : 0) + btnH + pad;
    double top = cy - panelH / 2;

    auto panel = newRect(g.get(), cx, cy, panelW, panelH);
    panel->fill = Color{0.16, 0.12, 0.09, 0.96};
    panel->stroke = Color{0.85, 0.68, 0.3, 1};
    panel->strokeWidth = 4;
    panel->name = "alert.panel";

    double yy = top + pad;
    if (th > 0) {
        titleText->x = cx;
        titleText->y = yy + th / 2;
        g->insert(titleText);
        yy += th + 14;
    }
    if (mh > 0) {
        msg->x = cx;
        msg->y = yy + mh / 2;
        g->insert(msg);
        yy += mh + 24;
    }
    double n = static_cast<double>(buttons.size());
    // Buttons share the 500 inside the padding, capped at 200 each. Two would get (500 - 16) / 2 =
    // 242 and are cut to 200, a row of 416 centred at cx - 108 and cx + 108; three get 156 each
    // and fill the 500.
    double bw = std::min(200.0, (panelW - 2 * pad - (n - 1) * gap) / n);
    double rowW = n * bw + (n - 1) * gap;
    for (size_t i = 0; i < buttons.size(); ++i) {
        double bx = cx - rowW / 2 + bw / 2 + static_cast<double>(i) * (bw + gap);
        auto b = newRect(g.get(), bx, yy + btnH / 2, bw, btnH);
        b->fill = Color{0.45, 0.3, 0.14, 1};
        b->stroke = Color{0.95, 0.8, 0.4, 1};
        b->strokeWidth = 2;
        b->name = "alert.button" + std::to_string(i + 1);
        auto label = newText(g.get(), buttons[i], bx, yy + btnH / 2, "DigitalStrip", 22);
        label->color = Color{1, 1, 1, 1};
        // Weak, since the listener belongs to the button itself: a shared pointer here would keep
        // the button alive through its own listener.
        std::weak_ptr<Rect> wb = b;
        int index = static_cast<int>(i) + 1;
        b->addTouchListener([wb, id, index](const TouchEvent& e) {
            auto btn = wb.lock();
            if (!btn) return true;
            if (e.phase == TouchPhase::Began) {
                setFocus(btn, e.id);
                btn->fill = Color{0.62, 0.42, 0.2, 1};
            } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
                setFocus(nullptr, e.id);
                btn->fill = Color{0.45, 0.3, 0.14, 1};
                // A release outside the button or a cancelled touch only restores the colour. The
                // press comes last because it removes the whole group; btn keeps the rectangle
                // alive until the listener returns.
                if (e.phase == TouchPhase::Ended && btn->hitsSelf(e.x, e.y)) press(id, index);
            }
            return true;
        });
    }
    s.alerts.push_back(Alert{id, g, buttons.size(), std::move(onButton)});
    return id;
}

// Takes the alert down without calling its callback; an unknown or already closed id is ignored.
void cancelAlert(int id) {
    auto& s = ss();
    auto it = std::find_if(s.alerts.begin(), s.alerts.end(), [&](const Alert& a) { return a.id == id; });
    if (it == s.alerts.end()) return;
    auto g = it->group;
    s.alerts.erase(it);
    g->removeSelf();
}

bool alertShown() { return !ss().alerts.empty(); }

bool pressAlertButton(int index) {
    auto& s = ss();
    if (s.alerts.empty()) return false;
    // The newest alert is last in the list, so it is the one that answers.
    const Alert& top = s.alerts.back();
    if (index < 1 || static_cast<size_t>(index) > top.buttons) return false;
    press(top.id, index);
    return true;
}

bool isOpenableURL(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;  // controls, spaces and anything not plain ASCII
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t hostStart;
    if (lower.rfind("http://", 0) == 0) hostStart = 7;
    else if (lower.rfind("https://", 0) == 0) hostStart = 8;
    else return false;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    // Everything between the scheme and the first '/', '?' or '#'. For "host:8080/a" after the
    // scheme this is "host:8080", split below into "host" and "8080". A second colon lands in the
    // port and fails the digit test.
    std::string hostPort = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    std::string host = hostPort, port;
    if (auto colon = hostPort.find(':'); colon != std::string::npos) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    // Names only: no user info, which can dress one site up as another.
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

bool openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        plat::log("url: refused to open '" + printable(url) + "'");
        return false;
    }
    if (isHeadless()) {
        plat::log("url: would open " + url);
        return true;
    }
    std::string prog = "xdg-open";
    // The URL travels as a single argument with no shell in between, so characters such as '&' or
    // ';' keep their plain meaning.
    std::vector<char*> argv{prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself instead of setting errno. Success means the
    // helper started, not that a page opened.
    if (rc != 0) {
        plat::log("url: can't start xdg-open (error " + std::to_string(rc) + ")");
        return false;
    }
    ss().children.push_back(pid);
    return true;
}

void setWindowMode(WindowMode m) {
    // Stored even when there is no backend, so windowMode answers the last mode asked for.
    ss().mode = m;
    if (auto* b = detail::backend()) b->setFullscreen(m == WindowMode::Fullscreen);
}
WindowMode windowMode() { return ss().mode; }

void setCursorVisible(bool visible) {
    ss().cursor = visible;
    if (auto* b = detail::backend()) b->setCursorVisible(visible);
}
bool cursorVisible() { return ss().cursor; }

void requestExit() { ss().exit = true; }
bool exitRequested() { return ss().exit; }

std::string platformName() { return "Win"; }

}  // namespace plat::sys

namespace plat::detail {

void reapChildren() {
    auto& kids = sys::ss().children;
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [](pid_t p) {
                                  int st = 0;
                                  pid_t r = waitpid(p, &st, WNOHANG);
                                  // WNOHANG makes waitpid answer 0 for a child still running,
                                  // which stays listed. Its own pid means it has ended and is now
                                  // collected; a negative answer means it cannot be waited for, so
                                  // it is dropped too.
                                  return r == p || r < 0;
                              }),
               kids.end());
}

void resetSystem() {
    auto& s = sys::ss();
    // The list is emptied before the groups go, and no callback is called. nextAlertId is not
    // rewound, so an id from before the reset cannot match a later alert.
    auto alerts = std::move(s.alerts);
    s.alerts.clear();
    for (auto& a : alerts) a.group->removeSelf();
    s.mode = sys::WindowMode::Normal;
    s.cursor = true;
    s.exit = false;
    reapChildren();
}

}  // namespace plat::detail
