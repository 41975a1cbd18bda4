// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/line/device_name.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vektnc {

namespace {
// Turns a device text into a DeviceName through one table, Kinds. ParseDeviceName takes a leading
// '/' as a path, else finds the first row whose scheme begins the text and hands the rest to that
// row's parse function. Parse functions return an empty string or what is wrong, and
// ParseDeviceName puts the quoted text and the expected form around it. IsAtAnotherSite and
// DescribeDevice look up the same table by kind; Local has no row, so they answer false and an
// empty string for it.
constexpr std::size_t QuotedMost = 80;
constexpr std::uint16_t AgwDefaultPort = 8000;
constexpr std::int32_t KissDefaultBaud = 9600;
constexpr int KissPortMost = 15;
// The speeds a serial line here is set to.
constexpr std::array<std::uint32_t, 8> Speeds = {1200,  2400,  4800,  9600,
                                                 19200, 38400, 57600, 115200};

// Only the text is folded, so the prefix must be lower case already: "KISS:" in the text matches
// "kiss:", but a prefix written "KISS:" would match nothing.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can be; hence the cast.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// A whole number of at most `digits` digits from `least` to `most`.
std::optional<std::uint32_t> number(std::string_view text, std::size_t digits, std::uint32_t least,
                                    std::uint32_t most) {
    // The digit limit also keeps the sum below from overflowing: callers ask for 6 digits at most,
    // so value stays within 999999. Leading zeros count as digits: "00080" is 80, "000080" is too
    // long for a port.
    if (text.empty() || text.size() > digits) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value < least || value > most) return std::nullopt;
    return value;
}

// A host name or IPv4 address: letters, digits, '-', '.' and '_' (the resolver judges the rest).
bool plainHost(std::string_view host) {
    // An empty host passes this loop, so parseSite tests for it beforehand.
    for (const char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}

// Judges the characters only, not how they are grouped: "1:2" passes.
bool ipv6Literal(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    return true;
}

// HOST[:PORT]; the port `defaultPort` when left out (0: it must be given). Empty when well
// formed, else what is wrong.
std::string parseSite(std::string_view text, std::uint16_t defaultPort, NetworkAddress& address) {
    std::string_view host, rest = text;
    bool bracketed = false;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return "the IPv6 address has no closing ']'";
        // For "[::1]:4000" the bracket closes at index 4, so host is the 3 characters "::1" and
        // rest becomes ":4000".
        host = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        bracketed = true;
        if (!ipv6Literal(host)) return QuotedText(host) + " is not an IPv6 address";
    } else {
        // Without a colon find gives npos, and the whole text is the host.
        host = rest.substr(0, rest.find(':'));
        rest.remove_prefix(host.size());
        // rest starts at the first colon, so a second one means a bare IPv6 address. This goes
        // before the empty host test: "::1" has nothing before its first colon and would otherwise
        // be told only "no host".
        if (rest.find(':', 1) != std::string_view::npos)
            return "an IPv6 address is written in brackets, [ADDRESS]";
        if (host.empty()) return "no host";
        if (!plainHost(host)) return QuotedText(host) + " is not a host name or address";
    }
    std::uint16_t port = defaultPort;
    if (rest.empty()) {
        // 0 can mean "none" because a given port is at least 1.
        if (port == 0) return "no port";
    } else {
        // Needed for the bracketed form, where other text can follow the ']', as in "[::1]x"; a
        // plain host ends at a colon or at the end of the text.
        if (!rest.starts_with(':')) return "':PORT' expected after the host";
        const auto given = number(rest.substr(1), 5, 1, 65535);
        if (!given) return "the port must be a number from 1 to 65535";
        port = static_cast<std::uint16_t>(*given);
    }
    address.host = std::string(host);
    address.port = port;
    address.site =
        (bracketed ? "[" + address.host + "]" : address.host) + ":" + std::to_string(port);
    return {};
}

// Lists the table's speeds for the message, the last one joined by "or": "1200, 2400, ... 57600 or
// 115200".
std::string speedFault() {
    std::string speeds;
    for (const std::uint32_t speed : Speeds)
        speeds.append(speeds.empty()           ? ""
                      : speed == Speeds.back() ? " or "
                                               : ", ")
            .append(std::to_string(speed));
    return "the speed must be " + speeds + " baud";
}

