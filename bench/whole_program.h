// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shared rig of the whole-program benchmarks: a program (vektnc or a reference terminal,
// picocom or minicom) runs in a pseudo-terminal of 80 x 25 (or 80 x 50) whose master side we hold,
// with its serial port on a second pseudo-terminal whose master side plays the TNC. We drain the
// screen continuously and answer nothing. Everything here is plain POSIX on purpose: the benchmarks
// measure the program from outside, as an operator's terminal and a TNC see it.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vektnc {

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

inline void EndTmuxServers();

[[noreturn]] inline void Fail(const std::string& why) {
    std::fprintf(stderr, "bench: %s\n", why.c_str());
    EndTmuxServers();
    std::exit(2);
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A pseudo-terminal pair; we keep the master. The slave stays open here too (raw, close-on-exec)
// so that the master never reads end-of-file between the programs that use it, unless it is let
// go (the TNC's line, which a program refuses while another holds it).
class Pty {
public:
    Pty(int columns = 0, int rows = 0) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("no pty");
        slave_ = ptsname(master_);
        if (columns > 0) {
            winsize size{};
            size.ws_col = static_cast<unsigned short>(columns);
            size.ws_row = static_cast<unsigned short>(rows);
            ioctl(master_, TIOCSWINSZ, &size);
        }
        keep_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (keep_ < 0) Fail("cannot open " + slave_);
    }
    ~Pty() {
        if (keep_ >= 0) ::close(keep_);
        ::close(master_);
    }
    // The slave is let go: a serial line that another process holds open is refused as busy,
    // so the rig must not hold the TNC's line while a program opens it.
    void releaseSlave() {
        ::close(keep_);
        keep_ = -1;
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    const std::string& slave() const { return slave_; }
    // A serial line: no echo, no line editing, no translation of what passes.
    void makeRaw() const {
        termios modes{};
        tcgetattr(keep_, &modes);
        cfmakeraw(&modes);
        tcsetattr(keep_, TCSANOW, &modes);
    }

private:
    int master_ = -1;
    int keep_ = -1;
    std::string slave_;
};

// BENCH_IN_TMUX=1: the programs that have a screen run in tmux, each in a session of its own.
inline bool InTmux() {
    const char* tmux = std::getenv("BENCH_IN_TMUX");
    return tmux != nullptr && *tmux != '\0' && std::strcmp(tmux, "0") != 0;
}

// A tmux command on the server of `socket`; what it printed, or nothing when it failed.
inline std::string RunTmux(const std::string& socket, std::vector<std::string> args);

// Whether a process has ended (a zombie has).
inline bool Gone(pid_t pid) {
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t state = stat.rfind(") ");
    return state == std::string::npos || stat[state + 2] == 'Z' || stat[state + 2] == 'X';
}

// A program started with the slave of `terminal` as its controlling terminal and its standard
// input and output. Ends it (SIGTERM, then SIGKILL) when it goes out of scope.
// `inTmux`: the program runs in the pane of a tmux session of its own (tmux's defaults, a private
// socket) whose client is on `terminal`; pid() is then the pane's program. The server is ended
// with kill-server and waited for, also when the benchmark fails; should the benchmark die, the
// session ends with its client (destroy-unattached), and the server with it.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::string& directory,
          std::vector<std::string> environment, const std::string& terminal, bool inTmux = false) {
        std::vector<std::string> command = argv;
        if (inTmux) {
            static int sessions = 0;
            socket_ = "vektnc-bench-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
            command = tmuxSession(socket_, argv);
            // A benchmark run inside tmux starts its own sessions all the same.
            std::erase_if(environment, [](const std::string& e) { return e.starts_with("TMUX="); });
            tmuxChildren().push_back(this);
        }
        std::vector<char*> args;
        for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<char*> env;
        for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) Fail("fork");
        if (pid_ == 0) {
            setsid();
            const int tty = ::open(terminal.c_str(), O_RDWR);
            if (tty < 0) _exit(126);
            ioctl(tty, TIOCSCTTY, 0);
            dup2(tty, STDIN_FILENO);
            dup2(tty, STDOUT_FILENO);
            dup2(tty, STDERR_FILENO);
            if (tty > STDERR_FILENO) ::close(tty);
            if (chdir(directory.c_str()) != 0) _exit(126);
            execve(args[0], args.data(), env.data());
            _exit(127);
        }
        if (inTmux) findPane();
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return socket_.empty() ? pid_ : panePid_; }
    // The tmux server's process (-1 outside tmux).
    pid_t tmuxServerPid() const { return serverPid_; }
    // What the pane shows, as text (in tmux).
    std::string paneText() const { return RunTmux(socket_, {"capture-pane", "-p"}); }
    bool running() {
        if (!socket_.empty()) return !Gone(panePid_);
        return clientRunning();
    }
    void stop() {
        if (!socket_.empty()) {
            std::erase(tmuxChildren(), this);
            RunTmux(socket_, {"kill-server"});
        }
        // The client too: the server lets it go only once the terminal has taken what it drew.
        endClient();
        if (!socket_.empty()) awaitTmux();
    }
    static std::vector<Child*>& tmuxChildren() {
        static std::vector<Child*> children;
        return children;
    }

