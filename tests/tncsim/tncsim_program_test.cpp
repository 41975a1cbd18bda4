// The simulator as a program: its line, its record, its events and its shared channel.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tncsim-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// One running simulator; ended (SIGTERM) with the object.
class Simulator {
public:
    Simulator(std::vector<std::string> args, const fs::path& errors) {
        int out[2];
        if (pipe(out) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        args.insert(args.begin(), TNCSIM_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, TNCSIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The first line of its output is the line's device.
        char c = 0;
        pollfd in{out[0], POLLIN, 0};
        while (poll(&in, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') slave_.push_back(c);
        close(out[0]);
    }
    ~Simulator() { stop(); }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    const std::string& slave() const { return slave_; }

private:
    pid_t pid_ = -1;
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
    // What arrives until it ends with `end` (or 5 s have passed).
    std::string until(std::string_view end) const {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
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

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(TncsimProgram, SignsOnAndRecordsEveryByteWithItsTime) {
    TempDir dir;
    const fs::path link = dir.path / "tnc";
    const fs::path record = dir.path / "received.rec";
    Simulator sim({"--no-stations", "--link", link.string(), "--record", record.string()},
                  dir.path / "errors");
    ASSERT_FALSE(sim.slave().empty());
    ASSERT_EQ(fs::read_symlink(link), sim.slave());

    Line line(link.string());
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.until("cmd:"), "TNC SIMULATOR (KPC-3 COMMANDS)\r\ncmd:");
    line.send("M");
    std::this_thread::sleep_for(200ms);
    line.send("H\r");
    EXPECT_EQ(line.until("cmd:"), "MH\r\ncmd:");

    std::istringstream lines(ReadFile(record));
    std::vector<std::pair<double, int>> bytes;
    double ms = 0;
    int value = 0;
    while (lines >> ms >> value) bytes.emplace_back(ms, value);
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0].second, 'M');
    EXPECT_EQ(bytes[1].second, 'H');
    EXPECT_EQ(bytes[2].second, 13);
    EXPECT_GE(bytes[1].first - bytes[0].first, 190.0);
    EXPECT_LE(bytes[1].first, bytes[2].first);

    sim.stop();
    EXPECT_FALSE(fs::is_symlink(link)) << "the link outlived the simulator";
}

TEST(TncsimProgram, RunsScriptAndControlEvents) {
    TempDir dir;
    const fs::path script = dir.path / "events";
    std::ofstream(script) << "# answers a ping\nwhen \"PING\\r\" send \"PONG\\r\\n\"\n";
    const fs::path control = dir.path / "control";
    Simulator sim({"--no-stations", "--script", script.string(), "--control", control.string()},
                  dir.path / "errors");
    Line line(sim.slave());
    ASSERT_TRUE(line.ok());
    line.until("cmd:");
    line.send("PING\r");
    EXPECT_EQ(line.until("PONG\r\n"), "PING\r\n    $\r\nEH?\r\ncmd:PONG\r\n");

    const auto command = [&](const char* event) {
        std::ofstream fifo(control);
        fifo << event << "\n";
    };
    command("blink twice"); // reported and skipped
    command("after 100 connect W1AW");
    EXPECT_EQ(line.until("\r\n"), "\a\a\a*** CONNECTED to W1AW\r\n");
    command("data W1AW paged \\xfd\\r");
    EXPECT_EQ(line.until("\r\n"), "paged \xfd\r\n");
    command("disconnect W1AW");
    EXPECT_EQ(line.until("cmd:"), "*** DISCONNECTED\r\ncmd:");
    EXPECT_NE(ReadFile(dir.path / "errors").find("unknown action \"blink\""), std::string::npos);
}

TEST(TncsimProgram, SimulatorsOnOneChannelConnectAndTalk) {
    TempDir dir;
    const std::string channel = (dir.path / "air").string();
    Simulator first({"--no-stations", "--call", "N0AAA", "--channel", channel},
                    dir.path / "errors");
    Simulator second({"--no-stations", "--call", "N0BBB", "--channel", channel},
                     dir.path / "errors");
    Line a(first.slave());
    Line b(second.slave());
    ASSERT_TRUE(a.ok() && b.ok());
    a.until("cmd:");
    b.until("cmd:");
    a.send("ECHO OFF\r");
    a.until("cmd:");
    b.send("ECHO OFF\r");
    b.until("cmd:");

    a.send("C N0BBB\r");
    EXPECT_EQ(a.until("\r\n"), "cmd:*** CONNECTED to N0BBB\r\n");
    EXPECT_EQ(b.until("\r\n"), "\a\a\a*** CONNECTED to N0AAA\r\n");

    // Every byte of the converse text arrives, the terminals' signal bytes included.
    a.send("VEK \xf0 page \xfd\r");
    EXPECT_EQ(b.until("\r\n"), "VEK \xf0 page \xfd\r\n");
    b.send("answer\r");
    EXPECT_EQ(a.until("\r\n"), "answer\r\n");

    a.send("\x03");
    a.until("cmd:");
    a.send("D\r");
    EXPECT_EQ(a.until("cmd:"), "*** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(b.until("cmd:"), "*** DISCONNECTED\r\ncmd:");
}
} // namespace
