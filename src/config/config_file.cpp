// SPDX-License-Identifier: GPL-2.0-or-later
#include "config/config_file.h"

#include "config/colour_names.h"
#include "platform/events/program_end.h"
#include "platform/filesystem/files.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"

#include <cerrno>
#include <charconv>
#include <limits>

namespace vektnc {

namespace {
// Exit codes of a settings file the program cannot use: as a read of an invalid number and a
// read past the end of a file.
constexpr int InvalidNumberExit = 106;
constexpr int FileTooShortExit = 100;

// Reads the lines in order; after the first fault every further read gives an empty value, so
// that the caller sees that one fault only.
struct ConfigReader {
    DosTextReader& file;
    int lineNumber = 0;
    std::optional<ConfigFileError> error;

    void fail(int exitCode, std::string message) {
        // Later faults are dropped, so the message names the line where the trouble began.
        if (!error) error = ConfigFileError{exitCode, std::move(message)};
    }

    std::string next(const char* what) {
        if (error) return {};
        if (file.atEnd()) {
            fail(FileTooShortExit, std::string(ConfigFileName) + " ends before line " +
                                       std::to_string(lineNumber + 1) + " (" + what +
                                       "); the file needs eleven lines. Correct it, or delete "
                                       "it to run the setup again.");
            return {};
        }
        ++lineNumber;
        return file.readLine(255);
    }

    // The decimal integer at the start of the line; the rest of the line is skipped.
    template <typename Integer> Integer number(const char* what) {
        const std::string line = next(what);
        if (error) return 0;
        std::size_t start = line.find_first_not_of(" \t");
        // A blank line leaves nothing to parse, which from_chars reports as a fault, so it is
        // refused and not taken as 0.
        if (start == std::string::npos) start = line.size();
        // from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
        if (start < line.size() && line[start] == '+') ++start;
        long long value = 0;
        const auto [end, fault] =
            std::from_chars(line.data() + start, line.data() + line.size(), value);
        // The value is parsed wide and then held against the field's own type: 40000 is refused
        // for a 16-bit field but passes for the 32-bit baud rate. Text after the digits is no
        // fault, so "9600 baud" gives 9600.
        if (fault != std::errc() || value < std::numeric_limits<Integer>::min() ||
            value > std::numeric_limits<Integer>::max()) {
            fail(InvalidNumberExit, std::string(ConfigFileName) + " line " +
                                        std::to_string(lineNumber) + ": expected a number (" +
                                        what + "), found \"" + line +
                                        "\". Correct it, or delete the file to run the setup "
                                        "again.");
            return 0;
        }
        return static_cast<Integer>(value);
    }

    char character(const char* what) {
        const std::string line = next(what);
        // An empty line is no fault here; it gives NUL, which deriveConfigFields turns into 'N'
        // for AutoLogging and leaves alone for StreamSwChar.
        return line.empty() ? '\0' : line[0];
    }
};

void showCheckNotice(Context& ctx) {
    OpenPopup(ctx.screen, 5, 5, 32, 7, PopupFrameAttr, 2);
    SetColours(ctx.screen, PcColour::LightCyan, PcColour::Blue);
    ctx.screen.clrScr();
    ctx.screen.write(" Loading Setup Parameters");
    ctx.delay(3000);
    ClosePopup(ctx.screen);
}
// Sets the derived fields from the stored ones, with the replacements for unknown values.
void deriveConfigFields(TerminalConfig& config) {
    config.MailboxCallsign = config.OwnCallsign.str() + "-1";
    // The names are upper-cased before the tests below, because those and ColourFromName compare
    // exactly.
    config.TypedColourName = UpperCase(config.TypedColourName);
    config.ReceivedColourName = UpperCase(config.ReceivedColourName);
    config.TncType = UpperCase(config.TncType);
    // AutoLogging is compared as stored, without a change of case, so a lower-case 'y' also
    // becomes 'N'.
    if (config.AutoLogging != 'N' && config.AutoLogging != 'Y') config.AutoLogging = 'N';
    if (config.TncType != "KPC2" && config.TncType != "KPC3") config.TncType = "KPC3";
    // An unknown name changes only the colour used; the name itself stays in the record. The
    // fallbacks are the colours that FirstRunSetup stores.
    config.TypedColour = ColourFromName(config.TypedColourName, PcColour::LightMagenta);
    config.ReceivedColour = ColourFromName(config.ReceivedColourName, PcColour::LightCyan);
}

} // namespace

// The order of these reads is the file format: each call takes the next line, whatever it holds.
// Values go straight into config, so after a fault the remaining fields are overwritten with zeros
// and empty text.
std::optional<ConfigFileError> ReadConfigFile(DosTextReader& file, TerminalConfig& config) {
    ConfigReader reader{file, 0, std::nullopt};
    config.ComPort = reader.number<std::int16_t>("the COM port");
    config.BaudRate = reader.number<std::int32_t>("the baud rate");
    config.OwnCallsign = reader.next("your callsign");
    config.StreamSwChar = reader.character("the stream switch character");
    config.TypedColourName = reader.next("the colour of typed text");
    config.ReceivedColourName = reader.next("the colour of received text");
    config.TncType = reader.next("the kind of TNC");
    config.EditorName = reader.next("the editor");
    config.BlankerMinutes = reader.number<std::int16_t>("the screen blanker delay in minutes");
    config.AutoLogging = reader.character("automatic logging, Y or N");
    config.Callbook = reader.next("the callbook");
    // One test after all the reads is enough, since the reader keeps its first fault. Leaving here
    // also keeps the derived fields from being built on incomplete values.
    if (reader.error) return reader.error;
    deriveConfigFields(config);
    return std::nullopt;
}

void LoadTerminalConfig(Context& ctx) {
    std::optional<DosTextReader> file = DosTextReader::openIfPresent(ConfigFileName);
    if (!file) {
        // FirstRunSetup sets the derived fields itself as well as writing the file, so nothing has
        // to be read back.
        FirstRunSetup(ctx);
        return;
    }
    // The notice opens, waits and closes before reading starts, so a fault message comes after it.
    if (ctx.state.commandLineOption == "/CHECK") showCheckNotice(ctx);
    if (const std::optional<ConfigFileError> error = ReadConfigFile(*file, ctx.config)) {
        EndProgramWithMessage(error->exitCode, error->message);
    }
}

// Must keep the order of ReadConfigFile: a line moved or added here has to be moved or added there
// too. Only stored fields are written; the mailbox callsign and the two colour values are derived
// again on loading. StreamSwChar goes out as exactly one byte, even when it is NUL, so its line is
// never empty.
std::string ConfigFileText(const TerminalConfig& config) {
    const std::string crlf = "\r\n";
    return std::to_string(config.ComPort) + crlf + std::to_string(config.BaudRate) + crlf +
           config.OwnCallsign.str() + crlf + std::string(1, config.StreamSwChar) + crlf +
           config.TypedColourName.str() + crlf + config.ReceivedColourName.str() + crlf +
           config.TncType.str() + crlf + config.EditorName.str() + crlf +
           std::to_string(config.BlankerMinutes) + crlf + std::string(1, config.AutoLogging) +
           crlf + config.Callbook.str() + crlf;
}

} // namespace vektnc
