/*
 * Turns JSON text into checked values. The text goes through byte scans before the library parses
 * it, and the document then sits in a heap State owned by the reader. A Value is a view: a State
 * pointer, a pointer into the document and a path, so stepping down copies no JSON. Failures end
 * in State::fail, which applies the fail-fast stop, the cap and the duplicate filter in one place.
 * A null document pointer marks an absent value; typed getters stay silent on it, so one fault
 * gives one line and not a cascade.
 */
#include "core/DataReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/Runtime.h"
#include "platform/Storage.h"

using nlohmann::json;

// Values keep raw pointers to this object and into doc. Moving a reader hands over the heap block
// without changing its address, so they stay valid; assigning over a reader destroys its old State
// and leaves that one's Values dangling.
struct DataReader::State {
    std::string label;
    Mode mode = Mode::Collect;
    json doc;
    bool haveDoc = false;
    std::vector<std::string> errors;
    std::set<std::string> seen;  // one line per problem, however often it is met
    size_t dropped = 0;

    // Collect mode never stops, however many errors there are.
    bool stopped() const { return mode == Mode::FailFast && !errors.empty(); }
    void fail(const std::string& path, const std::string& what) {
        if (stopped()) return;
        // Tested before the line is built, so past the cap a failure costs one increment and
        // neither errors nor seen grows.
        if (errors.size() >= kMaxErrors) {
            ++dropped;  // counted, not kept: a broken file can't eat the memory
            return;
        }
        std::string line = label + ": " + (path.empty() ? std::string() : path + ": ") + what;
        // insert answers false in second when the same line is already there, as when a loader
        // reads one bad field twice.
        if (!seen.insert(line).second) return;
        errors.push_back(std::move(line));
    }
};

namespace {

std::string fmt(double d) {
    // Whole numbers print in full: 1234567 stays so, where %.6g would give 1.23457e+06. The 1e15
    // limit also keeps the cast inside long long's range.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

// Numbers past a double's range become null, so that the field holding one
// is refused by its own check instead of the parser refusing the whole file.
std::string nullOverflows(const std::string& text, bool& changed) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // An escape takes the next byte along, so \" doesn't end the string and digits inside
            // a text are never taken for a number.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            continue;
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            // Greedy on purpose: odd runs such as 1-2 are taken whole, strtod then stops early,
            // and the token is copied unchanged for the parser to refuse.
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '-' ||
                                       text[j] == '+' || text[j] == '.' || text[j] == 'e' || text[j] == 'E'))
                ++j;
            const std::string token = text.substr(i, j - i);
            char* end = nullptr;
            const double d = std::strtod(token.c_str(), &end);
            // 1e999 reads as infinity and becomes null; 1e-999 reads as a finite value near or at
            // zero and stays as written.
            if (end == token.c_str() + token.size() && !std::isfinite(d)) {
                out += "null";
                changed = true;
            } else {
                out += token;
            }
            // j is the first byte after the token; the loop's own ++i moves there.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// Whether a value or key of the text lies inside more than `limit` open
// lists and objects: the parser's own callback would say the same, but it
// walks every element already read each time an object in a list ends, so a
// long list of objects (a level's posts) would take minutes to parse.
bool nestsDeeper(const std::string& text, int limit) {
    int open = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped byte, so \" doesn't close the string and brackets in texts aren't
            // counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case ' ': case '\t': case '\r': case '\n': case ',': case ':': break;
        // Held at zero, since surplus closing brackets would otherwise drive the count negative
        // and let later nesting pass the limit.
        case ']': case '}': open = std::max(0, open - 1); break;
        default:
            // Tested before a new bracket is counted, so an empty list one level too deep still
            // passes. With limit 1, [[]] is accepted, but in [[1]] the digit meets open == 2 and
            // is refused.
            if (open > limit) return true;
            if (c == '[' || c == '{') ++open;
            else if (c == '"') inString = true;
        }
    }
    return false;
}

// The top level adds no leading dot: "" with money gives money, and roads[2] with points gives
// roads[2].points.
std::string joinKey(const std::string& path, const std::string& key) {
    const std::string k = plat::printable(key, 40);
    return path.empty() ? k : path + "." + k;
}

}  // namespace

DataReader::DataReader(std::string label, Mode mode) : s_(std::make_unique<State>()) {
    s_->label = plat::printable(label, 200);
    s_->mode = mode;
}
// Defaulted here and not in the header, because unique_ptr needs the complete State to destroy it.
DataReader::DataReader(DataReader&&) noexcept = default;
DataReader& DataReader::operator=(DataReader&&) noexcept = default;
DataReader::~DataReader() = default;

