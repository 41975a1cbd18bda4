// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Two software modems (Direwolf) joined by audio for the tests: a private PulseAudio of the
// test's own (its HOME and XDG_RUNTIME_DIR in the test's folder) with a null sink for each way,
// a2b and b2a; modem A plays into a2b and records b2a's monitor, modem B the reverse. Each pair
// has AGW and KISS ports of its own (below 49152, which Direwolf requires), so pairs run side by
// side. start() returns once a probe frame has crossed the air each way; everything started is
// ended by its PID and waited for, also when a test fails.

#include "child_process.h"
#include "temp_folder.h"

#include <array>
#include <string>
#include <vector>

namespace vektnc {

// direwolf, pulseaudio and pactl are installed (scripts/deps brings them).
bool SoftModemsAvailable();

struct ModemSettings {
    // The link layer's retry timer in seconds and its retries (2 and 3 make a dead peer found
    // in about 10 s; Direwolf's defaults take 82 s).
    int frack = 3;
    int retry = 10;
    int maxframe = 4;
    int paclen = 128;
    // Further lines for both modems' configuration.
    std::vector<std::string> extraLines;
};

class SoftModems {
public:
    enum Modem { A = 0, B = 1 };

    explicit SoftModems(ModemSettings settings = {});
    ~SoftModems();
    SoftModems(const SoftModems&) = delete;
    SoftModems& operator=(const SoftModems&) = delete;

    // Starts the sound server and both modems and probes the air; empty when all is ready,
    // else what failed (with the end of the logs).
    std::string start();

    int agwPort(Modem modem) const { return ports_[modem * 2]; }
    int kissPort(Modem modem) const { return ports_[modem * 2 + 1]; }
    // The modem's own callsign (the stations on it register others).
    static std::string modemCall(Modem modem) { return modem == A ? "MODA" : "MODB"; }

    // Ends one modem (SIGTERM, waited for), as a crash of the modem program would look to its
    // clients; and starts it again on the same ports, waiting until its AGW port answers.
    void stopModem(Modem modem);
    bool startModem(Modem modem);
    bool running(Modem modem) const { return modems_[modem].pid() > 0; }

    std::string modemLog(Modem modem) const;
    const std::string& dir() const { return folder_.path(); }
    // NAME=value words that put a program on this pair's sound server (for env).
    std::vector<std::string> soundEnvironment() const;

private:
    std::string startSoundServer();
    std::string probe(Modem from, Modem to);
    void writeModemConfig(Modem modem) const;

    ModemSettings settings_;
    TempFolder folder_{"vektnc-modems"};
    std::string home_, runtime_, socket_;
    std::array<int, 4> ports_{};
    ChildProgram soundServer_;
    std::array<ChildProgram, 2> modems_;
};

} // namespace vektnc
