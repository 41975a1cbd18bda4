// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a link runs by, in the KPC-3's terms turned into milliseconds and counts by the caller:
// FRACK (T1 before the digipeaters' share), RESPTIME (T2), CHECK (T3), RETRY (N2), MAXFRAME (k)
// and the longest I field sent in one frame (N1).

#include "ax25/frame.h"

#include <cstddef>
#include <cstdint>

namespace vektnc {

using Ax25Millis = std::int64_t;

struct Ax25Settings {
    Ax25Millis frackMs = 4000;     // T1 with no digipeater
    Ax25Millis respTimeMs = 1500;  // T2: how long an acknowledgement waits for more frames
    Ax25Millis checkMs = 300000;   // T3: an idle link's check; 0 for none
    unsigned retries = 10;         // N2
    unsigned maxFrame = 4;         // k
    std::size_t iFieldLimit = 256; // N1: longer data goes out in pieces of this size
    bool offerVersion22 = false;   // connect with SABME (falling back to SABM) rather than SABM
    bool acceptVersion22 = true;   // answer SABME and XID as a 2.2 station
};

// T1 through `digipeaters`: FRACK for the way there and back over each, as a KPC-3 times it.
inline Ax25Millis Ax25T1(const Ax25Settings& settings, std::size_t digipeaters) {
    return settings.frackMs * static_cast<Ax25Millis>(2 * digipeaters + 1);
}

} // namespace vektnc
