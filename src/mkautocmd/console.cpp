// SPDX-License-Identifier: GPL-2.0-or-later
#include "console.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vektnc::mkautocmd {

// Writes message text to a stdio stream and adds colour escapes only when colours are enabled.
// setColour just records a wish; write sends the escape once text follows, and flush and finish
// reset the terminal.
bool Console::coloursFor(int fd) {
    const char* term = std::getenv("TERM");
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(fd) && term != nullptr && std::strcmp(term, "dumb") != 0 &&
           (noColour == nullptr || *noColour == '\0');
}

void Console::setColour(PcColour colour) {
    if (colours_) wanted_ = colour;
}

void Console::write(std::string_view text) {
    // After flush shown_ is empty while wanted_ remains, so the next text sends its colour again.
    if (wanted_ != shown_) {
        // The bright foregrounds of the terminal's 16 colours.
        writeRaw(wanted_ == PcColour::LightBlue ? "\x1b[94m" : "\x1b[96m");
        shown_ = wanted_;
    }
    writeRaw(text);
}

void Console::writeLine(std::string_view text) {
    write(text);
    writeRaw("\n");
}

void Console::flush() {
    showDefaultColours();
    std::fflush(out_);
}

bool Console::finish() {
    showDefaultColours();
    wanted_.reset();
    // writeRaw ignores failures; ferror reports those from earlier writes.
    return std::fflush(out_) == 0 && !std::ferror(out_);
}

void Console::writeRaw(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
}

void Console::showDefaultColours() {
    if (shown_) writeRaw("\x1b[0m");
    shown_.reset();
}

} // namespace vektnc::mkautocmd
