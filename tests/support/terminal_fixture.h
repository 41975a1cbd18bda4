// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A fresh terminal over fakes, in a temporary directory that is the current directory for the
// test: virtual clock, scripted keyboard, recording speaker, recording serial line.

#include "app/key_bindings.h"
#include "fake_clock.h"
#include "fake_keyboard.h"
#include "fake_programs.h"
#include "fake_serial.h"
#include "fake_speaker.h"
#include "fake_system_probes.h"
#include "files/recorders.h"
#include "platform/events/program_end.h"
#include "state/context.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vektnc {

// Keeps the last picture; the picture kept after the end of the program is written to the file
// ScreenAtExitFile of the current directory, so that a test of an ending can read it.
class FakeConsole : public Console {
public:
    static constexpr const char* ScreenAtExitFile = ".screen-at-exit";
    // With a clock, the virtual time of every picture is kept as well.
    explicit FakeConsole(const FakeClock* clock = nullptr) : clock_(clock) {}
    void present(const ScreenPicture& picture) override;
    void keepAfterExit(const ScreenPicture& picture) override;
    void repaintAll() override { ++repaintRequests; }
    // The terminal is too small for the picture until this virtual time (the clock is given
    // by tooSmallUntil()).
    void tooSmallUntil(const FakeClock& clock, std::int64_t ms) {
        clock_ = &clock;
        smallUntilMs_ = ms;
    }
    std::int64_t smallUntilMs() const { return clock_ != nullptr ? smallUntilMs_ : -1; }
    // A terminal of this many rows (0: any): a picture of more rows is not shown.
    int terminalRows = 0;
    bool showsPicture() const override {
        if (terminalRows > 0 && shownRows_ > terminalRows) return false;
        return clock_ == nullptr || clock_->now() >= smallUntilMs_;
    }
    int presents = 0;
    int repaintRequests = 0;
    unsigned bells = 0;
    std::vector<Cell> lastCells;
    // Every picture painted, in order, and the palette's fade in each.
    std::vector<std::vector<Cell>> history;
    std::vector<int> fades;
    std::vector<std::int64_t> times;
    std::string rowOf(std::size_t picture, int row) const;

private:
    const FakeClock* clock_ = nullptr;
    std::int64_t smallUntilMs_ = 0;
    int shownRows_ = 0;
};

// Sleeps in virtual time until the next scripted key (unless keys are not waited for) or
// received byte (unless the line offers a watch that this sleep does not take), the end of a
// transmit hold or of a too-small terminal, or the timeout. When nothing of that is left, the
// script has ended: KeyScriptExhausted (for waits that only time out, after a virtual day of them).
class FakeActivity : public ActivityWait {
public:
    FakeActivity(FakeClock& clock, FakeKeyboard& keys, FakeSerial& serial,
                 const FakeConsole& console)
        : clock_(clock), keys_(keys), serial_(serial), console_(console) {}
    void waitForActivity(int timeoutMs, bool keys = true, int watchFd = -1) override;
    int waits = 0;
    // The virtual time each sleep began, and whether it watched the line.
    std::vector<std::int64_t> sleptAt;
    std::vector<bool> watchedLine;

private:
    static constexpr std::int64_t NothingDueLimitMs = 24 * 3'600'000;
    FakeClock& clock_;
    FakeKeyboard& keys_;
    FakeSerial& serial_;
    const FakeConsole& console_;
    std::int64_t nothingDueSinceMs_ = -1;
};

// A temporary directory made current for the life of the object.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    const std::filesystem::path& path() const { return path_; }

private:
    TempFolder folder_;
    std::filesystem::path path_ = folder_.path();
    std::filesystem::path previous_ = std::filesystem::current_path();
};

// Every byte sent, as "ms byte" lines, is written to WireAtExitFile when the program ends.
class TerminalFixture : public ::testing::Test {
protected:
    static constexpr const char* WireAtExitFile = ".wire-at-exit";

    TempDirectory dir;
    FakeClock clock;
    FakeKeyboard keys{clock};
    FakeSpeaker speaker{clock};
    FakeConsole console{&clock};
    FakeSerial serial{clock};
    FakeActivity activity{clock, keys, serial, console};
    FakeSystemProbes probes;
    FakePrograms programs{clock};
    // Registered before the context's own hooks, so it runs after them: it sees the port closed.
    ProgramEndHook dumpWire{[this] { dumpSent(); }};
    Context ctx{Platform{console, keys, clock, speaker, activity, serial, probes, programs}};
    // The log writes its lines in batches, and the keys typed while the picture cannot be
    // seen are bound, as in the program.
    bool setUpHooks = [this] {
        ctx.recorderFlush = FlushRecorders;
        ctx.keyWhileHidden = RunKeyWhileHidden;
        return true;
    }();

    // After an ending (EXPECT_EXIT): the rows of the kept picture and the bytes sent.
    static std::vector<std::string> screenAtExit();
    static std::vector<SentByte> wireAtExit();
    // DTR and RTS as the TNC saw them when the program ended, as "dtr rts" ("" when never set).
    static std::string modemLinesAtExit();
    static std::string bytesOf(const std::vector<SentByte>& sent);

    // The characters of a screen row (columns `from` to `to`).
    std::string rowText(int row, int from = 1, int to = ScreenColumns) const;
    std::uint8_t attrAt(int column, int row) const { return ctx.screen.at(column, row).attr; }
    // The cursor as a screen position.
    int cursorColumn() const { return ctx.screen.window().left + ctx.screen.whereX() - 1; }
    int cursorRow() const { return ctx.screen.window().top + ctx.screen.whereY() - 1; }
    // The row above the cursor, where a feature's notice went, without its trailing blanks.
    std::string noticeRow() const;

    // The screen as the main loop finds it: the status area drawn, the terminal window current
    // and COM1 open (openCom1).
    void openTerminalWindow();
    // COM1 open at 9600 baud, 8N1, with nothing sent yet.
    void openCom1();

    static void writeFile(const std::string& name, const std::string& bytes);
    static std::string readFile(const std::string& name);
    static bool fileExists(const std::string& name);

private:
    void dumpSent() const;
};

} // namespace vektnc
