// SPDX-License-Identifier: GPL-2.0-or-later
// The KISS TNC as a port's line: the KISS air over a real descriptor in virtual time (the TNC
// lost and opened again, its parameters given anew), and the whole software TNC opened by its
// device name, kiss://HOST:PORT over TCP and kiss:DEVICE on a pseudo-terminal, against a fake
// KISS TNC whose far station is another of our stacks.

#include "fake_kiss_tnc.h"
#include "platform/com_ports/open_line.h"
#include "platform/soft_tnc/kiss_line_air.h"
#include "pseudo_terminal.h"
#include "scoped_environment.h"
#include "temp_folder.h"

#include "kpc3/interpreter.h"
#include "platform/system/steady_time.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vektnc {

namespace {

// Waits end as soon as the expected bytes come, so a large bound lengthens only a failing run.
constexpr int EventBoundMs = 10000;

// A descriptor of ours as the line to the TNC.
class FdLine : public LineDevice {
public:
    // Takes ownership of the descriptor: whoever destroys the line closes it, so a test closes
    // only the far ends itself.
    explicit FdLine(int fd) : fd_(fd) {}
    ~FdLine() override { ::close(fd_); }
    int fd() const override { return fd_; }
    ssize_t read(std::uint8_t* bytes, std::size_t room) override {
        return ::read(fd_, bytes, room);
    }
    ssize_t write(const std::uint8_t* bytes, std::size_t count) override {
        return ::write(fd_, bytes, count);
    }
    // A socket pair has no speed, parity or modem lines, so settings are accepted and dropped.
    bool apply(const LineSettings&, FlowControl) override { return true; }
    void setModemLines(bool, bool) override {}
    void drainOutput(int) override {}

private:
    int fd_;
};

struct Terminal : kpc3::TerminalOutput {
    std::string shown;
    void toTerminal(std::string_view bytes) override { shown += bytes; }
};

// Both ends are non-blocking because one thread plays both sides: a read with nothing waiting
// returns EAGAIN instead of stopping the test.
std::pair<int, int> socketPair() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
    return {fds[0], fds[1]};
}

// The clock handed to the air reads the test's own variable, so time moves only where the test
// sets it. The opener always fails, as this test never loses the line.
TEST(KissLineAir, ARequestIsTimedByTheClockNotByTheLastTick) {
    auto [ours, theirs] = socketPair();
    std::int64_t now = 0;
    KissLineAir air(
        "kiss://pi:8001", 0, std::make_unique<FdLine>(ours),
        [](OpenFailure&) -> std::unique_ptr<LineDevice> { return nullptr; },
        [](int) -> std::int64_t { return 1000; }, [&] { return now; });
    Terminal terminal;
    kpc3::Interpreter interpreter(kpc3::Options{}, terminal, air);
    // The interpreter is built on the air and the air reports back to the interpreter, so this
    // second half of the tie must be made before start().
    air.attach(interpreter);
    interpreter.start();
    air.tick(now);
    now = 50000; // a quiet while: nothing ticked the air
    interpreter.fromTerminal("C N0KN-1\r", now);
    // Counted from the tick at 0 the deadline would be 3000, already long past at 50000, and the
    // first retry would go out at once.
    EXPECT_EQ(air.nextDeadline(), 50000 + 3000) << "FRACK from the connect, not from the last tick";
    ::close(theirs);
}

