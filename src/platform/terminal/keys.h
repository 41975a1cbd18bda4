// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The PC key model: an ordinary key is its character code; an extended key reads as 0 followed
// by its scan code.

#include <cstdint>

namespace vektnc {

namespace Key {
constexpr std::uint8_t Extended = 0;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Esc = 27;
constexpr std::uint8_t Ctrl(char letter) {
    return static_cast<std::uint8_t>(letter & 0x1f);
}
} // namespace Key

// Scan codes that follow the 0 prefix.
namespace Scan {
constexpr std::uint8_t AltQ = 16, AltW = 17, AltE = 18, AltR = 19, AltT = 20, AltY = 21, AltU = 22,
                       AltI = 23, AltO = 24, AltP = 25;
constexpr std::uint8_t AltA = 30, AltS = 31, AltD = 32, AltF = 33, AltG = 34, AltH = 35, AltJ = 36,
                       AltK = 37, AltL = 38;
constexpr std::uint8_t AltZ = 44, AltX = 45, AltC = 46, AltV = 47, AltB = 48, AltN = 49, AltM = 50;
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                       F9 = 67, F10 = 68;
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                       PgDn = 81, Insert = 82, Delete = 83;
constexpr std::uint8_t AltF1 = 104, AltF10 = 113;
constexpr std::uint8_t AltMinus = 130;
} // namespace Scan

} // namespace vektnc
