// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes per second from a pseudo-terminal through the receive ring to comReadChar, beside a
// plain read() loop on the same kind of line, and what the driver costs while the line is idle.
//
//   bench_serial_throughput [megabytes] [idle-seconds]

#include "com/com_driver.h"
#include "platform/com_ports/linux_serial.h"
#include "platform/events/wake_event.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace vektnc;

namespace {
using Clock = std::chrono::steady_clock;

struct Usage {
    double cpuSeconds;
    long wakeups; // voluntary context switches
};

// Counts the whole process, so flood's writer thread and any thread of the driver are in the
// figures. Only the difference of two snapshots means anything.
Usage now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            usage.ru_nvcsw};
}

struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::exit(1);
        // Copied at once, since ptsname returns a buffer that a later call overwrites.
        slave = ptsname(master);
    }
    ~Pty() { ::close(master); }
};

// COM 1 of the driver on the slave side of a pseudo-terminal, open and set up.
struct DriverOnPty {
    // The order of these members matters: the backend takes its path from pty and com refers to
    // backend. Destruction runs backwards, so the driver is gone before the master closes.
    Pty pty;
    LinuxSerialBackend backend;
    ComDriver com;
    explicit DriverOnPty(std::int32_t baud) : backend(optionsFor(pty)), com(backend) {
        if (!com.comOpen(1, ComKindInternal)) std::exit(1);
        com.comSetParams(1, baud, 8, 1, 'N');
    }
    static LinuxSerialOptions optionsFor(const Pty& pty) {
        LinuxSerialOptions options;
        // The path is captured by value, and every port number gets the same slave.
        options.devicePath = [slave = pty.slave](int) { return slave; };
        return options;
    }
};

// Writes `total` bytes of monitor-like text to the master as fast as the line takes them.
std::thread flood(int master, std::size_t total) {
    return std::thread([master, total] {
        std::string chunk;
        // Whole 55-byte pairs of lines are added until the chunk reaches 65536, which makes 1192
        // pairs or 65560 bytes. None of the bytes is zero, which throughDriver depends on.
        while (chunk.size() < 65536)
            chunk += "N0KN>KB0NYK,IAH*,LAG,AUS:\r\nHi there, a monitored line\r\n";
        std::size_t sent = 0;
        while (sent < total) {
            // A short write is counted as far as it went and the next one starts at the head of
            // the chunk again, because the readers count bytes and do not compare the text.
            const std::size_t size = std::min(chunk.size(), total - sent);
            const ssize_t put = ::write(master, chunk.data(), size);
            if (put <= 0) return;
            sent += static_cast<std::size_t>(put);
        }
    });
}

void report(const char* what, std::size_t bytes, Clock::duration wall, double cpu) {
    const double seconds = std::chrono::duration<double>(wall).count();
    // Speed is in decimal megabytes but CPU is per binary MiB: 64,000,000 bytes in 2 s print as
    // 32.0 MB/s, with the CPU time divided by 61.04.
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("%-34s %8.1f MB/s  %6.3f CPU-s/MiB\n", what,
                static_cast<double>(bytes) / seconds / 1e6, cpu / mib);
}

void throughDriver(std::size_t total) {
    DriverOnPty line(115200);
    ComDriver& com = line.com;

    const Usage before = now();
    const auto start = Clock::now();
    std::thread writer = flood(line.pty.master, total);
    std::size_t got = 0;
    while (got < total) {
        // Zero is taken as nothing to read, so a zero byte in the traffic would never be counted.
        if (com.comReadChar(1) != 0) {
            ++got;
            continue;
        }
        // Sleeps only once the wake is armed; when arming is refused the loop goes straight back
        // to reading. The poll gives up after a second, so the ring is looked at again even
        // without a wake.
        if (!com.armWake(1)) continue;
        pollfd wake{com.wakeFd(), POLLIN, 0};
        ::poll(&wake, 1, 1000);
        com.disarmWake(1);
        ClearWakeFd(com.wakeFd());
    }
    const auto wall = Clock::now() - start;
    // The wall time is already taken, while the CPU figure is read after the join and so holds all
    // of the writer's work.
    writer.join();
    report("pty -> ring -> comReadChar", got, wall, now().cpuSeconds - before.cpuSeconds);
}

void plainRead(std::size_t total) {
    Pty pty;
    const int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(fd, &raw);
    // Without raw mode the terminal would hold input back until a line ends, turn CR into LF and
    // echo the text to the master, which nobody reads.
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    const Usage before = now();
    const auto start = Clock::now();
    std::thread writer = flood(pty.master, total);
    std::size_t got = 0;
    char buffer[4096];
    while (got < total) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file or an error ends the loop early, and the report then uses the bytes that did
        // arrive.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const auto wall = Clock::now() - start;
    writer.join();
    ::close(fd);
    report("reference: pty -> read(4096)", got, wall, now().cpuSeconds - before.cpuSeconds);
}

void idle(int seconds) {
    const DriverOnPty line(9600);
    // Taken after the port is open, so set-up costs stay out. Nothing is written to the master
    // meanwhile; 10 switches over 5 s would print as 2.00.
    const Usage before = now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Usage after = now();
    std::printf(
        "idle open port, %d s: %.3f ms CPU, %.2f wake-ups/s (this thread's sleep included)\n",
        seconds, (after.cpuSeconds - before.cpuSeconds) * 1e3,
        static_cast<double>(after.wakeups - before.wakeups) / seconds);
}
} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 5;
    // Decimal megabytes, as report prints them: the default 64 gives 64,000,000 bytes for each of
    // the two runs.
    const std::size_t total = megabytes * 1000 * 1000;
    plainRead(total);
    throughDriver(total);
    idle(idleSeconds);
}
