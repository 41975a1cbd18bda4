// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Variables of the test's own environment set while the object lives: each one put back as it
// was, or unset again, when it ends, the last set first. A program the test starts meanwhile
// inherits them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vektnc {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() { restore(); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` to `value`; a null `value` unsets it.
    void set(const char* name, const char* value);
    void set(const char* name, const std::string& value) { set(name, value.c_str()); }
    // Everything set so far put back now (before something that reads the environment once,
    // such as tzset).
    void restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace vektnc
