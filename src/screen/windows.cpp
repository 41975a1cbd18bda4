#include "screen/windows.h"

#include "core/context.h"

void SelectStatusWindow(Context& ctx) {
    ctx.screen.setWindow(1, 1, ScreenColumns, 5);
}

void RestoreTerminalWindow(Context& ctx) {
    ctx.screen.setWindow(1, 5, ScreenColumns, ctx.state.displayMode == DisplayMode::VGA ? 50 : 25);
}

void SetColours(Context& ctx, int foreground, int background) {
    ctx.screen.textColor(foreground);
    ctx.screen.textBackground(background);
}

void ShowCursor(Context& ctx) {
    ctx.screen.setCursorVisible(true);
}

void HideCursor(Context& ctx) {
    ctx.screen.setCursorVisible(false);
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string TwoDigits(unsigned number) {
    std::string digits = std::to_string(number);
    return digits.size() == 1 ? "0" + digits : digits;
}

void WriteKeyLabel(Context& ctx, std::string_view key, std::string_view label) {
    Screen& screen = ctx.screen;
    screen.textColor(5);
    screen.write("[");
    screen.textColor(15);
    screen.write(key);
    screen.textColor(5);
    screen.write("]");
    screen.textColor(9);
    screen.writeLn(label);
}

void WriteYesNoChoice(Context& ctx, std::string_view close) {
    Screen& screen = ctx.screen;
    screen.textColor(14);
    screen.write("[");
    screen.textColor(15);
    screen.write("Y");
    screen.textColor(14);
    screen.write("/");
    screen.textColor(15);
    screen.write("N");
    screen.textColor(14);
    screen.write(close);
}

namespace {
void WriteCentredText(Context& ctx, std::string_view text, int foreground, int background,
                      bool endLine) {
    Screen& screen = ctx.screen;
    const std::uint8_t remembered = screen.textAttr();
    const std::size_t n = text.size();
    if (n >= 1 && n <= 77) {
        screen.write(std::string(38 - n / 2, ' '));
        SetColours(ctx, foreground, background);
        screen.write(text);
        if (endLine) screen.writeLn();
    }
    screen.setTextAttr(remembered);
    if (endLine) screen.clrEol();
}
} // namespace

void WriteCentredLine(Context& ctx, std::string_view text, int foreground, int background) {
    WriteCentredText(ctx, text, foreground, background, true);
}

void WriteCentred(Context& ctx, std::string_view text, int foreground, int background) {
    WriteCentredText(ctx, text, foreground, background, false);
}

void WriteStatusField(Context& ctx, int column, int row, const std::function<void()>& draw) {
    const int x = ctx.screen.whereX();
    const int y = ctx.screen.whereY();
    SelectStatusWindow(ctx);
    ctx.screen.gotoXY(column, row);
    draw();
    RestoreTerminalWindow(ctx);
    ctx.screen.gotoXY(x, y);
}