// On failure the answer is nullopt and why holds the reason. *nulled is cleared first and set only
// at the end, so it is true only for a document that parsed after a number was replaced.
std::optional<json> DataReader::parse(const std::string& text, std::string& why, bool overflowAsNull, bool* nulled) {
    if (nulled) *nulled = false;
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        // The parser would stop at it and take what came before as the whole
        // file, dropping the rest without a word.
        why = "holds a NUL byte (at byte " + std::to_string(nul) + ")";
        return std::nullopt;
    }
    // Catches a file of blanks too, which would otherwise be reported as a syntax error.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        why = "empty";
        return std::nullopt;
    }
    bool changed = false;
    std::string patched;
    if (overflowAsNull) patched = nullOverflows(text, changed);
    // The patched copy is used only when a number was replaced; it is declared outside the if so
    // that this reference stays valid.
    const std::string& input = changed ? patched : text;
    // Runs ahead of the parser, so a document that is too deep is never built.
    if (nestsDeeper(input, kMaxDepth)) {
        why = "nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    json doc;
    try {
        // No callback, exceptions on: failures arrive in the handlers below.
        doc = json::parse(input, nullptr, true);
    } catch (const json::parse_error& e) {
        // Matches the library's message text. If that wording changed, the file would still be
        // refused, only with the general syntax message.
        if (std::string(e.what()).find("; expected end of input") != std::string::npos) {
            why = "has bytes after its JSON value (at byte " + std::to_string(e.byte) + ")";
        } else {
            why = "not JSON (syntax error at byte " + std::to_string(e.byte) + ")";
        }
        return std::nullopt;
    } catch (const json::exception&) {
        // The library throws out_of_range, not parse_error, for a number beyond a double. The
        // parse_error handler must stay first, as this one catches its base class.
        why = "holds a number too large to read";
        return std::nullopt;
    }
    if (doc.is_discarded()) {
        why = "not JSON";
        return std::nullopt;
    }
    if (nulled) *nulled = changed;
    return doc;
}

void DataReader::load(const std::string& text) {
    std::string why;
    // Called without overflowAsNull, so here one oversized number refuses the whole text.
    auto doc = parse(text, why);
    if (!doc) {
        s_->fail("", why);
        return;
    }
    s_->doc = std::move(*doc);
    // A text of just null parses to the same value as an untouched doc; this flag lets root() tell
    // them apart.
    s_->haveDoc = true;
}

DataReader DataReader::fromText(const std::string& label, const std::string& text, Mode mode) {
    DataReader r(label, mode);
    r.load(text);
    return r;
}

DataReader DataReader::fromFile(const std::string& label, const std::string& fullPath, Mode mode) {
    return read(label, fullPath, mode, plat::storage::kMaxReadBytes);
}

// A file that can't be read still gives a usable reader: the error is recorded, root() is absent,
// and getters on it answer defaults without further lines.
DataReader DataReader::read(const std::string& label, const std::string& fullPath, Mode mode, size_t maxBytes) {
    DataReader r(label, mode);
    auto file = plat::storage::readFile(fullPath, maxBytes);
    if (file.status == plat::storage::ReadStatus::Missing) {
        r.s_->fail("", "missing");
    } else if (file.status == plat::storage::ReadStatus::Error) {
        r.s_->fail("", file.reason);
    } else {
        r.load(file.data);
    }
    return r;
}

DataReader DataReader::fromAsset(const std::string& rel, Mode mode) {
    auto full = plat::assetPath(rel);
    // No path means rel was refused, so nothing is opened and the error goes under the name as
    // given.
    if (!full) {
        DataReader r(rel, mode);
        r.s_->fail("", "not a plain path under the asset folder");
        return r;
    }
    return read(rel, *full, mode, plat::kMaxAssetTextBytes);
}

DataReader::Value DataReader::root() { return Value(s_.get(), s_->haveDoc ? &s_->doc : nullptr, ""); }
bool DataReader::ok() const { return s_->errors.empty(); }
const std::vector<std::string>& DataReader::errors() const { return s_->errors; }
const std::string& DataReader::label() const { return s_->label; }
void DataReader::fail(const std::string& path, const std::string& what) { s_->fail(path, what); }

