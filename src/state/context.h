// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one object through which every routine of the terminal reaches the shared records and the
// platform services. A test builds one over fakes in a temporary directory.

#include "com/com_driver.h"
#include "platform/events/program_end.h"
#include "platform/line/serial_backend.h"
#include "platform/printer/printer.h"
#include "platform/probes/system_probes.h"
#include "platform/process/activity.h"
#include "platform/process/child_programs.h"
#include "platform/sound/speaker.h"
#include "platform/system/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "screen/screen.h"
#include "state/auto_command_set.h"
#include "state/curtain.h"
#include "state/macro_set.h"
#include "state/picker_layout.h"
#include "state/received_handler.h"
#include "state/terminal_config.h"
#include "state/terminal_state.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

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

// How the program is ending, if it is: what a write may still wait for, and what is shown.
enum class Ending {
    None,
    Quit,   // the operator answered the quit prompt: the exit sequence runs as usual
    Signal, // a termination signal: the TNC gets the exit bytes, the screen is left as it stands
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

    // Every wait first writes what the recorders hold to their files and shows the screen as
    // it stands.
    void delay(unsigned milliseconds);
    // Keys typed ahead come first; while the console cannot show the picture, no key is there.
    // A dialogue that looks for a key wants the operator: the curtain comes down.
    bool keyPressed();
    // The two loops' look for a key: none while the curtain is up (it looks for its own).
    bool loopKeyPressed() { return !curtain_ && keyWaiting(); }
    // A key waits, whatever is shown.
    bool keyWaiting();
    // While the console shows its size notice in place of the picture, the keys typed are
    // taken here: each goes to keyWhileHidden, and one it does not take is dropped with the
    // bell, never sent later.
    void takeKeysWhileHidden();
    // What a key typed while the picture cannot be seen does (its scan code, 0 for a plain
    // key); true when it did something. The key bindings' RunKeyWhileHidden, which the start-up
    // sets (the state layer cannot call them).
    std::function<bool(Context&, std::uint8_t scan)> keyWhileHidden;
    // Reads a key and notes it in the key activity: the code, and its minute as the last-key
    // minute.
    std::uint8_t readKey();
    // The blanker's idle count starts now (the program's start; a key read; the blanker taken
    // down).
    void startIdleCount();
    void tone(unsigned hertz, unsigned milliseconds);
    void silence(unsigned milliseconds);
    // Sleeps until a key (unless not `forKeys`), a received byte (unless not `forReceived`),
    // room in a full transmit ring, or the timeout. While the line trickles, received bytes
    // are left to gather for up to 40 ms first.
    void waitForActivity(int timeoutMs, bool forReceived = true, bool forKeys = true);
    // The screen was replaced as a whole (put back from a copy): the next paint looks at all.
    void screenReplaced();

    // While the curtain is up, the console paints it instead of the cell screen, the loops find
    // no key, and every wait for activity wakes for the curtain's next change; each paint moves
    // it on first. Once it has ended, or a dialogue looks for a key, it is taken down and the
    // cell screen is painted whole, as it now stands.
    void raiseCurtain(std::unique_ptr<Curtain> curtain);
    bool curtainUp() const { return curtain_ != nullptr; }
    void moveCurtainOn();
    void lowerCurtain();

    // The handler of received data of the loop that reads the line now, when it is not the
    // main loop's: remote mode's while it runs (it alone sets it). A write that waits for the
    // TNC takes what arrives meanwhile with it.
    ReceivedHandler* reception = nullptr;

    // Keys read while the program could not act on them (a write waited for the TNC), in order;
    // keyPressed() and readKey() hand them out before any new key.
    std::deque<std::uint8_t> typedAhead;

    Ending ending = Ending::None;
    // At the end, output that could not go has been given up: nothing is paced any more.
    bool outputGivenUp = false;

    // Writes the complete lines the recorders hold through to their files: the files feature's
    // FlushRecorders, which the start-up sets (the state layer cannot call a feature); run
    // before every wait and at least every 50 ms while the program is busy.
    std::function<void(Context&)> recorderFlush;
    void flushRecorders();

    // The configured COM port as the serial operations take it.
    std::uint8_t port() const { return static_cast<std::uint8_t>(config.ComPort); }

    TimeOfDay now() { return platform.clock.timeOfDay(); }
    CalendarDate today() { return platform.clock.date(); }

    // Paints what changed.
    void present();
    // Paints the whole screen again on the real terminal, over anything written behind the
    // program's back.
    void repaintAll();
    // While the program is busy: paints at most about 60 times a second, counted from the
    // last paint or the last wake-up (so the first byte of a burst is never painted alone), and
    // writes the recorders' lines every 50 ms.
    void presentIfDue();
    // Ends the program with the screen as it stands left visible in the user's shell.
    [[noreturn]] void endKeepingScreen(int exitCode);

private:
    // An end of the program releases the serial port first, as comClose does, and writes the
    // lines the log still keeps.
    ProgramEndHook releasePorts_;
    ProgramEndHook flushLog_;
    // Before any wait: the paint, and the recorders' lines. A wait other than
    // waitForActivity() also gives the watch of the line back to the serial back end.
    void paintBeforeWait();
    void beforeWait();
    // Waits until the console shows the picture again.
    void waitForPicture();
    std::unique_ptr<Curtain> curtain_;
    // The next paint gives the console every row, without scroll steps: it shows another
    // screen than the one painted.
    bool wholePicture_ = true;
    std::uint64_t presentedChanges_ = ~std::uint64_t{0};
    std::int64_t lastPresentMs_ = 0;
    std::int64_t lastFlushMs_ = 0;
};

} // namespace vektnc
