// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/print_log.h"

#include "files/recorder_marks.h"
#include "files/recorder_notice.h"
#include "files/recorders.h"
#include "files/recorders_internal.h"
#include "platform/printer/printer.h"
#include "screen/windows.h"
#include "state/context.h"

namespace vektnc {

namespace {
// Each part is padded to two digits: 9, 5 and 7 give "09:05:07".
std::string clockText(const TimeOfDay& time) {
    return TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

} // namespace

Printer& PrinterOf(Context& ctx) {
    return ctx.printer;
}

void OpenPrinter(Context& ctx) {
    // The outcome is not looked at here; TogglePrintLog asks isOpen() when the operator turns the
    // print log on.
    PrinterOf(ctx).openConfigured();
}

namespace {
void printerFailed(Context& ctx, const Printer& printer) {
    ctx.state.recorders.printOn = false;
    EraseMark(ctx);
    RecorderFailureNotice(ctx, "Printer", printer.error(), "print log off");
}
} // namespace

void PrintTraffic(Context& ctx, std::string_view bytes) {
    Printer& printer = PrinterOf(ctx);
    // The printOn flag is not tested here, which lets TogglePrintLog print its closing line after
    // clearing the flag.
    if (!printer.write(bytes)) {
        printerFailed(ctx, printer);
    } else if (const FileAtName at = printer.takeReopened(); at != FileAtName::Same) {
        FileAtNameNotice(ctx, "Printer " + printer.fileName(), at);
    }
}

void TogglePrintLog(Context& ctx) {
    TerminalState& state = ctx.state;
    const Printer& printer = PrinterOf(ctx);
    if (!state.recorders.printOn) {
        if (!printer.isOpen()) {
            RecorderNotice(ctx, "*** No printer: " + printer.failure() + " - print log off");
            return;
        }
        // Flag and mark come before the first line is printed: if that write fails, printerFailed
        // clears both, and setting them afterwards would show a print log that has just been
        // switched off.
        state.recorders.printOn = true;
        ShowMark(ctx, 'P');
        PrintTraffic(ctx, "\r\n*** Printing started at " + clockText(ctx.now()) + "\r\n");
    } else {
        state.recorders.printOn = false;
        EraseMark(ctx);
        PrintTraffic(ctx, "\r\n*** Printing stopped at " + clockText(ctx.now()) + "\r\n");
    }
}

} // namespace vektnc
