// SPDX-License-Identifier: GPL-2.0-or-later
#include "tmux_pane.h"

#include "child_process.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace vektnc {

namespace {

// Runs a program with arguments (no shell) and returns what it wrote to its output. A program
// that leaves a server behind (tmux new-session) must not get the pipe, or it never ends.
std::string run(const std::vector<std::string>& args, int* status = nullptr, bool capture = true) {
    OutputPipe out;
    ProgramStart start(args);
    start.toNull(STDIN_FILENO);
    if (capture)
        start.toPipe(STDOUT_FILENO, out);
    else
        start.toNull(STDOUT_FILENO);
    ChildProgram program(start);
    // The output is read to its end before the wait: a child that fills the pipe would block on
    // its write, and waiting first would then never return.
    const std::string text = capture ? out.readToEnd() : std::string();
    const int result = program.wait();
    if (status) *status = result;
    return text;
}

// The PC colour number of a terminal colour number (red and blue, brown and cyan change places).
int pcColourOf(int ansi) {
    // ANSI has red in bit 0 and blue in bit 2, the PC the other way round; bit 3, brightness,
    // stays. So 3 becomes 6 and 9 becomes 12. Callers pass no negative number: -1 would come out
    // as a colour.
    constexpr std::array<int, 8> Order = {0, 4, 2, 6, 1, 5, 3, 7};
    return Order[ansi & 7] | (ansi & 8);
}

// What a VT100 shows for a letter of its line-drawing set.
char32_t lineDrawingGlyph(char32_t letter) {
    // Letters and Glyphs run in parallel, so an entry added to one needs its partner at the same
    // place in the other.
    constexpr std::string_view Letters = "`afgjklmnqtuvwxyz{}~0";
    constexpr char32_t Glyphs[] = {U'◆', U'▒', U'°', U'±', U'┘', U'┐', U'┌', U'└', U'┼', U'─', U'├',
                                   U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'£', U'·', U'█'};
    // Without the range check the cast would cut a wide character down to a letter: U+2561 would
    // be found as 'a', 0x61. What is not in the set comes back unchanged.
    const std::size_t at = letter < 0x80 ? Letters.find(static_cast<char>(letter)) : Letters.npos;
    return at == Letters.npos ? letter : Glyphs[at];
}

} // namespace

bool TmuxAvailable() {
    int status = -1;
    run({"tmux", "-V"}, &status);
    return status == 0;
}

TmuxPane::TmuxPane(const std::string& name, int columns, int rows, const std::string& command)
    : socket_("vektnc-" + name + "-" + std::to_string(getpid())) {
    int status = -1;
    const std::string size[] = {std::to_string(columns), std::to_string(rows)};
    // -L gives the test its own server, -f /dev/null keeps the user's tmux configuration out, and
    // -d is needed because no terminal is there to attach.
    run({"tmux", "-u", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-x", size[0], "-y",
         size[1], command},
        &status, false);
    started_ = status == 0;
    // The PIDs stay at -1 and the socket path stays empty, and the destructor checks for both.
    if (!started_) return;
    socketPath_ = display("#{socket_path}");
    // atoi turns an empty answer into 0, which the destructor's > 0 checks pass over like -1.
    panePid_ = std::atoi(display("#{pane_pid}").c_str());
    serverPid_ = std::atoi(display("#{pid}").c_str());
}

TmuxPane::~TmuxPane() {
    std::vector<ForeignProcess> processes;
    if (panePid_ > 0) {
        // The descendants are listed while the pane still runs. Once their parents have ended, the
        // links that lead to them are lost.
        processes = DescendantsOf(panePid_);
        processes.push_back(ForeignProcess::of(panePid_));
    }
    if (serverPid_ > 0) processes.push_back(ForeignProcess::of(serverPid_));
    tmux({"kill-server"});
    // The hang-up ends the program in order (its exit commands paced to the TNC), which under a
    // sanitizer on a loaded machine takes a while; one that never ends still fails the test.
    AwaitGone(processes, "tmux pane " + socket_);
    // The server leaves its socket behind.
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

std::string TmuxPane::tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-u", "-L", socket_});
    return run(args);
}

std::string TmuxPane::capture() const {
    // -N keeps the blanks at the end of a line, so coloured empty cells reach ParseCapture too.
    return tmux({"capture-pane", "-p", "-e", "-N"});
}