private:
    void endClient() {
        if (!clientRunning()) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The program as the command of a new session, which ends when its client does.
    static std::vector<std::string> tmuxSession(const std::string& socket,
                                                const std::vector<std::string>& argv) {
        std::vector<std::string> command{"/usr/bin/tmux", "-u", "-L", socket, "-f", "/dev/null"};
        command.insert(command.end(), {"new-session", "--"});
        command.insert(command.end(), argv.begin(), argv.end());
        command.insert(command.end(), {";", "set-option", "destroy-unattached", "on"});
        return command;
    }
    bool clientRunning() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void findPane() {
        for (int i = 0; i < 1000 && serverPid_ <= 0 && clientRunning(); ++i) {
            std::istringstream pane(
                RunTmux(socket_, {"display-message", "-p", "#{pane_pid} #{pid} #{socket_path}"}));
            pane >> panePid_ >> serverPid_ >> socketPath_;
            if (serverPid_ <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (serverPid_ <= 0) Fail("tmux started no session on " + socket_);
    }
    // The hang-up ends the pane's program, vektnc in order (its exit commands to the TNC).
    void awaitTmux() {
        for (int i = 0; i < 3000 && !(Gone(panePid_) && Gone(serverPid_)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const pid_t left : {panePid_, serverPid_}) {
            if (left <= 0 || Gone(left)) continue;
            std::fprintf(stderr, "bench: process %d of tmux %s did not end; killed\n", left,
                         socket_.c_str());
            kill(left, SIGKILL);
            while (!Gone(left)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!socketPath_.empty()) ::unlink(socketPath_.c_str()); // the server leaves it
        socket_.clear();
    }

    pid_t pid_ = -1;
    std::string socket_; // tmux's, in tmux
    std::string socketPath_;
    pid_t panePid_ = -1;
    pid_t serverPid_ = -1;
};

inline void EndTmuxServers() {
    for (Child* child : std::vector<Child*>(Child::tmuxChildren())) child->stop();
}

inline std::string RunTmux(const std::string& socket, std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/tmux", "-L", socket});
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; pid > 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// The environment of this process with some variables set.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const auto& s) {
            return std::string_view(s).substr(0, s.find('=')) == name;
        });
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

// What the kernel counts for a process, summed over all its threads.
struct ProcessUsage {
    double cpuSeconds = 0; // run time of every thread (ns precision from schedstat)
    long voluntary = 0;    // voluntary context switches: the wake-ups after a sleep
    long involuntary = 0;
    long peakResidentKb = 0; // VmHWM
    long anonymousKb = 0;    // resident now: the program's own memory ...
    long fileKb = 0;         // ... and the pages of its files (libraries, the program)
};

inline double SelfCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The number on the line of /proc/.../status that starts with `name`.
inline long StatusField(const std::string& status, std::string_view name) {
    for (std::size_t at = 0; at < status.size();) {
        const std::size_t end = std::min(status.find('\n', at), status.size());
        const std::string_view line(status.data() + at, end - at);
        if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ':')
            return std::strtol(line.data() + name.size() + 1, nullptr, 10);
        at = end + 1;
    }
    return -1;
}

inline ProcessUsage UsageOf(pid_t pid) {
    ProcessUsage usage;
    const std::string base = "/proc/" + std::to_string(pid);
    const std::string status = ReadWholeFile(base + "/status");
    usage.peakResidentKb = StatusField(status, "VmHWM");
    usage.anonymousKb = StatusField(status, "RssAnon");
    usage.fileKb = StatusField(status, "RssFile");
    std::error_code gone;
    for (const auto& task : std::filesystem::directory_iterator(base + "/task", gone)) {
        const std::string dir = task.path().string();
        usage.cpuSeconds += std::strtod(ReadWholeFile(dir + "/schedstat").c_str(), nullptr) / 1e9;
        const std::string taskStatus = ReadWholeFile(dir + "/status");
        usage.voluntary += std::max(0L, StatusField(taskStatus, "voluntary_ctxt_switches"));
        usage.involuntary += std::max(0L, StatusField(taskStatus, "nonvoluntary_ctxt_switches"));
    }
    return usage;
}

// Keeps the bytes that end a stream and tells when a text first shows up in it, even across
// the boundary of two reads.
class Watch {
public:
    void add(std::string_view bytes) {
        // Only the new bytes, and the end of the old ones a match may start in, are searched.
        const std::size_t from =
            tail_.size() >= target_.size() ? tail_.size() - target_.size() + 1 : 0;
        tail_.append(bytes);
        if (!target_.empty() && !seen_ && tail_.find(target_, from) != std::string::npos) {
            seen_ = true;
            seenAt_ = Clock::now();
        }
        // Trimmed in large steps, so that keeping the tail costs little per read.
        if (tail_.size() > 2 * Keep) tail_.erase(0, tail_.size() - Keep);
    }
    void expect(std::string text) {
        target_ = std::move(text);
        seen_ = tail_.find(target_) != std::string::npos;
        if (seen_) seenAt_ = Clock::now();
    }
    bool seen() const { return seen_; }
    Clock::time_point seenAt() const { return seenAt_; }
    const std::string& tail() const { return tail_; }
    void clear() {
        tail_.clear();
        seen_ = false;
    }

private:
    static constexpr std::size_t Keep = 64 * 1024;
    std::string tail_;
    std::string target_;
    bool seen_ = false;
    Clock::time_point seenAt_{};
};

// Strips the terminal's control sequences from a program's screen output, which leaves the
// text it painted (good enough to wait for a prompt on a freshly painted screen).
class ScreenText {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            switch (state_) {
            case State::Text:
                if (b == 0x1b)
                    state_ = State::Escape;
                else if (b >= 0x20)
                    text_.push_back(c);
                break;
            case State::Escape: state_ = b == '[' ? State::Csi : State::Text; break;
            case State::Csi:
                if (b >= 0x40 && b <= 0x7e) state_ = State::Text;
                break;
            }
        }
        if (text_.size() > 64 * 1024) text_.erase(0, text_.size() - 32 * 1024);
    }
    bool contains(std::string_view what) const { return text_.find(what) != std::string::npos; }
    void clear() { text_.clear(); }

private:
    enum class State { Text, Escape, Csi };
    State state_ = State::Text;
    std::string text_;
};

