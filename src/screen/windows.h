#pragma once
// The fixed windows of the screen, colours, the cursor shape and the shared text routines.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Context;

// Columns 1-80, rows 1-5.
void SelectStatusWindow(Context& ctx);
// The terminal window of the current display mode: rows 5-25, or 5-50 in the 50-line mode.
void RestoreTerminalWindow(Context& ctx);
void SetColours(Context& ctx, int foreground, int background);
void ShowCursor(Context& ctx);
void HideCursor(Context& ctx);

std::string UpperCase(std::string_view text);
std::string TwoDigits(unsigned number);

// "[" key "]" label, then the end of the line.
void WriteKeyLabel(Context& ctx, std::string_view key, std::string_view label);
// "[Y/N" and `close`: brackets and slash in yellow, the letters in white.
void WriteYesNoChoice(Context& ctx, std::string_view close);
void WriteCentredLine(Context& ctx, std::string_view text, int foreground, int background);
void WriteCentred(Context& ctx, std::string_view text, int foreground, int background);

// A status field write: remembers the cursor, selects the status window, places the cursor at
// the field, runs `draw`, returns to the terminal window and puts the cursor back.
void WriteStatusField(Context& ctx, int column, int row, const std::function<void()>& draw);
