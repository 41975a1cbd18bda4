// SPDX-License-Identifier: GPL-2.0-or-later
#include "ax25/address.h"

namespace vektnc {

namespace {

// Converts a station address between text, the space-padded Ax25Address and the seven bytes of an
// address field. Both ways in, from text and from bytes, pass the callsign through the same
// character check and give nothing at the first violation; both ways out take the address as it
// stands. No state is kept between calls.
bool callCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::optional<Ax25Address> ParseAx25Address(std::string_view text) {
    // Without a dash, find gives npos and the whole text is taken as the callsign.
    const std::size_t dash = text.find('-');
    const std::string_view call = text.substr(0, dash);
    if (call.empty() || call.size() > 6) return std::nullopt;
    Ax25Address address;
    for (std::size_t i = 0; i < call.size(); ++i) {
        const char c = upper(call[i]);
        if (!callCharacter(c)) return std::nullopt;
        address.call[i] = c;
    }
    if (dash == std::string_view::npos) return address;
    const std::string_view ssid = text.substr(dash + 1);
    // A dash must bring one or two digits: "N0CALL-" is refused, "N0CALL-07" gives 7.
    if (ssid.empty() || ssid.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (const char c : ssid) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 15) return std::nullopt;
    address.ssid = static_cast<std::uint8_t>(value);
    return address;
}

std::string Ax25AddressText(const Ax25Address& address) {
    std::string text;
    for (const char c : address.call) {
        if (c != ' ') text += c;
    }
    if (address.ssid != 0) {
        text += '-';
        text += std::to_string(address.ssid);
    }
    return text;
}

void AppendAx25Address(const Ax25Address& address, bool highBit, bool last, std::string& out) {
    // The shift leaves bit 0 clear, so the address field goes on: 'A' (0x41) becomes 0x82.
    for (const char c : address.call) out += static_cast<char>(static_cast<unsigned char>(c) << 1);
    // SSID 7 with both flags set gives 0x80 | 0x60 | 0x0E | 0x01 = 0xEF.
    const unsigned ssidByte = (highBit ? 0x80u : 0u) | 0x60u |
                              static_cast<unsigned>((address.ssid & 0x0F) << 1) | (last ? 1u : 0u);
    out += static_cast<char>(ssidByte);
}

std::optional<Ax25WireAddress> DecodeAx25Address(std::string_view sevenBytes) {
    if (sevenBytes.size() < 7) return std::nullopt;
    Ax25WireAddress wire;
    bool padding = false;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto byte = static_cast<unsigned char>(sevenBytes[i]);
        if (byte & 1) return std::nullopt; // the address field ended inside a callsign
        const char c = static_cast<char>(byte >> 1);
        if (c == ' ') {
            // Spaces may only trail: an empty callsign is refused here, a letter after a space
            // below.
            if (i == 0) return std::nullopt;
            padding = true;
        } else if (padding || !callCharacter(c)) {
            return std::nullopt;
        }
        wire.address.call[i] = c;
    }
    const auto ssidByte = static_cast<unsigned char>(sevenBytes[6]);
    wire.address.ssid = static_cast<std::uint8_t>((ssidByte >> 1) & 0x0F);
    wire.highBit = (ssidByte & 0x80) != 0;
    wire.last = (ssidByte & 0x01) != 0;
    return wire;
}

} // namespace vektnc
