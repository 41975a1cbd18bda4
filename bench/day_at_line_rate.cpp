// SPDX-License-Identifier: GPL-2.0-or-later
// A day at the line's rate in compressed time: monitored lines at 960 B/s, in 16-byte pieces
// each 1/60 s, for 24 hours (by default) into the real, unchanged vektnc, with its day log open
// (Alt-L) and its scroll history full (VEKTNC_SCROLLBACK rows, 10,000 by default; the day's
// lines fill it well over a hundred times), the screen blanker off so that every line is painted.
// The program's clocks run `speed` times faster than the machine's: libfaketime, preloaded into
// it, speeds up CLOCK_REALTIME and CLOCK_MONOTONIC in all its threads and divides the timeouts
// of poll() and ppoll() by the same factor; the feed runs as much faster. Its clock is set so
// that the feed begins half the run before midnight: the day log is seen across the turn of the
// day.
//
// First a probe (this program again, under the same preload) shows what the preload does to
// both clocks, in two threads, in poll() and ppoll(). Then every simulated hour: the clock that
// vektnc shows in its status area beside the one expected, its resident memory (VmRSS), its open
// descriptors (/proc/PID/fd), how far its log is behind the bytes fed and its CPU time. Memory
// is flat when no later hour is more than 2 % above the value after the first hour (the history
// is full well before it), the descriptors when none is above their count after the first
// hour. At the end the log is closed and must hold every byte fed, exactly, between its opening
// and closing lines, in the file of each day it was open on; the screen's last row must show the
// day's last line. The program kept up when the line never refused a piece and its log was never
// more than two seconds of the line behind. It exits non-zero when any of that fails. The last line
// is the row of the figures table (see scripts/bench).
//
//   bench_day_at_line_rate [hours=24] [speed=100]
//
// Needs libfaketime (scripts/deps --bench). The preload cuts a poll() timeout, divided by the
// speed, to whole milliseconds, so a wait shorter than `speed` ms of the program's time returns
// at once: above 40x the loop's 40 ms wait for a line to gather becomes a busy wait (more CPU,
// the same bytes), and the CPU figures are not those of the line's real rate. The feed takes
// 24 h / speed, 14 min 24 s at 100x, after about 10 s of start-up.

#include "whole_program.h"

#include "files/recorders.h"
#include "history/scrollback_limit.h"

#include <climits>
#include <ctime>

using namespace vektnc;

using namespace bench;

namespace {
constexpr int LineRate = 960;
constexpr double PieceSeconds = double(PacedChunkBytes) / LineRate;
constexpr int TerminalRows = 25;
// Debian's multiarch library folder is what the dynamic linker puts for $LIB.
constexpr const char* FakeTimeLibrary = "/usr/$LIB/faketime/libfaketimeMT.so.1";

// What an 80-column terminal shows, followed through what the program writes to it: enough of
// a terminal to read a field of the screen (cursor moves, the scroll region and its scrolls,
// erasing, printed characters); colours and modes pass unread, any other glyph is a '?'.
class ShownCells {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) take(static_cast<unsigned char>(c));
    }
    // The text of `width` cells from `column` on `row`, counted from 1.
    std::string text(int row, int column, int width) const {
        return cells_.substr(at(row, column), static_cast<std::size_t>(width));
    }

