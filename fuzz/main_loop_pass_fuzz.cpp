// SPDX-License-Identifier: GPL-2.0-or-later
// Received bytes and keys through the main loop's pass, painted by the real console into a
// memory file for a UTF-8 terminal (xterm, the Linux console, screen or a VT100), with the day's
// log open. Oracles:
// - the console's output holds only its own sequences (no C0 or C1 control from the input, only
//   glyphs of code page 437, no character where the cursor is not known), and read back by a
//   terminal of its own it shows exactly the cell screen, cursor included;
// - without command keys, each received bell is one bell of the terminal;
// - the log holds, in order, each received line (the TNC's bytes up to CR, without the
//   signalling bytes 0, 240 and 253, cut to 255) and each typed line (what went to the TNC up to
//   CR, with Backspace taken back), and nothing else.
//
// Input: the first byte chooses the terminal; then events, each a byte and what follows it:
//   00xxxxxx  x+1 bytes received from the TNC
//   01xxxxxx  one typed key: the next byte's character code
//   10xxxxxx  a command key: entry x of CommandKeys
//   110xxxxx  the screen painted now
//   111xxxxx  x seconds pass
// Consecutive keys are typed together, so that a pop-up reads the ones after its own key.
//
// Short runs: 3000

#include "app/main_loop.h"
#include "files/recorders.h"
#include "fuzz_check.h"
#include "fuzz_terminal.h"
#include "history/history_view.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal_console.h"
#include "terminal_output.h"

#include <sys/mman.h>
#include <unistd.h>

using namespace vektnc;

namespace {

// Keys whose features neither send to the TNC nor read from it, so that the log's lines can be
// told from the line: help, the string alert, the display mode, clearing, the quit prompt, the
// macro list, keys bound to nothing; and the control keys Ctrl-P, Ctrl-T, Ctrl-R, Ctrl-L.
// Extended keys are scan codes, control keys character codes.
struct CommandKey {
    bool extended;
    std::uint8_t code;
};
constexpr std::array<CommandKey, 16> CommandKeys{{
    {true, Scan::F1},
    {true, Scan::AltH},
    {true, Scan::AltW},
    {true, Scan::AltZ},
    {true, Scan::AltC},
    {true, Scan::AltX},
    {true, Scan::AltMinus},
    {true, Scan::Up},
    {true, Scan::PgDn},
    {true, Scan::F9},
    {true, 1},
    {true, 200},
    {false, Key::Ctrl('P')},
    {false, Key::Ctrl('T')},
    {false, Key::Ctrl('R')},
    {false, Key::Ctrl('L')},
}};

constexpr std::array<const char*, 4> Terminals{"xterm-256color", "linux", "screen", "vt100"};

// A typed character: 0 would begin an extended key, Ctrl-K asks the TNC for its node list and
// reads the answer, and Ctrl-S blanks the screen until a key, so they stand for a letter.
std::uint8_t typedCode(std::uint8_t code) {
    const bool command = code == Key::Extended || code == Key::Ctrl('K') || code == Key::Ctrl('S');
    return command ? 'k' : code;
}

class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("vektnc-console", 0)) {
        FUZZ_CHECK(fd_ >= 0, "no memory file for the console");
    }
    ~MemoryFile() { close(fd_); }
    int fd() const { return fd_; }
    // What was written since the last take.
    std::string take() {
        std::string bytes(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
        FUZZ_CHECK(pread(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
                   "the memory file does not read back");
        FUZZ_CHECK(ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0,
                   "the memory file does not empty");
        return bytes;
    }

private:
    int fd_;
};

// Lines as the log must hold them, gathered from the bytes they are made of.
struct LineModel {
    std::string line;
    void add(std::uint8_t byte, std::string& log) {
        if (byte == Key::Backspace && typed) {
            if (!line.empty()) line.pop_back();
            return;
        }
        if (line.size() < 255) line.push_back(static_cast<char>(byte));
        if (byte == Key::Enter) {
            log += line;
            line.clear();
        }
    }
    bool typed;
};

struct Run {
    Run(fuzz::FuzzTerminal& fuzzTerminal, fuzz::TerminalOutput& output, MemoryFile& file)
        : t(fuzzTerminal), terminal(output), memory(file) {}
    fuzz::FuzzTerminal& t;
    fuzz::TerminalOutput& terminal;
    MemoryFile& memory;
    // Never opened: PgUp and F3 are not among the keys, so the console shows the cells.
    HistoryView history{t.ctx.screen};
    std::string expectedLog;
    LineModel typed{{}, true};
    LineModel received{{}, false};
    unsigned receivedBells = 0;
    bool commandKeys = false;
    bool ended = false;

    void paint() {
        t.ctx.present();
        const std::string out = memory.take();
        FUZZ_CHECK(terminal.feed(out), "the console writes what it must not", terminal.fault());
    }

    // Passes until nothing is waiting.
    void runPasses() {
        for (int pass = 0; pass < 100000; ++pass) {
            bool idle = true;
            if (!RunTerminalPass(t.ctx, history, idle)) {
                ended = true;
                return;
            }
            if (idle && t.keys.remaining() == 0 && t.serial.nextReceiveTime() < 0) return;
        }
        fuzz::Fail("the main loop's passes do not come to rest");
    }

    void receive(std::string_view bytes) {
        t.serial.receiveAt(t.clock.now(), bytes);
        for (const char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b == 7) ++receivedBells;
            if (b != 0 && b != 240 && b != 253) received.add(b, expectedLog);
        }
        runPasses();
    }

    void type() {
        const std::size_t sentBefore = t.serial.sent().size();
        try {
            runPasses();
        } catch (const KeyScriptExhausted&) {
            ended = true; // a pop-up still waits for a key: the input ends there
        }
        const auto& sent = t.serial.sent();
        for (std::size_t i = sentBefore; i < sent.size(); ++i) typed.add(sent[i].byte, expectedLog);
    }
};

