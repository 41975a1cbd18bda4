// SPDX-License-Identifier: GPL-2.0-or-later
#include "mkautocmd.h"

#include "answer.h"
#include "default_file.h"
#include "file_name.h"
#include "file_writer.h"
#include "single_key_mode.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vektnc::mkautocmd {

namespace {

int fail(Console& console, const std::string& what, int error) {
    console.finish();
    std::fprintf(stderr, "mkautocmd: %s: %s\n", what.c_str(), std::strerror(error));
    return 1;
}

int end(Console& console) {
    if (console.finish()) return 0;
    std::fprintf(stderr, "mkautocmd: cannot write the messages\n");
    return 1;
}

} // namespace

int RunMkAutoCmd(Console& console, int keyboard) {
    const FileSearch search = FindFileIgnoringCase(AutoCommandFileName);
    if (search.error != 0) return fail(console, "cannot read the current directory", search.error);
    if (search.found) {
        // Keys come singly from before the question shows, so that one typed at once is not
        // echoed or held for an Enter.
        const SingleKeyMode keys(keyboard);
        console.setColour(PcColour::LightCyan);
        console.write("AUTOCMD.TNC Exists!  Overwrite with default settings? ");
        console.setColour(PcColour::LightBlue);
        console.flush();
        const KeyAnswer key = ReadAnswer(keyboard, keys.active());
        switch (key.answer) {
        case Answer::Yes: console.writeLine("Y"); break;
        case Answer::No:
        case Answer::EndOfInput:
            // Input that ends before a Y keeps the old file, as an N does.
            console.writeLine(key.answer == Answer::No ? "N" : "");
            console.writeLine("Halted...");
            return end(console);
        case Answer::ReadError:
            console.writeLine();
            return fail(console, "cannot read the answer", key.error);
        }
    }
    const std::string name = search.found.value_or(AutoCommandFileName);
    if (const int error = WriteWholeFile(name, DefaultFileContents()); error != 0) {
        return fail(console, "cannot write " + name, error);
    }
    console.writeLine("The new AUTOCMD.TNC file has been saved. . .");
    return end(console);
}

} // namespace vektnc::mkautocmd