private:
    static constexpr int Columns = 80;
    static std::size_t at(int row, int column) {
        return static_cast<std::size_t>((row - 1) * Columns + column - 1);
    }

    void take(unsigned char b) {
        switch (state_) {
        case State::Text:
            if (b == 0x1b)
                state_ = State::Escape;
            else if (b == '\r')
                column_ = 1;
            else if (b == '\n')
                lineFeed();
            else if (b == '\b')
                column_ = std::max(1, column_ - 1);
            else if (b >= 0x20 && b < 0x7f)
                put(static_cast<char>(b));
            else if (b >= 0xc0) // the first byte of a UTF-8 glyph; the others take no cell
                put('?');
            break;
        case State::Escape:
            state_ = State::Text;
            if (b == '[') {
                state_ = State::Csi;
                parameters_.clear();
            } else if (b == '(' || b == ')') {
                state_ = State::Charset;
            } else if (b == 'M') {
                if (row_ == top_)
                    scroll(-1);
                else
                    row_ = std::max(1, row_ - 1);
            }
            break;
        case State::Charset: state_ = State::Text; break;
        case State::Csi:
            if (b >= 0x40 && b <= 0x7e) {
                control(static_cast<char>(b));
                state_ = State::Text;
            } else if (b >= 0x30 && b <= 0x3f) {
                parameters_.push_back(static_cast<char>(b));
            }
            break;
        }
    }

    int parameter(std::size_t index, int otherwise) const {
        if (parameters_.starts_with('?')) return otherwise;
        std::vector<int> values{0};
        for (const char c : parameters_) {
            if (c == ';' || c == ':')
                values.push_back(0);
            else if (c >= '0' && c <= '9')
                values.back() = values.back() * 10 + (c - '0');
        }
        return index < values.size() && values[index] > 0 ? values[index] : otherwise;
    }

    void control(char final) {
        const int n = parameter(0, 1);
        switch (final) {
        case 'H':
        case 'f':
            row_ = std::clamp(parameter(0, 1), 1, TerminalRows);
            column_ = std::clamp(parameter(1, 1), 1, Columns);
            break;
        case 'r':
            top_ = std::clamp(parameter(0, 1), 1, TerminalRows);
            bottom_ = std::clamp(parameter(1, TerminalRows), top_, TerminalRows);
            row_ = column_ = 1;
            break;
        case 'S': scroll(n); break;
        case 'T': scroll(-n); break;
        case 'A': row_ = std::max(1, row_ - n); break;
        case 'B': row_ = std::min(TerminalRows, row_ + n); break;
        case 'C': column_ = std::min(Columns, column_ + n); break;
        case 'D': column_ = std::max(1, column_ - n); break;
        case 'G': column_ = std::clamp(n, 1, Columns); break;
        case 'd': row_ = std::clamp(n, 1, TerminalRows); break;
        case 'J':
            if (parameter(0, 0) == 2)
                cells_.assign(cells_.size(), ' ');
            else if (parameter(0, 0) == 0)
                std::fill(cells_.begin() + static_cast<long>(at(row_, column_)), cells_.end(), ' ');
            break;
        case 'K': erase(Columns - column_ + 1); break; // to the end of the row, all it is used for
        case 'X': erase(n); break;
        default: break; // colours, modes
        }
    }

    void erase(int cells) {
        const int width = std::min(cells, Columns - column_ + 1);
        cells_.replace(at(row_, column_), static_cast<std::size_t>(width),
                       static_cast<std::size_t>(width), ' ');
    }

    void put(char c) {
        if (column_ > Columns) { // a glyph past the last column wraps
            column_ = 1;
            lineFeed();
        }
        cells_[at(row_, column_)] = c;
        ++column_;
    }

    void lineFeed() {
        if (row_ == bottom_)
            scroll(1);
        else
            row_ = std::min(TerminalRows, row_ + 1);
    }

    // The rows of the scroll region moved up by `lines` (down when negative), blanks coming in.
    void scroll(int lines) {
        const int height = bottom_ - top_ + 1;
        const int by = std::min(std::abs(lines), height);
        const std::size_t top = at(top_, 1);
        const std::size_t size = static_cast<std::size_t>(height * Columns);
        std::string region = cells_.substr(top, size);
        const std::size_t shift = static_cast<std::size_t>(by * Columns);
        if (lines > 0)
            region = region.substr(shift) + std::string(shift, ' ');
        else
            region = std::string(shift, ' ') + region.substr(0, size - shift);
        cells_.replace(top, size, region);
    }

    enum class State { Text, Escape, Csi, Charset };
    State state_ = State::Text;
    std::string parameters_;
    std::string cells_ = std::string(static_cast<std::size_t>(Columns * TerminalRows), ' ');
    int row_ = 1, column_ = 1, top_ = 1, bottom_ = TerminalRows;
};

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What a program under the preload sees (this program again, run with --probe): a wait of
// `speed` / 2 s of its time in poll() on a second thread and in ppoll() on the first, each
// measured on both clocks; then the loop's 40 ms wait for a line to gather, in poll().
int probe(double speed) {
    const double wait = speed / 2;
    double pollMonotonic = 0, pollRealtime = 0, gatherMs = 0;
    std::thread second([&] {
        const double monotonic = clockSeconds(CLOCK_MONOTONIC);
        const double realtime = clockSeconds(CLOCK_REALTIME);
        ::poll(nullptr, 0, static_cast<int>(wait * 1000));
        pollMonotonic = clockSeconds(CLOCK_MONOTONIC) - monotonic;
        pollRealtime = clockSeconds(CLOCK_REALTIME) - realtime;
        const double gather = clockSeconds(CLOCK_MONOTONIC);
        ::poll(nullptr, 0, 40);
        gatherMs = (clockSeconds(CLOCK_MONOTONIC) - gather) * 1e3;
    });
    const double monotonic = clockSeconds(CLOCK_MONOTONIC);
    const double realtime = clockSeconds(CLOCK_REALTIME);
    const auto seconds = static_cast<time_t>(wait);
    const timespec timeout{seconds, static_cast<long>((wait - static_cast<double>(seconds)) * 1e9)};
    ::ppoll(nullptr, 0, &timeout, nullptr);
    const double ppollMonotonic = clockSeconds(CLOCK_MONOTONIC) - monotonic;
    const double ppollRealtime = clockSeconds(CLOCK_REALTIME) - realtime;
    second.join();
    std::printf("%f %f %f %f %f\n", pollMonotonic, pollRealtime, ppollMonotonic, ppollRealtime,
                gatherMs);
    return 0;
}

