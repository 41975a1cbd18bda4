// SPDX-License-Identifier: GPL-2.0-or-later
#include "sysinfo/system_status.h"

#include "platform/terminal/keys.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "sysinfo/hardware_detection.h"

#include <array>
#include <string_view>

namespace vektnc {

namespace {
// Collects settings, clock, kernel version and probe results as eighteen label and value pairs,
// prints them in a pop-up and waits for a key. ShowSystemStatus takes the clock and kernel
// readings before the pop-up opens, statusRows turns everything into text, and writeRow fits each
// pair to one line. The 20 lines between Top and Bottom hold the title, a blank line and the 18
// rows, so another row needs a taller window.
constexpr int Left = 15, Top = 4, Right = 59, Bottom = 25;
// 59 - 15 - 1 gives the 43 columns between the two borders.
constexpr std::size_t InsideWidth = Right - Left - 1;
// writeRow subtracts this instead of measuring the label, so every label in statusRows must be
// padded to exactly 22 characters.
constexpr std::size_t LabelWidth = 22;

constexpr std::array<std::string_view, 7> DayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

// The label is only a view and points at a string literal; the value is built at run time, so the
// row owns it.
struct Row {
    std::string_view label;
    std::string value;
};

std::string tncTypeText(const Text255& type) {
    // The hyphen is for display only: the configuration keeps KPC2 and KPC3, the spellings other
    // code compares with. Any other type is shown as stored.
    if (type == "KPC2") return "KPC-2";
    if (type == "KPC3") return "KPC-3";
    return type.str();
}

std::string dateText(const CalendarDate& date) {
    // Day 0 is Sunday; the remainder keeps the index inside the table, so a 7 would also read
    // Sunday.
    return std::string(DayNames[date.dayOfWeek % 7]) + ", " + std::to_string(date.month) + "/" +
           std::to_string(date.day) + "/" + std::to_string(date.year);
}

std::string timeText(const TimeOfDay& time) {
    return TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

std::array<Row, 18> statusRows(Context& ctx, const CalendarDate& date, const TimeOfDay& time,
                               const KernelVersion& kernel) {
    const TerminalConfig& config = ctx.config;
    const TerminalState& state = ctx.state;
    SystemProbes& probes = ctx.platform.probes;
    return {{
        {"   Station Callsign : ", config.OwnCallsign.str()},
        {"           TNC Type : ", tncTypeText(config.TncType)},
        {"     TNC Comm Port  : ", std::to_string(config.ComPort)},
        {"     TNC Baud Rate  : ", std::to_string(config.BaudRate)},
        {"        System CPU  : ", CpuName(ctx)},
        {"        System NPU  : ", FpuName(ctx)},
        {"       System Date  : ", dateText(date)},
        {"       System Time  : ", timeText(time)},
        {"       DOS Version  : ",
         std::to_string(kernel.major) + "." + std::to_string(kernel.minor)},
        {"       Free Memory  : ", std::to_string(probes.freeMemory())},
        {"   Free Disk Space  : ", std::to_string(probes.freeDiskSpace())},
        {"       EMS Version  : ", EmsText()},
        {" Sound Blaster Card : ", SoundCardPresent(ctx) ? "Present" : "Not Present"},
        {" Sound Blaster ENV  : ", probes.environment("SOUND").value_or("")},
        {"Screen Blanker Delay: ", std::to_string(config.BlankerMinutes) + " Minutes"},
        {"     Software Rev.  : ", "VEKTNC " + state.versionText.str()},
        {"     Date Compiled  : ", state.buildDateText.str()},
        {"          Compiler  : ", CompilerName()},
    }};
}

// A value is cut to the row, so that it never wraps onto the next one: a row that fills the
// width ends its line by the wrap alone, and the last row stops one column short, because
// reaching its end would scroll the pop-up.
void writeRow(Screen& screen, const Row& row, bool last) {
    screen.textColor(PcColour::LightCyan);
    screen.write(row.label);
    screen.textColor(PcColour::LightGreen);
    // 43 - 22 leaves 21 characters for a value, 20 on the last row.
    const std::size_t room = InsideWidth - LabelWidth - (last ? 1 : 0);
    screen.write(std::string_view(row.value).substr(0, room));
    // Column 1 here means that the value filled the row and the cursor has already wrapped; a line
    // end would then leave a blank line.
    if (!last && screen.whereX() != 1) screen.writeLn();
}
} // namespace

// Clang defines __GNUC__ as well, so it has to be tested first or a Clang build would call itself
// GCC.
std::string CompilerName() {
#if defined(__clang__)
    return "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) +
           "." + std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
    return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
           std::to_string(__GNUC_PATCHLEVEL__);
#else
    return "C++ compiler";
#endif
}

void ShowSystemStatus(Context& ctx) {
    Screen& screen = ctx.screen;
    const CalendarDate date = ctx.today();
    const TimeOfDay time = ctx.now();
    const KernelVersion kernel = ctx.platform.probes.kernelVersion();

    OpenPopup(ctx.screen, Left, Top, Right, Bottom, PopupFrameAttr, 4);
    screen.textColor(PcColour::Yellow);
    screen.writeLn(std::string(14, ' ') + "\xfb System Status \xfb");
    screen.writeLn();
    const std::array<Row, 18> rows = statusRows(ctx, date, time, kernel);
    for (std::size_t i = 0; i < rows.size(); ++i) writeRow(screen, rows[i], i + 1 == rows.size());

    // An extended key arrives as two reads, the marker and then its code; the second read keeps
    // that code from reaching the caller as a key press.
    if (ctx.readKey() == Key::Extended) ctx.readKey();
    ClosePopup(ctx.screen);
}

} // namespace vektnc
