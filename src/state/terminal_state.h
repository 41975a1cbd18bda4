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

// Each record below is written by one feature; the others only read it. The fields start as the
// program starts: a new run begins with a new TerminalState.

// The recorders of the traffic: written by the files feature.
struct Recorders {
    bool logOpen = false;
    LineFile logFile; // its lines go to the disk in batches (FlushRecorders)
    bool captureOn = false;
    LineFile captureFile; // each line goes to the disk at once (WriteThrough)
    Text255 captureFileName;
    bool printOn = false;
    bool counterOn = false;
    std::int16_t transmissionCount = 0;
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

// The string alert (Alt-W): written by its feature in stations/.
struct StringAlert {
    bool stringAlertOn = false;
    char stringAlertCase = 0;
    Text255 stringAlertText;
};

struct TerminalState {
    Text255 commandLineOption;
    bool quiet = false;      // "/NOCQ"
    bool bootChecks = false; // "/CHECK"
    Text255 versionText = ProgramVersion;
    Text255 buildDateText = "01/08/97";
    Text255 startDirectory;
    DisplayMode displayMode = DisplayMode::CGA;
    bool quitRequested = false;

    // Time of day read at the top of every pass of the main loop.
    std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    int clockShownMinute = -1; // the minute of the day the main loop last showed on the clock
    std::int16_t lastKeyMinute = 0;
    std::uint8_t lastKey = 0;
    // Built by the main loop; opening the log drops what was typed before (the log records
    // whole lines only).
    Text255 typedLine;

    std::uint8_t lastReceivedByte = 0;
    Text255 receivedLine;
    Connection connection;
    StringAlert alert;

    bool vekMonitoring = false;
    // The processor detection word, found on first use; 0xFFFF until then.
    std::uint16_t processorWord = 0xFFFF;

    Recorders recorders;

    // The line of VEKTNC.DIR read last, kept between uses of the connects directory.
    Text255 directoryBuffer;
};

} // namespace vektnc
