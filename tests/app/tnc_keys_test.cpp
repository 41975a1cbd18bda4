// SPDX-License-Identifier: GPL-2.0-or-later
// The TNC command keys of the main loop reach their operations.

#include "app/main_loop.h"
#include "platform/terminal/keys.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
// Feeds the terminal's main loop one command key per table row and compares the bytes that reach
// the serial port. The fixture supplies the context, the key queue and the recorded port. Rows
// share one context, so the sent bytes are cleared before each run.
class TncKeys : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        ctx.config.MailboxCallsign = "N0CALL-1";
        ctx.state.connection.stationName = "Ron";
    }
};
} // namespace

TEST_F(TncKeys, EachKeyRunsItsOperation) {
    std::string macros;
    // Ten macros of different text, so a row shows which one ran: Alt-F1's scan code plus 4 must
    // send MACRO 5.
    for (int i = 1; i <= 10; ++i) macros += "MACRO " + std::to_string(i) + "\r\n";
    writeFile("VEKTNC.MAC", macros);
    writeFile("VEKTNC.DIR", "N0KN\r\nKB0NYK-2\r\n");
    struct Case {
        std::uint8_t scan; // 0: the control key `code`
        std::uint8_t code;
        std::string after; // keys for the operation's pop-up
        std::string sent;
    };
    const Case cases[] = {
        {Scan::AltF1, 0, "", "MACRO 1\r\n\r"},
        {Scan::AltF1 + 4, 0, "", "MACRO 5\r\n\r"},
        {Scan::AltF10, 0, "", "MACRO 10\r\n\r"},
        {Scan::AltMinus, 0, "\x1b", ""},
        {Scan::AltF, 0, "b", "\x03|B\r\r"},
        {Scan::AltM, 0, "", "MH L\r"},
        {0, Key::Ctrl('K'), "", "ND L\r"},
        {Scan::AltP, 0, "", "C N0CALL-1\r"},
        {Scan::AltN, 0, "", "<< VEK Term >>  Hello Ron,  be with you in a moment.\r\n\r"},
        {Scan::AltA, 0, "2", "C KB0NYK-2\r"},
    };
    for (const Case& c : cases) {
        serial.clearSent();
        if (c.scan != 0) {
            keys.extended(c.scan);
        } else {
            keys.press(c.code);
        }
        // Keys are queued before the loop starts: without Alt-X and Y at the end, RunTerminal
        // would have no request to quit.
        keys.type(c.after).extended(Scan::AltX).type("Y");
        RunTerminal(ctx);
        EXPECT_EQ(serial.sentBytes(), c.sent) << "scan " << int(c.scan) << " code " << int(c.code);
        EXPECT_EQ(ctx.state.recorders.typedLine, "") << "nothing joins the typed line";
    }
}

} // namespace vektnc
