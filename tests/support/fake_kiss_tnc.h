// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The far end of a KISS stream on a descriptor, for the tests: a KISS TNC, and the station
// N0KN-1 behind it running another of our AX.25 stacks. Driven by pump(), from the test's
// own thread.

#include "ax25/stack.h"
#include "kiss/kiss.h"

#include <cstdint>
#include <string>

namespace vektnc {

struct FakeKissTnc : Ax25Output {
    FakeKissTnc();

    int fd = -1;
    KissDecoder decoder{0, Ax25MaxFrame};
    Ax25Stack far{*this};
    std::string toHost;   // KISS bytes waiting to go to the host
    std::string received; // the far station's connected data, in order
    std::string commands; // the parameter commands the host sent, three bytes each
    const Ax25LinkKey key{*ParseAx25Address("N0KN-1"), *ParseAx25Address("N0CALL")};

    void transmit(std::string_view frame) override { AppendKissFrame(0, frame, toHost); }
    void linkEvent(const Ax25Event& event) override;
    // Takes what the host sent and gives it what waits, at `now`. False when the host hung up.
    bool pump(std::int64_t now);
};

} // namespace vektnc
