// SPDX-License-Identifier: GPL-2.0-or-later
#include "simulator.h"

#include "channel.h"
#include "pty_port.h"
#include "recorder.h"
#include "script.h"
#include "stations.h"
#include "tnc.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vektnc::tncsim {

namespace {
// Joins one simulated TNC to a terminal line, a script and, when the options ask, a shared
// channel, simulated stations and a control FIFO. Each turn of the loop runs what is due, sends
// waiting output, then sleeps in poll() until a descriptor is ready or the nearest deadline comes.
// Terminal bytes pass through the line's pacing to the recorder, the TNC and the script, in that
// order; the TNC answers through toTerminal() and toAir(). One clock times them, so deadlines can
// be compared.
TncOptions tncSettings(const SimOptions& options) {
    TncOptions tnc;
    tnc.mycall = options.call;
    tnc.retryMs = options.retryMs;
    tnc.pactimeMs = options.pactimeMs;
    tnc.model = options.kpc2 ? kpc3::Model::Kpc2 : kpc3::Model::Kpc3;
    return tnc;
}

// How often a missing terminal is looked for, and how long after it opens the line the
// sign-on comes (the terminal sets the line up first).
constexpr int PresenceCheckMs = 50;
constexpr int SignOnDelayMs = 100;

// Readings count from one start and are cut down to whole units: 1999 us reads as 1 ms. Setting
// the system time does not move them.
class Clock {
public:
    std::int64_t ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(since()).count();
    }
    std::int64_t us() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(since()).count();
    }
    double exactMs() const { return std::chrono::duration<double, std::milli>(since()).count(); }

private:
    std::chrono::steady_clock::duration since() const {
        return std::chrono::steady_clock::now() - start_;
    }
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The FIFO's read end, with a writer of our own kept open so that a writer closing it never
// leaves the read end at end-of-file (which poll() would report without end).
class ControlFifo {
public:
    bool open(const std::string& path) {
        if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return false;
        // The read end must be opened first: a non-blocking open for writing fails with ENXIO
        // while the FIFO has no reader.
        read_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        write_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return read_ >= 0 && write_ >= 0;
    }
    ~ControlFifo() {
        if (read_ >= 0) ::close(read_);
        if (write_ >= 0) ::close(write_);
    }
    int fd() const { return read_; }
    // Whole lines that have arrived.
    std::vector<std::string> lines() {
        char buffer[4096];
        const ssize_t got = ::read(read_, buffer, sizeof buffer);
        if (got > 0) partial_.append(buffer, static_cast<std::size_t>(got));
        std::vector<std::string> lines;
        // An unfinished line stays in partial_ for the next read: "ab" followed by "c\nde" gives
        // the line "abc" and keeps "de".
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
        return lines;
    }

private:
    int read_ = -1, write_ = -1;
    std::string partial_;
};

class Simulation : public TncOutput {
public:
    explicit Simulation(const SimOptions& options)
        : options_(options), line_(pty_, options.baud), tnc_(tncSettings(options), *this),
          stations_(options.seed, [this](const Frame& frame) { tnc_.fromAir(frame, clock_.ms()); }),
          script_([this](const ScriptAction& action) { run(action); }) {}

    int run();

    void toTerminal(std::string_view bytes) override { line_.send(bytes, clock_.us()); }
    void toAir(const Frame& frame) override {
        if (channel_) channel_->send(frame);
        if (options_.stations) stations_.fromAir(frame, clock_.ms());
    }

private:
    bool setUp();
    bool loadScript(const std::string& path);
    void addEvent(const std::string& line, const char* where, int number);
    void run(const ScriptAction& action);
    void hold(Hold kind, bool on, const char* event);
    // How long to wait, from the same moment the line's wishes were taken.
    int timeout(std::int64_t nowUs) const;

    const SimOptions& options_;
    Clock clock_;
    // Members are built in the order declared: line_ keeps a reference to pty_, and the TNC's
    // constructor starts its interpreter with this object as output, so clock_ and line_ must
    // stand above tnc_.
    PtyPort pty_;
    SerialLine line_;
    Tnc tnc_;
    SimulatedStations stations_;
    Script script_;
    Recorder recorder_;
    ControlFifo fifo_;
    std::unique_ptr<SharedChannel> channel_;
    int signals_ = -1;
    bool quit_ = false;
    bool signedOn_ = false;
    // When the sign-on is due; -1 until a terminal appears and again once it is done. signedOn_ is
    // never cleared, so a terminal that reopens the line gets no second sign-on.
    std::int64_t signOnAt_ = -1;
};