// The two pseudo-terminals around the program under test: the TNC's line and the user's
// terminal. pump() moves bytes: it drains both masters and feeds the line what is queued.
class Rig {
public:
    // In tmux the terminal has a row more, for tmux's status line below the pane.
    explicit Rig(int rows = 25) : screen_(80, rows + (InTmux() ? 1 : 0)) {
        line_.makeRaw();
        line_.releaseSlave();
    }

    Pty& line() { return line_; }
    Pty& screen() { return screen_; }

    Watch wire;        // what the program sent to the TNC
    Watch screenBytes; // what it painted, as bytes
    ScreenText shown;  // what it painted, as text
    std::size_t screenTotal = 0;

    // Bytes to write into the TNC side as fast as the line takes them.
    void feedLine(std::string_view bytes) {
        outgoing_ = bytes;
        firstFedAt_.reset();
    }
    bool lineFed() const { return outgoing_.empty(); }
    std::optional<Clock::time_point> firstFedAt() const { return firstFedAt_; }
    void typeKeys(std::string_view keys) {
        if (::write(screen_.master(), keys.data(), keys.size()) !=
            static_cast<ssize_t>(keys.size()))
            Fail("cannot type");
    }

    // Waits up to `timeoutMs` for something to move, then moves all that can.
    void pump(int timeoutMs) {
        pollfd fds[2] = {{line_.master(), POLLIN, 0}, {screen_.master(), POLLIN, 0}};
        if (!outgoing_.empty()) fds[0].events |= POLLOUT;
        if (::poll(fds, 2, timeoutMs) <= 0) return;
        if (fds[0].revents & POLLIN)
            drain(line_.master(), [&](std::string_view b) { wire.add(b); });
        if (fds[1].revents & POLLIN) {
            drain(screen_.master(), [&](std::string_view b) {
                screenTotal += b.size();
                screenBytes.add(b);
                shown.add(b);
            });
        }
        if ((fds[0].revents & POLLOUT) && !outgoing_.empty()) {
            const ssize_t put = ::write(line_.master(), outgoing_.data(), outgoing_.size());
            if (put > 0) {
                if (!firstFedAt_) firstFedAt_ = Clock::now();
                outgoing_.remove_prefix(static_cast<std::size_t>(put));
            }
        }
    }

