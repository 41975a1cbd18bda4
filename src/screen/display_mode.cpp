#include "screen/display_mode.h"

#include "core/context.h"
#include "screen/popup.h"
#include "screen/windows.h"

#include <algorithm>

void SetTextMode(Context& ctx, int rows) {
    Screen& screen = ctx.screen;
    std::fill_n(screen.cells(), ScreenColumns * StoredRows, Cell{});
    screen.setRowsShown(rows);
    screen.setTextAttr(0x07);
    screen.setWindow(1, 1, ScreenColumns, rows);
}

void ToggleDisplayMode(Context& ctx) {
    Screen& screen = ctx.screen;
    SaveScreen(ctx);
    if (ctx.state.displayMode == DisplayMode::CGA) {
        ctx.state.displayMode = DisplayMode::VGA;
        const int x = screen.whereX();
        const int y = screen.whereY();
        SetTextMode(ctx, 50);
        ClosePopup(ctx);
        RestoreTerminalWindow(ctx);
        screen.gotoXY(x, y);
    } else {
        ctx.state.displayMode = DisplayMode::CGA;
        SetTextMode(ctx, 25);
        ClosePopup(ctx);
        RestoreTerminalWindow(ctx);
        screen.clrScr();
    }
}
