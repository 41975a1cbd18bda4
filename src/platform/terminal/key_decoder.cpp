// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/key_decoder.h"

#include "platform/terminal/cp437.h"
#include "platform/terminal/keys.h"

#include <array>
#include <optional>

namespace vektnc {

namespace {

enum class Status { Key, Drop, Again };

struct Step {
    Status status;
    std::size_t length = 0;
    PcKey key{};
};

constexpr Step Again{Status::Again};
constexpr Step drop(std::size_t length) {
    return {Status::Drop, length};
}
constexpr Step take(PcKey key, std::size_t length) {
    return {Status::Key, length, key};
}

// Keys that terminals send as sequences, with their PC scan codes alone, with Shift, with Ctrl
// and with Alt (the enhanced keyboard's codes: Shift leaves the cursor keys as they are).
enum Named { Up, Down, Right, Left, Home, End, PgUp, PgDn, Insert, Delete, F1 };
struct Variants {
    std::uint8_t plain, shift, ctrl, alt;
};
// clang-format off
constexpr std::array<Variants, 22> Scans = {{
    {72, 72, 141, 152}, {80, 80, 145, 160}, {77, 77, 116, 157}, {75, 75, 115, 155},
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153}, {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107}, {63, 88, 98, 108},
    {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111}, {67, 92, 102, 112},
    {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
}};
// Scan codes of Alt with the letters a to z.
constexpr std::array<std::uint8_t, 26> AltLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// clang-format on

// Modifier bits as terminals number them: the parameter is 1 + these.
constexpr int ShiftBit = 1, AltBit = 2, CtrlBit = 4, MetaBit = 8;

Step namedKey(int named, int modifiers, std::size_t length) {
    const Variants& v = Scans[named];
    const std::uint8_t scan = (modifiers & (AltBit | MetaBit)) ? v.alt
                              : (modifiers & CtrlBit)          ? v.ctrl
                              : (modifiers & ShiftBit)         ? v.shift
                                                               : v.plain;
    return take(PcKey::extended(scan), length);
}

// What the PC keyboard gives for Alt with an ordinary key; none where it gives nothing.
std::optional<PcKey> altOf(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return PcKey::extended(AltLetters[c - 'a']);
    if (c >= 'A' && c <= 'Z') return PcKey::extended(AltLetters[c - 'A']);
    if (c >= '1' && c <= '9') return PcKey::extended(static_cast<std::uint8_t>(120 + c - '1'));
    switch (c) {
    case '0': return PcKey::extended(129);
    case '-': return PcKey::extended(Scan::AltMinus);
    case '=': return PcKey::extended(131);
    case '[': return PcKey::extended(26);
    case ']': return PcKey::extended(27);
    case ';': return PcKey::extended(39);
    case '\'': return PcKey::extended(40);
    case '`': return PcKey::extended(41);
    case '\\': return PcKey::extended(43);
    case ',': return PcKey::extended(51);
    case '.': return PcKey::extended(52);
    case '/': return PcKey::extended(53);
    case 8:
    case 0x7F: return PcKey::extended(14);
    case Key::Tab: return PcKey::extended(165);
    case Key::Enter: return PcKey::extended(28);
    case Key::Esc: return PcKey::extended(1);
    case ' ': return PcKey::character(' ');
    default: return std::nullopt;
    }
}

Step charKey(std::uint8_t c, bool alt, std::size_t length) {
    if (!alt) return take(PcKey::character(c), length);
    const auto key = altOf(c);
    return key ? take(*key, length) : drop(length);
}

// An ordinary byte below 128 as the PC keyboard gives it.
PcKey plainByte(std::uint8_t c) {
    if (c == 0x7F) return PcKey::character(Key::Backspace);
    if (c == 0) return PcKey::extended(3); // Ctrl-@ (Ctrl-2 on the PC)
    return PcKey::character(c);
}

struct Utf8 {
    Status status; // Key: a whole character; Again: a valid beginning; Drop: not UTF-8
    std::size_t length = 0;
    char32_t codePoint = 0;
};

Utf8 decodeUtf8(std::string_view b) {
    const auto lead = static_cast<std::uint8_t>(b[0]);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Status::Drop};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == b.size()) return {Status::Again};
        const auto c = static_cast<std::uint8_t>(b[i]);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return {Status::Drop};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {Status::Key, length, cp};
}

// A byte of 128 or more is a character of the locale's set, never Alt with a key (a Latin-1
// letter must not fire a command): in UTF-8 the character it begins, otherwise the byte's own.
Step highByte(std::string_view b, bool force, const LocaleCharset& charset) {
    if (!charset.utf8()) {
        const auto code = charset.cp437OfByte(static_cast<std::uint8_t>(b[0]));
        return code ? take(PcKey::character(*code), 1) : drop(1);
    }
    const Utf8 u = decodeUtf8(b);
    if (u.status == Status::Again && !force) return Again;
    if (u.status != Status::Key) return drop(1); // its continuation bytes go the same way
    // Only the PC's own characters above 127 are typed; pictures of control codes are not.
    const auto code = Cp437::FromUnicode(u.codePoint);
    return code && *code >= 0x80 ? take(PcKey::character(*code), u.length) : drop(u.length);
}

bool parseParameters(std::string_view text, std::array<int, 3>& values, std::size_t& count) {
    values = {0, 0, 0};
    count = text.empty() ? 0 : 1;
    for (char c : text) {
        if (c == ';') {
            if (++count > values.size()) return false;
        } else if (c >= '0' && c <= '9') {
            int& v = values[count - 1];
            if (v < 1000) v = v * 10 + (c - '0');
        } else {
            return false; // private markers, sub-parameters, intermediates: not a key
        }
    }
    return true;
}