TEST(KissLineAir, ALostTncIsOpenedAgainOnItsScheduleAndGivenItsParametersAnew) {
    FakeKissTnc tnc;
    auto [ours, theirs] = socketPair();
    tnc.fd = theirs;
    int opens = 0;
    // The opener adds the far end of each new pair here, so that the test can put the fake TNC on
    // the newest one.
    std::vector<int> farEnds{theirs};
    std::int64_t now = 0;
    KissLineAir air(
        "kiss://pi:8001", 0, std::make_unique<FdLine>(ours),
        [&](OpenFailure&) -> std::unique_ptr<LineDevice> {
            // The count goes up before the test of it, so attempt one fails and attempt two gets a
            // fresh socket pair.
            if (++opens == 1) return nullptr; // not there yet at the first try
            auto [again, far] = socketPair();
            farEnds.push_back(far);
            return std::make_unique<FdLine>(again);
        },
        [](int failed) -> std::int64_t { return 1000 * (failed + 1); }, [&] { return now; });
    Terminal terminal;
    kpc3::Options options;
    kpc3::Interpreter interpreter(options, terminal, air);
    air.attach(interpreter);
    interpreter.start();

    // Passes bytes both ways while the time stands still. One exchange takes several turns, hence
    // the rounds. Every descriptor is reported readable and writable without a poll, which the
    // non-blocking ends allow. The watches are asked for again each round, since they go away with
    // the line.
    const auto service = [&] {
        for (int round = 0; round < 20; ++round) {
            tnc.pump(now);
            for (const SoftAir::Watch& w : air.watches()) air.ready(w.fd, true, true, now);
        }
    };
    service();
    // Fifteen bytes recorded, three for each parameter.
    EXPECT_EQ(tnc.commands.size(), 15u) << "five parameters at the start";
    interpreter.fromTerminal("C N0KN-1\r", now);
    service();
    EXPECT_NE(terminal.shown.find("*** CONNECTED to N0KN-1"), std::string::npos);

    ::close(theirs); // the TNC goes
    service();
    EXPECT_FALSE(air.lineUp());
    EXPECT_EQ(air.takeNotice(), "*** Serial device kiss://pi:8001 lost");
    // A notice is handed out once; asking again gives nothing until the line's state changes.
    EXPECT_EQ(air.takeNotice(), std::nullopt);
    EXPECT_TRUE(air.watches().empty());
    EXPECT_EQ(air.nextDeadline(), 1000) << "T3 of the link is later than the first attempt";
    now = 1000;
    air.tick(now);
    EXPECT_FALSE(air.lineUp()) << "the first attempt finds nothing";
    // The wait after one failure is 1000 * (1 + 1) = 2000, counted from the attempt at 1000.
    EXPECT_EQ(air.nextDeadline(), 3000);
    now = 3000;
    air.tick(now);
    ASSERT_TRUE(air.lineUp());
    EXPECT_EQ(air.takeNotice(), "*** Serial device kiss://pi:8001 back");
    // The fake still holds the closed end, so it must be moved to the new pair before it is
    // served. Clearing the commands makes the next count cover only what the reopened TNC is
    // given.
    tnc.fd = farEnds.back();
    tnc.commands.clear();
    service();
    EXPECT_EQ(tnc.commands.size(), 15u) << "the parameters again to the TNC that is back";
    // No new connect is typed: only the byte stream was replaced, while the link's state stayed in
    // the air and in the far station.
    interpreter.fromTerminal("still here\r", now);
    service();
    EXPECT_EQ(tnc.received, "still here\r") << "the link outlived the TNC's absence";
    for (int fd : farEnds) {
        if (fd != theirs) ::close(fd);
    }
}

// The whole software TNC behind a device name, and the far station's side served here.
class KissByName : public ::testing::Test {
protected:
    // Set before any device is opened, so that per-user configuration is looked for in the test's
    // folder and not in the user's own.
    KissByName() { environment.set("XDG_CONFIG_HOME", folder.path()); }
    // The device goes first, while the folder with its lock and the fake TNC still exist.
    ~KissByName() override { device.reset(); }

