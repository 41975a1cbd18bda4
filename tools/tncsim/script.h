// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Scripted events, from a script file or the control FIFO, one per line:
//
//   [after MS] ACTION               MS milliseconds after the line was read
//   when TEXT [after MS] ACTION     each time the terminal has sent TEXT (then MS later)
//
//   send TEXT                 bytes to the terminal, as the TNC would print them
//   connect CALL [via DIGIS]  CALL connects to this TNC
//   disconnect CALL           CALL ends its connection
//   data CALL TEXT            CALL sends TEXT on its connection
//   heard CALL[>TO][,DIGIS] TEXT   a packet from CALL is heard (MH, the monitor)
//   beacon                    the TNC sends its beacon (BTEXT) now
//   xoff | xon                the TNC sends XOFF and stops taking input | sends XON, takes it
//   cts low | cts high        the TNC drops CTS and stops taking input | raises it again
//   quit                      the simulator ends
//
// TEXT is a "quoted string" or, at the end of a line, the rest of it; both take the escapes
// \r \n \t \\ \" and \xHH. Lines that are empty or start with # are skipped.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vektnc::tncsim {

struct ScriptAction {
    enum class Kind {
        Send,
        Connect,
        Disconnect,
        Data,
        Heard,
        Beacon,
        Xoff,
        Xon,
        CtsLow,
        CtsHigh,
        Quit
    };
    Kind kind = Kind::Send;
    std::string call, to, via, text;
};

struct ScriptEvent {
    std::int64_t afterMs = 0;
    std::optional<std::string> when;
    ScriptAction action;
};

// Nothing (and no error) for a blank or comment line.
std::optional<ScriptEvent> ParseScriptLine(std::string_view line, std::string& error);

class Script {
public:
    explicit Script(std::function<void(const ScriptAction&)> run) : run_(std::move(run)) {}

    void add(const ScriptEvent& event, std::int64_t now);
    // Bytes the terminal sent; runs the "when" events they complete.
    void received(std::string_view bytes, std::int64_t now);
    void tick(std::int64_t now);
    std::int64_t nextDeadline() const;

private:
    struct Timed {
        std::int64_t at;
        ScriptAction action;
    };
    struct Rule {
        std::string text;
        std::int64_t afterMs;
        ScriptAction action;
    };
    void schedule(std::int64_t at, const ScriptAction& action);

    std::function<void(const ScriptAction&)> run_;
    std::vector<Timed> timed_; // in time order
    std::vector<Rule> rules_;
    std::string recent_; // the last bytes received, as long as the longest rule text
};

} // namespace vektnc::tncsim