std::string TmuxPane::display(const std::string& format) const {
    std::string text = tmux({"display-message", "-p", format});
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void TmuxPane::sendKeys(const std::vector<std::string>& keys) const {
    // The arguments are put together here and not through tmux(), which drops the status checked
    // below.
    std::vector<std::string> args = {"tmux", "-u", "-L", socket_, "send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    int status = -1;
    run(args, &status);
    // Keys the server did not take would show only later, as a wait that never ends.
    if (ExitCodeOf(status) != 0) ADD_FAILURE() << "tmux send-keys failed: status " << status;
}

void TmuxPane::resize(int columns, int rows) const {
    tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// Walks the bytes once, keeping the current colours and flags as state that carries over from one
// row to the next. A newline opens a row, so text that ends in one gives an empty last row, and
// empty text gives a single empty row.
PaneRows ParseCapture(const std::string& captured) {
    PaneRows rows(1);
    // -1 stands for a colour with no PC number; one such colour is enough to leave a cell's attr
    // at -1.
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
    std::size_t i = 0;
    auto apply = [&](const std::vector<int>& p) {
        for (std::size_t k = 0; k < p.size(); ++k) {
            const int v = p[k];
            if (v == 0)
                fg = bg = -1, bold = blink = false;
            else if (v == 1)
                bold = true;
            else if (v == 22)
                bold = false;
            else if (v == 5)
                blink = true;
            else if (v == 25)
                blink = false;
            else if (v >= 30 && v <= 37)
                fg = v - 30;
            else if (v >= 90 && v <= 97)
                fg = v - 90 + 8;
            else if (v == 39)
                fg = -1;
            else if (v >= 40 && v <= 47)
                bg = v - 40;
            else if (v == 49 || (v >= 100 && v <= 107))
                bg = -1;
            else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                // Of the 256 colours only the first 16 have a PC number. A background from 8 up
                // has none either, as the attribute's top bit means blink.
                const int n = p[k + 2] < 16 ? p[k + 2] : -1;
                (v == 38 ? fg : bg) = v == 48 && n >= 8 ? -1 : n;
                // Steps over the two arguments; otherwise the 5 and 1 of "38;5;1" would be read
                // again as blink and bold.
                k += 2;
            }
        }
    };
    bool lineDrawing = false; // tmux marks cells of the line-drawing set with SO and SI
    while (i < captured.size()) {
        const auto c = static_cast<unsigned char>(captured[i]);
        if (c == 0x0E || c == 0x0F) {
            lineDrawing = c == 0x0E;
            ++i;
        } else if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
            // The sequence runs to its final byte, 0x40 to 0x7E. Those that do not end in 'm' are
            // skipped without effect.
            std::size_t end = i + 2;
            while (end < captured.size() && (captured[end] < 0x40 || captured[end] > 0x7E)) ++end;
            if (end < captured.size() && captured[end] == 'm') {
                std::vector<int> params;
                std::stringstream ss(captured.substr(i + 2, end - i - 2));
                for (std::string part; std::getline(ss, part, ';');)
                    params.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
                // "ESC[m" has no parameters and means a reset, the same as "ESC[0m".
                if (params.empty()) params.push_back(0);
                apply(params);
            }
            i = end + 1;
        } else {
            int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // The shift leaves the lead byte's payload bits: 0x0F for three bytes. E2 94 80 goes
            // 0x2, 0x94, 0x2500, which is ─.
            char32_t cp = length == 1 ? c : c & (0x7F >> length);
            for (int k = 1; k < length && i + k < captured.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(captured[i + k]) & 0x3F);
            i += length;
            PaneCell cell;
            cell.glyph = lineDrawing ? lineDrawingGlyph(cp) : cp;
            if (fg >= 0 && bg >= 0) {
                // Bold raises only colours 0 to 7. Blinking bold red on black: 1 becomes 4, with
                // bold 12, with blink 0x8C.
                const int shown = pcColourOf(fg) | (bold && fg < 8 ? 8 : 0);
                cell.attr = shown | pcColourOf(bg) << 4 | (blink ? 0x80 : 0);
            }
            rows.back().push_back(cell);
        }
    }
    return rows;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(timeoutMs));
    // The condition is tested before the clock, so it is tried at least once, and once more after
    // the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace vektnc
