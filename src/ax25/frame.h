// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// AX.25 frames: the address field with its digipeater path, the control field of modulo 8 (one
// byte) and of modulo 128 (two bytes for I and S frames), the PID and the information field.
// Encoding and decoding are pure; a frame that does not decode says why.

#include "ax25/address.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc {

constexpr std::size_t Ax25MaxDigipeaters = 8;
// The longest information field taken from the air, and the longest frame (ten addresses, a
// two-byte control field, the PID and that field). KISS carries no FCS.
constexpr std::size_t Ax25MaxInfo = 2048;
constexpr std::size_t Ax25MaxFrame = 7 * (2 + Ax25MaxDigipeaters) + 2 + 1 + Ax25MaxInfo;
constexpr std::uint8_t Ax25PidNoLayer3 = 0xF0;

struct Ax25Hop {
    Ax25Address address;
    bool repeated = false; // the has-been-repeated bit

    auto operator<=>(const Ax25Hop&) const = default;
};

// The digipeaters in the order the frame passes them.
struct Ax25Path {
    std::array<Ax25Hop, Ax25MaxDigipeaters> hops{};
    std::size_t count = 0;

    bool push(const Ax25Address& address, bool repeated = false);
    // The way back: the hops in reverse order, none repeated yet.
    Ax25Path reversed() const;
    bool allRepeated() const;
    bool operator==(const Ax25Path& other) const;
};

enum class Ax25Modulo : std::uint8_t { Eight = 8, OneTwentyEight = 128 };

enum class Ax25Kind : std::uint8_t {
    I,
    RR,
    RNR,
    REJ,
    SREJ,
    SABM,
    SABME,
    DISC,
    DM,
    UA,
    FRMR,
    UI,
    XID,
    TEST,
};

const char* Ax25KindName(Ax25Kind kind);

// Command or response, from the two C bits; both bits equal is the form of AX.25 before 2.0.
enum class Ax25Role : std::uint8_t { Command, Response, Legacy };

struct Ax25Frame {
    Ax25Address destination;
    Ax25Address source;
    Ax25Path path;
    Ax25Role role = Ax25Role::Command;
    Ax25Kind kind = Ax25Kind::UI;
    bool pollFinal = false;
    std::uint8_t ns = 0;                // I frames
    std::uint8_t nr = 0;                // I and S frames
    std::uint8_t pid = Ax25PidNoLayer3; // I and UI frames
    std::string info;                   // I, UI, XID, TEST, FRMR
};

enum class Ax25DecodeError : std::uint8_t {
    None,
    BadAddress,         // a callsign AX.25 cannot carry, or the field ends inside an address
    TooManyDigipeaters, // more than eight
    ShortControl,       // no control field, half of a two-byte one, or no PID
    UnknownControl,     // a control field of no known frame, or an info field where none goes
    TooLong,            // more than the longest frame
};

// The frame's bytes (without FCS): addresses, control, PID, info. I and S frames take the
// control field of `modulo`.
void AppendAx25Frame(const Ax25Frame& frame, Ax25Modulo modulo, std::string& out);

// The address field of `bytes` into `frame`, and where the control field starts.
Ax25DecodeError DecodeAx25Addresses(std::string_view bytes, Ax25Frame& frame,
                                    std::size_t& controlAt);

// The control field (and PID and info) that starts at `controlAt`.
Ax25DecodeError DecodeAx25Control(std::string_view bytes, std::size_t controlAt, Ax25Modulo modulo,
                                  Ax25Frame& frame);

// Both of the above.
Ax25DecodeError DecodeAx25Frame(std::string_view bytes, Ax25Modulo modulo, Ax25Frame& frame);

} // namespace vektnc
