#pragma once
// The one object through which every routine of the terminal reaches the shared records and the
// platform services. A test builds one over fakes in a temporary directory.

#include "config/terminal_config.h"
#include "core/terminal_state.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/program_end.h"
#include "platform/serial_backend.h"
#include "platform/speaker.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "serial/com_driver.h"
#include "tnc/auto_command_set.h"

#include <cstdint>

struct Platform {
    Console& console;
    Keyboard& keyboard;
    Clock& clock;
    Speaker& speaker;
    ActivityWait& activity;
    SerialBackend& serial;
};

class Context {
public:
    explicit Context(const Platform& platform);

    Platform platform;
    Screen screen;
    SavedScreen saveSlot;
    TerminalState state;
    TerminalConfig config;
    AutoCommandSet autoCommands;
    ComDriver com;
    Printer printer; // LPT1, open for the whole run

    // Every wait first shows the screen as it stands.
    void Delay(unsigned milliseconds);
    bool KeyPressed();
    std::uint8_t ReadKey();
    void Tone(unsigned hertz, unsigned milliseconds);
    void Silence(unsigned milliseconds);
    // Sleeps until a key, a received byte or the timeout.
    void WaitForActivity(int timeoutMs);

    // The configured COM port as the serial operations take it.
    std::uint8_t Port() const { return static_cast<std::uint8_t>(config.ComPort); }

    TimeOfDay Now() { return platform.clock.timeOfDay(); }
    CalendarDate Today() { return platform.clock.date(); }

    // Paints what changed.
    void Present();
    // Paints at most about 60 times a second while the program is busy.
    void PresentIfDue();

private:
    // An end of the program releases the serial port first, as ComClose does.
    ProgramEndHook releasePorts_;
    std::uint64_t presentedChanges_ = ~std::uint64_t{0};
    std::int64_t lastPresentMs_ = 0;
};
