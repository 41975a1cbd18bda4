// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/samapi/samapi_wire.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace vektnc::samapi {

// The array starts zeroed, which supplies the terminator: four characters fill bytes 6-9 and leave
// 10-13 zero, and a full six end at byte 11 with byte 12 still zero.
Request MakeRequest(std::string_view callsign) {
    Request request{};
    request[0] = LookupCommand;
    const std::string_view cut = callsign.substr(0, RequestCallsignLength);
    std::copy(cut.begin(), cut.end(), request.begin() + RequestCallsignOffset);
    return request;
}

std::string RequestCallsign(const Request& request) {
    std::string callsign;
    for (std::size_t i = 0; i < RequestCallsignLength; ++i) {
        const std::uint8_t c = request[RequestCallsignOffset + i];
        if (c == 0) break;
        callsign.push_back(static_cast<char>(c));
    }
    return callsign;
}

void PutText(Reply& reply, Slot slot, std::string_view text) {
    const std::string_view cut = text.substr(0, slot.maxLength);
    auto first = reply.begin() + static_cast<std::ptrdiff_t>(slot.offset);
    // Clears the terminator's byte as well, so a shorter text leaves no tail of a longer one. For
    // StateSlot that is bytes 141-143, just short of ZipSlot at 144.
    std::fill(first, first + static_cast<std::ptrdiff_t>(slot.maxLength + 1), 0);
    std::copy(cut.begin(), cut.end(), first);
}

std::string GetText(const Reply& reply, Slot slot) {
    std::string text;
    for (std::size_t i = 0; i < slot.maxLength; ++i) {
        const std::uint8_t c = reply[slot.offset + i];
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

namespace {

// The value is found first and then held against the base, so 'A' is 10 in hexadecimal but -1 in
// decimal.
int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    return value < base ? value : -1;
}

bool absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// The size test keeps the root directory "/" from becoming an empty path.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

std::optional<int> ParseMultiplex(std::string_view value) {
    int base = 10;
    if (!value.empty() && value.front() == '$') {
        base = 16;
        value.remove_prefix(1);
    }
    // Tested after the prefix is removed, so that a lone "$" is refused too.
    if (value.empty()) return std::nullopt;
    // Only the low 8 bits count, so the number is kept modulo 256 and any length of digits is
    // read exactly; `positive` remembers whether any digit was not zero.
    int low = 0;
    bool positive = false;
    for (char c : value) {
        const int digit = digitValue(c, base);
        if (digit < 0) return std::nullopt;
        positive = positive || digit != 0;
        // "300" goes 3, 30, 44 and "$199" goes 1, 25, 153. The remainder stays below 256, so no
        // length of input can overflow the int.
        low = (low * base + digit) % 256;
    }
    // "000" is refused here, while "256" passes and yields 0.
    if (!positive) return std::nullopt;
    return low;
}

// The default replaces only a missing result; a value that reduces to 0, such as "256", is kept as
// 0.
int MultiplexNumber(const char* samapiVariable) {
    if (samapiVariable == nullptr) return DefaultMultiplex;
    return ParseMultiplex(samapiVariable).value_or(DefaultMultiplex);
}

// The temp directory may be shared between users, so the uid goes into that name to keep their
// sockets apart.
std::string SocketPath(int multiplex, const char* runtimeDir, const char* tempDir, unsigned uid) {
    const std::string number = std::to_string(multiplex);
    if (absolute(runtimeDir))
        return withoutTrailingSlash(runtimeDir) + "/samapi-" + number + ".sock";
    const std::string temp = absolute(tempDir) ? withoutTrailingSlash(tempDir) : "/tmp";
    return temp + "/samapi-" + std::to_string(uid) + "-" + number + ".sock";
}

std::string SocketPath(int multiplex) {
    // The effective uid is also what the client compares with the server's when it connects.
    return SocketPath(multiplex, std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"),
                      static_cast<unsigned>(geteuid()));
}

} // namespace vektnc::samapi
