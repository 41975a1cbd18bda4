// SPDX-License-Identifier: GPL-2.0-or-later
// A TNC at another site: the driver through the real ser2net in front of a pseudo-terminal,
// and through small servers of the test's own where ser2net cannot show a case (modem lines,
// CTS, a site that does not answer).

#include "com/com_driver.h"
#include "driver_reader.h"
#include "platform/com_ports/linux_serial.h"
#include "platform/network_line/network_device.h"
#include "platform/network_line/telnet_codec.h"
#include "pseudo_terminal.h"
#include "ser2net_server.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>

namespace vektnc {

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A driver on port 1 whose device is `url`, set up as the terminal does it.
struct Driver {
    Driver(const std::string& url, FlowControl flow = FlowControl::None, int reconnectMs = 100,
           int answerMs = 2000) {
        LinuxSerialOptions options;
        options.devicePath = [url](int) { return url; };
        options.flow = flow;
        options.reconnectMs = reconnectMs;
        options.network.answerMs = answerMs;
        backend = std::make_unique<LinuxSerialBackend>(options);
        com = std::make_unique<ComDriver>(*backend);
    }
    bool open(std::int32_t baud = 4800) {
        if (!com->comOpen(1, ComKindInternal)) return false;
        com->comSetParams(1, baud, 8, 1, 'N');
        return true;
    }
    std::unique_ptr<LinuxSerialBackend> backend;
    std::unique_ptr<ComDriver> com;
};

bool within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// ser2net has the line open: the master side is no longer hung up.
bool lineOpen(const PseudoTerminal& end) {
    pollfd line{end.master(), 0, 0};
    return ::poll(&line, 1, 0) == 0 || !(line.revents & POLLHUP);
}

speed_t lineSpeed(const PseudoTerminal& end) {
    termios settings{};
    tcgetattr(end.master(), &settings);
    return cfgetospeed(&settings);
}

class Ser2netLine : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!Ser2netAvailable()) GTEST_SKIP() << "ser2net is not installed";
        ASSERT_TRUE(server.start()) << std::ifstream(dir.path() + "/ser2net.log").rdbuf();
    }
    bool rfc2217() const { return GetParam(); }
    // What the port is set to: the configured speed through RFC 2217, ser2net's own otherwise.
    speed_t expectedSpeed() const { return rfc2217() ? B4800 : B1200; }

    TempFolder dir{"vektnc-site"};
    std::unique_ptr<PseudoTerminal> pty = std::make_unique<PseudoTerminal>();
    Ser2net server{pty->slavePath(), GetParam(), dir.path()};
    Driver driver{server.url()};
    ComDriver& com = *driver.com;
};

