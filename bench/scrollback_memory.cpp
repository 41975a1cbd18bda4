// SPDX-License-Identifier: GPL-2.0-or-later
// The memory a full history of monitored traffic takes: every byte the heap hands out while
// rows scroll out of the terminal window, counted by the allocator itself, with 10,000 rows
// (the default) of about 60 characters in two or three colours, and again after a further
// 100,000 rows have gone through the full history. Target: at most 1.5 MB.
//
//   bench_scrollback_memory [rows=10000]

#include "screen/screen.h"
#include "screen/windows.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

// Each block carries its size in front of it, so that a delete knows what it gives back.
constexpr std::size_t Header = alignof(std::max_align_t);
void* allocate(std::size_t size) {
    void* block = std::malloc(size + Header);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    liveBytes += size;
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    return static_cast<char*>(block) + Header;
}
void release(void* p) {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - Header;
    liveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// Declared by <new> only where sized deallocation is on (GCC's default, not clang's).
void operator delete(void* p, std::size_t) noexcept;
void operator delete[](void* p, std::size_t) noexcept;
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

using namespace vektnc;

namespace {
// A monitored packet as the terminal draws it: the callsign in yellow, the path and text in
// the received colour, a status report now and then in light green.
void receiveMonitoredLine(Screen& screen, int n) {
    char call[16], rest[80];
    std::snprintf(call, sizeof call, "KB0NYK-%d", n % 10);
    std::snprintf(rest, sizeof rest, ">APRS,WIDE1-1,WIDE2-1:!3902.15N/09434.71W- %06d", n);
    screen.textColor(PcColour::Yellow);
    screen.write(call);
    screen.textColor(n % 3 == 0 ? PcColour::LightGreen : PcColour::LightCyan);
    screen.write(rest);
    screen.textColor(PcColour::LightCyan);
    screen.write("\r\n");
}
} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : static_cast<int>(ScrollHistory::DefaultLimit);
    auto* screen = new Screen;
    RestoreTerminalWindow(*screen);
    screen->history.setLimit(static_cast<std::size_t>(rows));
    const std::size_t before = liveBytes;
    int n = 0;
    while (screen->history.size() < static_cast<std::size_t>(rows))
        receiveMonitoredLine(*screen, n++);
    const std::size_t full = liveBytes - before;
    for (int i = 0; i < 100000; ++i) receiveMonitoredLine(*screen, n++);
    const std::size_t churned = liveBytes - before;
    const std::size_t peak = peakBytes - before;
    std::size_t text = 0;
    for (std::size_t i = 0; i < screen->history.size(); ++i) text += screen->history.text(i).size();
    std::printf("Scrollback of %d monitored rows (%.1f characters a row on average):\n", rows,
                static_cast<double>(text) / static_cast<double>(screen->history.size()));
    std::printf("  heap when full          %8zu bytes (%.1f bytes a row)\n", full,
                static_cast<double>(full) / rows);
    std::printf("  after 100,000 more rows %8zu bytes\n", churned);
    std::printf("  peak                    %8zu bytes\n", peak);
    const bool met = peak <= 1536 * 1024;
    std::printf("  target at most 1.5 MB (1572864 bytes) -> %s\n", met ? "met" : "MISSED");
    delete screen;
    return met ? 0 : 1;
}
