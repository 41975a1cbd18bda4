// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/heard_frame.h"

#include "ax25/address.h"

#include <string_view>

namespace vektnc {

namespace {

// Translates the link layer's decoded frame into the interpreter's form, field by field. Raw bytes
// are first decoded by DecodeHeardFrame and then take the same path through HeardFrameOf, so both
// sources give the monitor the same picture. A frame kind with no counterpart here becomes Other
// and does not fail.
kpc3::FrameKind kindOf(Ax25Kind kind) {
    switch (kind) {
    case Ax25Kind::I: return kpc3::FrameKind::I;
    case Ax25Kind::RR: return kpc3::FrameKind::Rr;
    case Ax25Kind::RNR: return kpc3::FrameKind::Rnr;
    case Ax25Kind::REJ: return kpc3::FrameKind::Rej;
    case Ax25Kind::SREJ: return kpc3::FrameKind::Srej;
    case Ax25Kind::SABM: return kpc3::FrameKind::Sabm;
    case Ax25Kind::SABME: return kpc3::FrameKind::Sabme;
    case Ax25Kind::DISC: return kpc3::FrameKind::Disc;
    case Ax25Kind::DM: return kpc3::FrameKind::Dm;
    case Ax25Kind::UA: return kpc3::FrameKind::Ua;
    case Ax25Kind::FRMR: return kpc3::FrameKind::Frmr;
    case Ax25Kind::UI: return kpc3::FrameKind::Ui;
    case Ax25Kind::XID: return kpc3::FrameKind::Xid;
    case Ax25Kind::TEST: return kpc3::FrameKind::Test;
    }
    return kpc3::FrameKind::Other;
}

} // namespace

kpc3::HeardFrame HeardFrameOf(const Ax25Frame& frame) {
    kpc3::HeardFrame heard;
    heard.from = Ax25AddressText(frame.source);
    heard.to = Ax25AddressText(frame.destination);
    // The hops keep the order of the frame, each with its own mark of having been repeated.
    for (std::size_t i = 0; i < frame.path.count; ++i)
        heard.via.push_back(
            {Ax25AddressText(frame.path.hops[i].address), frame.path.hops[i].repeated});
    heard.kind = kindOf(frame.kind);
    // Only an explicit response clears `command`. A Legacy frame, which does not tell the two
    // apart, therefore gives command true and version2 false.
    heard.command = frame.role != Ax25Role::Response;
    heard.version2 = frame.role != Ax25Role::Legacy;
    heard.pollFinal = frame.pollFinal;
    using kpc3::FrameKind;
    const bool numbered = heard.kind == FrameKind::I || heard.kind == FrameKind::Rr ||
                          heard.kind == FrameKind::Rnr || heard.kind == FrameKind::Rej ||
                          heard.kind == FrameKind::Srej;
    if (heard.kind == FrameKind::I) heard.ns = frame.ns;
    if (numbered) heard.nr = frame.nr;
    if (heard.kind == FrameKind::I || heard.kind == FrameKind::Ui) heard.pid = frame.pid;
    heard.data = frame.info;
    return heard;
}

std::optional<kpc3::HeardFrame> DecodeHeardFrame(std::span<const std::uint8_t> frame) {
    Ax25Frame decoded;
    const std::string_view bytes(reinterpret_cast<const char*>(frame.data()), frame.size());
    // Any decoding error drops the whole frame; a partly filled one is not passed on.
    if (DecodeAx25Frame(bytes, Ax25Modulo::Eight, decoded) != Ax25DecodeError::None)
        return std::nullopt;
    return HeardFrameOf(decoded);
}

} // namespace vektnc
