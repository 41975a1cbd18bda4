// SPDX-License-Identifier: GPL-2.0-or-later
#include "scoped_environment.h"

#include <cstdlib>

namespace vektnc {

// Keeps a stack of former values: set() pushes what the variable held, even when it is set twice,
// and restore() unwinds from the newest, so the oldest value ends up in place.
void ScopedEnvironment::set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copied, since setenv may invalidate getenv's pointer.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

void ScopedEnvironment::restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
    saved_.clear();
}

} // namespace vektnc