    // Pumps until `done` holds; false when `timeoutMs` passed first.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs, int stepMs = 5) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            pump(stepMs);
        }
        return true;
    }
    void pumpFor(int ms) {
        pumpUntil([] { return false; }, ms);
    }

    // Waits for the TNC's side of the line alone, leaving the screen unread meanwhile, so that
    // the moment a byte arrives is not delayed by draining what the program paints.
    bool waitForWire(int timeoutMs) {
        pollfd line{line_.master(), POLLIN, 0};
        if (::poll(&line, 1, timeoutMs) <= 0) return false;
        drain(line_.master(), [&](std::string_view b) { wire.add(b); });
        return true;
    }

private:
    template <typename Sink> static void drain(int fd, Sink sink) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            sink(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    }

    Pty line_;
    Pty screen_;
    std::string_view outgoing_;
    std::optional<Clock::time_point> firstFedAt_;
};

// A fresh station folder for vektnc: COM 1 at 115200 baud, no automatic logging, and command
// lists of empty commands. Removed afterwards.
class StationFolder {
public:
    StationFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vektnc-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
        dir_ = pattern;
        std::string cfg;
        for (const char* line : {"1", "115200", "N0CALL", "|", "LIGHTMAGENTA", "LIGHTCYAN", "KPC3",
                                 "nano", "10", "N", "NONE"}) {
            cfg += std::string(line) + "\r\n";
        }
        WriteWholeFile(dir_ + "/VEKTNC.CFG", cfg);
        std::string commands = "marker\r\n";
        for (int i = 0; i < 10; ++i) commands += "\r\n";
        commands += "marker\r\n";
        for (int i = 0; i < 10; ++i) commands += "\r\n";
        WriteWholeFile(dir_ + "/Autocmd.Tnc", commands);
    }
    ~StationFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    StationFolder(const StationFolder&) = delete;
    StationFolder& operator=(const StationFolder&) = delete;

    const std::string& dir() const { return dir_; }
    // The day's log, once the terminal has opened one.
    std::optional<std::string> logPath() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            if (entry.path().extension() == ".LOG") return entry.path().string();
        }
        return std::nullopt;
    }

private:
    std::string dir_;
};

// The terminal of this build, or the one BENCH_VEKTNC names (to weigh a change against it).
inline std::string VektncProgram() {
    const char* other = std::getenv("BENCH_VEKTNC");
    if (other != nullptr && *other != '\0') return other;
    return std::string(VEKTNC_BUILD_DIR) + "/vektnc";
}

