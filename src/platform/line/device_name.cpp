#include "platform/line/device_name.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vektnc {

namespace {
constexpr std::size_t QuotedMost = 80;
constexpr std::uint16_t AgwDefaultPort = 8000;
constexpr std::int32_t KissDefaultBaud = 9600;
constexpr int KissPortMost = 15;
// The speeds a serial line here is set to.
constexpr std::array<std::uint32_t, 8> Speeds = {1200,  2400,  4800,  9600,
                                                 19200, 38400, 57600, 115200};

struct Scheme {
    std::string_view prefix; // lower case
    DeviceKind kind;
    std::string_view form;
};
// "kiss://" before "kiss:", which it begins with.
constexpr std::array Schemes = {
    Scheme{"rfc2217://", DeviceKind::Rfc2217, "rfc2217://HOST:PORT"},
    Scheme{"tcp://", DeviceKind::RawTcp, "tcp://HOST:PORT"},
    Scheme{"agw://", DeviceKind::Agw, "agw://HOST[:PORT]"},
    Scheme{"kiss://", DeviceKind::KissTcp, "kiss://HOST:PORT[/N]"},
    Scheme{"kiss:", DeviceKind::KissSerial, "kiss:DEVICE[@BAUD]"},
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// A whole number of at most `digits` digits from `least` to `most`.
std::optional<std::uint32_t> number(std::string_view text, std::size_t digits, std::uint32_t least,
                                    std::uint32_t most) {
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
    for (const char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}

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
        host = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        bracketed = true;
        if (!ipv6Literal(host)) return QuotedText(host) + " is not an IPv6 address";
    } else {
        host = rest.substr(0, rest.find(':'));
        rest.remove_prefix(host.size());
        if (rest.find(':', 1) != std::string_view::npos)
            return "an IPv6 address is written in brackets, [ADDRESS]";
        if (host.empty()) return "no host";
        if (!plainHost(host)) return QuotedText(host) + " is not a host name or address";
    }
    std::uint16_t port = defaultPort;
    if (rest.empty()) {
        if (port == 0) return "no port";
    } else {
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

// The part after the scheme; empty when well formed, else what is wrong.
std::string parseRest(DeviceKind kind, std::string_view rest, DeviceName& name) {
    switch (kind) {
    case DeviceKind::Local: break;
    case DeviceKind::Rfc2217:
    case DeviceKind::RawTcp: return parseSite(rest, 0, name.address);
    case DeviceKind::Agw: return parseSite(rest, AgwDefaultPort, name.address);
    case DeviceKind::KissTcp: {
        const std::size_t slash = rest.find('/');
        if (slash != std::string_view::npos) {
            const auto port = number(rest.substr(slash + 1), 2, 0, KissPortMost);
            if (!port) return "the KISS port must be a number from 0 to 15";
            name.kissPort = static_cast<int>(*port);
        }
        return parseSite(rest.substr(0, slash), 0, name.address);
    }
    case DeviceKind::KissSerial: {
        const std::size_t at = rest.rfind('@');
        name.baud = KissDefaultBaud;
        if (at != std::string_view::npos) {
            const auto baud = number(rest.substr(at + 1), 6, Speeds.front(), Speeds.back());
            if (!baud || std::find(Speeds.begin(), Speeds.end(), *baud) == Speeds.end()) {
                std::string speeds;
                for (const std::uint32_t speed : Speeds)
                    speeds.append(speeds.empty()           ? ""
                                  : speed == Speeds.back() ? " or "
                                                           : ", ")
                        .append(std::to_string(speed));
                return "the speed must be " + speeds + " baud";
            }
            name.baud = static_cast<std::int32_t>(*baud);
        }
        name.path = std::string(rest.substr(0, at));
        if (!name.path.starts_with('/')) return "the device must be a path from /";
        return {};
    }
    }
    return {};
}
} // namespace

ParsedDeviceName ParseDeviceName(std::string_view text) {
    ParsedDeviceName parsed;
    if (text.empty()) {
        parsed.fault = "no device";
        return parsed;
    }
    DeviceName name;
    if (text.starts_with('/')) {
        name.path = std::string(text);
        parsed.name = std::move(name);
        return parsed;
    }
    for (const Scheme& scheme : Schemes) {
        if (!startsWithNoCase(text, scheme.prefix)) continue;
        name.kind = scheme.kind;
        const std::string fault = parseRest(scheme.kind, text.substr(scheme.prefix.size()), name);
        if (fault.empty())
            parsed.name = std::move(name);
        else
            parsed.fault =
                QuotedText(text) + ": " + fault + "; the form is " + std::string(scheme.form);
        return parsed;
    }
    std::string forms = "a path from /";
    for (std::size_t i = 0; i < Schemes.size(); ++i)
        forms.append(i + 1 < Schemes.size() ? ", " : " or ").append(Schemes[i].form);
    parsed.fault = QuotedText(text) + " is not a device: " + forms;
    return parsed;
}

bool IsAtAnotherSite(DeviceKind kind) {
    return kind == DeviceKind::Rfc2217 || kind == DeviceKind::RawTcp || kind == DeviceKind::Agw ||
           kind == DeviceKind::KissTcp;
}

std::string DescribeDevice(const DeviceName& name) {
    switch (name.kind) {
    case DeviceKind::Local: break;
    case DeviceKind::Rfc2217:
    case DeviceKind::RawTcp: return "at another site";
    case DeviceKind::Agw: return "software TNC at " + name.address.site;
    case DeviceKind::KissTcp:
        return "KISS TNC at " + name.address.site + " port " + std::to_string(name.kissPort);
    case DeviceKind::KissSerial:
        return "KISS TNC on " + name.path + " at " + std::to_string(name.baud) + " baud";
    }
    return {};
}

std::string QuotedText(std::string_view text) {
    std::string quoted = "'";
    quoted.append(text.substr(0, QuotedMost)).append("'");
    if (text.size() > QuotedMost) quoted.append("...");
    return quoted;
}

} // namespace vektnc
