#pragma once
// The ten commands sent to the TNC at start and the ten sent at exit (Autocmd.Tnc).

#include "core/text.h"

#include <array>

struct AutoCommandSet {
    std::array<Text255, 10> BeginCommands;
    std::array<Text255, 10> EndCommands;
};
