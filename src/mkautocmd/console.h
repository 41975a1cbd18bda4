// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Messages written at the cursor, line by line. On a colour terminal the texts take the PC
// colours they are given; elsewhere they are plain text.

#include <cstdio>
#include <optional>
#include <string_view>

namespace vektnc::mkautocmd {

enum class PcColour { LightBlue = 9, LightCyan = 11 };

class Console {
public:
    Console(std::FILE* out, bool colours) : out_(out), colours_(colours) {}
    // Colours for a terminal that shows them: not a pipe or a file, not TERM=dumb, no NO_COLOR.
    static bool coloursFor(int fd);

    // The colour of the text written from now on.
    void setColour(PcColour colour);
    void write(std::string_view text);
    void writeLine(std::string_view text = {});
    // Shows what is written so far, before the program waits for a key. The terminal has its own
    // colours while it waits, so that a signal that ends the program leaves none of ours behind.
    void flush();
    // Gives the terminal its own colours back and shows the rest; false when the messages could
    // not be written.
    bool finish();

private:
    void writeRaw(std::string_view bytes);
    void showDefaultColours();

    std::FILE* out_;
    bool colours_;
    std::optional<PcColour> wanted_;
    std::optional<PcColour> shown_;
};

} // namespace vektnc::mkautocmd
