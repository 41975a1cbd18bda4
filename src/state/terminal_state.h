// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The run-time state that every feature of the terminal shares.

#include "platform/filesystem/files.h"
#include "platform/filesystem/line_file.h"
#include "screen/display_mode.h"
#include "text/text.h"

#include <cstdint>

namespace vektnc {

// The release (VEKTNC_VERSION, from the build) as the program shows it.
inline constexpr std::string_view ProgramVersion = "v" VEKTNC_VERSION;

// Every field has one writer; the others only read it (through const access). The records below
// are each written by one part of the program, named with it, as are the loose fields of
// TerminalState. The fields start as the program starts: a new run begins with a new
// TerminalState.

// The recorders of the traffic, and the typed line they record: written by the files feature.
struct Recorders {
    bool logOpen = false;
    LineFile logFile; // its lines go to the disk in batches (FlushRecorders)
    bool captureOn = false;
    LineFile captureFile; // each line goes to the disk at once (WriteThrough)
    Text255 captureFileName;
    bool printOn = false;
    bool counterOn = false;
    std::int16_t transmissionCount = 0;
    // What the operator has sent since the last carriage return, with backspaces applied
    // (RecordTypedChar); opening the log drops it, since the log records whole lines only.
    Text255 typedLine;
};

// The connected station: written by the stations feature (the connect and disconnect reports,
// the station's lookup in STATION.DAT).
struct Connection {
    bool connected = false;
    Text255 connectedCallShort;
    Text255 connectedCallLong;
    Text<10> stationName;
    Text<9> stationCallsign;
};

// The string alert (Alt-W): written by its feature in alerts/.
struct StringAlert {
    bool stringAlertOn = false;
    char stringAlertCase = 0;
    Text255 stringAlertText;
};

// The keyboard's activity: written by the key reading alone (Context::readKey, and the start
// of the idle count when the program starts or the blanker is taken down).
struct KeyActivity {
    // The minute of the hour of the last key read; the blanker counts idle time from it.
    std::int16_t lastKeyMinute = 0;
    // The last code read: a character, or the scan code after the 0 of an extended key.
    std::uint8_t lastKey = 0;
};

// What the TNC sent: written by the received path alone (received/).
struct ReceivedText {
    std::uint8_t lastReceivedByte = 0;
    // Every byte shown since the last carriage return, that CR included once the line is whole.
    Text255 receivedLine;
};

struct TerminalState {
    // Written by the start-up alone (app/startup.cpp).
    Text255 commandLineOption;
    bool quiet = false;      // "/NOCQ"
    bool bootChecks = false; // "/CHECK"
    Text255 versionText = ProgramVersion;
    Text255 buildDateText = "01/08/97";
    Text255 startDirectory;
    // Written by ToggleDisplayMode alone, which only the key bindings run.
    DisplayMode displayMode = DisplayMode::CGA;
    // Written by the main loop alone (app/): Alt-X sets it, the quit prompt clears it.
    bool quitRequested = false;

    // Time of day read at the top of every pass of the main loop (and of remote mode's, which
    // the main loop lends its periodic work): written by that work alone (app/main_loop.cpp),
    // as is the minute the clock field shows.
    std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    int clockShownMinute = -1; // the minute of the day the main loop last showed on the clock

    KeyActivity keyActivity;
    ReceivedText received;
    Connection connection;
    StringAlert alert;

    // Written by the mini menu alone (its VEK monitoring item).
    bool vekMonitoring = false;
    // The processor detection word, found on first use; 0xFFFF until then. Written by the
    // hardware detection alone (sysinfo/).
    std::uint16_t processorWord = 0xFFFF;

    Recorders recorders;

    // The line of VEKTNC.DIR read last, kept between uses of the connects directory: written by
    // it alone (tnc/).
    Text255 directoryBuffer;
};

} // namespace vektnc