int namedTilde(int number) {
    switch (number) {
    case 1:
    case 7: return Home;
    case 2: return Insert;
    case 3: return Delete;
    case 4:
    case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 23: return F1 + 10;
    case 24: return F1 + 11;
    default:
        if (number >= 11 && number <= 15) return F1 + number - 11;
        if (number >= 17 && number <= 21) return F1 + 5 + number - 17;
        return -1;
    }
}

int namedLetter(char final) {
    switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return F1 + final - 'P';
    default: return -1;
    }
}

// The keypad in application mode (ESC O p is 0 and so on).
std::optional<std::uint8_t> keypadChar(char final) {
    if (final >= 'p' && final <= 'y') return static_cast<std::uint8_t>('0' + final - 'p');
    switch (final) {
    case 'M': return Key::Enter;
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return std::nullopt;
    }
}

// A CSI (ESC [) or SS3 (ESC O) sequence at the start of `b`; `alt` when an extra ESC came first.
Step sequence(std::string_view b, bool force, bool alt) {
    const char intro = b[1];
    const int altBits = alt ? AltBit : 0;
    if (b.size() == 2) return force ? charKey(static_cast<std::uint8_t>(intro), true, 2) : Again;
    if (intro == '[' && b[2] == '[') { // the Linux console's F1 to F5
        if (b.size() == 3) return force ? drop(3) : Again;
        if (b[3] >= 'A' && b[3] <= 'E') return namedKey(F1 + b[3] - 'A', altBits, 4);
        return b[3] >= 0x20 && b[3] <= 0x7E ? drop(4) : drop(3);
    }
    // Parameter bytes up to the final byte; rxvt ends Shift sequences with '$'.
    std::size_t i = 2;
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x3F && b[i] != '$') ++i;
    if (i == b.size()) return force ? drop(i) : Again;
    const char final = b[i];
    // A control byte breaks the sequence off; it is decoded afresh.
    if ((final < 0x40 && final != '$') || final > 0x7E) return drop(i);
    const std::size_t length = i + 1;

    std::array<int, 3> p;
    std::size_t count;
    if (!parseParameters(b.substr(2, i - 2), p, count)) return drop(length);
    // The modifier parameter follows the key number; an SS3 sequence may carry it alone.
    const int modifier = count >= 2 ? p[1] : (intro == 'O' && count == 1 ? p[0] : 1);
    const int bits = (modifier > 1 ? modifier - 1 : 0) | altBits;

    if (intro == '[') {
        switch (final) {
        case '~':
        case '^':
        case '$':
        case '@': { // xterm and the Linux console; rxvt marks Ctrl with ^, Shift with $
            const int named = namedTilde(p[0]);
            if (named < 0) return drop(length);
            const int rxvt = final == '^'   ? CtrlBit
                             : final == '$' ? ShiftBit
                             : final == '@' ? CtrlBit | ShiftBit
                                            : 0;
            return namedKey(named, bits | rxvt, length);
        }
        case 'Z': return alt ? drop(length) : take(PcKey::extended(15), length); // Shift-Tab
        case 'a':
        case 'b':
        case 'c':
        case 'd': // rxvt's shifted cursor keys
            return namedKey(Up + final - 'a', bits | ShiftBit, length);
        default: break;
        }
    } else {
        if (final >= 'a' && final <= 'd') return namedKey(Up + final - 'a', bits | CtrlBit, length);
        if (const auto c = keypadChar(final)) return charKey(*c, alt, length);
    }
    const int named = namedLetter(final);
    return named < 0 ? drop(length) : namedKey(named, bits, length);
}

Step escape(std::string_view b, bool force, const LocaleCharset& charset) {
    if (b.size() == 1) return force ? take(PcKey::character(Key::Esc), 1) : Again;
    const auto c1 = static_cast<std::uint8_t>(b[1]);
    if (c1 == '[' || c1 == 'O') return sequence(b, force, false);
    if (c1 == Key::Esc) {
        // ESC before a sequence is Alt with that key; otherwise the first ESC is Esc alone.
        if (b.size() == 2 && !force) return Again;
        if (b.size() > 2 && (b[2] == '[' || b[2] == 'O') && !(force && b.size() == 3)) {
            Step inner = sequence(b.substr(1), force, true);
            if (inner.status != Status::Again) ++inner.length;
            return inner;
        }
        return take(PcKey::character(Key::Esc), 1);
    }
    if (c1 < 0x80) return charKey(c1, true, 2);
    // Alt with a character beyond ASCII: the PC has no such key.
    const Step s = highByte(b.substr(1), force, charset);
    return s.status == Status::Again ? Again : drop(1 + s.length);
}

Step decode(std::string_view b, bool force, const LocaleCharset& charset) {
    const auto c = static_cast<std::uint8_t>(b[0]);
    if (c == Key::Esc) return escape(b, force, charset);
    if (c < 0x80) return take(plainByte(c), 1);
    return highByte(b, force, charset);
}

} // namespace

void KeyDecoder::push(std::string_view bytes) {
    buffer_.erase(0, start_);
    start_ = 0;
    buffer_.append(bytes);
}

KeyDecoder::Result KeyDecoder::take(PcKey& key, bool force) {
    while (!empty()) {
        const Step s = decode(std::string_view(buffer_).substr(start_), force, charset_);
        if (s.status == Status::Again) return Result::Again;
        start_ += s.length;
        if (s.status == Status::Key) {
            key = s.key;
            return Result::Key;
        }
    }
    buffer_.clear();
    start_ = 0;
    return Result::Empty;
}

} // namespace vektnc
