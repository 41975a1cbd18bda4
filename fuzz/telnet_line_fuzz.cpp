// SPDX-License-Identifier: GPL-2.0-or-later
// What a serial port server sends on an rfc2217:// line, as any bytes, to the real network
// line over loopback, the input sent over and over (up to 128 KB, six times what the line may
// keep) by a peer that never reads. Oracles: what the line keeps for the wire stays within its
// bound however long the peer goes on (the line stops reading instead); the data it gives is
// the start of what the codec gives for the bytes sent, and all of it when it read to the
// peer's end; the codec gives the same data and answers for the bytes whole and one at a time,
// never more data than bytes, and answers a stream of requests with no more than a few bytes a
// request.

// Short runs: 1000

#include "fuzz_check.h"
#include "platform/line/device_name.h"
#include "platform/network_line/network_device.h"
#include "platform/network_line/telnet_codec.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vektnc;

namespace {
// What the line may keep: two encoded chunks of ours, the answers to one read, what has gone
// and is not yet let go of.
constexpr std::size_t KeptBound = 20 * 1024;
constexpr std::size_t FedMost = 128 << 10;

struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fuzz::Fail("no loopback listener", std::to_string(errno));
        port = ntohs(address.sin_port);
    }
};

void setBuffer(int fd, int option, int bytes) {
    ::setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes);
}

struct Codec {
    TelnetCodec::Bytes data, answers;
};

Codec decodeWhole(std::string_view bytes) {
    TelnetCodec codec;
    Codec result;
    codec.start(result.answers);
    result.answers.clear();
    result.data.assign(bytes.begin(), bytes.end());
    result.data.resize(codec.decode(result.data.data(), result.data.size(), result.answers));
    return result;
}

Codec decodeByteByByte(std::string_view bytes) {
    TelnetCodec codec;
    Codec result;
    codec.start(result.answers);
    result.answers.clear();
    for (const char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        if (codec.decode(&byte, 1, result.answers) == 1) result.data.push_back(byte);
    }
    return result;
}

void checkCodec(std::string_view input) {
    const Codec whole = decodeWhole(input), split = decodeByteByByte(input);
    FUZZ_CHECK(whole.data == split.data && whole.answers == split.answers,
               "the codec decodes the bytes whole otherwise than one at a time",
               fuzz::Escaped(input));
    FUZZ_CHECK(whole.data.size() <= input.size(), "the codec gives more data than bytes");
    // The serial port option's state once, then at most one answer of three bytes for each
    // request of three bytes.
    FUZZ_CHECK(whole.answers.size() <= input.size() + 64,
               "the codec answers with more bytes than it was sent", fuzz::Escaped(input));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Listener listener;
    const std::string_view input = fuzz::BytesOf(data, size);
    checkCodec(input);
    if (input.empty()) return 0;

    OpenFailure failure;
    const std::string url = "rfc2217://127.0.0.1:" + std::to_string(listener.port);
    std::unique_ptr<NetworkDevice> line =
        NetworkDevice::open(*ParseDeviceName(url).name, NetworkTimeouts{1000, 1000, 0}, failure);
    FUZZ_CHECK(line != nullptr, "the line does not open", failure.reason);
    const int peer = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    FUZZ_CHECK(peer >= 0, "no connection", std::to_string(errno));
    setBuffer(peer, SO_RCVBUF, 4096);
    setBuffer(line->fd(), SO_SNDBUF, 8192);
    setBuffer(line->fd(), SO_RCVBUF, 8192);

    std::string fed; // what the peer has sent, in order
    std::string got; // the data the line gave
    bool ended = false;
    std::uint8_t bytes[4096];
    for (int idle = 0; idle < 3 && !ended;) {
        bool moved = false;
        if (fed.size() < FedMost) {
            const std::size_t at = fed.size() % input.size();
            const std::string_view next = input.substr(at);
            const ssize_t put = ::send(peer, next.data(), next.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (put > 0) {
                fed.append(next.substr(0, static_cast<std::size_t>(put)));
                moved = true;
            }
            if (fed.size() >= FedMost) ::shutdown(peer, SHUT_WR);
        }
        // As the I/O thread: read while the line wants to, else give its output a chance.
        if (line->wantsToRead()) {
            pollfd in{line->fd(), POLLIN, 0};
            if (::poll(&in, 1, moved ? 0 : 2) == 1) {
                const ssize_t n = line->read(bytes, sizeof bytes);
                ended = n == 0;
                if (n > 0)
                    got.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
                moved = moved || n > 0 || (n < 0 && errno == EAGAIN);
            }
        } else {
            line->write(nullptr, 0);
            if (!moved) ::poll(nullptr, 0, 2);
        }
        FUZZ_CHECK(line->outputKept() <= KeptBound,
                   "the line keeps more for a peer that does not read than its bound",
                   std::to_string(line->outputKept()) + " bytes after " +
                       std::to_string(fed.size()) + " of " + fuzz::Escaped(input.substr(0, 64)));
        idle = moved ? 0 : idle + 1;
    }

    const Codec expected = decodeWhole(fed);
    const std::string_view wanted(reinterpret_cast<const char*>(expected.data.data()),
                                  expected.data.size());
    FUZZ_CHECK(wanted.starts_with(got), "the line's data is not what the codec gives",
               fuzz::Escaped(input.substr(0, 64)));
    FUZZ_CHECK(!ended || got.size() == wanted.size(), "the line lost data before the end",
               fuzz::Escaped(input.substr(0, 64)));
    line.reset();
    ::close(peer);
    return 0;
}
