// SPDX-License-Identifier: GPL-2.0-or-later
#include "test_time.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vektnc {

double TestTimeScale() {
    static const double scale = [] {
        const char* text = std::getenv("VEKTNC_TEST_TIME_SCALE");
        if (text == nullptr || *text == '\0') return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !std::isfinite(value) || value < 1 || value > 1000) {
            // A bound silently taken as something else would hide the mistake: say so and stop.
            std::fprintf(stderr, "VEKTNC_TEST_TIME_SCALE=%s: a number from 1 to 1000, please\n",
                         text);
            std::exit(2);
        }
        return value;
    }();
    return scale;
}

int ScaledMs(int ms) {
    return ms < 0 ? ms : static_cast<int>(std::lround(ms * TestTimeScale()));
}

} // namespace vektnc
