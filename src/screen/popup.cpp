#include "screen/popup.h"

#include "core/context.h"
#include "platform/program_end.h"
#include "screen/windows.h"

#include <algorithm>
#include <array>
#include <new>

namespace {
constexpr int SavedCells = ScreenColumns * 25;

struct FrameChars {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr std::array<FrameChars, 5> FrameStyles{{
    {218, 191, 192, 217, 196, 179},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
    {201, 187, 200, 188, 205, 186},
    {'+', '+', '+', '+', '-', '|'},
}};

void ClosePopupInto(Context& ctx, int terminalBottom) {
    SavedScreen& slot = ctx.saveSlot;
    if (slot.cells) {
        std::copy_n(slot.cells.get(), SavedCells, ctx.screen.cells());
        slot.cells.reset();
    }
    ctx.screen.setWindow(1, 5, ScreenColumns, terminalBottom);
    ctx.screen.setTextAttr(slot.attr);
    ctx.screen.gotoXY(slot.cursorX, slot.cursorY);
    ShowCursor(ctx);
}
} // namespace

void SaveScreen(Context& ctx) {
    SavedScreen& slot = ctx.saveSlot;
    slot.cursorX = ctx.screen.whereX();
    slot.cursorY = ctx.screen.whereY();
    slot.attr = ctx.screen.textAttr();
    slot.cells.reset(new (std::nothrow) Cell[SavedCells]);
    if (!slot.cells) {
        ctx.screen.writeLn("Can't allocate memory for screen image");
        ctx.Present();
        EndProgram(1);
    }
    std::copy_n(ctx.screen.cells(), SavedCells, slot.cells.get());
    ShowCursor(ctx);
}

void OpenPopup(Context& ctx, int left, int top, int right, int bottom, std::uint8_t attr,
               int style) {
    SaveScreen(ctx);
    Screen& screen = ctx.screen;
    screen.setWindow(1, 1, ScreenColumns, 24);
    HideCursor(ctx);
    const FrameChars& frame = FrameStyles[std::clamp(style, 1, 5) - 1];
    screen.poke(left, top, frame.topLeft, attr);
    screen.poke(right, top, frame.topRight, attr);
    screen.poke(left, bottom, frame.bottomLeft, attr);
    screen.poke(right, bottom, frame.bottomRight, attr);
    for (int column = left + 1; column < right; ++column) {
        screen.poke(column, top, frame.horizontal, attr);
        screen.poke(column, bottom, frame.horizontal, attr);
    }
    for (int row = top + 1; row < bottom; ++row) {
        screen.poke(left, row, frame.vertical, attr);
        screen.poke(right, row, frame.vertical, attr);
    }
    screen.setTextAttr(15);
    const std::string blank(static_cast<std::size_t>(right - left - 1), ' ');
    for (int row = top + 1; row < bottom; ++row) {
        screen.gotoXY(left + 1, row);
        screen.write(blank);
    }
    screen.setWindow(left + 1, top + 1, right - 1, bottom - 1);
}

void ClosePopup(Context& ctx) {
    ClosePopupInto(ctx, ctx.state.displayMode == DisplayMode::VGA ? 50 : 25);
}

void CloseCallbookPopup(Context& ctx) {
    ClosePopupInto(ctx, 25);
}
