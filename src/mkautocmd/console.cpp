#include "console.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vektnc::mkautocmd {

bool Console::coloursFor(int fd) {
    const char* term = std::getenv("TERM");
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(fd) && term != nullptr && std::strcmp(term, "dumb") != 0 &&
           (noColour == nullptr || *noColour == '\0');
}

void Console::setColour(PcColour colour) {
    if (!colours_) return;
    // The bright foregrounds of the terminal's 16 colours.
    write(colour == PcColour::LightBlue ? "\x1b[94m" : "\x1b[96m");
    coloured_ = true;
}

void Console::write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
}

void Console::writeLine(std::string_view text) {
    write(text);
    write("\n");
}

void Console::flush() {
    std::fflush(out_);
}

bool Console::finish() {
    if (coloured_) write("\x1b[0m");
    coloured_ = false;
    return std::fflush(out_) == 0 && !std::ferror(out_);
}

} // namespace vektnc::mkautocmd
