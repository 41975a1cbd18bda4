// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A frame heard on the air, as the monitor is given it: the interpreter's heard frame from a
// decoded AX.25 frame (our own link layer's) or from a frame's bytes (a software modem's raw
// monitoring, the AX.25 frame without its checksum). One reading for every air (pure).

#include "ax25/frame.h"
#include "kpc3/air.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vektnc {

kpc3::HeardFrame HeardFrameOf(const Ax25Frame& frame);

// Nothing when the bytes are no AX.25 frame. Modulo-8 control fields, as a KPC-3's links use.
std::optional<kpc3::HeardFrame> DecodeHeardFrame(std::span<const std::uint8_t> frame);

} // namespace vektnc
