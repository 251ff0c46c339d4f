// A table from a small id (a unit type, a magic id, a unit's command) to the
// function that handles it, in place of a long switch: a plain array built
// at compile time and read by index, so a lookup costs what the switch's
// jump cost. Rows name every id they handle; an id given twice, or one past
// the table, does not compile, as a repeated case label would not.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>

template <class Fn, std::size_t N>
class IdTable {
public:
    struct Row {
        std::initializer_list<int> ids;
        Fn fn;
    };

    constexpr IdTable(Fn fallback, std::initializer_list<Row> rows) : fallback_(fallback) {
        fns_.fill(fallback);
        std::array<bool, N> given{};
        for (const Row& r : rows)
            for (int id : r.ids) {
                if (id < 0 || static_cast<std::size_t>(id) >= N) throw std::out_of_range("id past the table");
                if (given[static_cast<std::size_t>(id)]) throw std::logic_error("id given twice");
                given[static_cast<std::size_t>(id)] = true;
                fns_[static_cast<std::size_t>(id)] = r.fn;
            }
    }

    // The function of id; the fallback for an id the table does not hold.
    constexpr Fn operator[](int id) const {
        return id >= 0 && static_cast<std::size_t>(id) < N ? fns_[static_cast<std::size_t>(id)] : fallback_;
    }

private:
    std::array<Fn, N> fns_{};
    Fn fallback_;
};
