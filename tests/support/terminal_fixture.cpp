// SPDX-License-Identifier: GPL-2.0-or-later
#include "terminal_fixture.h"

#include "screen/status_area.h"
#include "screen/windows.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <unistd.h>

namespace vektnc {

// Stands in for the console and for the program's sleeps, and gives tests their view of the
// result. Painted pictures are recorded whole, while each sleep moves the shared virtual clock to
// the next scripted event instead of waiting. When no event can end a sleep, KeyScriptExhausted
// ends the script. For tests of a program's ending, the last picture, the bytes sent and the modem
// lines go to files in the current directory, which the matching readers load afterwards.
void FakeConsole::present(const ScreenPicture& picture) {
    ++presents;
    shownRows_ = picture.rows;
    bells += picture.bells;
    // As the real console: of a picture of the same size only the rows marked changed are
    // taken, so a paint that marks too few leaves the old cells.
    const std::size_t size = static_cast<std::size_t>(ScreenColumns * picture.rows);
    // The first picture, or one of another size, is taken whole whatever its marks say.
    if (lastCells.size() != size) {
        lastCells.assign(picture.cells, picture.cells + size);
    } else {
        for (int row = 0; row < picture.rows; ++row) {
            // Bit 0 stands for the top row: with changedRows 5 (binary 101) rows 0 and 2 are
            // copied and row 1 keeps its old cells.
            if ((picture.changedRows >> row & 1) == 0) continue;
            std::copy_n(picture.cells + row * ScreenColumns, ScreenColumns,
                        lastCells.begin() + row * ScreenColumns);
        }
    }
    history.push_back(lastCells);
    fades.push_back(picture.paletteFade);
    if (clock_ != nullptr) times.push_back(clock_->now());
}

// Rows count from 1 here, so row 3 starts at cell 2 * ScreenColumns. at() throws for a picture
// that was never painted.
std::string FakeConsole::rowOf(std::size_t picture, int row) const {
    std::string text;
    for (int column = 0; column < ScreenColumns; ++column) {
        text.push_back(
            static_cast<char>(history.at(picture).at((row - 1) * ScreenColumns + column).ch));
    }
    return text;
}

void FakeConsole::keepAfterExit(const ScreenPicture& picture) {
    std::ofstream out(ScreenAtExitFile, std::ios::binary);
    for (int row = 0; row < picture.rows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            out.put(static_cast<char>(picture.cells[row * ScreenColumns + column].ch));
        }
        out.put('\n');
    }
}

void FakeActivity::waitForActivity(int timeoutMs, bool keys, int watchFd) {
    ++waits;
    const std::int64_t now = clock_.now();
    sleptAt.push_back(now);
    watchedLine.push_back(watchFd == FakeSerial::WatchFd);
    const std::int64_t key = keys_.nextKeyTime();
    // A watch offered and not taken: the bytes wait in the device until the sleep ends.
    const std::int64_t received =
        serial_.offersWatch() && watchFd != FakeSerial::WatchFd ? -1 : serial_.nextReceiveTime();
    // Nothing more will happen: a wait for keys (or for ever) would never end, and waits that
    // only time out (the blanker's, which take no keys) would go on for ever.
    const bool nothingDue = key < 0 && serial_.nextReceiveTime() < 0 && serial_.holdEndsAt() < 0 &&
                            console_.smallUntilMs() < now;
    // Anything still due starts the idle count afresh, so the limit applies to one unbroken
    // stretch with nothing to come.
    if (!nothingDue) nothingDueSinceMs_ = -1;
    if (nothingDue && nothingDueSinceMs_ < 0) nothingDueSinceMs_ = now;
    if (nothingDue && (keys || timeoutMs < 0 || now - nothingDueSinceMs_ > NothingDueLimitMs))
        throw KeyScriptExhausted();
    std::int64_t wake = timeoutMs < 0 ? INT64_MAX : now + timeoutMs;
    // The earliest event wins: at 1000 with a timeout of 500, a key at 1200 and a byte at 1100,
    // the wake goes from 1500 to 1200 to 1100. Absent events are -1 and never match.
    for (const std::int64_t event : {keys ? key : -1, received, serial_.holdEndsAt()}) {
        if (event >= now && event < wake) wake = event;
    }
    // The terminal grows at its time; once it has, that wakes nobody.
    if (const std::int64_t grown = console_.smallUntilMs(); grown > now && grown < wake)
        wake = grown;
    // Reached when something is still due but cannot end this sleep, such as a key during an
    // endless wait that takes no keys.
    if (wake == INT64_MAX) throw KeyScriptExhausted();
    clock_.advanceTo(wake);
}

TempDirectory::TempDirectory() {
    // previous_ was read by its member initializer before this line, so it still names the
    // directory to go back to.
    std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    // Leaves the folder before folder_ removes it. The error code keeps a failure here from
    // throwing out of a destructor.
    std::filesystem::current_path(previous_, ignored);
}

// Reads the program's own screen, not what the console was last shown, so it also sees changes not
// painted yet.
std::string TerminalFixture::rowText(int row, int from, int to) const {
    std::string text;
    for (int column = from; column <= to; ++column) {
        text.push_back(static_cast<char>(ctx.screen.at(column, row).ch));
    }
    return text;
}

void TerminalFixture::openTerminalWindow() {
    DrawStatusArea(ctx.screen);
    RestoreTerminalWindow(ctx.screen);
    openCom1();
}

void TerminalFixture::openCom1() {
    // A failed assertion leaves only this function; the caller goes on with the failure recorded.
    ASSERT_TRUE(ctx.com.comOpen(1, 2));
    ctx.com.comSetParams(1, 9600, 8, 1, 'N');
    serial.clearSent();
}

void TerminalFixture::writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string TerminalFixture::noticeRow() const {
    const std::string row = rowText(cursorRow() - 1);
    // For a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is
    // empty.
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

std::string TerminalFixture::readFile(const std::string& name) {
    return ReadFile(name);
}

bool TerminalFixture::fileExists(const std::string& name) {
    return std::filesystem::exists(name);
}

namespace {
constexpr const char* ModemLinesAtExitFile = ".lines-at-exit";
}

void TerminalFixture::dumpSent() const {
    std::ofstream out(WireAtExitFile);
    // The byte is written as a decimal number, so a carriage return sent at 1200 ms becomes "1200
    // 13" and control bytes cannot upset the reading in wireAtExit().
    for (const SentByte& sent : serial.sent()) out << sent.ms << ' ' << int(sent.byte) << '\n';
    // No file is written when the lines were never set, which is how modemLinesAtExit() comes to
    // return an empty string.
    if (!serial.modemLines().empty()) {
        std::ofstream(ModemLinesAtExitFile) << serial.dtr() << ' ' << serial.rts();
    }
}

std::string TerminalFixture::modemLinesAtExit() {
    return readFile(ModemLinesAtExitFile);
}

std::vector<std::string> TerminalFixture::screenAtExit() {
    std::vector<std::string> rows;
    std::ifstream in(FakeConsole::ScreenAtExitFile, std::ios::binary);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

std::vector<SentByte> TerminalFixture::wireAtExit() {
    std::vector<SentByte> sent;
    std::ifstream in(WireAtExitFile);
    long long ms = 0;
    int byte = 0;
    while (in >> ms >> byte) sent.push_back({static_cast<std::uint8_t>(byte), ms});
    return sent;
}

std::string TerminalFixture::bytesOf(const std::vector<SentByte>& sent) {
    std::string bytes;
    for (const SentByte& s : sent) bytes.push_back(static_cast<char>(s.byte));
    return bytes;
}

} // namespace vektnc