INSTANTIATE_TEST_SUITE_P(Accepters, Ser2netLine, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rfc2217" : "RawTcp"; });

TEST_P(Ser2netLine, EveryByteValuePassesBothWaysAtTheConfiguredSpeed) {
    ASSERT_TRUE(driver.open());
    // 255 is Telnet's IAC; 240 and 253 are the terminal's own signalling bytes.
    const std::string bytes = BytePattern(4 * 256, true) + std::string("\xff\xff\xf0\xfd\0\xff", 6);
    com.comWriteString(1, bytes);
    EXPECT_TRUE(pty->read(bytes.size()) == bytes) << "to the TNC";
    EXPECT_EQ(lineSpeed(*pty), expectedSpeed());
    pty->write(bytes);
    EXPECT_TRUE(ReadFromDriver(com, bytes.size()) == bytes) << "from the TNC";
}

TEST_P(Ser2netLine, FloodsBothWaysLoseNothing) {
    ASSERT_TRUE(driver.open());
    // The reader pauses: the ring fills, and the rest waits in ser2net, the network and the line.
    const std::string burst = BytePattern(1 << 20, true);
    auto writer = std::async(std::launch::async, [&] { pty->write(burst); });
    std::this_thread::sleep_for(1s);
    const std::string got = ReadFromDriver(com, burst.size());
    writer.get();
    ASSERT_EQ(got.size(), burst.size());
    EXPECT_TRUE(got == burst) << "bytes changed or out of order";

    const std::string text = BytePattern(256 << 10, true);
    auto reader = std::async(std::launch::async, [&] { return pty->read(text.size()); });
    com.comWriteString(1, text);
    const std::string arrived = reader.get();
    ASSERT_EQ(arrived.size(), text.size());
    EXPECT_TRUE(arrived == text) << "bytes changed or out of order";
}

TEST_P(Ser2netLine, ServerKilledAndStartedAgainIsLostThenBackWithItsSettings) {
    ASSERT_TRUE(driver.open());
    com.comWriteString(1, "before\r");
    EXPECT_EQ(pty->read(7), "before\r");

    server.kill();
    EXPECT_EQ(WaitForNotice(com), "*** Serial device " + server.url() + " lost");
    // A line typed while the site is down goes out, in order, once it is back.
    com.comWriteString(1, "typed meanwhile\r");
    ASSERT_TRUE(server.start());
    EXPECT_EQ(WaitForNotice(com), "*** Serial device " + server.url() + " back");
    // ser2net opened the line again, at its own speed, and it was set.
    EXPECT_TRUE(within(2s, [&] { return lineOpen(*pty) && lineSpeed(*pty) == expectedSpeed(); }));

    com.comWriteString(1, "after\r");
    EXPECT_EQ(pty->read(22), "typed meanwhile\rafter\r");
    pty->write("back\r");
    EXPECT_EQ(ReadFromDriver(com, 5), "back\r");
}

TEST_P(Ser2netLine, WhatWasSentReachesTheLineBeforeThePortCloses) {
    ASSERT_TRUE(driver.open());
    const std::string last = BytePattern(1500, true);
    com.comWriteString(1, last);
    ASSERT_TRUE(within(2s, [&] { return com.portState(1).transmitCount() == 0; }));
    com.comClose(1);
    EXPECT_TRUE(pty->read(last.size()) == last);
}

// A listening socket of the test's own on loopback.
class Site {
public:
    explicit Site(int family = AF_INET, int port = 0, int backlog = 8) {
        fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto& in = reinterpret_cast<sockaddr_in&>(address);
            in.sin_family = AF_INET;
            in.sin_port = htons(static_cast<std::uint16_t>(port));
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof in;
        } else {
            auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
            in6.sin6_family = AF_INET6;
            in6.sin6_port = htons(static_cast<std::uint16_t>(port));
            in6.sin6_addr = in6addr_loopback;
            length = sizeof in6;
        }
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, backlog) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                        : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    }
    ~Site() { ::close(fd_); }
    int port() const { return port_; }
    // A connection, or -1 after `limit`.
    int accept(std::chrono::milliseconds limit = 5s) const {
        pollfd in{fd_, POLLIN, 0};
        if (::poll(&in, 1, static_cast<int>(limit.count())) <= 0) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

std::string urlOf(const char* scheme, int port, const char* host = "127.0.0.1") {
    return std::string(scheme) + "://" + host + ":" + std::to_string(port);
}

// What a connection brings until `done` is true of it or nothing comes for `quiet`.
std::string readUntil(int fd, const std::function<bool(const std::string&)>& done,
                      std::chrono::milliseconds quiet = 2s) {
    std::string got;
    char buffer[4096];
    while (!done(got)) {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, static_cast<int>(quiet.count())) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void sendToLine(int fd, const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

using namespace telnet;
std::string commandFrame(std::initializer_list<int> bytes) {
    std::string text;
    for (const int byte : bytes) text.push_back(static_cast<char>(byte));
    return text;
}
std::string comPortCommand(int command, std::initializer_list<int> value) {
    std::string text = commandFrame({Iac, Sb, ComPort, command});
    for (const int byte : value) text += commandFrame({byte});
    return text + commandFrame({Iac, Se});
}
// What ser2net's telnet(rfc2217) accepter says first.
const std::string Opening = commandFrame({Iac, Will, SuppressGoAhead, Iac, Do, SuppressGoAhead, Iac,
                                          Do, Binary, Iac, Will, Binary, Iac, Do, ComPort});
std::string modemState(bool cts) {
    return comPortCommand(ServerOffset + NotifyModemState, {cts ? Cts | CtsDelta : CtsDelta});
}

// A serial port server of the test's own that has taken the driver's connection and answered
// its opening as ser2net does, a while later as over a slow link; `first` is written as soon as
// the port is set up.
struct ComPortServer {
    explicit ComPortServer(FlowControl flow = FlowControl::None, const std::string& first = "")
        : driver(urlOf("rfc2217", site.port()), flow) {
        auto accepted = std::async(std::launch::async, [&] {
            const int fd = site.accept();
            std::this_thread::sleep_for(300ms);
            if (fd >= 0) sendToLine(fd, Opening);
            return fd;
        });
        opened = driver.open();
        if (opened) driver.com->comWriteString(1, first);
        fd = accepted.get();
    }
    ~ComPortServer() {
        driver.com.reset();
        if (fd >= 0) ::close(fd);
    }
    Site site;
    Driver driver;
    bool opened = false;
    int fd = -1;
};
} // namespace

TEST(NetworkLine, SiteThatCannotBeReachedIsNamedWithTheReason) {
    struct Case {
        std::string name, site, reason;
        int error;
    };
    const int closed = FreeTcpPort();
    const Case cases[] = {
        {urlOf("rfc2217", closed), "127.0.0.1:" + std::to_string(closed), "connection refused",
         ECONNREFUSED},
        {"tcp://pi", "", "'tcp://pi': no port; the form is tcp://HOST:PORT", EINVAL},
        // A software TNC with no modem there, or a KISS TNC over TCP with none, is a site that
        // cannot be reached; a KISS TNC on a serial device fails as that device.
        {"agw://127.0.0.1:" + std::to_string(closed), "127.0.0.1:" + std::to_string(closed),
         "connection refused", ECONNREFUSED},
        {"kiss://127.0.0.1:" + std::to_string(closed) + "/1", "127.0.0.1:" + std::to_string(closed),
         "connection refused", ECONNREFUSED},
        {"kiss:/dev/null@1200", "", "", ENOTTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver(c.name);
        EXPECT_FALSE(driver.com->comOpen(1, ComKindInternal));
        const auto failure = driver.backend->openFailure(1);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->device, c.name);
        EXPECT_EQ(failure->site, c.site);
        EXPECT_EQ(failure->reason, c.reason);
        EXPECT_EQ(failure->error, c.error);
    }

    // A site whose queue of connections is full drops the attempt: the connect times out.
    Site full(AF_INET, 0, 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(full.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    OpenFailure failure;
    const auto start = Clock::now();
    EXPECT_FALSE(NetworkDevice::open(*ParseDeviceName(urlOf("tcp", full.port())).name,
                                     NetworkTimeouts{1000, 300, 100}, failure));
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(failure.reason, "timed out");
    ::close(filler);
}

TEST(NetworkLine, HostNamesAndIpv6LiteralsAreReached) {
    for (const auto& [family, host] : {std::pair{AF_INET, "localhost"}, {AF_INET6, "[::1]"}}) {
        SCOPED_TRACE(host);
        Site site(family);
        Driver driver(urlOf("tcp", site.port(), host));
        ASSERT_TRUE(driver.open());
        const int fd = site.accept();
        ASSERT_GE(fd, 0);
        driver.com->comWriteString(1, "hi");
        EXPECT_EQ(readUntil(fd, [](const std::string& got) { return got.size() >= 2; }), "hi");
        ::close(fd);
    }
}

TEST(NetworkLine, TheServerHasTheLineSettingsBeforeTheFirstByteAndFollowsTheModemLines) {
    ComPortServer server(FlowControl::None, "x");
    ASSERT_TRUE(server.opened);
    ComDriver& com = *server.driver.com;
    const std::string settings = comPortCommand(SetBaudRate, {0, 0, 0x12, 0xc0}) +
                                 comPortCommand(SetDataSize, {8}) + comPortCommand(SetParity, {1}) +
                                 comPortCommand(SetStopSize, {1}) +
                                 comPortCommand(SetControl, {NoFlowControl});
    const std::string dtrRtsOn =
        comPortCommand(SetControl, {DtrOn}) + comPortCommand(SetControl, {RtsOn});
    const std::string first = readUntil(
        server.fd, [](const std::string& got) { return got.find('x') != std::string::npos; });
    const std::size_t data = first.find('x');
    ASSERT_NE(data, std::string::npos) << "the byte never came";
    EXPECT_LT(first.find(settings), data);
    EXPECT_LT(first.find(dtrRtsOn), data);

    // A full receive ring drops RTS (and stops reading), and raises it once the reader has
    // made room; nothing is lost meanwhile.
    const std::string rtsOff = comPortCommand(SetControl, {RtsOff});
    const std::string burst = BytePattern(3 * ComRingSize, true);
    std::string doubled;
    for (const char c : burst) doubled += c == '\xff' ? std::string(2, c) : std::string(1, c);
    sendToLine(server.fd, doubled);
    EXPECT_NE(
        readUntil(server.fd,
                  [&](const std::string& got) { return got.find(rtsOff) != std::string::npos; })
            .find(rtsOff),
        std::string::npos);
    EXPECT_TRUE(ReadFromDriver(com, burst.size()) == burst) << "bytes lost or changed";
    const std::string rtsOn = comPortCommand(SetControl, {RtsOn});
    EXPECT_NE(
        readUntil(server.fd,
                  [&](const std::string& got) { return got.find(rtsOn) != std::string::npos; })
            .find(rtsOn),
        std::string::npos);

    // Closed as a device here is: DTR raised and RTS dropped last, then the connection ends.
    com.comClose(1);
    const std::string last = readUntil(server.fd, [](const std::string&) { return false; });
    EXPECT_TRUE(last.ends_with(comPortCommand(SetControl, {DtrOn}))) << "DTR is left raised";
}

TEST(NetworkLine, WithHardwareFlowNothingIsSentWhileTheServerReportsCtsLow) {
    ComPortServer server(FlowControl::RtsCts);
    ASSERT_TRUE(server.opened);
    const auto received = [&](const std::string& text) {
        return [text](const std::string& got) { return got.find(text) != std::string::npos; };
    };
    readUntil(server.fd, received(comPortCommand(SetModemStateMask, {Cts | CtsDelta})));
    sendToLine(server.fd, modemState(false));
    std::this_thread::sleep_for(100ms);
    ComDriver& com = *server.driver.com;
    com.comWriteString(1, "held");
    EXPECT_EQ(readUntil(server.fd, received("held"), 300ms).find("held"), std::string::npos);
    // The program's thread watches the line, as in its sleep, and reads the notice itself.
    com.watchReceive(1);
    std::this_thread::sleep_for(50ms);
    sendToLine(server.fd, modemState(true));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(com.comReadChar(1), 0) << "only the notice came";
    EXPECT_NE(readUntil(server.fd, received("held")).find("held"), std::string::npos)
        << "CTS high again let it go";
}

// A peer that never reads, its buffers small, floods commands: what waits for it to read stays
// bounded. Requests for options we do not have are refused once, so that flood is read whole;
// options switched on and off over and over are each answered, and while the answers wait the
// peer's commands are left unread (it waits, as on a full TCP window).
TEST(NetworkLine, APeerThatNeverReadsCannotMakeWhatWaitsForItGrow) {
    constexpr std::size_t Bound = 20 * 1024;
    const std::string refused = commandFrame({Iac, Do, 200, Iac, Will, 201});
    const std::string toggled = commandFrame({Iac, Will, Binary, Iac, Wont, Binary});
    for (const auto& [pattern, readWhole] : {std::pair{refused, true}, {toggled, false}}) {
        SCOPED_TRACE(readWhole ? "refused" : "switched on and off");
        Site site;
        std::atomic<bool> peerDone{false}, peerHeld{false}, finished{false};
        constexpr std::size_t Flood = 16 << 20;
        std::thread peer([&, pattern = pattern] {
            const int fd = site.accept();
            const int small = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            std::string block;
            while (block.size() < 4096) block += pattern;
            std::size_t sent = 0;
            while (sent < Flood) {
                pollfd out{fd, POLLOUT, 0};
                if (::poll(&out, 1, 2000) == 0) {
                    peerHeld = true; // nothing taken for two seconds
                    break;
                }
                const ssize_t put =
                    ::send(fd, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (put < 0 && errno != EAGAIN) break;
                if (put > 0) sent += static_cast<std::size_t>(put);
            }
            ::shutdown(fd, SHUT_WR);
            peerDone = true;
            // Closed with our bytes unread, the connection would be reset under the reader.
            within(10s, [&] { return finished.load(); });
            ::close(fd);
        });
        OpenFailure failure;
        const auto device =
            NetworkDevice::open(*ParseDeviceName(urlOf("rfc2217", site.port())).name,
                                NetworkTimeouts{1000, 1000, 100}, failure);
        ASSERT_TRUE(device) << failure.reason;
        const int small = 8192;
        ::setsockopt(device->fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::setsockopt(device->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // As the I/O thread does: read while the line wants to, else wait for room to write.
        std::size_t most = 0;
        bool ended = false;
        std::uint8_t bytes[4096];
        while (!ended && !(peerDone && !device->wantsToRead())) {
            if (device->wantsToRead()) {
                pollfd in{device->fd(), POLLIN, 0};
                if (::poll(&in, 1, 10) == 1) ended = device->read(bytes, sizeof bytes) == 0;
            } else {
                pollfd out{device->fd(), POLLOUT, 0};
                if (::poll(&out, 1, 10) == 1) device->write(nullptr, 0);
            }
            most = std::max(most, device->outputKept());
        }
        finished = true;
        peer.join();
        EXPECT_LE(most, Bound);
        EXPECT_EQ(ended, readWhole) << "read to the peer's end";
        EXPECT_EQ(peerHeld, !readWhole) << "the peer was held";
    }
}

// rfc2217:// towards a port that does not speak RFC 2217 (a raw TCP port): told once, with the
// name to use; dropped and taken again without an answer, neither "lost" again nor "back";
// "back" once the site answers.
TEST(NetworkLine, ASiteThatDoesNotAnswerRfc2217IsToldOnceAndBackOnlyOnceItAnswers) {
    Site site;
    std::atomic<int> connections{0};
    int answering = -1;
    std::thread server([&] {
        for (int i = 0; i < 3; ++i) {
            const int fd = site.accept();
            if (fd < 0) return;
            ++connections;
            if (i == 2) {
                answering = fd;
                sendToLine(fd, Opening);
                return;
            }
            std::this_thread::sleep_for(300ms); // a raw port: nothing comes back
            ::close(fd);
        }
    });
    const std::string url = urlOf("rfc2217", site.port());
    std::vector<std::string> notices;
    {
        Driver driver(url, FlowControl::None, 50, 100);
        ASSERT_TRUE(driver.open());
        while (const auto notice = WaitForNotice(*driver.com, 10s)) {
            notices.push_back(*notice);
            if (notice->ends_with(" back")) break;
        }
        server.join();
        ASSERT_EQ(connections, 3);
        // Nothing more once it answers.
        EXPECT_FALSE(WaitForNotice(*driver.com, 300ms));
    }
    if (answering >= 0) ::close(answering);
    const std::vector<std::string> expected = {
        "*** Serial device " + url +
            " does not answer as an RFC 2217 server: a raw TCP port is named tcp://127.0.0.1:" +
            std::to_string(site.port()),
        "*** Serial device " + url + " lost",
        "*** Serial device " + url + " back",
    };
    EXPECT_EQ(notices, expected);
}

// A server that takes each connection and ends it at once (its TNC is not there): the driver
// asks again at growing intervals, never in a busy loop.
TEST(NetworkLine, ASiteThatKeepsDroppingIsAskedAtGrowingIntervals) {
    Site site;
    std::atomic<bool> stop{false};
    std::vector<Clock::time_point> attempts;
    std::thread server([&] {
        while (!stop) {
            const int fd = site.accept(50ms);
            if (fd < 0) continue;
            attempts.push_back(Clock::now());
            ::close(fd);
        }
    });
    {
        Driver driver(urlOf("tcp", site.port()), FlowControl::None, 50);
        ASSERT_TRUE(driver.open());
        std::this_thread::sleep_for(3s);
        stop = true;
        server.join();
    }
    // 50 ms doubling up to 800 ms: about six attempts in 3 s, where a fixed wait gives sixty.
    ASSERT_GE(attempts.size(), 4u);
    EXPECT_LE(attempts.size(), 10u);
    EXPECT_GE(attempts.back() - attempts[attempts.size() - 2], 600ms);
}

// The driver's connection goes, and the site stops answering: the attempt to reach it again
// holds up neither reading, writing nor the close.
TEST(NetworkLine, ASiteThatDoesNotAnswerHoldsNothingUp) {
    auto site = std::make_unique<Site>();
    const int port = site->port();
    Driver driver(urlOf("tcp", port));
    ASSERT_TRUE(driver.open());
    const int fd = site->accept();
    ASSERT_GE(fd, 0);

    site.reset();
    site = std::make_unique<Site>(AF_INET, port, 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ComDriver& com = *driver.com;
    EXPECT_EQ(WaitForNotice(com), "*** Serial device " + urlOf("tcp", port) + " lost");
    std::this_thread::sleep_for(300ms); // the attempt to connect again waits for an answer

    const auto start = Clock::now();
    com.comWriteString(1, BytePattern(100));
    EXPECT_EQ(com.comReadChar(1), 0);
    EXPECT_FALSE(com.takeLinkNotice(1));
    com.comClose(1);
    EXPECT_LT(Clock::now() - start, 500ms);
    ::close(filler);
}

} // namespace vektnc