std::string logText() {
    const std::string log = fuzz::ReadFile(LogFileName(3, 7));
    const std::size_t start = log.find("\r\n\r\n\r\n");
    FUZZ_CHECK(start != std::string::npos, "the log has no opening line", fuzz::Escaped(log));
    return log.substr(start + 6);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::EnterEmptyScratchDirectory();
    static const std::array<TerminalCaps, Terminals.size()> capsOf = [] {
        std::array<TerminalCaps, Terminals.size()> all;
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = TerminalCapsFor(Terminals[i], "UTF-8");
        return all;
    }();
    const TerminalCaps& caps = capsOf[data[0] % capsOf.size()];
    MemoryFile memory;
    TerminalSession session(caps, memory.fd(), memory.fd());
    TerminalConsole console(session);
    fuzz::FuzzTerminal t(console);
    t.ctx.state.quiet = true;        // bells only, no tunes
    t.ctx.config.BlankerMinutes = 0; // the blanker would wait for a key the input may not have
    ToggleLog(t.ctx);
    FUZZ_CHECK(t.ctx.state.recorders.logOpen, "the log does not open");
    fuzz::TerminalOutput terminal(caps);
    Run run(t, terminal, memory);

    std::size_t i = 1;
    while (i < size && !run.ended) {
        const std::uint8_t op = data[i++];
        if (op < 0x40) {
            const std::size_t length = std::min<std::size_t>(op + 1u, size - i);
            run.receive(fuzz::BytesOf(data + i, length));
            i += length;
        } else if (op < 0xC0) {
            // This key and the keys right after it.
            for (std::uint8_t key = op; key >= 0x40 && key < 0xC0 && i <= size;) {
                if (key < 0x80) {
                    if (i == size) break;
                    t.keys.at(t.clock.now()).press(typedCode(data[i++]));
                } else {
                    const CommandKey k = CommandKeys[(key & 0x3F) % CommandKeys.size()];
                    run.commandKeys = true;
                    if (k.extended)
                        t.keys.at(t.clock.now()).extended(k.code);
                    else
                        t.keys.at(t.clock.now()).press(k.code);
                }
                if (i == size) break;
                key = data[i];
                if (key >= 0x40 && key < 0xC0) ++i;
            }
            run.type();
        } else if (op < 0xE0) {
            run.paint();
        } else {
            t.clock.advance(static_cast<std::int64_t>(op & 0x1F) * 1000);
        }
    }
    run.paint();

    const std::string difference = terminal.differenceFrom(t.ctx.screen.picture());
    FUZZ_CHECK(difference.empty(), "the terminal shows otherwise than the screen", difference);
    if (!run.commandKeys) {
        FUZZ_CHECK(terminal.bells() == run.receivedBells,
                   "received bells and the terminal's differ",
                   std::to_string(terminal.bells()) + " rang, " +
                       std::to_string(run.receivedBells) + " received");
    }
    if (t.ctx.state.recorders.logOpen) {
        FlushRecorders(t.ctx); // as the program does before it waits
        const std::string log = logText();
        FUZZ_CHECK(log == run.expectedLog, "the log is not the received and typed lines",
                   "log:      " + fuzz::Escaped(log) +
                       "\nexpected: " + fuzz::Escaped(run.expectedLog));
    }
    return 0;
}
