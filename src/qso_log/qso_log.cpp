// SPDX-License-Identifier: GPL-2.0-or-later
#include "qso_log/qso_log.h"

#include "platform/filesystem/files.h"
#include "screen/windows.h"

#include <array>

namespace vektnc {

namespace {
// Writes a QSO entry as ten fixed lines and reads such lines back, with both directions sharing
// the same rule, labels and field order. The reader keeps a window of numbered lines: next()
// passes over blank ones, parseEntry() tests the ten at the front, and only a full match consumes
// them. After a mismatch the lines are still in the window, so next() can search them for the
// start of another entry before it reads further.
constexpr std::size_t LineLimit = 1024; // longer than any line the logger writes
const std::string Rule(53, '=');
constexpr std::string_view DateLabel = "Date : ", TimeLabel = "Time : ";
// The labels of lines 5 to 9, in the order of the fields.
constexpr std::array<std::string_view, 5> FieldLabels{
    "Connected Station : ", "         Callsign : ", "        Frequency : ", "   Packet Mailbox : ",
    "         Home BBS : "};

// True for an empty line as well, since nothing but spaces is looked for; a tab makes a line not
// blank.
bool isBlank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// The number of `count` decimal digits at `text`, or -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    // Too short a text gives -1 like a non-digit does, so callers need only a range check to
    // refuse both.
    if (text.size() < at + count) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int daysIn(int month, int year) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when 400 divides them: 2000 has a February 29, 2100 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

// "MM/DD/YYYY" after the label.
std::optional<CalendarDate> readDate(std::string_view line) {
    if (!line.starts_with(DateLabel)) return std::nullopt;
    const std::string_view value = line.substr(DateLabel.size());
    if (value.size() != 10 || value[2] != '/' || value[5] != '/') return std::nullopt;
    const int month = digits(value, 0, 2), day = digits(value, 3, 2), year = digits(value, 6, 4);
    // The month is checked before daysIn() runs, because it indexes the table there with month -
    // 1.
    if (month < 1 || month > 12 || year < 0 || day < 1 || day > daysIn(month, year))
        return std::nullopt;
    return CalendarDate{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                        static_cast<std::uint16_t>(day), 0};
}

// "HH:MM" after the label, on the 24-hour clock.
std::optional<TimeOfDay> readTime(std::string_view line) {
    if (!line.starts_with(TimeLabel)) return std::nullopt;
    const std::string_view value = line.substr(TimeLabel.size());
    if (value.size() != 5 || value[2] != ':') return std::nullopt;
    const int hour = digits(value, 0, 2), minute = digits(value, 3, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return TimeOfDay{static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute), 0, 0};
}

std::string quoted(std::string_view text) {
    return std::string("\"").append(text) + "\"";
}
} // namespace

// The array must keep the order of FieldLabels, and of the like array in parseEntry(): label and
// value are paired by index alone.
std::string QsoEntryText(const QsoEntry& entry) {
    const std::string* fields[] = {&entry.name, &entry.callsign, &entry.frequency, &entry.mailbox,
                                   &entry.homeBbs};
    std::string text = Rule + "\r\n";
    text += std::string(DateLabel) + TwoDigits(entry.date.month) + "/" + TwoDigits(entry.date.day) +
            "/" + std::to_string(entry.date.year) + "\r\n";
    text += std::string(TimeLabel) + TwoDigits(entry.time.hour) + ":" +
            TwoDigits(entry.time.minute) + "\r\n";
    text += "\r\n";
    for (std::size_t i = 0; i < FieldLabels.size(); ++i)
        text += std::string(FieldLabels[i]) + *fields[i] + "\r\n";
    return text + Rule + "\r\n";
}

void QsoLogReader::fill(std::size_t count) {
    // The number is raised before the line is stored, so the file's first line is 1.
    while (window_.size() < count && !file_.atEnd())
        window_.emplace_back(++lastLine_, file_.readLine(LineLimit));
}

void QsoLogReader::dropLine() {
    window_.pop_front();
}

// Needs at least one line in the window, which next() ensures. Nothing is dropped unless all ten
// lines fit.
QsoLogReader::Item QsoLogReader::parseEntry() {
    constexpr std::size_t EntryLines = 10;
    fill(EntryLines);
    QsoEntry entry;
    std::string* fields[] = {&entry.name, &entry.callsign, &entry.frequency, &entry.mailbox,
                             &entry.homeBbs};
    const int first = window_.front().first;
    auto fault = [&](std::size_t index, std::string_view expected) -> Item {
        return QsoLogDamage{first, "line " + std::to_string(window_[index].first) + " is not its " +
                                       std::string(expected)};
    };
    for (std::size_t i = 0; i < EntryLines; ++i) {
        // The last line of a cut entry may be cut itself: the cut is what is wrong.
        if (window_.size() < EntryLines && i + 1 >= window_.size()) {
            // Fewer than ten lines means the file has ended, so lastLine_ is its last line. With
            // six left, the first five are still checked, and a fault there is reported instead of
            // the cut.
            return QsoLogDamage{first, "the file ends after line " + std::to_string(lastLine_) +
                                           ", inside it"};
        }
        const std::string& line = window_[i].second;
        if (i == 0 || i == EntryLines - 1) {
            if (line != Rule) return fault(i, "rule of 53 equals signs");
        } else if (i == 1) {
            const std::optional<CalendarDate> date = readDate(line);
            if (!date) return fault(i, quoted(std::string(DateLabel) + "MM/DD/YYYY") + " line");
            entry.date = *date;
        } else if (i == 2) {
            const std::optional<TimeOfDay> time = readTime(line);
            if (!time) return fault(i, quoted(std::string(TimeLabel) + "HH:MM") + " line");
            entry.time = *time;
        } else if (i == 3) {
            // Stricter than between entries: a line of spaces is refused here.
            if (!line.empty()) return fault(i, "empty fourth line");
        } else {
            // Indexes 4 to 8 map to labels 0 to 4. What follows the label is kept unchanged and
            // may be empty.
            const std::string_view label = FieldLabels[i - 4];
            if (!line.starts_with(label)) return fault(i, quoted(label) + " line");
            *fields[i - 4] = line.substr(label.size());
        }
    }
    for (std::size_t i = 0; i < EntryLines; ++i) dropLine();
    return entry;
}

std::optional<QsoLogReader::Item> QsoLogReader::next() {
    for (fill(1); !window_.empty() && isBlank(window_.front().second); fill(1)) dropLine();
    if (window_.empty()) return std::nullopt;
    // Noted before parsing, which drops the lines of a good entry.
    line_ = window_.front().first;
    Item item = parseEntry();
    if (std::holds_alternative<QsoLogDamage>(item)) {
        // On to the next entry's rule and date line, past the first line of this stretch.
        dropLine();
        for (fill(2); !window_.empty(); fill(2)) {
            if (window_.size() >= 2 && window_[0].second == Rule &&
                window_[1].second.starts_with(DateLabel))
                break;
            // At the end of the file a last single line is dropped too, which empties the window
            // and ends the loop.
            dropLine();
        }
    }
    return item;
}

} // namespace vektnc
