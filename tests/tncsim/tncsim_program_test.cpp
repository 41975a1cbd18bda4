// SPDX-License-Identifier: GPL-2.0-or-later
// The simulator as a program: its line, its record, its events and its shared channel.
#include "child_process.h"
#include "temp_folder.h"
#include "test_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One running simulator; ended (SIGTERM) with the object.
class Simulator {
public:
    Simulator(std::vector<std::string> args, const fs::path& errors) {
        args.insert(args.begin(), TNCSIM_PROGRAM);
        vektnc::OutputPipe out;
        program_ = vektnc::ChildProgram(
            vektnc::ProgramStart(std::move(args)).toPipe(1, out).appendingTo(2, errors));
        // The first line of its output is the line's device.
        char c = 0;
        pollfd in{out.readEnd(), POLLIN, 0};
        while (poll(&in, 1, vektnc::ScaledMs(vektnc::EventBoundMs)) > 0 &&
               read(out.readEnd(), &c, 1) == 1 && c != '\n')
            slave_.push_back(c);
    }
    void stop() { program_.end(SIGTERM); }
    const std::string& slave() const { return slave_; }

private:
    vektnc::ChildProgram program_;
    std::string slave_;
};

// The terminal's end of the line.
class Line {
public:
    explicit Line(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~Line() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    void send(std::string_view bytes) const { (void)!write(fd_, bytes.data(), bytes.size()); }
    // Writes `byte` until the line takes no more; how many it took.
    std::size_t fill(char byte) const {
        const std::string chunk(256, byte);
        std::size_t taken = 0;
        for (ssize_t n; (n = write(fd_, chunk.data(), chunk.size())) > 0;)
            taken += static_cast<std::size_t>(n);
        return errno == EAGAIN ? taken : 0;
    }
    // What arrives until it ends with `end` (or `wait` has passed).
    std::string
    until(std::string_view end,
          std::chrono::milliseconds wait = std::chrono::milliseconds(vektnc::EventBoundMs)) const {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + vektnc::Scaled(wait);
        while (!got.ends_with(end) && std::chrono::steady_clock::now() < deadline) {
            pollfd in{fd_, POLLIN, 0};
            if (poll(&in, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int fd_;
};

// The record file: each byte the simulator took, or a change of its hold, with its time.
struct Entry {
    double ms;
    int byte;          // -1 for a hold
    std::string event; // the hold
};
std::vector<Entry> readRecord(const fs::path& path) {
    std::istringstream lines(vektnc::ReadFile(path));
    std::vector<Entry> entries;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Entry entry{0, -1, ""};
        fields >> entry.ms >> entry.event;
        if (!entry.event.empty() && std::isdigit(static_cast<unsigned char>(entry.event[0])))
            entry.byte = std::stoi(entry.event), entry.event.clear();
        entries.push_back(entry);
    }
    return entries;
}

// A simulator without stations in a fresh folder, with its record, its control FIFO and the
// events of `script` (if given), and the terminal's end of its line after the sign-on.
struct Session {
    explicit Session(std::vector<std::string> options, const std::string& script = "")
        : sim(argumentsFor(std::move(options), script), dir / "errors"), line(sim.slave()) {
        line.until("cmd:");
    }
    void event(const std::string& text) const { std::ofstream(control) << text << "\n"; }

    vektnc::TempFolder temp{"tncsim-test"};
    fs::path dir = temp.path();
    fs::path record = dir / "received.rec";
    fs::path control = dir / "control";
    Simulator sim;
    Line line;

private:
    std::vector<std::string> argumentsFor(std::vector<std::string> options,
                                          const std::string& script) const {
        options.insert(options.end(), {"--no-stations", "--record", record.string(), "--control",
                                       control.string()});
        if (!script.empty()) {
            std::ofstream(dir / "events") << script;
            options.insert(options.end(), {"--script", (dir / "events").string()});
        }
        return options;
    }
};

TEST(TncsimProgram, SignsOnAndRecordsEveryByteWithItsTime) {
    const vektnc::TempFolder temp{"tncsim-test"};
    const fs::path dir = temp.path();
    const fs::path link = dir / "tnc";
    const fs::path record = dir / "received.rec";
    Simulator sim({"--no-stations", "--link", link.string(), "--record", record.string()},
                  dir / "errors");
    ASSERT_FALSE(sim.slave().empty());
    ASSERT_EQ(fs::read_symlink(link), sim.slave());

    Line line(link.string());
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.until("cmd:"), "TNC SIMULATOR (KPC-3 COMMANDS)\r\ncmd:");
    line.send("M");
    std::this_thread::sleep_for(200ms);
    line.send("H\r");
    EXPECT_EQ(line.until("cmd:"), "MH\r\ncmd:");

    const std::vector<Entry> bytes = readRecord(record);
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0].byte, 'M');
    EXPECT_EQ(bytes[1].byte, 'H');
    EXPECT_EQ(bytes[2].byte, 13);
    EXPECT_GE(bytes[1].ms - bytes[0].ms, 190.0);
    EXPECT_LE(bytes[1].ms, bytes[2].ms);

    sim.stop();
    EXPECT_FALSE(fs::is_symlink(link)) << "the link outlived the simulator";
}

// A terminal that sends its start commands the moment it opens the line sees the sign-on whole,
// before the answers to them.
TEST(TncsimProgram, SignsOnBeforeItReadsWhatTheTerminalSent) {
    const vektnc::TempFolder temp{"tncsim-test"};
    const fs::path dir = temp.path();
    const fs::path link = dir / "tnc";
    Simulator sim({"--no-stations", "--link", link.string()}, dir / "errors");
    Line line(link.string());
    ASSERT_TRUE(line.ok());
    line.send("MONITOR ON\r");
    EXPECT_EQ(line.until("was ON\r\ncmd:"),
              "TNC SIMULATOR (KPC-3 COMMANDS)\r\ncmd:MONITOR ON\r\nMONITOR  was ON\r\ncmd:");
}

TEST(TncsimProgram, PacesTheLineAtItsBaudRate) {
    Session session({"--baud", "9600"});
    const Line& line = session.line;
    ASSERT_TRUE(line.ok());

    // 200 bytes at once from the terminal are taken one byte time (1.04 ms) apart.
    const std::string typed(200, 'a');
    line.send(typed);
    EXPECT_EQ(line.until(typed), typed);
    const std::vector<Entry> taken = readRecord(session.record);
    ASSERT_EQ(taken.size(), 200u);
    const double inMs = taken.back().ms - taken.front().ms;
    EXPECT_GE(inMs, 199 * 1.0417 - 6);
    EXPECT_LE(inMs, vektnc::ScaledMs(600));

    // 481 bytes to the terminal take half a second.
    line.send("");
    line.until("cmd:");
    const std::string text(480, 'x');
    const auto start = std::chrono::steady_clock::now();
    session.event("send " + text + "!");
    EXPECT_EQ(line.until("!"), text + "!");
    const double outMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(outMs, 480 * 1.0417 - 6);
    EXPECT_LE(outMs, vektnc::ScaledMs(1500));
}

// While held the simulator reads nothing: the terminal's bytes back up in the line, and come
// after the release, in order; the record shows the hold.
TEST(TncsimProgram, HoldsStopReadingTheLineUntilReleased) {
    struct Case {
        const char* hold;
        const char* release;
        const char* sentOnHold;
        const char* sentOnRelease;
        const char* heldNote;
        const char* releasedNote;
    };
    for (const Case c : {Case{"xoff", "xon", "\x13", "\x11", "XOFF", "XON"},
                         Case{"cts low", "cts high", "", "", "CTS-LOW", "CTS-HIGH"}}) {
        SCOPED_TRACE(c.hold);
        Session session({});
        const Line& line = session.line;
        ASSERT_TRUE(line.ok());
        line.send("ECHO OFF\r");
        line.until("cmd:");

        session.event(c.hold);
        if (*c.sentOnHold != '\0') {
            EXPECT_EQ(line.until(c.sentOnHold), c.sentOnHold);
        }
        const auto noted = [&](const char* event) {
            const std::vector<Entry> entries = readRecord(session.record);
            return std::any_of(entries.begin(), entries.end(),
                               [&](const Entry& e) { return e.event == event; });
        };
        const auto until =
            std::chrono::steady_clock::now() + vektnc::Scaled(vektnc::EventBoundMs * 1ms);
        while (!noted(c.heldNote) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        line.send("MH\r");
        const std::size_t backedUp = line.fill('\n'); // LF: no text to the TNC
        EXPECT_GT(backedUp, 1000u) << "the line never refused a write";
        EXPECT_EQ(line.until("cmd:", 300ms), "") << "the TNC read while held";

        session.event(c.release);
        EXPECT_EQ(line.until("cmd:"), std::string(c.sentOnRelease) + "cmd:");
        line.send("MH\r");
        EXPECT_EQ(line.until("cmd:"), "cmd:");

        const std::vector<Entry> entries = readRecord(session.record);
        const auto note = [&](const char* event) {
            return std::find_if(entries.begin(), entries.end(),
                                [&](const Entry& e) { return e.event == event; });
        };
        const auto held = note(c.heldNote);
        const auto released = note(c.releasedNote);
        ASSERT_TRUE(held != entries.end() && released != entries.end());
        ASSERT_LT(held, released);
        EXPECT_EQ(released - held, 1) << "bytes taken while held";
        ASSERT_GT(entries.end() - released, 3);
        EXPECT_EQ(released[1].byte, 'M');
        EXPECT_GE(released[1].ms, released->ms);
        const auto lineFeeds =
            std::count_if(released, entries.end(), [](const Entry& e) { return e.byte == '\n'; });
        EXPECT_EQ(static_cast<std::size_t>(lineFeeds), backedUp);
    }
}

TEST(TncsimProgram, RunsScriptAndControlEvents) {
    Session session({}, "# answers a ping\nwhen \"PING\\r\" send \"PONG\\r\\n\"\n");
    const Line& line = session.line;
    ASSERT_TRUE(line.ok());
    line.send("PING\r");
    EXPECT_EQ(line.until("PONG\r\n"), "PING\r\n    $\r\nEH?\r\ncmd:PONG\r\n");

    session.event("blink twice"); // reported and skipped
    session.event("after 100 connect W1AW");
    EXPECT_EQ(line.until("\r\n"), "\a\a\a*** CONNECTED to W1AW\r\n");
    session.event("data W1AW paged \\xfd\\r");
    EXPECT_EQ(line.until("\r\n"), "paged \xfd\r\n");
    session.event("disconnect W1AW");
    EXPECT_EQ(line.until("cmd:"), "*** DISCONNECTED\r\ncmd:");
    EXPECT_NE(vektnc::ReadFile(session.dir / "errors").find("unknown action \"blink\""),
              std::string::npos);
}

TEST(TncsimProgram, SimulatorsOnOneChannelConnectTalkBeaconAndPart) {
    const vektnc::TempFolder temp{"tncsim-test"};
    const fs::path dir = temp.path();
    const std::string channel = (dir / "air").string();
    const fs::path control = dir / "control";
    Simulator first(
        {"--no-stations", "--call", "N0AAA", "--channel", channel, "--pactime-ms", "200"},
        dir / "errors");
    Simulator second(
        {"--no-stations", "--call", "N0BBB", "--channel", channel, "--control", control.string()},
        dir / "errors");
    Line a(first.slave());
    Line b(second.slave());
    ASSERT_TRUE(a.ok() && b.ok());
    a.until("cmd:");
    b.until("cmd:");
    a.send("ECHO OFF\r");
    a.until("cmd:");
    b.send("ECHO OFF\rBTEXT VEKTNC here \xf0\r");
    b.until("BTEXT    was \r\ncmd:");

    // B's beacon, sent now on command, is monitored by A with its last byte.
    std::ofstream(control) << "beacon\n";
    EXPECT_EQ(a.until("\xf0\r\n"), "N0BBB>BEACON:\r\nVEKTNC here \xf0\r\n");

    // Either side ends the connection; both hear of it.
    for (const bool aEnds : {true, false}) {
        SCOPED_TRACE(aEnds ? "A disconnects" : "B disconnects");
        a.send("C n0bbb\r");
        EXPECT_EQ(a.until("\r\n"), "cmd:*** CONNECTED to N0BBB\r\n");
        EXPECT_EQ(b.until("\r\n"), "\a\a\a*** CONNECTED to N0AAA\r\n");

        // Every byte of the converse text arrives, the terminals' signal bytes included.
        a.send("VEK \xf0 page \xfd\r");
        EXPECT_EQ(b.until("\r\n"), "VEK \xf0 page \xfd\r\n");
        b.send("answer\r");
        EXPECT_EQ(a.until("\r\n"), "answer\r\n");
        // The attention byte alone, without CR, goes after the pause.
        a.send("\xfd");
        EXPECT_EQ(b.until("\xfd"), "\xfd");

        const Line& ender = aEnds ? a : b;
        const Line& other = aEnds ? b : a;
        ender.send("\x03");
        ender.until("cmd:");
        ender.send("D\r");
        EXPECT_EQ(ender.until("cmd:"), "*** DISCONNECTED\r\ncmd:");
        EXPECT_EQ(other.until("cmd:"), "*** DISCONNECTED\r\ncmd:");
    }
}
} // namespace
