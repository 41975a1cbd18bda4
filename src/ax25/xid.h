// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The information field of an XID frame: the parameters two AX.25 2.2 stations agree on (duplex,
// reject kind, modulo, I-field length, window, T1, retries). A parameter left out is unset.

#include "ax25/frame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

struct Ax25Xid {
    std::optional<bool> selectiveReject; // SREJ offered (else REJ only)
    std::optional<Ax25Modulo> modulo;
    std::optional<std::uint16_t> iFieldRx; // bytes the sender takes in one I field
    std::optional<std::uint8_t> windowRx;  // I frames the sender takes unacknowledged
    std::optional<std::uint16_t> ackTimerMs;
    std::optional<std::uint8_t> retries;
};

std::string EncodeAx25Xid(const Ax25Xid& xid);

// Nothing when the field is not an XID parameter group (wrong indicators, a length past the end).
std::optional<Ax25Xid> ParseAx25Xid(std::string_view info);

} // namespace vektnc
