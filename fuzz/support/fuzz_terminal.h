#pragma once
// A terminal over the fakes of the tests (virtual clock, scripted keyboard, recording speaker
// and serial line) for one fuzz input, with COM1 open and the main loop's screen drawn.

#include "fake_clock.h"
#include "fake_keyboard.h"
#include "fake_serial.h"
#include "fake_speaker.h"
#include "state/context.h"

namespace vektnc::fuzz {

// Paints nothing; what the program shows is read from the cell screen.
class NullConsole : public Console {
public:
    void present(const ScreenPicture&) override {}
    void keepAfterExit(const ScreenPicture&) override {}
};

// Sleeps in virtual time until the next scripted key or byte; with neither left the input has
// been used up: KeyScriptExhausted.
class ScriptedActivity : public ActivityWait {
public:
    ScriptedActivity(FakeClock& clock, FakeKeyboard& keys, FakeSerial& serial)
        : clock_(clock), keys_(keys), serial_(serial) {}
    void waitForActivity(int timeoutMs) override;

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
    Context ctx;

private:
    static NullConsole nullConsole_;
};

} // namespace vektnc::fuzz
