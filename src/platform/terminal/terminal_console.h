// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The console on the user's terminal: paints each picture in the terminal's glyphs and SGR
// colours, keeping a copy of what the terminal shows so that only changed cells are sent, all
// of a picture in one write. The picture's scroll steps are replayed with the terminal's own
// scrolling first, where it has a scroll region, so that scrolled text is not sent again. When
// the terminal is smaller than the picture, a notice asks for a larger one; once it is large
// enough again the picture comes back whole. A faded palette is painted in 24-bit colour where
// the terminal takes it (COLORTERM says so). Stopped, it paints nothing; continued, it paints the
// whole picture again.

#include "platform/events/signal_events.h"
#include "platform/terminal/cell.h"
#include "platform/terminal/console.h"
#include "platform/terminal/rendition.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_session.h"

#include <array>
#include <optional>
#include <string>

namespace vektnc {

class TerminalConsole : public Console {
public:
    // Paints on the session's output for the session's terminal; the picture kept after exit
    // is printed by the session.
    explicit TerminalConsole(TerminalSession& session);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void present(const ScreenPicture& picture) override;
    void keepAfterExit(const ScreenPicture& picture) override;
    void repaintAll() override;

    // Hands the terminal over to a program run in the foreground (TerminalSession::suspend)
    // and takes it back, painting the last picture whole in the terminal's size of then.
    void suspend();
    void resume();
    bool showsPicture() const override { return fits(); }

    // Readable after a resize (or a termination request); the waits poll it and call
    // SignalEvents::Handle(), which repaints the last picture in the new size.
    static int wakeFd() { return SignalEvents::WakeFd(); }

private:
    void resized();
    void readSize();
    bool fits() const;
    void paint(unsigned bells);
    // The cell's colours, in the palette's fade.
    void setCellColours(std::uint8_t attr);
    void paintNotice();
    void moveTo(int column, int row);
    void bridgeTo(int column, int row);
    void setRendition(const Rendition& r);
    bool canReplay(const ScrollStep& step) const;
    void setRegion(int top, int bottom);
    void replay(const ScrollStep& step);
    void writeOut();

    TerminalSession& session_;
    const TerminalCaps& caps_;
    int fd_;
    SignalWatch resizeWatch_;
    OnStopAndContinue stopAndContinue_;
    // The rendition of every attribute in the terminal's style, worked out once.
    std::array<Rendition, 256> renditions_{};

    // The last picture's cells, and its rows that may differ from the one before.
    std::array<Cell, ScreenColumns * StoredRows> wanted_{};
    std::uint64_t changedRows_ = ScreenPicture::AllRows;
    std::array<Cell, ScreenColumns * StoredRows> shown_{};
    // Rows whose cells the terminal filled in its own colours: painted whole.
    std::array<bool, StoredRows> staleRow_{};
    int rows_ = 25;
    int cursorColumn_ = 1, cursorRow_ = 1;
    bool cursorVisible_ = true;
    bool hasPicture_ = false;
    int fade_ = 0;
    int fadeShown_ = 0;
    bool directColour_ = false;

    // What is known of the terminal itself; 0 and nullopt mean "not known".
    bool shownValid_ = false;
    bool noticeShown_ = false;
    int terminalColumns_ = 0, terminalRows_ = 0;
    int atColumn_ = 0, atRow_ = 0;
    std::optional<Rendition> rendition_; // nullopt also after a faded cell's colours
    std::string fadedRendition_;         // the last faded cell's colours
    std::optional<bool> cursorOn_;
    bool alternate_ = false;               // in the line-drawing set
    int regionTop_ = 0, regionBottom_ = 0; // the scroll region set; 0: not known

    std::string out_;
};

} // namespace vektnc
