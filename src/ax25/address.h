// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An AX.25 station address: a callsign of up to six letters and digits and an SSID of 0-15, as
// text ("N0CALL-7") and as the seven bytes of an address field.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

struct Ax25Address {
    std::array<char, 6> call{' ', ' ', ' ', ' ', ' ', ' '}; // upper case, padded with spaces
    std::uint8_t ssid = 0;

    auto operator<=>(const Ax25Address&) const = default;
};

// "n0call-7" or "N0CALL": the address, or nothing for a callsign that AX.25 cannot carry.
std::optional<Ax25Address> ParseAx25Address(std::string_view text);

// "N0CALL-7"; the SSID 0 is not shown.
std::string Ax25AddressText(const Ax25Address& address);

// The seven bytes of an address field: the callsign shifted left, then the SSID byte with the
// reserved bits set, `highBit` (command/response or has-been-repeated) and `last` (the
// extension bit that ends the address field).
void AppendAx25Address(const Ax25Address& address, bool highBit, bool last, std::string& out);

// The address in seven bytes, with its high bit and extension bit; nothing when a character is
// not a letter, a digit or trailing padding.
struct Ax25WireAddress {
    Ax25Address address;
    bool highBit = false;
    bool last = false;
};
std::optional<Ax25WireAddress> DecodeAx25Address(std::string_view sevenBytes);

} // namespace vektnc
