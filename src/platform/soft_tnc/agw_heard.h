#pragma once
// A frame the modem heard, as its raw monitoring gives it (the AGW `K` frame: one byte of the
// modem's own, then the AX.25 frame without its checksum), read into the interpreter's heard
// frame (pure). Modulo-8 control fields, as a KPC-3's links use.

#include "kpc3/air.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vektnc {

// Nothing when the bytes are no AX.25 frame (too short, no end to the addresses).
std::optional<kpc3::HeardFrame> DecodeHeardFrame(std::span<const std::uint8_t> frame);

} // namespace vektnc