// BENCH_WRAP, when set, is a command put before vektnc to look inside it, e.g.
// "/usr/bin/valgrind --tool=callgrind --callgrind-out-file=/tmp/cg.out" (a wrapper that runs
// the program in its own process, as valgrind does, keeps the figures of that process);
// BENCH_WRAP_PEER the same before picocom and minicom.
inline std::vector<std::string> Wrapped(std::vector<std::string> command,
                                        const char* variable = "BENCH_WRAP") {
    const char* wrap = std::getenv(variable);
    if (wrap == nullptr || *wrap == '\0') return command;
    std::istringstream words(wrap);
    std::vector<std::string> wrapped;
    for (std::string word; words >> word;) wrapped.push_back(word);
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

// The screen blanker's delay in minutes in the folder's VEKTNC.CFG (its ninth line); 0 keeps
// the terminal's screen shown however long no key is pressed.
inline void SetBlankerMinutes(const StationFolder& station, int minutes) {
    const std::string path = station.dir() + "/VEKTNC.CFG";
    std::string cfg = ReadWholeFile(path);
    std::size_t at = 0;
    for (int line = 1; line < 9; ++line) at = cfg.find("\r\n", at) + 2;
    cfg.replace(at, cfg.find("\r\n", at) - at, std::to_string(minutes));
    WriteWholeFile(path, cfg);
}

// vektnc started as an operator starts it in a new station folder, brought to its idle
// terminal screen: Enter for the build-age notice, the priming commands on the line, the title
// box gone.
// `device` names its line when that is not the rig's own (a TNC behind ser2net in front of it).
inline std::unique_ptr<Child> StartVektnc(Rig& rig, const StationFolder& station,
                                          const std::string& program = VektncProgram(),
                                          const std::string& device = "") {
    auto child = std::make_unique<Child>(
        Wrapped({program, "/NOCQ"}), station.dir(),
        EnvironmentWith({"VEKTNC_COM1=" + (device.empty() ? rig.line().slave() : device),
                         "TERM=xterm-256color"}),
        rig.screen().slave(), InTmux());
    if (!rig.pumpUntil([&] { return rig.shown.contains("Press ENTER to continue"); }, 10000))
        Fail("vektnc showed no build-age notice");
    rig.typeKeys("\r");
    rig.wire.expect("CSTAMP OFF\r");
    if (!rig.pumpUntil([&] { return rig.wire.seen(); }, 10000))
        Fail("vektnc did not prime the TNC");
    rig.pumpFor(3500); // the title box
    if (!child->running()) Fail("vektnc ended");
    return child;
}

// vektnc in the 50-line mode (Alt-Z), checked by a cursor placed on row 50 of the terminal.
inline void ToFiftyLines(Rig& rig) {
    rig.screenBytes.clear();
    rig.screenBytes.expect("\x1b[50;");
    rig.typeKeys("\x1bz");
    if (!rig.pumpUntil([&] { return rig.screenBytes.seen(); }, 5000))
        Fail("Alt-Z painted nothing on row 50");
    rig.pumpFor(300);
}

// A reference terminal beside vektnc on the same rig: picocom or minicom, with a scratch home
// of its own (so that no personal settings apply), optionally capturing what it receives to a
// file there. Ready once a probe sent by the TNC shows on its screen.
class Peer {
public:
    enum class Kind { Picocom, Minicom };

    // picocom always (the test set-up installs it), minicom when `scripts/deps --bench` has.
    static std::vector<Kind> installed() {
        std::vector<Kind> kinds{Kind::Picocom};
        if (::access("/usr/bin/minicom", X_OK) == 0) kinds.push_back(Kind::Minicom);
        return kinds;
    }
    static const char* nameOf(Kind kind) { return kind == Kind::Picocom ? "picocom" : "minicom"; }

    Peer(Kind kind, Rig& rig, bool capture) : kind_(kind) {
        if (capture) capture_ = home_.dir() + "/capture.txt";
        std::vector<std::string> argv;
        if (kind == Kind::Picocom) {
            // BENCH_PICOCOM may name another picocom (one of another architecture, run under
            // the emulator that BENCH_WRAP_PEER names).
            const char* picocom = std::getenv("BENCH_PICOCOM");
            argv = {picocom != nullptr && *picocom != '\0' ? picocom : "/usr/bin/picocom", "-q",
                    "--nolock", "-b", "115200"};
            if (capture) argv.insert(argv.end(), {"--logfile", capture_});
            argv.push_back(rig.line().slave());
        } else {
            // -o: no modem initialisation; -w: lines wrap as on the other terminals.
            argv = {"/usr/bin/minicom", "-o", "-w", "-b", "115200", "-D", rig.line().slave()};
            if (capture) argv.insert(argv.end(), {"-C", capture_});
        }
        child_ =
            std::make_unique<Child>(Wrapped(argv, "BENCH_WRAP_PEER"), home_.dir(),
                                    EnvironmentWith({"TERM=xterm-256color", "HOME=" + home_.dir()}),
                                    rig.screen().slave(), InTmux());
        static constexpr std::string_view Probe = "peer-probe\r\n";
        rig.screenBytes.expect("peer-probe");
        for (int attempt = 0; attempt < 100 && !rig.screenBytes.seen(); ++attempt) {
            rig.feedLine(Probe);
            rig.pumpUntil([&] { return rig.screenBytes.seen(); }, 100, 1);
        }
        if (!rig.screenBytes.seen()) Fail(std::string(name()) + " did not start");
        rig.pumpUntil([&] { return rig.lineFed(); }, 1000);
        rig.pumpFor(300);
    }

    const char* name() const { return nameOf(kind_); }
    const Child& child() const { return *child_; }
    Child& child() { return *child_; }
    // The file it captures to ("" without a capture).
    const std::string& capturePath() const { return capture_; }

private:
    Kind kind_;
    StationFolder home_;
    std::string capture_;
    std::unique_ptr<Child> child_;
};

// Received traffic as a TNC monitors it: numbered APRS lines, `size` bytes.
inline std::string MonitorLines(std::size_t size) {
    std::string text;
    char line[96];
    for (std::size_t n = 0; text.size() < size; ++n) {
        const int length =
            std::snprintf(line, sizeof line,
                          "N0KN-%zu>APRS,WIDE2-1:!3902.15N/09434.71W- line %06zu\r\n", n % 16, n);
        text.append(line, static_cast<std::size_t>(length));
    }
    text.resize(size);
    return text;
}

// The line's real rate: a TNC behind a USB adapter hands over a few bytes at a time.
constexpr std::size_t PacedChunkBytes = 16;

// Feeds `bytes` in 16-byte writes at `rate` bytes a second from `start` on, draining both
// terminals meanwhile.
inline void FeedPaced(Rig& rig, std::string_view bytes, int rate, Clock::time_point start) {
    const auto interval = std::chrono::duration<double>(double(PacedChunkBytes) / rate);
    for (std::size_t sent = 0, chunk = 0; sent < bytes.size(); ++chunk) {
        const auto due =
            start + std::chrono::duration_cast<Clock::duration>(interval * double(chunk));
        while (Clock::now() < due) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
            rig.pump(static_cast<int>(std::max<long long>(0, left.count())));
        }
        const std::size_t n = std::min(PacedChunkBytes, bytes.size() - sent);
        if (::write(rig.line().master(), bytes.data() + sent, n) != static_cast<ssize_t>(n))
            Fail("the line took less than a chunk");
        sent += n;
    }
    rig.pumpFor(300); // the last chunk painted
}