// The first bad line ends the load and, through setUp(), the program. A line that yields neither
// error nor event is passed over.
bool Simulation::loadScript(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "tncsim: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::string error;
        const auto event = ParseScriptLine(line, error);
        if (!error.empty()) {
            std::fprintf(stderr, "tncsim: %s line %d: %s\n", path.c_str(), number, error.c_str());
            return false;
        }
        if (event) script_.add(*event, clock_.ms());
    }
    return true;
}

// Unlike loadScript(), this reports a bad line and carries on, so a mistake typed into the control
// FIFO does not end a running simulation.
void Simulation::addEvent(const std::string& line, const char* where, int number) {
    std::string error;
    const auto event = ParseScriptLine(line, error);
    if (!error.empty())
        std::fprintf(stderr, "tncsim: %s line %d: %s\n", where, number, error.c_str());
    else if (event)
        script_.add(*event, clock_.ms());
}

// Frames are handed straight to the TNC as if heard on the air; they reach neither the shared
// channel nor the simulated stations. Send text likewise goes onto the line without passing
// through the TNC's interpreter.
void Simulation::run(const ScriptAction& action) {
    using Kind = ScriptAction::Kind;
    const std::string& me = tnc_.mycall();
    const std::int64_t now = clock_.ms();
    switch (action.kind) {
    case Kind::Send: line_.send(action.text, clock_.us()); break;
    case Kind::Connect:
        tnc_.fromAir({FrameType::Connect, action.call, me, action.via, ""}, now);
        break;
    case Kind::Disconnect:
        tnc_.fromAir({FrameType::Disconnect, action.call, me, "", ""}, now);
        break;
    case Kind::Data: tnc_.fromAir({FrameType::Data, action.call, me, "", action.text}, now); break;
    case Kind::Heard:
        tnc_.fromAir({FrameType::Unproto, action.call, action.to, action.via, action.text}, now);
        break;
    case Kind::Beacon: tnc_.beaconNow(); break;
    case Kind::Xoff: hold(Hold::Xoff, true, "XOFF"); break;
    case Kind::Xon: hold(Hold::Xoff, false, "XON"); break;
    case Kind::CtsLow: hold(Hold::Cts, true, "CTS-LOW"); break;
    case Kind::CtsHigh: hold(Hold::Cts, false, "CTS-HIGH"); break;
    case Kind::Quit: quit_ = true; break;
    }
}

void Simulation::hold(Hold kind, bool on, const char* event) {
    line_.hold(kind, on, clock_.us());
    recorder_.note(event, clock_.exactMs());
}

