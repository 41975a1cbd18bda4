// SPDX-License-Identifier: GPL-2.0-or-later
#include "ax25/frame.h"

namespace vektnc {

namespace {

// Turns an Ax25Frame into its bytes and back. Encoding writes the addresses first, then a control
// field laid out by the modulo, then the PID and information where the kind has them. Decoding
// runs in two steps joined by controlAt: the address step needs no modulo, so a caller can find
// out which link a frame belongs to before it picks the modulo for the control step. One table of
// unnumbered codes serves both directions.
struct UnnumberedCode {
    Ax25Kind kind;
    unsigned char code; // without the P/F bit
    bool info;          // an info field may follow
};

constexpr std::array<UnnumberedCode, 9> Unnumbered{{
    {Ax25Kind::SABME, 0x6F, false},
    {Ax25Kind::SABM, 0x2F, false},
    {Ax25Kind::DISC, 0x43, false},
    {Ax25Kind::DM, 0x0F, false},
    {Ax25Kind::UA, 0x63, false},
    {Ax25Kind::FRMR, 0x87, true},
    {Ax25Kind::UI, 0x03, true},
    {Ax25Kind::XID, 0xAF, true},
    {Ax25Kind::TEST, 0xE3, true},
}};

// The two low bits of the supervisory kinds' control byte are 01; these are bits 2-3.
constexpr std::array<Ax25Kind, 4> Supervisory{Ax25Kind::RR, Ax25Kind::RNR, Ax25Kind::REJ,
                                              Ax25Kind::SREJ};

// The place in the table is the two-bit code: REJ at index 2 gives (2 << 2) | 1 = 0x09. A kind
// that is not in the table would come out as RR; the encoder asks for the four supervisory kinds
// alone.
unsigned supervisoryBits(Ax25Kind kind) {
    for (unsigned i = 0; i < Supervisory.size(); ++i) {
        if (Supervisory[i] == kind) return (i << 2) | 1u;
    }
    return 1u;
}

char byteOf(unsigned value) {
    return static_cast<char>(value & 0xFF);
}

} // namespace

bool Ax25Path::push(const Ax25Address& address, bool repeated) {
    // A full path stays as it is, and the caller learns of it by the result.
    if (count == hops.size()) return false;
    hops[count++] = {address, repeated};
    return true;
}

Ax25Path Ax25Path::reversed() const {
    Ax25Path back;
    for (std::size_t i = count; i > 0; --i) back.push(hops[i - 1].address);
    return back;
}

bool Ax25Path::allRepeated() const {
    // An empty path counts as repeated: a frame sent directly waits for no digipeater.
    for (std::size_t i = 0; i < count; ++i) {
        if (!hops[i].repeated) return false;
    }
    return true;
}

bool Ax25Path::operator==(const Ax25Path& other) const {
    // Entries behind count may be left from an earlier decode, so they take no part in the
    // comparison.
    if (count != other.count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (hops[i] != other.hops[i]) return false;
    }
    return true;
}

const char* Ax25KindName(Ax25Kind kind) {
    switch (kind) {
    case Ax25Kind::I: return "I";
    case Ax25Kind::RR: return "RR";
    case Ax25Kind::RNR: return "RNR";
    case Ax25Kind::REJ: return "REJ";
    case Ax25Kind::SREJ: return "SREJ";
    case Ax25Kind::SABM: return "SABM";
    case Ax25Kind::SABME: return "SABME";
    case Ax25Kind::DISC: return "DISC";
    case Ax25Kind::DM: return "DM";
    case Ax25Kind::UA: return "UA";
    case Ax25Kind::FRMR: return "FRMR";
    case Ax25Kind::UI: return "UI";
    case Ax25Kind::XID: return "XID";
    case Ax25Kind::TEST: return "TEST";
    }
    return "?";
}

void AppendAx25Frame(const Ax25Frame& frame, Ax25Modulo modulo, std::string& out) {
    const bool command = frame.role == Ax25Role::Command;
    const bool response = frame.role == Ax25Role::Response;
    const bool noPath = frame.path.count == 0;
    // The two C bits are destination 1 and source 0 for a command, the reverse for a response, and
    // both 0 for Legacy.
    AppendAx25Address(frame.destination, command, false, out);
    // The extension bit must stand on the last address alone: on the source without digipeaters,
    // otherwise on the last hop.
    AppendAx25Address(frame.source, response, noPath, out);
    for (std::size_t i = 0; i < frame.path.count; ++i) {
        const Ax25Hop& hop = frame.path.hops[i];
        AppendAx25Address(hop.address, hop.repeated, i + 1 == frame.path.count, out);
    }
    const unsigned pf = frame.pollFinal ? 1u : 0u;
    const bool wide = modulo == Ax25Modulo::OneTwentyEight;
    switch (frame.kind) {
    case Ax25Kind::I:
        // N(S) 5, N(R) 3 and P set give 0x0A 0x07 here and the single byte 0x7A in modulo 8; the
        // P/F bit moves from bit 4 to bit 0 of the second byte.
        if (wide) {
            out += byteOf((frame.ns & 0x7Fu) << 1);
            out += byteOf(((frame.nr & 0x7Fu) << 1) | pf);
        } else {
            out += byteOf(((frame.nr & 7u) << 5) | (pf << 4) | ((frame.ns & 7u) << 1));
        }
        out += byteOf(frame.pid);
        out += frame.info;
        return;
    case Ax25Kind::RR:
    case Ax25Kind::RNR:
    case Ax25Kind::REJ:
    case Ax25Kind::SREJ:
        if (wide) {
            out += byteOf(supervisoryBits(frame.kind));
            out += byteOf(((frame.nr & 0x7Fu) << 1) | pf);
        } else {
            out += byteOf(((frame.nr & 7u) << 5) | (pf << 4) | supervisoryBits(frame.kind));
        }
        return;
    default: break;
    }
    for (const UnnumberedCode& u : Unnumbered) {
        if (u.kind != frame.kind) continue;
        // Unnumbered frames have one control byte in both modulos, with P/F in bit 4: SABM with P
        // is 0x2F | 0x10 = 0x3F.
        out += byteOf(u.code | (pf << 4));
        if (frame.kind == Ax25Kind::UI) out += byteOf(frame.pid);
        if (u.info) out += frame.info;
        return;
    }
}

Ax25DecodeError DecodeAx25Addresses(std::string_view bytes, Ax25Frame& frame,
                                    std::size_t& controlAt) {
    if (bytes.size() > Ax25MaxFrame) return Ax25DecodeError::TooLong;
    // The caller may reuse a frame; without this the new hops would follow the old ones.
    frame.path.count = 0;
    bool destinationHigh = false;
    for (std::size_t index = 0;; ++index) {
        // Index 10 is reached when the tenth address (two stations and eight digipeaters) still
        // has no extension bit, so push below always finds room.
        if (index == 2 + Ax25MaxDigipeaters) return Ax25DecodeError::TooManyDigipeaters;
        const std::size_t at = index * 7;
        if (bytes.size() < at + 7) return Ax25DecodeError::BadAddress;
        const auto wire = DecodeAx25Address(bytes.substr(at, 7));
        if (!wire) return Ax25DecodeError::BadAddress;
        if (index == 0) {
            // A field that ends with the destination has no source.
            if (wire->last) return Ax25DecodeError::BadAddress;
            frame.destination = wire->address;
            destinationHigh = wire->highBit;
        } else if (index == 1) {
            frame.source = wire->address;
            // Equal bits, both 0 or both 1, give Legacy, so encoding such a frame again may not
            // restore its bits.
            frame.role = destinationHigh == wire->highBit ? Ax25Role::Legacy
                         : destinationHigh                ? Ax25Role::Command
                                                          : Ax25Role::Response;
        } else {
            frame.path.push(wire->address, wire->highBit);
        }
        if (wire->last) {
            // With one digipeater the last address has index 2, and the control field starts at
            // byte 21.
            controlAt = at + 7;
            return Ax25DecodeError::None;
        }
    }
}

Ax25DecodeError DecodeAx25Control(std::string_view bytes, std::size_t controlAt, Ax25Modulo modulo,
                                  Ax25Frame& frame) {
    if (controlAt >= bytes.size()) return Ax25DecodeError::ShortControl;
    const auto first = static_cast<unsigned char>(bytes[controlAt]);
    const bool wide = modulo == Ax25Modulo::OneTwentyEight;
    frame.info.clear();
    frame.ns = 0;
    frame.nr = 0;
    if ((first & 3u) != 3u) { // I or S
        std::size_t rest = controlAt + 1;
        if (wide) {
            if (rest >= bytes.size()) return Ax25DecodeError::ShortControl;
            const auto second = static_cast<unsigned char>(bytes[rest++]);
            frame.pollFinal = (second & 1u) != 0;
            frame.nr = static_cast<std::uint8_t>(second >> 1);
        } else {
            frame.pollFinal = (first & 0x10u) != 0;
            frame.nr = static_cast<std::uint8_t>(first >> 5);
        }
        if ((first & 1u) == 0) {
            frame.kind = Ax25Kind::I;
            frame.ns = static_cast<std::uint8_t>(wide ? first >> 1 : (first >> 1) & 7u);
            if (rest >= bytes.size()) return Ax25DecodeError::ShortControl;
            frame.pid = static_cast<std::uint8_t>(bytes[rest]);
            frame.info.assign(bytes.substr(rest + 1));
            return Ax25DecodeError::None;
        }
        // In the two-byte form the upper four bits of the first byte carry nothing and must be 0;
        // N(R) and P/F are in the second.
        if (wide && (first & 0xF0u) != 0) return Ax25DecodeError::UnknownControl;
        if (rest != bytes.size()) return Ax25DecodeError::UnknownControl;
        frame.kind = Supervisory[(first >> 2) & 3u];
        return Ax25DecodeError::None;
    }
    frame.pollFinal = (first & 0x10u) != 0;
    // P/F is masked out before the search: 0x3F is looked up as 0x2F, SABM.
    const unsigned code = first & ~0x10u;
    for (const UnnumberedCode& u : Unnumbered) {
        if (u.code != code) continue;
        frame.kind = u.kind;
        std::size_t rest = controlAt + 1;
        if (u.kind == Ax25Kind::UI) {
            if (rest >= bytes.size()) return Ax25DecodeError::ShortControl;
            frame.pid = static_cast<std::uint8_t>(bytes[rest++]);
        }
        if (!u.info && rest != bytes.size()) return Ax25DecodeError::UnknownControl;
        frame.info.assign(bytes.substr(rest));
        return Ax25DecodeError::None;
    }
    return Ax25DecodeError::UnknownControl;
}

Ax25DecodeError DecodeAx25Frame(std::string_view bytes, Ax25Modulo modulo, Ax25Frame& frame) {
    std::size_t controlAt = 0;
    // On an error the frame may be partly filled, so its fields count only after None.
    const Ax25DecodeError error = DecodeAx25Addresses(bytes, frame, controlAt);
    if (error != Ax25DecodeError::None) return error;
    return DecodeAx25Control(bytes, controlAt, modulo, frame);
}

} // namespace vektnc
