#include "core/Observer.h"

#include <map>
#include <memory>
#include <vector>

namespace Observer {

namespace {

struct Entry {
    int id = 0;
    bool live = true;
    Listener fn;
};
using EntryPtr = std::shared_ptr<Entry>;

// A name is present only while its list holds a listener.
std::map<std::string, std::vector<EntryPtr>> g_listeners;
int g_nextId = 0;

}  // namespace

int addEventListener(const std::string& name, Listener listener) {
    auto e = std::make_shared<Entry>();
    e->id = ++g_nextId;
    e->fn = std::move(listener);
    g_listeners[name].push_back(e);
    return e->id;
}

bool removeEventListener(const std::string& name, int listenerId) {
    auto it = g_listeners.find(name);
    if (it == g_listeners.end()) return false;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
        if ((*e)->id != listenerId) continue;
        (*e)->live = false;
        list.erase(e);
        if (list.empty()) g_listeners.erase(it);
        return true;
    }
    return false;
}

void dispatchEvent(const std::string& name, const std::any& data) {
    auto it = g_listeners.find(name);
    if (it == g_listeners.end()) return;
    // The copy keeps each entry, and so the callable being run, alive even
    // when a listener removes itself or others.
    const std::vector<EntryPtr> snapshot = it->second;
    for (const EntryPtr& e : snapshot) {
        if (e->live && e->fn) e->fn(data);
    }
}

size_t listenerCount(const std::string& name) {
    auto it = g_listeners.find(name);
    return it == g_listeners.end() ? 0 : it->second.size();
}

bool hasEvent(const std::string& name) { return g_listeners.count(name) != 0; }

void reset() {
    for (auto& [name, list] : g_listeners)
        for (auto& e : list) e->live = false;
    g_listeners.clear();
}

}  // namespace Observer