// A list of numbers separated by commas, e.g. "1,4,16".
inline std::vector<double> NumberList(const char* text) {
    std::vector<double> numbers;
    for (std::istringstream list(text); list.good();) {
        std::string number;
        std::getline(list, number, ',');
        if (!number.empty()) numbers.push_back(std::atof(number.c_str()));
    }
    return numbers;
}

// One row of the figures table that `scripts/bench` collects: a Markdown line starting "| ".
inline void TableRow(const std::string& figure, const std::vector<std::string>& cells) {
    std::string row = "| " + figure;
    for (const std::string& cell : cells) row += " | " + cell;
    std::printf("%s |\n", row.c_str());
}

inline std::string Format(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The machine's load average over the last minute, as the kernel gives it.
inline std::string LoadAverage() {
    const std::string loads = ReadWholeFile("/proc/loadavg");
    return loads.substr(0, loads.find(' '));
}

// The smallest, the median and the largest of the values, as "min / median / max".
inline std::string Spread(const std::vector<double>& values, const char* format = "%.2fx") {
    if (values.empty()) return "none";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return Format(format, *low) + " / " + Format(format, Median(values)) + " / " +
           Format(format, *high);
}

inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

// The day's log opened with Alt-L: its path and the size of its opening lines, once they are
// in the file.
struct OpenedLog {
    std::string path;
    std::size_t header = 0;
};
inline OpenedLog OpenDayLog(Rig& rig, const StationFolder& station) {
    rig.typeKeys("\x1bl");
    OpenedLog log;
    const bool opened = rig.pumpUntil(
        [&] {
            const std::optional<std::string> path = station.logPath();
            if (!path) return false;
            const std::string bytes = ReadWholeFile(*path);
            if (!bytes.ends_with("\r\n\r\n\r\n")) return false;
            log.path = *path;
            log.header = bytes.size();
            return true;
        },
        5000);
    if (!opened) Fail("Alt-L opened no log");
    return log;
}

// A process's resident memory now (VmRSS), in kB.
inline long ResidentKb(pid_t pid) {
    return StatusField(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS");
}

// How many descriptors a process has open.
inline long OpenDescriptors(pid_t pid) {
    std::error_code gone;
    long count = 0;
    for (std::filesystem::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", gone), end;
         !gone && fd != end; fd.increment(gone))
        ++count;
    return count;
}

} // namespace bench

} // namespace vektnc
