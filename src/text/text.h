// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A text of code page 437 bytes that holds at most Max characters: storing a longer value
// keeps its first Max characters, as every text of the program does.

#include <cstddef>
#include <string>
#include <string_view>

namespace vektnc {

template <std::size_t Max = 255> class Text {
public:
    static constexpr std::size_t Capacity = Max;

    Text() = default;
    Text(std::string_view value) { assign(value); }
    Text(const char* value) : Text(std::string_view(value)) {}
    template <std::size_t Other> Text(const Text<Other>& other) : Text(other.view()) {}

    Text& operator=(std::string_view value) {
        assign(value);
        return *this;
    }
    Text& operator=(const char* value) { return *this = std::string_view(value); }

    void assign(std::string_view value) {
        value_.clear();
        value_.append(value.substr(0, Max));
    }
    // Appends what fits; returns false when something was cut.
    bool append(std::string_view more) {
        const std::size_t room = Max - value_.size();
        value_.append(more.substr(0, room));
        return more.size() <= room;
    }
    bool push_back(char c) {
        if (value_.size() >= Max) return false;
        value_.push_back(c);
        return true;
    }
    void pop_back() {
        if (!value_.empty()) value_.pop_back();
    }
    void clear() { value_.clear(); }

    std::size_t size() const { return value_.size(); }
    bool empty() const { return value_.empty(); }
    char operator[](std::size_t index) const { return value_[index]; }
    std::string_view view() const { return value_; }
    const std::string& str() const { return value_; }
    operator std::string_view() const { return value_; }

    friend bool operator==(const Text& a, std::string_view b) { return a.value_ == b; }

private:
    std::string value_;
};

using Text255 = Text<255>;

} // namespace vektnc
