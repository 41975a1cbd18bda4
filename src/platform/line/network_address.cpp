#include "platform/line/network_address.h"

#include <cctype>

namespace vektnc {

namespace {
constexpr std::string_view Rfc2217Scheme = "rfc2217://";
constexpr std::string_view TcpScheme = "tcp://";

// Only `text` is folded to lower case, so `prefix` must already be in lower case to match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::optional<std::uint16_t> portNumber(std::string_view digits) {
    // Five digits at most keep the value within 99999, so it cannot overflow; 00080 passes as 80,
    // 000080 is refused.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// A host name or IPv4 address: letters, digits, '-', '.' and '_' (the resolver judges the rest).
bool plainHost(std::string_view host) {
    if (host.empty()) return false;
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
} // namespace

bool IsNetworkDeviceName(std::string_view name) {
    return startsWithNoCase(name, Rfc2217Scheme) || startsWithNoCase(name, TcpScheme);
}

std::optional<NetworkAddress> ParseNetworkAddress(std::string_view name) {
    NetworkAddress address;
    if (startsWithNoCase(name, Rfc2217Scheme)) {
        address.protocol = NetworkProtocol::Rfc2217;
        name.remove_prefix(Rfc2217Scheme.size());
    } else if (startsWithNoCase(name, TcpScheme)) {
        address.protocol = NetworkProtocol::RawTcp;
        name.remove_prefix(TcpScheme.size());
    } else {
        return std::nullopt;
    }
    // The last colon, since an IPv6 address has its own: [::1]:7000 splits into [::1] and 7000,
    // while ::1:7000 leaves ::1, which plainHost refuses for its colons.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = name.substr(0, colon);
    const auto port = portNumber(name.substr(colon + 1));
    if (!port) return std::nullopt;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (!ipv6Literal(host)) return std::nullopt;
    } else if (!plainHost(host)) {
        return std::nullopt;
    }
    address.host = std::string(host);
    address.port = *port;
    // By now `name` has lost its scheme but still has the brackets.
    address.site = std::string(name);
    return address;
}

} // namespace vektnc