// With 103 distinct problems in Collect mode this gives 100 lines and a last one saying "and 3
// more problems".
std::string DataReader::error() const {
    std::string out;
    for (const auto& e : s_->errors) {
        if (!out.empty()) out += '\n';
        out += e;
    }
    if (s_->dropped) out += "\n" + s_->label + ": and " + std::to_string(s_->dropped) + " more problems";
    return out;
}

std::string DataReader::describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return v.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
        return std::to_string(v.get<long long>());
    case json::value_t::number_unsigned:
        // Kept apart from the signed case, because a value above long long's maximum would come
        // out wrong through it.
        return std::to_string(v.get<unsigned long long>());
    case json::value_t::number_float:
        return fmt(v.get<double>());
    case json::value_t::string:
        // Texts, lists and objects are described without their content, which keeps error lines
        // short.
        return "a text";
    case json::value_t::array:
        return "a list of " + std::to_string(v.size());
    case json::value_t::object:
        return "an object";
    default:
        return "nothing readable";
    }
}

// ---- values ------------------------------------------------------------------

using Value = DataReader::Value;

// get, opt and at answer through here, so after a fail-fast stop each step down yields an absent
// value.
Value Value::child(const json* v, std::string path) const {
    return Value(s_, s_->stopped() ? nullptr : v, std::move(path));
}

// True means v_ is set and the test held, so callers may dereference v_ after it. Absent or
// stopped gives false without an error, since the cause is already recorded or the key was
// optional.
bool Value::expect(bool good, const std::string& what) const {
    if (!v_ || s_->stopped()) return false;
    if (!good) s_->fail(path_, "expected " + what + ", got " + describe(*v_));
    return good;
}

bool Value::isNull() const { return v_ && v_->is_null(); }
bool Value::isNum() const { return v_ && v_->is_number(); }
bool Value::isText() const { return v_ && v_->is_string(); }
bool Value::isFlag() const { return v_ && v_->is_boolean(); }
bool Value::isList() const { return v_ && v_->is_array(); }
bool Value::isObject() const { return v_ && v_->is_object(); }

Value Value::get(const std::string& key) const {
    // A wrong parent is reported at the parent's path, a missing key at its own: units[0]:
    // expected an object, but units[0].hp: missing.
    if (!expect(v_ && v_->is_object(), "an object")) return child(nullptr, joinKey(path_, key));
    auto it = v_->find(key);
    if (it == v_->end()) {
        s_->fail(joinKey(path_, key), "missing");
        return child(nullptr, joinKey(path_, key));
    }
    return child(&*it, joinKey(path_, key));
}

Value Value::opt(const std::string& key) const {
    if (!expect(v_ && v_->is_object(), "an object")) return child(nullptr, joinKey(path_, key));
    auto it = v_->find(key);
    // Only an absent key is silent; a parent of the wrong type is still an error.
    return child(it == v_->end() ? nullptr : &*it, joinKey(path_, key));
}

bool Value::has(const std::string& key) const { return v_ && v_->is_object() && v_->contains(key); }

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (!v_ || !v_->is_object() || s_->stopped()) return out;
    for (auto it = v_->begin(); it != v_->end(); ++it) out.push_back(it.key());
    return out;
}

// Turning 0 after a fail-fast stop also ends loops already running over this list at their next
// test.
size_t Value::size() const { return v_ && v_->is_array() && !s_->stopped() ? v_->size() : 0; }

Value Value::at(size_t index) const {
    const std::string p = path_ + "[" + std::to_string(index) + "]";
    if (!expect(v_ && v_->is_array(), "a list")) return child(nullptr, p);
    // Index 3 of a three-entry list called roads records roads[3]: missing.
    if (index >= v_->size()) {
        s_->fail(p, "missing");
        return child(nullptr, p);
    }
    return child(&(*v_)[index], p);
}

double Value::asNum(double lo, double hi) const {
    std::string want = "a number";
    // The kHuge defaults stand for an open side and are left out of the text; bounds 0 and 10 give
    // "expected a number from 0 to 10, got 12".
    if (lo > -kHuge && hi < kHuge) want += " from " + fmt(lo) + " to " + fmt(hi);
    else if (lo > -kHuge) want += " from " + fmt(lo);
    else if (hi < kHuge) want += " up to " + fmt(hi);
    if (!v_) return 0;
    const bool good = v_->is_number() && std::isfinite(v_->get<double>()) && v_->get<double>() >= lo &&
                      v_->get<double>() <= hi;
    // A refused value answers 0, not the nearest bound, even where 0 lies outside lo..hi, so check
    // ok() before using results.
    return expect(good, want) ? v_->get<double>() : 0;
}