// Each kind of name but a path: its scheme (lower case), its form for the operator, whether
// it is reached over the network, how the rest after the scheme is read (empty when well
// formed, else what is wrong) and what it stands for. A kind of line is one row here and one
// case where lines are opened (OpenLineDevice).
struct Kind {
    DeviceKind kind;
    std::string_view scheme, form;
    bool atAnotherSite;
    // Plain function pointers, which the lambdas convert to because they capture nothing; this
    // lets the table be constexpr.
    std::string (*parse)(std::string_view rest, DeviceName& name);
    std::string (*describe)(const DeviceName& name);
};
// "kiss://" before "kiss:", which it begins with.
constexpr std::array Kinds = {
    Kind{DeviceKind::Rfc2217, "rfc2217://", "rfc2217://HOST:PORT", true,
         [](std::string_view rest, DeviceName& name) { return parseSite(rest, 0, name.address); },
         [](const DeviceName&) { return std::string("at another site"); }},
    Kind{DeviceKind::RawTcp, "tcp://", "tcp://HOST:PORT", true,
         [](std::string_view rest, DeviceName& name) { return parseSite(rest, 0, name.address); },
         [](const DeviceName&) { return std::string("at another site"); }},
    Kind{DeviceKind::Agw, "agw://", "agw://HOST[:PORT]", true,
         [](std::string_view rest, DeviceName& name) {
             return parseSite(rest, AgwDefaultPort, name.address);
         },
         [](const DeviceName& name) { return "software TNC at " + name.address.site; }},
    Kind{DeviceKind::KissTcp, "kiss://", "kiss://HOST:PORT[/N]", true,
         [](std::string_view rest, DeviceName& name) {
             // In "tnc:8001/3" the part after the slash gives KISS port 3 and the part before it
             // the site; without a slash kissPort keeps its 0 and substr takes the whole rest.
             const std::size_t slash = rest.find('/');
             if (slash != std::string_view::npos) {
                 const auto port = number(rest.substr(slash + 1), 2, 0, KissPortMost);
                 if (!port) return std::string("the KISS port must be a number from 0 to 15");
                 name.kissPort = static_cast<int>(*port);
             }
             return parseSite(rest.substr(0, slash), 0, name.address);
         },
         [](const DeviceName& name) {
             return "KISS TNC at " + name.address.site + " port " + std::to_string(name.kissPort);
         }},
    Kind{DeviceKind::KissSerial, "kiss:", "kiss:DEVICE[@BAUD]", false,
         [](std::string_view rest, DeviceName& name) {
             // The last '@' separates the speed, so a path may hold one itself when a speed
             // follows: "/dev/a@b@1200" is /dev/a@b at 1200 baud.
             const std::size_t at = rest.rfind('@');
             name.baud = KissDefaultBaud;
             if (at != std::string_view::npos) {
                 const auto baud = number(rest.substr(at + 1), 6, Speeds.front(), Speeds.back());
                 // number() checks only the range: 5000 lies between 1200 and 115200 but is not in
                 // the table, so it is refused here.
                 if (!baud || std::find(Speeds.begin(), Speeds.end(), *baud) == Speeds.end())
                     return speedFault();
                 name.baud = static_cast<std::int32_t>(*baud);
             }
             name.path = std::string(rest.substr(0, at));
             // This refuses an empty path as well, as in "kiss:@9600".
             if (!name.path.starts_with('/'))
                 return std::string("the device must be a path from /");
             return std::string();
         },
         [](const DeviceName& name) {
             return "KISS TNC on " + name.path + " at " + std::to_string(name.baud) + " baud";
         }},
};

// The pointer leads into the constant table and stays valid for the whole run; it is null for a
// kind without a row.
const Kind* kindOf(DeviceKind kind) {
    const auto row =
        std::find_if(Kinds.begin(), Kinds.end(), [kind](const Kind& k) { return k.kind == kind; });
    return row != Kinds.end() ? &*row : nullptr;
}
} // namespace

ParsedDeviceName ParseDeviceName(std::string_view text) {
    ParsedDeviceName parsed;
    if (text.empty()) {
        parsed.fault = "no device";
        return parsed;
    }
    DeviceName name;
    // The path is taken as it stands; whether a device is there is not looked at.
    if (text.starts_with('/')) {
        name.path = std::string(text);
        parsed.name = std::move(name);
        return parsed;
    }
    for (const Kind& kind : Kinds) {
        if (!startsWithNoCase(text, kind.scheme)) continue;
        name.kind = kind.kind;
        const std::string fault = kind.parse(text.substr(kind.scheme.size()), name);
        // A failed parse may leave name partly filled, so it is handed over only without a fault;
        // the caller gets either a name or a fault, not both.
        if (fault.empty())
            parsed.name = std::move(name);
        else
            parsed.fault =
                QuotedText(text) + ": " + fault + "; the form is " + std::string(kind.form);
        return parsed;
    }
    std::string forms = "a path from /";
    for (std::size_t i = 0; i < Kinds.size(); ++i)
        forms.append(i + 1 < Kinds.size() ? ", " : " or ").append(Kinds[i].form);
    // Reached only when no scheme matched, so the message offers every form, the path first.
    parsed.fault = QuotedText(text) + " is not a device: " + forms;
    return parsed;
}

bool IsAtAnotherSite(DeviceKind kind) {
    const Kind* row = kindOf(kind);
    return row != nullptr && row->atAnotherSite;
}

std::string DescribeDevice(const DeviceName& name) {
    const Kind* row = kindOf(name.kind);
    return row != nullptr ? row->describe(name) : std::string();
}

std::string QuotedText(std::string_view text) {
    // The cut counts bytes, and the dots stand outside the quotes: of 100 bytes the first 80 are
    // shown, then the closing quote and "...".
    std::string quoted = "'";
    quoted.append(text.substr(0, QuotedMost)).append("'");
    if (text.size() > QuotedMost) quoted.append("...");
    return quoted;
}

} // namespace vektnc
