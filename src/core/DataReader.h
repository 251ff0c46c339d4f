// The one reader of the game's JSON files. It reads through the storage
// reader (regular files only, a size cap, never blocks on a FIFO or device),
// refuses nesting deeper than kMaxDepth and anything after the document,
// then hands out typed values found by a field path. Every problem is one
// line naming the file and the path, never quoting more than a short
// scalar:
//     data/levels/Level12.json: roads[2].points[40]: expected a number
//
//     DataReader r = DataReader::fromAsset("data/levels/Level12.json");
//     DataReader::Value level = r.root();
//     int money = level.integer("money", 0, 100000);
//     double speed = level.numOr("speed", 1.0, 0, 10);     // optional
//     DataReader::Value roads = level.list("roads", 1);    // at least one
//     for (size_t i = 0; i < roads.size(); ++i) {
//         DataReader::Value pts = roads.at(i).list("points", 2);
//         for (size_t k = 0; k < pts.size(); ++k) double x = pts.at(k).at(0).asNum();
//     }
//     if (!r.ok()) return fail(r.error());  // every problem, one per line
//
// A getter on a missing or mistyped value records the error and answers a
// default (0, "", false, an empty list), so a loader reads straight through
// and collects every problem for the validator. In FailFast mode the first
// error stops the reading: every value after it is absent, lists are empty.
// Values point into their reader, which must outlive them (moving the
// reader is fine).
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class DataReader {
    struct State;

public:
    enum class Mode { Collect, FailFast };
    // Deeper than any file of ours; copying and writing a value recurse
    // once per level, so this also bounds the stack.
    static constexpr int kMaxDepth = 16;
    static constexpr size_t kMaxErrors = 100;

    // A file under the asset root, named by its relative path in errors.
    static DataReader fromAsset(const std::string& rel, Mode mode = Mode::Collect);
    // A file by full path, named `label` in errors.
    static DataReader fromFile(const std::string& label, const std::string& fullPath, Mode mode = Mode::Collect);
    // Text already in memory, named `label` in errors.
    static DataReader fromText(const std::string& label, const std::string& text, Mode mode = Mode::Collect);

    // The parse alone, for files the player can edit (the save file, the
    // local service files): nullopt with a reason in `why`. With
    // overflowAsNull a number too large for a double reads as null (and
    // *nulled is set), so only the field holding it is refused, not the
    // whole file.
    static std::optional<nlohmann::json> parse(const std::string& text, std::string& why, bool overflowAsNull = false,
                                               bool* nulled = nullptr);

    DataReader(DataReader&&) noexcept;
    DataReader& operator=(DataReader&&) noexcept;
    ~DataReader();

    class Value;
    Value root();
    bool ok() const;
    const std::vector<std::string>& errors() const;
    // Every error, one per line ("" when none).
    std::string error() const;
    const std::string& label() const;
    // An error found by the caller (a check across fields); path may be "".
    void fail(const std::string& path, const std::string& what);

    class Value {
    public:
        bool present() const { return v_ != nullptr; }
        const std::string& path() const { return path_; }
        bool isNull() const;
        bool isNum() const;
        bool isText() const;
        bool isFlag() const;
        bool isList() const;
        bool isObject() const;

        // Members of an object. get records "missing" when the key is absent;
        // opt answers an absent value without an error.
        Value get(const std::string& key) const;
        Value opt(const std::string& key) const;
        bool has(const std::string& key) const;
        std::vector<std::string> keys() const;  // in file order; empty unless an object
        // Elements of a list; size is 0 unless this is a list.
        size_t size() const;
        Value at(size_t index) const;

        // This value itself, checked.
        double asNum(double lo = -kHuge, double hi = kHuge) const;
        int asInt(int lo = std::numeric_limits<int>::min(), int hi = std::numeric_limits<int>::max()) const;
        bool asFlag() const;
        std::string asText(bool nonEmpty = false) const;
        // This value as a list (of minSize..maxSize entries) or an object;
        // absent after an error.
        Value asList(size_t minSize = 0, size_t maxSize = kNoMax) const;
        Value asObject() const;

        // A required member, checked.
        double num(const std::string& key, double lo = -kHuge, double hi = kHuge) const;
        int integer(const std::string& key, int lo = std::numeric_limits<int>::min(),
                    int hi = std::numeric_limits<int>::max()) const;
        bool flag(const std::string& key) const;
        std::string text(const std::string& key, bool nonEmpty = false) const;
        Value list(const std::string& key, size_t minSize = 0, size_t maxSize = kNoMax) const;
        Value object(const std::string& key) const;
        // An optional member: the default when absent, checked when present.
        double numOr(const std::string& key, double def, double lo = -kHuge, double hi = kHuge) const;
        int integerOr(const std::string& key, int def, int lo = std::numeric_limits<int>::min(),
                      int hi = std::numeric_limits<int>::max()) const;
        bool flagOr(const std::string& key, bool def) const;
        std::string textOr(const std::string& key, const std::string& def, bool nonEmpty = false) const;

        // An error at this value's path, or at path + sub (".key", "[3]").
        void fail(const std::string& what) const;
        void failAt(const std::string& sub, const std::string& what) const;
        // The value as parsed (null when absent), for a caller that keeps a
        // whole object as it stands.
        const nlohmann::json* raw() const { return v_; }

        static constexpr double kHuge = std::numeric_limits<double>::max();
        static constexpr size_t kNoMax = std::numeric_limits<size_t>::max();

    private:
        friend class DataReader;
        Value(State* s, const nlohmann::json* v, std::string path) : s_(s), v_(v), path_(std::move(path)) {}
        Value child(const nlohmann::json* v, std::string path) const;
        bool expect(bool good, const std::string& what) const;
        State* s_ = nullptr;
        const nlohmann::json* v_ = nullptr;
        std::string path_;
    };

    // A short description of a value for an error ("a list of 3", "12", "a text").
    static std::string describe(const nlohmann::json& v);

private:
    explicit DataReader(std::string label, Mode mode);
    void load(const std::string& text);
    static DataReader read(const std::string& label, const std::string& fullPath, Mode mode, size_t maxBytes);
    std::unique_ptr<State> s_;
};
