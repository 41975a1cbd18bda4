// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// QSOLOG.VEK: entries of ten lines appended one after the other, each beginning and ending with
// a rule of 53 equals signs; how the QSO logger writes one and how the ADIF export reads them.

#include "platform/system/clock.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vektnc {

class DosTextReader;

inline constexpr const char* QsoLogFileName = "QSOLOG.VEK";

struct QsoEntry {
    CalendarDate date; // the local date and time the entry was made (hour and minute)
    TimeOfDay time;
    // As stored: the name, callsign, mailbox and home BBS upper case, the frequency as typed.
    std::string name, callsign, frequency, mailbox, homeBbs;
};

// The entry's ten lines, each ended by CR LF.
std::string QsoEntryText(const QsoEntry& entry);

// A stretch of the file, from `line` (counted from 1), that is not a whole entry.
struct QsoLogDamage {
    int line = 0;
    std::string reason; // "line 47 is not its "Time : HH:MM" line", ...
};

// The entries of a log in file order. A stretch that is not a whole entry (a cut file, a
// missing rule, a line changed by hand) is reported in its place, and reading goes on at the
// next rule that is followed by a date line; empty lines between entries are passed over.
class QsoLogReader {
public:
    using Item = std::variant<QsoEntry, QsoLogDamage>;
    explicit QsoLogReader(DosTextReader& file) : file_(file) {}
    // The next entry or damaged stretch; nothing at the end of the file.
    std::optional<Item> next();
    // The first line of what next() gave last.
    int line() const { return line_; }

private:
    // At least `count` lines in the window, unless the file ends first.
    void fill(std::size_t count);
    void dropLine();
    // The entry at the start of the window, or what keeps it from being one.
    Item parseEntry();

    DosTextReader& file_;
    std::deque<std::pair<int, std::string>> window_; // line number and text
    int lastLine_ = 0;
    int line_ = 0;
};

} // namespace vektnc
