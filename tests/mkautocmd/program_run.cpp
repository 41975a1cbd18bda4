// SPDX-License-Identifier: GPL-2.0-or-later
#include "program_run.h"
#include "child_process.h"
#include "temp_folder.h"
#include "test_time.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace fs = std::filesystem;

namespace {

// Starts mkautocmd in a child process and collects its output, either over three pipes or on a
// pseudo-terminal. Both ways fork, connect the child's standard streams, and then call
// becomeOperator and startProgram, neither of which may return to the test's code on failure.
// ProgramFolder gives its files to the same user id that the child switches to, so the two must
// stay in step. Waits for output are limited in time, and a program that exceeds the limit is
// killed.
constexpr uid_t Nobody = 65534;
const auto Patience = vektnc::Scaled(std::chrono::seconds(10));

// In the child, before the program starts.
void becomeOperator(const fs::path& folder) {
    // Groups come first: after setuid the process no longer has the right to change them. When the
    // tests are not run by root, the whole switch is skipped.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
        // _exit, not exit: the child is a copy of the test process and must not run its exit
        // handlers or flush its buffered output a second time.
        _exit(126);
    }
    umask(022);
    if (chdir(folder.c_str()) != 0) _exit(126);
}

// execv returns only when it fails, so 127 means that the program was not started. The argument
// pointers refer to the caller's strings, which live until then.
[[noreturn]] void startProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(MKAUTOCMD_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(MKAUTOCMD_PROGRAM, argv.data());
    _exit(127);
}

} // namespace

ProgramFolder::ProgramFolder() {
    std::string pattern = (fs::temp_directory_path() / "mkautocmd-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string, and creates the folder with
    // mode 0700.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    fs::permissions(path_, fs::perms(0755));
    handOver(path_);
}

ProgramFolder::~ProgramFolder() {
    std::error_code ignored;
    // A test may have left the folder at 0555, from which an ordinary user could not delete
    // entries. The error_code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms(0755), ignored);
    fs::remove_all(path_, ignored);
}

void ProgramFolder::handOver(const fs::path& path) {
    // lchown changes a symbolic link itself. With chown, handing over a link to /dev/full would
    // change the owner of the device.
    if (geteuid() == 0 && lchown(path.c_str(), Nobody, Nobody) != 0) {
        throw std::runtime_error("chown " + path.string());
    }
}

void ProgramFolder::write(const std::string& name, const std::string& bytes,
                          fs::perms perms) const {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the mode is set; a mode such as 0444 would otherwise block the writing.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    fs::permissions(path_ / name, perms);
    handOver(path_ / name);
}

std::string ProgramFolder::read(const std::string& name) const {
    return vektnc::ReadFile(path_ / name);
}

std::vector<std::string> ProgramFolder::names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator returns entries in no particular order, and the tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

ProgramRun RunMkAutoCmdProgram(const fs::path& folder, std::string_view input,
                               const std::vector<std::string>& arguments) {
    std::array<int, 2> in{}, out{}, err{};
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0 || pipe(err.data()) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep in[1]: with a write end of its own input still open it would
        // never see the end of that input.
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        becomeOperator(folder);
        startProgram(arguments);
    }
    // The parent gives up the child's ends, so that reading `out` and `err` reports the end once
    // the program has closed them.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The program may end without reading what it was given.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0 && errno != EPIPE) {
        throw std::runtime_error("write to the program");
    }
    close(in[1]);

    ProgramRun run;
    std::array<pollfd, 2> streams{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
    std::array<std::string*, 2> texts{&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        // The time limit starts anew with each poll, so it bounds silence and not the whole run.
        if (poll(streams.data(), streams.size(), vektnc::ScaledMs(10000)) <= 0) break;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // poll skips negative descriptors, which is how a finished stream is left out. A
            // hang-up also sets revents, and the read then returns 0 and ends the stream.
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(streams[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                texts[i]->append(chunk, static_cast<std::size_t>(got));
            } else {
                close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    // Killed before it is awaited, since a program that still holds its output open may not end by
    // itself.
    if (open > 0) kill(pid, SIGKILL);
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0) close(stream.fd);
    }
    run.exitCode = vektnc::ExitCodeOf(vektnc::AwaitChild(pid));
    return run;
}

TerminalRun::TerminalRun(const fs::path& folder) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        // Makes the pseudo-terminal the controlling terminal of a new session; without that a
        // typed Ctrl-C would raise no SIGINT.
        if (login_tty(dup(slave_)) != 0) _exit(126);
        close(slave_);
        becomeOperator(folder);
        setenv("TERM", "xterm", 1);
        // The environment in which the tests run must not decide about colours.
        unsetenv("NO_COLOR");
        startProgram({});
    }
    // Lets the loop in readAvailable stop with an error once nothing is left, instead of blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalRun::~TerminalRun() {
    // waitForEnd sets pid_ to -1 after reaping the child. The check matters, because kill with -1
    // signals every process it may reach.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
}

void TerminalRun::readAvailable(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(master_, chunk, sizeof chunk)) > 0) {
        output_.append(chunk, static_cast<std::size_t>(got));
    }
}

void TerminalRun::type(std::string_view keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("write to the terminal");
    }
}

bool TerminalRun::waitForOutput(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    // Output is kept, not consumed, so text that arrived earlier counts and a second wait for the
    // same text returns at once.
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        readAvailable(10);
    }
    return true;
}

termios TerminalRun::mode() const {
    termios mode{};
    // The parent keeps its own slave descriptor open, so the mode can still be read after the
    // program has ended.
    tcgetattr(slave_, &mode);
    return mode;
}

int TerminalRun::waitForEnd() {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) kill(pid_, SIGKILL);
        // Reading goes on during the wait, as a program blocked on a full terminal buffer could
        // not end.
        readAvailable(10);
    }
    pid_ = -1;
    // Picks up what was written between the last read and the end.
    readAvailable(0);
    return status;
}