// Runs the probe under the preload set in this process's environment and checks that a program
// there sees its time `speed` times faster, in both threads and both waits.
void checkCompressedTime(double speed, const std::string& fakeTime) {
    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) Fail("no /proc/self/exe");
    // Started straight, with no shell between: each process under the preload makes its own
    // shared memory, which only one that ends normally removes.
    Pty terminal;
    const auto started = Clock::now();
    Child prober({self, "--probe", Format("%g", speed)}, ".", EnvironmentWith({}),
                 terminal.slave());
    std::string output;
    char buffer[256];
    for (bool ended = false; !ended;) {
        ended = !prober.running();
        pollfd said{terminal.master(), POLLIN, 0};
        ::poll(&said, 1, 5);
        for (ssize_t n; (n = ::read(terminal.master(), buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
    }
    const double real = Seconds(Clock::now() - started);
    double seen[5] = {};
    const int read = std::sscanf(output.c_str(), "%lf %lf %lf %lf %lf", &seen[0], &seen[1],
                                 &seen[2], &seen[3], &seen[4]);
    const double wait = speed / 2;
    std::printf("Compressed time (libfaketime, FAKETIME=\"%s\"): a wait of %.4g s of the "
                "program's time took %.3f s\n",
                fakeTime.c_str(), wait, real);
    if (read != 5) Fail("the probe said nothing: is libfaketime installed (scripts/deps --bench)?");
    std::printf("  poll() on a second thread: CLOCK_MONOTONIC %.4g s, CLOCK_REALTIME %.4g s; "
                "ppoll() on the first: %.4g s, %.4g s\n",
                seen[0], seen[1], seen[2], seen[3]);
    std::printf("  a poll() of 40 ms lasts %.3g ms of the program's time%s\n", seen[4],
                speed > 40 ? " (its timeout, divided by the speed, is cut to whole ms: the "
                             "program then waits by polling again)"
                           : "");
    const bool compressed =
        std::all_of(seen, seen + 4, [&](double s) { return s >= 0.95 * wait && s <= 1.2 * wait; });
    if (!compressed || real > 1.0)
        Fail("the preload does not compress the program's time: is libfaketime installed "
             "(scripts/deps --bench)?");
}

// The program's start-up, its log opened and its screen painted afresh, in seconds of the
// machine's time (mostly the title box that StartVektnc waits out).
constexpr int StartUpSeconds = 7;

// The day's settings of the preload: the program's clock starts so that the feed begins
// `hours` / 2 before midnight (5 to 6 March 2024, local time), and runs `speed` times faster.
// Returns the start.
std::time_t compressTime(int hours, int speed, std::string& fakeTime) {
    std::tm midnight{};
    midnight.tm_year = 2024 - 1900;
    midnight.tm_mon = 2;
    midnight.tm_mday = 6;
    midnight.tm_isdst = -1;
    const std::time_t start = std::mktime(&midnight) - static_cast<std::time_t>(hours) * 1800 -
                              static_cast<std::time_t>(StartUpSeconds) * speed;
    std::tm local{};
    localtime_r(&start, &local);
    char text[64];
    std::strftime(text, sizeof text, "@%Y-%m-%d %H:%M:%S", &local);
    fakeTime = std::string(text) + " x" + std::to_string(speed);
    // StartVektnc passes this process's environment on to the program.
    ::setenv("LD_PRELOAD", FakeTimeLibrary, 1);
    ::setenv("FAKETIME", fakeTime.c_str(), 1);
    return start;
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::size_t fileSize(const std::string& path) {
    std::error_code none;
    const std::uintmax_t size = std::filesystem::file_size(path, none);
    return none ? 0 : static_cast<std::size_t>(size);
}

// Waits up to `seconds` for what the program writes, drains both terminals (the TNC's side is
// dropped, the screen followed); POLLOUT on the line too while a piece waits for room.
void drain(Rig& rig, ShownCells& shown, double seconds, bool forRoom) {
    pollfd fds[2] = {{rig.line().master(), static_cast<short>(POLLIN | (forRoom ? POLLOUT : 0)), 0},
                     {rig.screen().master(), POLLIN, 0}};
    const auto whole = static_cast<time_t>(seconds);
    const timespec timeout{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
    if (::ppoll(fds, 2, &timeout, nullptr) <= 0) return;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        for (ssize_t n; (n = ::read(fds[i].fd, buffer, sizeof buffer)) > 0;)
            if (i == 1) shown.add(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

struct Sample {
    int hour = 0;
    std::string shown;    // the status area's date and clock
    std::string expected; // the clock the program should show
    long residentKb = 0;
    long descriptors = 0;
    std::size_t logBehind = 0; // bytes fed that the log does not hold yet
    double cpuSeconds = 0;
};

// The day logs of a run, read in the order of their days: the traffic they hold without the
// lines that open and close a log (and the empty lines after them), those lines, and the files.
struct DayLogs {
    std::string traffic;
    std::vector<std::string> stamps;
    std::vector<std::string> files; // each with its size
    bool others = false;            // a log of no day of the run
};
DayLogs readDayLogs(const std::string& dir, std::time_t from, std::time_t to) {
    constexpr std::string_view Opening = "Opening VEKTNC Receive/Transmit Log for ";
    constexpr std::string_view Closing = "Closing VEKTNC Receive/Transmit Log for ";
    DayLogs logs;
    std::size_t days = 0;
    for (std::time_t day = from; day < to + 86400; day += 86400) {
        const std::tm date = localTime(day);
        const std::string name = LogFileName(date.tm_mon + 1, date.tm_mday);
        if (!std::filesystem::exists(dir + "/" + name)) continue;
        const std::string text = ReadWholeFile(dir + "/" + name);
        logs.files.push_back(name + " (" + std::to_string(text.size()) + " bytes)");
        ++days;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t opening = text.find(Opening, at);
            const std::size_t stamp = std::min(opening, text.find(Closing, at));
            logs.traffic.append(text, at,
                                stamp == std::string::npos ? std::string::npos : stamp - at);
            if (stamp == std::string::npos) break;
            const std::size_t end = std::min(text.find("\r\n", stamp), text.size());
            logs.stamps.push_back(text.substr(stamp, end - stamp));
            at = end + (stamp == opening ? 6 : 4);
        }
    }
    std::size_t all = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        all += entry.path().extension() == ".LOG";
    logs.others = all != days;
    return logs;
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string_view(argv[1]) == "--probe") return probe(std::atof(argv[2]));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int hours = argc > 1 ? std::atoi(argv[1]) : 24;
    const int speed = argc > 2 ? std::atoi(argv[2]) : 100;
    if (hours < 2 || hours > 48 || speed < 1)
        Fail("usage: bench_day_at_line_rate [hours: 2 to 48] [speed: 1 or more]");

    const std::size_t wanted = static_cast<std::size_t>(hours) * 3600 * LineRate;
    std::string traffic = MonitorLines(wanted + 128);
    // Up to the CR of a whole line: the log holds a line once its CR is received.
    traffic.resize(traffic.find("\r\n", wanted) + 1);
    const auto lines = static_cast<std::size_t>(std::count(traffic.begin(), traffic.end(), '\r'));
    const std::size_t historyRows = ScrollbackLimitFromEnvironment();
    // Full within the first hour, the history holds no more from then on.
    const bool historyFull = lines / static_cast<std::size_t>(hours) > historyRows;
    std::printf("A day at the line rate: %d h of monitored lines at %d B/s in %zu-byte pieces, "
                "%.1f MB in %zu lines, into an 80 x %d terminal drained; the day log open, the "
                "%zu-row history %s; %dx compressed time\n",
                hours, LineRate, PacedChunkBytes, static_cast<double>(traffic.size()) / 1e6, lines,
                TerminalRows, historyRows,
                historyFull ? Format("full within the first hour, filled %zu times over",
                                     lines / std::max<std::size_t>(1, historyRows))
                                  .c_str()
                            : "NOT full within the first hour (its memory grows after it)",
                speed);

    std::string fakeTime;
    const std::time_t fakeStart = compressTime(hours, speed, fakeTime);
    checkCompressedTime(speed, fakeTime);

    StationFolder station;
    SetBlankerMinutes(station, 0);
    Rig rig(TerminalRows);
    const auto launched = Clock::now();
    const std::unique_ptr<Child> vektnc = StartVektnc(rig, station);
    const OpenedLog log = OpenDayLog(rig, station);
    rig.pumpFor(300);
    const auto programTime = [&] {
        return fakeStart + static_cast<std::time_t>(Seconds(Clock::now() - launched) * speed);
    };

    // A resize and back makes the program paint its whole screen, from here on followed.
    ShownCells shown;
    const auto resize = [&](int columns) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = TerminalRows;
        ioctl(rig.screen().master(), TIOCSWINSZ, &size);
    };
    resize(81);
    rig.pumpFor(300);
    resize(80);
    const auto clockShown = [&] { return shown.text(2, 56, 10) + " " + shown.text(2, 70, 5); };
    const auto clockExpected = [&] {
        const std::tm now = localTime(programTime());
        return Format("%02d:%02d", now.tm_hour, now.tm_min);
    };
    for (const auto until = Clock::now() + std::chrono::seconds(5);
         clockShown().substr(11) != clockExpected() && Clock::now() < until;)
        drain(rig, shown, 0.01, false);
    std::printf("vektnc shows %s on its status line, the clock expected %s; its log is %s\n",
                clockShown().c_str(), clockExpected().c_str(),
                std::filesystem::path(log.path).filename().c_str());

    // Whether the shown clock is the expected one, give or take the minute of a late pass.
    const auto clockRight = [](const Sample& s) {
        const auto minutes = [](const std::string& hhmm) {
            return std::atoi(hhmm.c_str()) * 60 + std::atoi(hhmm.c_str() + 3);
        };
        const int apart = std::abs(minutes(s.shown.substr(11)) - minutes(s.expected));
        return s.shown.size() == 16 && std::min(apart, 1440 - apart) <= 1;
    };
    const auto sample = [&](int hour) {
        Sample s;
        s.hour = hour;
        s.shown = clockShown();
        s.expected = clockExpected();
        s.residentKb = ResidentKb(vektnc->pid());
        s.descriptors = OpenDescriptors(vektnc->pid());
        s.cpuSeconds = UsageOf(vektnc->pid()).cpuSeconds;
        return s;
    };
    std::printf("  hour  clock shown (expected)      VmRSS    fds  log behind  CPU-s\n");
    std::vector<Sample> samples;
    const auto print = [&](Sample s, std::size_t fed) {
        s.logBehind = fed - std::min(fed, fileSize(log.path) - log.header);
        std::printf("  %4d  %s (%s)  %6ld kB  %4ld  %8zu B  %5.1f%s\n", s.hour, s.shown.c_str(),
                    s.expected.c_str(), s.residentKb, s.descriptors, s.logBehind, s.cpuSeconds,
                    clockRight(s) ? "" : "  CLOCK WRONG");
        samples.push_back(s);
    };

    // The feed: each piece when it is due in the program's time, the terminals drained between.
    const double cpuBefore = UsageOf(vektnc->pid()).cpuSeconds;
    print(sample(0), 0); // the history still empty
    const auto fedFrom = Clock::now();
    const std::time_t feedBegan = programTime();
    std::size_t written = 0, refusedMost = 0;
    for (int hour = 1; written < traffic.size();) {
        const double simulated = Seconds(Clock::now() - fedFrom) * speed;
        const auto pieces = static_cast<std::size_t>(simulated / PieceSeconds) + 1;
        const std::size_t due = std::min(traffic.size(), pieces * PacedChunkBytes);
        if (due > written) {
            const ssize_t put =
                ::write(rig.line().master(), traffic.data() + written, due - written);
            if (put > 0) written += static_cast<std::size_t>(put);
        }
        // More than a piece due and not taken: the line was full.
        if (due - written > PacedChunkBytes) refusedMost = std::max(refusedMost, due - written);
        if (hour < hours && simulated >= hour * 3600.0) print(sample(hour++), written);
        const double next = static_cast<double>(pieces) * PieceSeconds / speed;
        drain(rig, shown, std::max(0.0, next - Seconds(Clock::now() - fedFrom)), due > written);
    }
    const auto fedAt = Clock::now();
    const std::size_t wantedLog = log.header + traffic.size();
    while (fileSize(log.path) < wantedLog && Seconds(Clock::now() - fedAt) < 30)
        drain(rig, shown, 0.001, false);
    const double catchUp = Seconds(Clock::now() - fedAt) * speed;
    print(sample(hours), traffic.size());
    const double took = Seconds(Clock::now() - fedFrom);
    const std::time_t feedEnded = programTime();

    // The log closed (Alt-L), then each day's file read: together they must hold the day.
    const std::string lastLine = traffic.substr(traffic.rfind('\n') + 1);
    rig.typeKeys("\x1bl");
    while (fileSize(log.path) <= wantedLog && Seconds(Clock::now() - fedAt) < 40)
        drain(rig, shown, 0.01, false);
    for (const auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;)
        drain(rig, shown, 0.01, false);
    const DayLogs logs = readDayLogs(station.dir(), fakeStart, programTime());

    std::printf("the feed took %.1f s (%d h of the program's time at %dx: %.1f s expected); "
                "the log held the last byte %.2f s of the program's time after it was fed\n",
                took, hours, speed, hours * 3600.0 / speed, catchUp);
    const auto dated = [](std::time_t t) {
        char text[32];
        const std::tm local = localTime(t);
        std::strftime(text, sizeof text, "%m/%d %H:%M", &local);
        return std::string(text);
    };
    const bool acrossMidnight = localTime(feedBegan).tm_mday != localTime(feedEnded).tm_mday;
    std::printf("the feed ran from %s to %s of the program's time: %s\n", dated(feedBegan).c_str(),
                dated(feedEnded).c_str(),
                acrossMidnight ? "across midnight" : "NOT across midnight");
    std::string files;
    for (const std::string& f : logs.files) files += (files.empty() ? "" : ", ") + f;
    std::printf("log files: %s%s\n", files.c_str(),
                logs.others ? " and others of no day of the run" : "");
    for (const std::string& s : logs.stamps) std::printf("  %s\n", s.c_str());
    const bool exact = logs.traffic == traffic && !logs.others;
    if (exact) {
        std::printf("the log holds every one of the %zu bytes fed, exactly\n", traffic.size());
    } else {
        const auto mismatch =
            std::mismatch(logs.traffic.begin(), logs.traffic.end(), traffic.begin(), traffic.end());
        std::printf(
            "LOST DATA: the logs hold %zu of %zu bytes fed, the first difference at byte %zu\n",
            logs.traffic.size(), traffic.size(),
            static_cast<std::size_t>(mismatch.first - logs.traffic.begin()));
    }
    const bool screenRight = shown.text(TerminalRows, 1, static_cast<int>(lastLine.size()) - 1) ==
                             lastLine.substr(0, lastLine.size() - 1);
    std::printf("the screen's last row %s the day's last line (%s)\n",
                screenRight ? "shows" : "DOES NOT SHOW",
                lastLine.substr(0, lastLine.size() - 1).c_str());

    // Flat: no hour after the first above its value (memory by 2 %).
    const Sample& first = samples[1];
    long rssLow = first.residentKb, rssHigh = first.residentKb, fdsHigh = first.descriptors;
    for (const Sample& s : std::vector<Sample>(samples.begin() + 1, samples.end())) {
        rssLow = std::min(rssLow, s.residentKb);
        rssHigh = std::max(rssHigh, s.residentKb);
        fdsHigh = std::max(fdsHigh, s.descriptors);
    }
    const bool rssFlat =
        static_cast<double>(rssHigh) <= 1.02 * static_cast<double>(first.residentKb);
    const bool fdsFlat = fdsHigh == first.descriptors;
    const bool clocksRight = std::all_of(samples.begin(), samples.end(), clockRight);
    std::size_t behindMost = 0;
    for (const Sample& s : samples) behindMost = std::max(behindMost, s.logBehind);
    const bool keptUp = refusedMost == 0 && behindMost <= 2 * LineRate && catchUp <= 2;
    std::printf("VmRSS: %ld kB before the feed, %ld kB after the first hour, %ld to %ld kB from "
                "then on (%+.1f %% at most): %s\n",
                samples[0].residentKb, first.residentKb, rssLow, rssHigh,
                100.0 * static_cast<double>(rssHigh - first.residentKb) /
                    static_cast<double>(first.residentKb),
                rssFlat ? "flat" : "GROWING");
    std::printf("open descriptors: %ld before the feed, %ld after the first hour, at most %ld "
                "from then on: %s\n",
                samples[0].descriptors, first.descriptors, fdsHigh, fdsFlat ? "flat" : "GROWING");
    std::printf("kept up: %s (the line refused at most %zu bytes, the log at most %zu bytes "
                "behind at an hour's end); vektnc's CPU %.1f s over the run, %.2f s a "
                "simulated hour\n",
                keptUp ? "yes" : "NO", refusedMost, behindMost,
                samples.back().cpuSeconds - cpuBefore,
                (samples.back().cpuSeconds - cpuBefore) / hours);
    std::printf("the shown clock %s the expected one at every hour\n",
                clocksRight ? "was" : "was NOT");

    const bool met =
        exact && screenRight && rssFlat && fdsFlat && keptUp && clocksRight && acrossMidnight;
    TableRow(Format("A day at 960 B/s (%d h at %dx, log open, %zu-row history %s): VmRSS, "
                    "descriptors, the log",
                    hours, speed, historyRows, historyFull ? "full" : "not full"),
             {Format("%ld-%ld kB (%s), %ld fds (%s), log %s", rssLow, rssHigh,
                     rssFlat ? "flat" : "growing", fdsHigh, fdsFlat ? "flat" : "growing",
                     exact ? "exact" : "LOST DATA"),
              "-", "-"});
    return met ? 0 : 1;
}
