// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A real terminal for the platform tests: a tmux server on a socket of its own, with one pane
// running a command, and what the pane shows read back cell by cell.

#include "test_time.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vektnc {

bool TmuxAvailable();

class TmuxPane {
public:
    // `name` makes the socket unique, so tests can run side by side.
    TmuxPane(const std::string& name, int columns, int rows, const std::string& command);
    // Ends the server and with it the pane's programs (they get a hang-up), and waits until every
    // process of the pane and the server itself is gone; one that stays is killed and reported
    // as a test failure.
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool started() const { return started_; }
    // The process the pane runs its command in (the pane's shell).
    pid_t panePid() const { return panePid_; }
    // The pane's text with its colours as SGR sequences (capture-pane -e).
    std::string capture() const;
    // A tmux format expanded for the pane, e.g. "#{alternate_on}".
    std::string display(const std::string& format) const;
    void sendKeys(const std::vector<std::string>& keys) const;
    void resize(int columns, int rows) const;

private:
    std::string tmux(std::vector<std::string> args) const;
    std::string socket_;
    std::string socketPath_;
    bool started_ = false;
    pid_t panePid_ = -1;
    pid_t serverPid_ = -1;
};

// What one cell of the pane shows. attr is the PC attribute the colours stand for, or -1 when
// the cell uses a colour outside the PC's (the terminal's default one, for example).
struct PaneCell {
    char32_t glyph = U' ';
    int attr = -1;
};
using PaneRows = std::vector<std::vector<PaneCell>>;

PaneRows ParseCapture(const std::string& captured);

// Checks `condition` every 20 ms until it holds or timeoutMs (scaled: ScaledMs) have passed.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = EventBoundMs);

} // namespace vektnc
