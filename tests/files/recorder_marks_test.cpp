// SPDX-License-Identifier: GPL-2.0-or-later
// Columns 75 to 80 of status row 2, shared by the print mark, the string alert's mark and the
// count of received lines: each writes only its own columns, so what was written last shows.

#include "alerts/string_alert.h"
#include "files/print_log.h"
#include "files/recorders.h"
#include "platform/printer/printer.h"
#include "platform/terminal/keys.h"
#include "scoped_environment.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
struct MarkCase {
    // P: Ctrl-P; A: Alt-W (arming with a text, or disarming); E: Alt-W with an empty text;
    // C: the counter switched; L: a line counted.
    std::string_view steps;
    std::string_view field; // columns 75 to 80 afterwards
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.steps;
}

class RecorderMarks : public TerminalFixture, public testing::WithParamInterface<MarkCase> {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        environment.set("VEKTNC_LPT1", "printer.out");
        OpenPrinter(ctx);
    }
    void TearDown() override { PrinterOf(ctx).close(); }
    void run(char step) {
        switch (step) {
        case 'P': TogglePrintLog(ctx); break;
        case 'A':
            if (!ctx.state.alert.stringAlertOn) keys.type("ping").press(Key::Enter).type("n");
            ToggleStringAlert(ctx);
            break;
        case 'E':
            keys.press(Key::Enter);
            ToggleStringAlert(ctx);
            break;
        case 'C': ToggleTransmissionCounter(ctx); break;
        case 'L': CountTransmission(ctx); break;
        default: FAIL() << "no step " << step;
        }
    }
    ScopedEnvironment environment;
};
} // namespace

TEST_P(RecorderMarks, WhatWasWrittenLastShows) {
    const MarkCase& c = GetParam();
    for (const char step : c.steps) run(step);
    EXPECT_EQ(rowText(2, 75, 80), c.field);
    EXPECT_EQ(attrAt(75, 2), 12) << "the marks' columns are light red";
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RecorderMarks,
    testing::Values(MarkCase{"P", "\xaeP\xaf   "}, MarkCase{"PA", "\xaeS\xaf   "},
                    MarkCase{"AP", "\xaeP\xaf   "},
                    // Turning off either blanks the columns, whichever mark stood there.
                    MarkCase{"APA", "      "}, MarkCase{"PAP", "      "}, MarkCase{"APP", "      "},
                    MarkCase{"PAA", "      "},
                    // Asking for a text and getting none blanks them too.
                    MarkCase{"PE", "      "},
                    // The count over the mark's last two characters, and erased from 76 on.
                    MarkCase{"PCLC", "\xae     "},
                    MarkCase{"PCL", "\xae"
                                    "1\xaf   "},
                    MarkCase{"CLP", "\xaeP\xaf   "}, MarkCase{"CLPP", "      "}));

} // namespace vektnc
