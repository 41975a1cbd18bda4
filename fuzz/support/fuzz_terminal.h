// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A terminal over the fakes of the tests (virtual clock, scripted keyboard, recording speaker
// and serial line, probes, programs that are only recorded) for one fuzz input, with COM1 open
// and the main loop's screen drawn.

#include "fake_clock.h"
#include "fake_keyboard.h"
#include "fake_programs.h"
#include "fake_serial.h"
#include "fake_speaker.h"
#include "fake_system_probes.h"
#include "state/context.h"

#include <vector>

namespace vektnc::fuzz {

// Paints nothing; what the program shows is read from the cell screen.
class NullConsole : public Console {
public:
    void present(const ScreenPicture&) override {}
    void keepAfterExit(const ScreenPicture&) override {}
    void repaintAll() override {}
};

// Sleeps in virtual time until the next scripted key or byte; with neither left the input has
// been used up: KeyScriptExhausted.
class ScriptedActivity : public ActivityWait {
public:
    ScriptedActivity(FakeClock& clock, FakeKeyboard& keys, FakeSerial& serial)
        : clock_(clock), keys_(keys), serial_(serial) {}
    void waitForActivity(int timeoutMs, bool keys = true, int watchFd = -1) override;

private:
    FakeClock& clock_;
    FakeKeyboard& keys_;
    FakeSerial& serial_;
};

class FuzzTerminal {
public:
    explicit FuzzTerminal(Console& console);
    FuzzTerminal() : FuzzTerminal(nullConsole_) {}

    FakeClock clock;
    FakeKeyboard keys{clock};
    FakeSpeaker speaker{clock};
    FakeSerial serial{clock};
    ScriptedActivity activity{clock, keys, serial};
    FakeSystemProbes probes;
    FakePrograms programs{clock};
    Context ctx;

private:
    static NullConsole nullConsole_;
};

} // namespace vektnc::fuzz

namespace vektnc::fuzz {

// What a feature must leave as it found it: every cell, the window, the cursor, the colours.
struct ScreenState {
    std::vector<Cell> cells;
    int left = 0, top = 0, right = 0, bottom = 0; // the window
    int x = 0, y = 0;
    std::uint8_t attr = 0;
    friend bool operator==(const ScreenState&, const ScreenState&) = default;
};
ScreenState ScreenStateOf(const Screen& screen);

} // namespace vektnc::fuzz
