#pragma once
// The one object through which every routine of the terminal reaches the shared records and the
// platform services. A test builds one over fakes in a temporary directory.

#include "platform/activity.h"
#include "platform/child_programs.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/program_end.h"
#include "platform/serial_backend.h"
#include "platform/speaker.h"
#include "platform/system_probes.h"
#include "screen/screen.h"
#include "serial/com_driver.h"
#include "state/auto_command_set.h"
#include "state/macro_set.h"
#include "state/picker_layout.h"
#include "state/terminal_config.h"
#include "state/terminal_state.h"

#include <cstdint>

namespace vektnc {

struct Platform {
    Console& console;
    Keyboard& keyboard;
    Clock& clock;
    Speaker& speaker;
    ActivityWait& activity;
    SerialBackend& serial;
    SystemProbes& probes;
    ChildPrograms& programs;
};

class Context;

// The keyboard as the program's dialogues read it: before it waits for a key, the screen is
// shown as it stands.
class PresentingKeyboard : public Keyboard {
public:
    explicit PresentingKeyboard(Context& ctx) : ctx_(ctx) {}
    bool keyPressed() override;
    std::uint8_t readKey() override;

private:
    Context& ctx_;
};

class Context {
public:
    explicit Context(const Platform& platform);

    Platform platform;
    Screen screen;
    PresentingKeyboard keys{*this};
    TerminalState state;
    TerminalConfig config;
    AutoCommandSet autoCommands;
    MacroSet macros;
    PickerLayout pickerLayout;
    ComDriver com;
    Printer printer; // LPT1, open for the whole run

    // Every wait first shows the screen as it stands.
    void Delay(unsigned milliseconds);
    bool keyPressed();
    std::uint8_t ReadKey();
    void Tone(unsigned hertz, unsigned milliseconds);
    void silence(unsigned milliseconds);
    // Sleeps until a key, a received byte or the timeout.
    void waitForActivity(int timeoutMs);

    // The configured COM port as the serial operations take it.
    std::uint8_t port() const { return static_cast<std::uint8_t>(config.ComPort); }

    TimeOfDay now() { return platform.clock.timeOfDay(); }
    CalendarDate today() { return platform.clock.date(); }

    // Paints what changed.
    void present();
    // Paints the whole screen again on the real terminal, over anything written behind the
    // program's back.
    void repaintAll();
    // Paints at most about 60 times a second while the program is busy.
    void presentIfDue();
    // Ends the program with the screen as it stands left visible in the user's shell.
    [[noreturn]] void endKeepingScreen(int exitCode);

private:
    // An end of the program releases the serial port first, as ComClose does.
    ProgramEndHook releasePorts_;
    std::uint64_t presentedChanges_ = ~std::uint64_t{0};
    std::int64_t lastPresentMs_ = 0;
};

} // namespace vektnc