    // The locks in the test's folder; a pseudo-terminal has no modem lines.
    LineOpening opening() const {
        LineOpening how;
        how.places.lockDirectory = folder.path();
        how.modemLines = [](int, bool, bool) { return false; };
        return how;
    }
    // The ASSERT macros return from the function they stand in and need it to be void, so open()
    // and type() give no result to the caller.
    void open(const std::string& name) {
        OpenFailure failure;
        device = OpenLineDevice(name, opening(), failure);
        ASSERT_TRUE(device) << failure.reason << " " << failure.error;
        device->apply(LineSettings{}, FlowControl::None);
    }
    void type(std::string_view text) {
        ASSERT_EQ(device->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  static_cast<ssize_t>(text.size()));
    }
    // What the TNC says until `expected` is in it, serving the far end meanwhile.
    bool awaitSaid(std::string_view expected) {
        // The text shown is kept from the start of the test and never cleared, so something that
        // came earlier also satisfies the wait; expect only text not yet seen.
        const std::int64_t bound = SteadyMs() + EventBoundMs;
        while (shown.find(expected) == std::string::npos && SteadyMs() < bound) {
            tnc.pump(SteadyMs());
            // The poll watches the device alone, so it is kept to 10 ms: the far station runs on
            // this thread and must be pumped even when the device is quiet.
            pollfd p{device->fd(), POLLIN, 0};
            ::poll(&p, 1, 10);
            std::uint8_t buffer[512];
            for (ssize_t got; (got = device->read(buffer, sizeof buffer)) > 0;)
                shown.append(buffer, buffer + got);
        }
        return shown.find(expected) != std::string::npos;
    }
    // Compares the whole of what was received, so a lost, repeated or extra byte fails after the
    // bound.
    bool awaitFar(std::string_view expected) {
        const std::int64_t bound = SteadyMs() + EventBoundMs;
        while (tnc.received != expected && SteadyMs() < bound) {
            tnc.pump(SteadyMs());
            pollfd p{tnc.fd, POLLIN, 0};
            ::poll(&p, 1, 10);
        }
        return tnc.received == expected;
    }
    // The far station's reply waits until the typed text has arrived, and Ctrl-C must come before
    // D, which would otherwise go out as data on the link.
    void connectTextAndDisconnect() {
        type("C N0KN-1\r");
        ASSERT_TRUE(awaitSaid("*** CONNECTED to N0KN-1\r\n")) << shown;
        type("hello from the terminal\r");
        EXPECT_TRUE(awaitFar("hello from the terminal\r")) << tnc.received;
        tnc.far.send(tnc.key, "and back\r", SteadyMs());
        EXPECT_TRUE(awaitSaid("and back\r\n")) << shown;
        // The literal is split because D is a hex digit: written as one, the escape would take it
        // in and not stay the byte 0x03.
        type("\x03"
             "D\r");
        EXPECT_TRUE(awaitSaid("*** DISCONNECTED")) << shown;
        EXPECT_EQ(tnc.far.linkCount(), 0u);
    }

    TempFolder folder;
    ScopedEnvironment environment;
    FakeKissTnc tnc;
    std::unique_ptr<LineDevice> device;
    std::string shown;
};

TEST_F(KissByName, KissOverTcpToASoftwareModemsKissPort) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one at bind, and getsockname reads back which
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening before the device is opened lets the kernel complete the connection from the
    // backlog, so a single thread can connect first and accept afterwards.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    open("kiss://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    tnc.fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    ::close(listener);
    ASSERT_GE(tnc.fd, 0);
    connectTextAndDisconnect();
    // Closed in this order, the device ends with its TNC still there and does not meet a lost
    // line.
    device.reset();
    ::close(tnc.fd);
}

TEST_F(KissByName, KissOnASerialDeviceHeldUnderItsLockWhileOpen) {
    PseudoTerminal pty;
    // The master end belongs to the pseudo-terminal object, so it is not closed here as the
    // accepted socket is.
    tnc.fd = pty.master();
    const std::string name = "kiss:" + pty.slavePath() + "@9600";
    open(name);
    OpenFailure failure;
    // Both opens use the same lock directory, so the second meets the lock of the first. The
    // exchange that follows shows that the refused open left the first one working.
    EXPECT_FALSE(OpenLineDevice(name, opening(), failure)) << "a second open of a held device";
    EXPECT_NE(failure.error, 0);
    connectTextAndDisconnect();
}

} // namespace

} // namespace vektnc