int Value::asInt(int lo, int hi) const {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    std::string want = "a whole number";
    if (lo > kMin && hi < kMax) want += " " + std::to_string(lo) + ".." + std::to_string(hi);
    else if (lo > kMin) want += " from " + std::to_string(lo);
    else if (hi < kMax) want += " up to " + std::to_string(hi);
    if (!v_) return 0;
    bool good = v_->is_number();
    if (good) {
        const double d = v_->get<double>();
        // Compared as a double before the cast, so the cast can't overflow. 3.0 is accepted as 3;
        // 3.5 and 3000000000 are refused.
        good = std::isfinite(d) && std::floor(d) == d && d >= lo && d <= hi;
    }
    return expect(good, want) ? static_cast<int>(v_->get<double>()) : 0;
}

// The && reads the flag only once expect has confirmed the type.
bool Value::asFlag() const { return expect(v_ && v_->is_boolean(), "true or false") && v_->get<bool>(); }

std::string Value::asText(bool nonEmpty) const {
    if (!v_) return "";
    if (!expect(v_->is_string(), nonEmpty ? "a non-empty text" : "a text")) return "";
    // Has its own message, since describe() would call an empty text just "a text".
    if (nonEmpty && v_->get_ref<const std::string&>().empty()) {
        s_->fail(path_, "expected a non-empty text, got an empty one");
        return "";
    }
    return v_->get<std::string>();
}

Value Value::asList(size_t minSize, size_t maxSize) const {
    if (!v_) return *this;
    if (!expect(v_->is_array(), "a list")) return child(nullptr, path_);
    const size_t n = v_->size();
    if (n < minSize || n > maxSize) {
        // The equal case comes first, so 2..2 reads "2"; 1 with no maximum reads "at least 1",
        // 0..5 "at most 5" and 2..5 "2 to 5".
        std::string want = minSize == maxSize ? std::to_string(minSize)
                           : maxSize == kNoMax ? "at least " + std::to_string(minSize)
                           : minSize == 0      ? "at most " + std::to_string(maxSize)
                                               : std::to_string(minSize) + " to " + std::to_string(maxSize);
        s_->fail(path_, "expected a list of " + want + " entries, got a list of " + std::to_string(n));
        // A list of the wrong length becomes absent, so a caller's loop over it runs zero times.
        return child(nullptr, path_);
    }
    return *this;
}

Value Value::asObject() const {
    if (!v_) return *this;
    return expect(v_->is_object(), "an object") ? *this : child(nullptr, path_);
}

// For a missing key get() records the error and hands on an absent value, on which the typed check
// adds no second line.
double Value::num(const std::string& key, double lo, double hi) const { return get(key).asNum(lo, hi); }
int Value::integer(const std::string& key, int lo, int hi) const { return get(key).asInt(lo, hi); }
bool Value::flag(const std::string& key) const { return get(key).asFlag(); }
std::string Value::text(const std::string& key, bool nonEmpty) const { return get(key).asText(nonEmpty); }
Value Value::list(const std::string& key, size_t minSize, size_t maxSize) const {
    return get(key).asList(minSize, maxSize);
}
Value Value::object(const std::string& key) const { return get(key).asObject(); }

double Value::numOr(const std::string& key, double def, double lo, double hi) const {
    Value v = opt(key);
    // A key holding null counts as present, so it is refused and answers 0, not def. The default
    // itself isn't checked against lo..hi.
    return v.present() ? v.asNum(lo, hi) : def;
}
int Value::integerOr(const std::string& key, int def, int lo, int hi) const {
    Value v = opt(key);
    return v.present() ? v.asInt(lo, hi) : def;
}
bool Value::flagOr(const std::string& key, bool def) const {
    Value v = opt(key);
    return v.present() ? v.asFlag() : def;
}
std::string Value::textOr(const std::string& key, const std::string& def, bool nonEmpty) const {
    Value v = opt(key);
    return v.present() ? v.asText(nonEmpty) : def;
}

// Records even on an absent value, unlike the typed getters.
void Value::fail(const std::string& what) const { s_->fail(path_, what); }

void Value::failAt(const std::string& sub, const std::string& what) const {
    std::string p = path_ + sub;
    // Under the root, .money becomes money, matching the paths joinKey builds; [3] is left alone.
    if (path_.empty() && !p.empty() && p[0] == '.') p.erase(0, 1);
    s_->fail(p, what);
}