bool Simulation::setUp() {
    sigset_t mask;
    sigemptyset(&mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&mask, signal);
    // Blocked signals wait for signalfd() to hand them over; unblocked, their default action would
    // end the process outside the loop.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    signals_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);

    if (!options_.link.empty() && !pty_.makeLink(options_.link)) return false;
    if (!options_.record.empty() && !recorder_.open(options_.record)) {
        std::fprintf(stderr, "tncsim: cannot write %s\n", options_.record.c_str());
        return false;
    }
    if (!options_.control.empty() && !fifo_.open(options_.control)) {
        std::fprintf(stderr, "tncsim: cannot use FIFO %s: %s\n", options_.control.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (!options_.channel.empty()) {
        channel_ = std::make_unique<SharedChannel>(options_.channel);
        if (!channel_->joined()) return false;
    }
    if (!options_.script.empty() && !loadScript(options_.script)) return false;
    // The line's name comes last: once it is out, everything is ready.
    std::printf("%s\n", pty_.slavePath().c_str());
    // Standard output is fully buffered when it is a pipe, so without the flush a program waiting
    // for the name might not get it.
    std::fflush(stdout);
    return true;
}

// Gives poll() its wait in milliseconds: -1 for no limit, 0 when something is already due.
// Deadlines are absolute times on clock_, and a negative one means none.
int Simulation::timeout(std::int64_t nowUs) const {
    const std::int64_t now = nowUs / 1000;
    std::int64_t next = -1;
    const auto consider = [&](std::int64_t at) {
        if (at >= 0 && (next < 0 || at < next)) next = at;
    };
    // Rounded up, since waking too early would make the loop spin: with nowUs 5000200 and paced
    // 5001040, the 840 us left become 1 ms, giving 5001.
    if (const std::int64_t paced = line_.nextUs(nowUs); paced >= 0)
        consider(now + (paced - nowUs + 999) / 1000);
    consider(tnc_.nextDeadline());
    if (options_.stations) consider(stations_.nextDeadline());
    consider(script_.nextDeadline());
    consider(signOnAt_);
    if (!signedOn_ && signOnAt_ < 0) consider(now + PresenceCheckMs);
    // An absent terminal's descriptor is not polled, so its return is noticed only by looking
    // again every PresenceCheckMs. The cap below does the same when a deadline lies further off.
    if (next < 0) return pty_.terminalPresent() ? -1 : PresenceCheckMs;
    int wait = static_cast<int>(std::max<std::int64_t>(0, next - now));
    if (!pty_.terminalPresent()) wait = std::min(wait, PresenceCheckMs);
    return wait;
}

// Returns 2 when setup fails, 1 when poll() fails, and 0 after a signal or a scripted quit.
int Simulation::run() {
    if (!setUp()) return 2;
    int fifoLine = 0;
    while (!quit_) {
        const std::int64_t now = clock_.ms();
        tnc_.tick(now);
        if (options_.stations) stations_.tick(now);
        script_.tick(now);
        const bool present = pty_.terminalPresent();
        if (present && !signedOn_ && signOnAt_ < 0) signOnAt_ = now + SignOnDelayMs;
        if (signOnAt_ >= 0 && now >= signOnAt_) {
            signOnAt_ = -1;
            signedOn_ = true;
            tnc_.signOn();
        }
        if (quit_) break;

        // One reading serves the sending, both readiness questions and timeout(), so they agree on
        // what the pace allows.
        const std::int64_t nowUs = clock_.us();
        line_.transmit(nowUs);
        std::vector<pollfd> fds = {{signals_, POLLIN, 0}};
        if (present) {
            // The sign-on comes first: what the terminal sends meanwhile waits in the line.
            const short in = signedOn_ && line_.canReceive(nowUs) ? POLLIN : 0;
            // Asked for only when the pace lets a byte go; otherwise a writable line would end
            // poll() at once, again and again.
            const short out = line_.canTransmit(nowUs) ? POLLOUT : 0;
            fds.push_back({pty_.fd(), static_cast<short>(in | out), 0});
        }
        if (fifo_.fd() >= 0) fds.push_back({fifo_.fd(), POLLIN, 0});
        if (channel_)
            for (const int fd : channel_->descriptors()) fds.push_back({fd, POLLIN, 0});

        // After an interrupted poll() revents is still 0, so the loop below does nothing and a new
        // turn starts.
        if (::poll(fds.data(), fds.size(), timeout(nowUs)) < 0 && errno != EINTR) return 1;
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == signals_) return 0;
            if (p.fd == pty_.fd()) {
                if (p.revents & POLLOUT) line_.transmit(clock_.us());
                if (p.revents & POLLIN) {
                    const std::string bytes = line_.receive(clock_.us());
                    const std::int64_t at = clock_.ms();
                    recorder_.record(bytes, clock_.exactMs());
                    // The TNC answers first; scripted answers follow its own.
                    tnc_.fromTerminal(bytes, at);
                    script_.received(bytes, at);
                }
            } else if (p.fd == fifo_.fd()) {
                for (const std::string& line : fifo_.lines()) addEvent(line, "control", ++fifoLine);
            } else if (channel_) {
                // The descriptors left over are the shared channel's. Its frames reach the TNC but
                // not the simulated stations.
                channel_->readable(
                    p.fd, [this](const Frame& frame) { tnc_.fromAir(frame, clock_.ms()); });
            }
        }
    }
    return 0;
}
} // namespace

int RunSimulator(const SimOptions& options) {
    Simulation simulation(options);
    return simulation.run();
}

} // namespace vektnc::tncsim
