// SPDX-License-Identifier: GPL-2.0-or-later
#include "mini_menu/mini_menu.h"

#include "alerts/signalling.h"
#include "files/recorders.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "state/context.h"
#include "sysinfo/system_status.h"
#include "tnc/auto_commands.h"

#include <array>
#include <string_view>

namespace vektnc {

namespace {
// Draws the numbered command menu in a pop-up, reads one key and starts the chosen action.
// MiniMenu dispatches on the key that chooseItem returns, and by then the pop-up is closed, so an
// action has the screen to itself. An entry's position in this table gives its digit, so the
// table, the accepted keys and the switch cases must stay in step.
constexpr std::array<std::string_view, 9> Items{
    "Enter Quote",
    "Initialization Commands",
    "Quick Disconnect",
    "System Status",
    "Get Attention of Connected Station      (Must have VEKTNC)",
    "Toggle VEK Monitoring ",
    "QSO Logger",
    "Version Information",
    "Record Transmissions",
};
// Counted from zero, so this is the entry shown as [6]; it must follow that entry if the table is
// reordered.
constexpr std::size_t MonitoringItem = 5;

void writeItem(Context& ctx, std::size_t index) {
    Screen& screen = ctx.screen;
    screen.textColor(PcColour::LightMagenta);
    screen.write(" [");
    screen.textColor(PcColour::White);
    // Index 0 gives '1' and index 8 gives '9'; a tenth entry would run past the digits.
    screen.write(static_cast<std::uint8_t>('1' + index));
    screen.textColor(PcColour::LightMagenta);
    screen.write("] ");
    screen.textColor(PcColour::LightBlue);
    screen.write(Items[index]);
    if (index == MonitoringItem) {
        screen.textColor(PcColour::White);
        screen.write("= ");
        screen.textColor(PcColour::Yellow);
        screen.write(ctx.state.vekMonitoring ? "ON" : "OFF");
    }
    screen.writeLn();
}

// The menu's choice: Enter, Esc or a digit.
std::uint8_t chooseItem(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 10, 6, 51, 21, PopupFrameAttr, 2);
    screen.textColor(PcColour::Yellow);
    screen.writeLn("         Mini Menu Commands");
    screen.writeLn();
    for (std::size_t i = 0; i < Items.size(); ++i) writeItem(ctx, i);
    screen.writeLn();
    screen.textColor(PcColour::LightCyan);
    screen.write(" Choice : ");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // \x1b would swallow the digits 1 to 9.
    const std::uint8_t key = ReadChoiceKey(ctx.keys, "\r\x1b"
                                                     "123456789");
    screen.textColor(PcColour::LightBlue);
    screen.write(key);
    screen.writeLn();
    ClosePopup(ctx.screen);
    return key;
}
} // namespace

void MiniMenu(Context& ctx) {
    switch (chooseItem(ctx)) {
    case '1': EnterQuote(ctx); break;
    case '2': ChooseInitCommands(ctx); break;
    case '3': QuickDisconnect(ctx); break;
    case '4': ShowSystemStatus(ctx); break;
    case '5': SendAttention(ctx); break;
    case '6': ctx.state.vekMonitoring = !ctx.state.vekMonitoring; break;
    case '7': QsoLogger(ctx); break;
    case '8': ShowVersion(ctx); break;
    case '9': ToggleTransmissionCounter(ctx); break;
    default: break; // Enter or Esc
    }
}

} // namespace vektnc
