// SPDX-License-Identifier: GPL-2.0-or-later
#include "ax25/xid.h"

namespace vektnc {

namespace {

constexpr unsigned char FormatIndicator = 0x82;
constexpr unsigned char GroupIdentifier = 0x80;
constexpr unsigned char ClassesOfProcedures = 2;
constexpr unsigned char OptionalFunctions = 3;
constexpr unsigned char IFieldLengthRx = 6;
constexpr unsigned char WindowSizeRx = 8;
constexpr unsigned char AckTimer = 9;
constexpr unsigned char Retries = 10;

// Balanced asynchronous mode, half duplex.
constexpr std::uint32_t HalfDuplexBalanced = 0x2100;
// The optional functions, as three bytes read high byte first.
constexpr std::uint32_t RejectBit = 0x020000;
constexpr std::uint32_t SelectiveRejectBit = 0x040000;
constexpr std::uint32_t MultiSelectiveRejectBit = 0x000020;
constexpr std::uint32_t ExtendedAddressBit = 0x800000;
constexpr std::uint32_t Modulo8Bit = 0x000400;
constexpr std::uint32_t Modulo128Bit = 0x000800;
constexpr std::uint32_t TestBit = 0x002000;
constexpr std::uint32_t Fcs16Bit = 0x008000;
constexpr std::uint32_t SynchronousTxBit = 0x000002;

void appendParameter(std::string& out, unsigned char id, std::uint32_t value, unsigned length) {
    out += static_cast<char>(id);
    out += static_cast<char>(length);
    for (unsigned i = length; i > 0; --i) out += static_cast<char>((value >> (8 * (i - 1))) & 0xFF);
}

} // namespace

std::string EncodeAx25Xid(const Ax25Xid& xid) {
    std::string group;
    appendParameter(group, ClassesOfProcedures, HalfDuplexBalanced, 2);
    std::uint32_t functions = ExtendedAddressBit | TestBit | Fcs16Bit | SynchronousTxBit;
    functions |= xid.selectiveReject.value_or(false) ? (RejectBit | SelectiveRejectBit) : RejectBit;
    functions |= xid.modulo.value_or(Ax25Modulo::Eight) == Ax25Modulo::OneTwentyEight ? Modulo128Bit
                                                                                      : Modulo8Bit;
    appendParameter(group, OptionalFunctions, functions, 3);
    if (xid.iFieldRx) appendParameter(group, IFieldLengthRx, std::uint32_t{*xid.iFieldRx} * 8, 2);
    if (xid.windowRx) appendParameter(group, WindowSizeRx, *xid.windowRx, 1);
    if (xid.ackTimerMs) appendParameter(group, AckTimer, *xid.ackTimerMs, 2);
    if (xid.retries) appendParameter(group, Retries, *xid.retries, 1);
    std::string info;
    info += static_cast<char>(FormatIndicator);
    info += static_cast<char>(GroupIdentifier);
    info += static_cast<char>(group.size() >> 8);
    info += static_cast<char>(group.size() & 0xFF);
    info += group;
    return info;
}

std::optional<Ax25Xid> ParseAx25Xid(std::string_view info) {
    Ax25Xid xid;
    if (info.empty()) return xid;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(info[i]); };
    if (info.size() < 4 || byte(0) != FormatIndicator || byte(1) != GroupIdentifier) {
        return std::nullopt;
    }
    const std::size_t length = (std::size_t{byte(2)} << 8) | byte(3);
    if (length > info.size() - 4) return std::nullopt;
    const std::size_t end = 4 + length;
    for (std::size_t at = 4; at < end;) {
        if (at + 2 > end) return std::nullopt;
        const unsigned char id = byte(at);
        const unsigned size = byte(at + 1);
        at += 2;
        if (size < 1 || size > 4 || at + size > end) return std::nullopt;
        std::uint32_t value = 0;
        for (unsigned i = 0; i < size; ++i) value = (value << 8) | byte(at + i);
        at += size;
        switch (id) {
        case OptionalFunctions:
            xid.selectiveReject = (value & (SelectiveRejectBit | MultiSelectiveRejectBit)) != 0;
            if ((value & Modulo128Bit) && !(value & Modulo8Bit)) {
                xid.modulo = Ax25Modulo::OneTwentyEight;
            } else if (value & Modulo8Bit) {
                xid.modulo = Ax25Modulo::Eight;
            }
            break;
        case IFieldLengthRx:
            if (value / 8 > 0 && value / 8 <= 0xFFFF)
                xid.iFieldRx = static_cast<std::uint16_t>(value / 8);
            break;
        case WindowSizeRx:
            if (value >= 1 && value <= 127) xid.windowRx = static_cast<std::uint8_t>(value);
            break;
        case AckTimer:
            if (value <= 0xFFFF) xid.ackTimerMs = static_cast<std::uint16_t>(value);
            break;
        case Retries:
            if (value <= 0xFF) xid.retries = static_cast<std::uint8_t>(value);
            break;
        default: break; // the classes of procedures, and what this station does not use
        }
    }
    return xid;
}

} // namespace vektnc
