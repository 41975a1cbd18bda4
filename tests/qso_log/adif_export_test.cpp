// SPDX-License-Identifier: GPL-2.0-or-later
// vektnc --adif: typed frequencies read as FREQ and BAND, CP437 text as ADIF's ASCII, local
// times as UTC, the entries of QSOLOG.VEK read back with the damaged ones reported by line, the
// ADIF written for them (whole records only, on a full disk or past a file-size limit), and that
// ADIF read by a reader that is not ours (adif-parser-ts, installed by scripts/deps).

#include "dos_lines.h"
#include "platform/filesystem/files.h"
#include "qso_log/adif_export.h"
#include "qso_log/adif_frequency.h"
#include "qso_log/qso_log.h"
#include "scoped_environment.h"
#include "terminal_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vektnc {

namespace {
const std::string Rule(53, '=');

void writeText(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// An entry's lines as the logger writes them, without their line ends.
std::vector<std::string> entryLines(const std::string& date, const std::string& time,
                                    const std::string& name, const std::string& callsign,
                                    const std::string& frequency, const std::string& mailbox = "",
                                    const std::string& homeBbs = "") {
    return {Rule,
            "Date : " + date,
            "Time : " + time,
            "",
            "Connected Station : " + name,
            "         Callsign : " + callsign,
            "        Frequency : " + frequency,
            "   Packet Mailbox : " + mailbox,
            "         Home BBS : " + homeBbs,
            Rule};
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The US Eastern zone of the time, by its rule, so that no zone database is needed.
class EasternTime {
public:
    EasternTime() {
        zone_.set("TZ", "EST5EDT,M4.1.0,M10.5.0");
        tzset();
    }
    ~EasternTime() {
        zone_.restore();
        tzset();
    }

private:
    ScopedEnvironment zone_;
};

// Every item the reader gives for `text`, each as a short line.
std::vector<std::string> readLog(const std::string& text) {
    writeText("QSOLOG.VEK", text);
    std::optional<DosTextReader> file = DosTextReader::open("QSOLOG.VEK");
    QsoLogReader reader(*file);
    std::vector<std::string> items;
    while (const std::optional<QsoLogReader::Item> item = reader.next()) {
        if (const QsoEntry* entry = std::get_if<QsoEntry>(&*item)) {
            items.push_back("entry " + entry->callsign + " " + std::to_string(entry->date.month) +
                            "/" + std::to_string(entry->date.day) + "/" +
                            std::to_string(entry->date.year) + " " +
                            std::to_string(entry->time.hour) + ":" +
                            std::to_string(entry->time.minute) + " [" + entry->name + "|" +
                            entry->frequency + "|" + entry->mailbox + "|" + entry->homeBbs + "]");
        } else {
            const QsoLogDamage& damage = std::get<QsoLogDamage>(*item);
            items.push_back("damaged " + std::to_string(damage.line) + ": " + damage.reason);
        }
    }
    return items;
}

class AdifExport : public ::testing::Test {
protected:
    TempDirectory dir;
    EasternTime zone;

    struct Run {
        int exitCode;
        std::string out, err;
    };
    static Run run(std::string_view logFile = "") {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int exitCode = WriteQsoLogAsAdif(logFile, fileno(out), err);
        auto text = [](std::FILE* file) {
            std::string read;
            std::rewind(file);
            for (int c; (c = std::fgetc(file)) != EOF;) read.push_back(static_cast<char>(c));
            std::fclose(file);
            return read;
        };
        return {exitCode, text(out), text(err)};
    }
};

const std::string Header = "QSOLOG.VEK of VEKTNC as ADIF 3.1.4\n"
                           "<ADIF_VER:5>3.1.4 \n"
                           "<PROGRAMID:6>VEKTNC \n"
                           "<PROGRAMVERSION:5>v7.2a \n"
                           "<EOH>\n";

const std::string Config = DosLines(
    {"2", "9600", "kn6pe", "|", "LIGHTMAGENTA", "LIGHTCYAN", "KPC3", "nano", "10", "Y", "NONE"});

// Four entries and a damaged one between them: a name whose letters beyond ASCII the logger
// left as typed, one of them two letters in ASCII (so that its field is longer than its CP437
// text), a frequency that is not one, callsigns with an SSID, a band typed as the frequency, and
// fields of the logger's full length (a long COMMENT whose length must be right for the fields
// after it to be read).
std::string sampleLog() {
    const std::string longMailbox(255, 'M'), longBbs(255, 'B');
    return DosLines(joined(
        {entryLines("03/05/1997", "09:07", "JOS\x82 GRO\xe1", "W1AW", "145.01", "W1AW-1", "N0BBS"),
         {Rule, "Date : 03/06/1997", "Time : 9:07"},
         entryLines("07/04/1997", "23:59", "", "K1ABC", "14.105 LSB"),
         entryLines("12/31/1997", "00:30", "ANN", "KB1XYZ-10", "145010 kHz", longMailbox, longBbs),
         entryLines("01/01/1998", "12:00", "", "KB0NYK-2", "70cm")}));
}
} // namespace

TEST(AdifFrequency, ABandNameOrOneFrequencyWithItsBand) {
    struct Case {
        const char* typed;
        const char* mhz;
        const char* band;
    };
    const Case cases[] = {
        {"145.01", "145.01", "2m"},
        {"145.010", "145.01", "2m"},
        {"  7.040 ", "7.04", "40m"},
        {"145010 kHz", "145.01", "2m"},
        {"145010khz", "145.01", "2m"},
        {"14.103 MHz", "14.103", "20m"},
        {"14.103MHZ", "14.103", "20m"},
        {"144390000 Hz", "144.39", "2m"},
        {"10.368 GHz", "10368", "3cm"},
        {"27.185 MHz", "27.185", ""},  // with a unit, a frequency outside the bands too
        {"2 MHz", "2", "160m"},        // a band's upper edge is in it
        {"14103", "14.103", "20m"},    // only as kHz in a band
        {"145010", "145.01", "2m"},    // only as kHz: 145 GHz is no band
        {"144390000", "144.39", "2m"}, // only as Hz
        {"1296", "1296", "23cm"},      // only as MHz
        {"3500", "3.5", "80m"},        // 3.5 GHz is the 9 cm band's upper edge: no bare reading
        {".1375", "0.1375", "2190m"},
        {"1.800000", "1.8", "160m"}, // a band's lower edge is in it, with any number of places
        {"18.068000", "18.068", "17m"},
        {"2m", "", "2m"},
        {"70CM", "", "70cm"},
        {" 20 m ", "", "20m"},
        {"1.25m", "", "1.25m"},
        {"2.00000000000", "", ""}, // a bare number at a band's upper edge is not read as it
        {"10100", "", ""},         // 10.1 MHz and 10.1 GHz both
        {"2", "", ""},             // the 2 m band, not 2 MHz
        {"20", "", ""},
        {"3m", "", ""},
        {"2m FM", "", ""},
        {"14.105 LSB", "", ""},
        {"145,01", "", ""},
        {"145.01.5", "", ""},
        {"146.52 M", "", ""},
        {"-145.01", "", ""},
        {"0 MHz", "", ""},
        {"2000 GHz", "", ""}, // past 1 THz
        {"MHz", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const AdifFrequency read = ReadTypedFrequency(c.typed);
        EXPECT_EQ(read.mhz, c.mhz) << '"' << c.typed << '"';
        EXPECT_EQ(read.band, c.band) << '"' << c.typed << '"';
    }
}

TEST(AdifText, PrintableAsciiStaysAccentedLettersLoseTheirAccentsAnythingElseIsAQuestionMark) {
    struct Case {
        std::string cp437, ascii;
    };
    const Case cases[] = {
        {"W1AW <de> K1ABC ~", "W1AW <de> K1ABC ~"},
        {"M\x81LLER \x90MILE \x8f"
         "SA",
         "MuLLER EMILE ASA"},
        {"STRA\xe1"
         "E \x91\x92",
         "STRAssE aeAE"},
        {"\xa4\xa5\x98", "nNy"},
        {std::string("\x07\t\x7f\xc4\xdb\xe0\x9c", 7), "???????"},
        {std::string("a\0b", 3), "a?b"},
        {"\xff", " "},
    };
    for (const Case& c : cases) EXPECT_EQ(AdifText(c.cp437), c.ascii) << c.ascii;
}

TEST_F(AdifExport, TheReaderGivesWholeEntriesAndReportsEachDamagedStretchByItsFirstLine) {
    const std::vector<std::string> a = entryLines("03/05/1997", "09:07", "BOB", "W1AW", "145.01");
    const std::vector<std::string> b = entryLines("03/06/1997", "10:00", "", "K1ABC", "");
    const std::vector<std::string> c = entryLines("02/29/1996", "23:59", "", "N0CALL", "");
    std::vector<std::string> noClosingRule = b;
    noClosingRule.pop_back();
    std::vector<std::string> badDay = c;
    badDay[1] = "Date : 02/29/1997";
    std::vector<std::string> relabelled = b;
    relabelled[6] = "   Frequency : 14.1";
    const std::string cut = DosLines(a).substr(0, 80);
    std::string lfOnly;
    for (const std::string& line : a) lfOnly += line + "\n";
    struct Case {
        const char* what;
        std::string log;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"empty lines between entries",
         DosLines(joined({a, {"", "  "}, c, {""}})),
         {"entry W1AW 3/5/1997 9:7 [BOB|145.01||]", "entry N0CALL 2/29/1996 23:59 [|||]"}},
        {"LF alone ends lines too; a Ctrl-Z ends the file",
         "\n" + lfOnly + "\x1a" + DosLines(c),
         {"entry W1AW 3/5/1997 9:7 [BOB|145.01||]"}},
        // The rule after it is taken as its own: the next entry has lost its first line.
        {"a missing rule",
         DosLines(joined({a, noClosingRule, c, a})),
         {"entry W1AW 3/5/1997 9:7 [BOB|145.01||]", "entry K1ABC 3/6/1997 10:0 [|||]",
          "damaged 21: line 21 is not its rule of 53 equals signs",
          "entry W1AW 3/5/1997 9:7 [BOB|145.01||]"}},
        {"a date that is none and a changed label",
         DosLines(joined({badDay, relabelled, a})),
         {"damaged 1: line 2 is not its \"Date : MM/DD/YYYY\" line",
          "damaged 11: line 17 is not its \"        Frequency : \" line",
          "entry W1AW 3/5/1997 9:7 [BOB|145.01||]"}},
        {"a line that is no entry's",
         DosLines(joined({a, {"73 de W1AW"}, c})),
         {"entry W1AW 3/5/1997 9:7 [BOB|145.01||]",
          "damaged 11: line 11 is not its rule of 53 equals signs",
          "entry N0CALL 2/29/1996 23:59 [|||]"}},
        {"a cut file",
         DosLines(c) + cut,
         {"entry N0CALL 2/29/1996 23:59 [|||]",
          "damaged 11: the file ends after line 13, inside it"}},
        {"a cut line in a cut file",
         DosLines(c) + Rule + "\r\nDate : 03/0",
         {"entry N0CALL 2/29/1996 23:59 [|||]",
          "damaged 11: the file ends after line 12, inside it"}},
    };
    for (const Case& c : cases) EXPECT_EQ(readLog(c.log), c.items) << c.what;
}

TEST_F(AdifExport, RecordsInUtcWithFieldLengthsInBytesAndTheDamagedEntryReportedByLine) {
    writeText("VEKTNC.CFG", Config);
    writeText("QSOLOG.VEK", sampleLog());
    const Run result = run();
    const std::string comment = "Packet address: KB1XYZ-10; Mailbox: " + std::string(255, 'M') +
                                "; Home BBS: " + std::string(255, 'B');
    EXPECT_EQ(result.out,
              Header +
                  // 09:07 EST is 14:07 UTC; 23:59 EDT is 03:59 UTC on the next day. "JOSé GROß"
                  // is 9 characters, and 10 bytes are written.
                  "<CALL:4>W1AW <QSO_DATE:8>19970305 <TIME_ON:4>1407 <MODE:3>PKT "
                  "<NAME:10>JOSE GROSS <BAND:2>2m <FREQ:6>145.01 "
                  "<COMMENT:32>Mailbox: W1AW-1; Home BBS: N0BBS <STATION_CALLSIGN:5>KN6PE <EOR>\n"
                  "<CALL:5>K1ABC <QSO_DATE:8>19970705 <TIME_ON:4>0359 <MODE:3>PKT "
                  "<COMMENT:21>Frequency: 14.105 LSB <STATION_CALLSIGN:5>KN6PE <EOR>\n"
                  "<CALL:6>KB1XYZ <QSO_DATE:8>19971231 <TIME_ON:4>0530 <MODE:3>PKT "
                  "<NAME:3>ANN <BAND:2>2m <FREQ:6>145.01 <COMMENT:558>" +
                  comment +
                  " <STATION_CALLSIGN:5>KN6PE <EOR>\n"
                  "<CALL:6>KB0NYK <QSO_DATE:8>19980101 <TIME_ON:4>1700 <MODE:3>PKT "
                  "<BAND:4>70cm <COMMENT:24>Packet address: KB0NYK-2 <STATION_CALLSIGN:5>KN6PE "
                  "<EOR>\n");
    EXPECT_EQ(result.err, "vektnc: QSOLOG.VEK:11: damaged entry skipped: line 13 is not its "
                          "\"Time : HH:MM\" line\n");
    EXPECT_EQ(result.exitCode, AdifDamagedExitCode);
    EXPECT_EQ(ReadFile("QSOLOG.VEK"), sampleLog()) << "the log stays exactly as it is";
}

// What a callsign gives CALL and COMMENT: an AX.25 SSID (0 to 15) is no part of a callsign, and
// the packet address it was goes into COMMENT; the letters the logger left as typed are raised.
TEST(AdifRecordCall, TheCallsignWithoutItsSsidAndThePacketAddressInTheComment) {
    struct Case {
        const char* callsign;
        const char* fields; // the record from CALL up to QSO_DATE, and from COMMENT on
    };
    const Case cases[] = {
        {"KB0NYK-2", "<CALL:6>KB0NYK | <COMMENT:24>Packet address: KB0NYK-2 <EOR>\n"},
        {"W1AW-15", "<CALL:4>W1AW | <COMMENT:23>Packet address: W1AW-15 <EOR>\n"},
        {"W1AW-0", "<CALL:4>W1AW | <COMMENT:22>Packet address: W1AW-0 <EOR>\n"},
        {"W1AW-16", "<CALL:7>W1AW-16 | <EOR>\n"}, // past the SSIDs: kept as it is
        {"W1AW-", "<CALL:5>W1AW- | <EOR>\n"},
        {"W1AW-A", "<CALL:6>W1AW-A | <EOR>\n"},
        {"-5", "<CALL:2>-5 | <EOR>\n"},
        {"DL1\x84"
         "B/P-3",
         "<CALL:7>DL1AB/P | <COMMENT:25>Packet address: DL1AB/P-3 <EOR>\n"},
        {"", "| <EOR>\n"},
    };
    for (const Case& c : cases) {
        const QsoEntry entry{{1997, 3, 5, 0}, {12, 0, 0, 0}, "", c.callsign, "", "", ""};
        const std::string record = AdifRecord(entry, {entry.date, entry.time}, "");
        const std::size_t date = record.find("<QSO_DATE"), pkt = record.find("PKT ") + 4;
        EXPECT_EQ(record.substr(0, date) + "| " + record.substr(pkt), c.fields) << c.callsign;
    }
}

TEST_F(AdifExport, LocalTimesByTheZonesRulesForTheirDay) {
    struct Case {
        const char* what;
        DateTime local;
        DateTime utc;
    };
    const Case cases[] = {
        {"winter time", {{1997, 3, 5, 0}, {9, 7, 0, 0}}, {{1997, 3, 5, 3}, {14, 7, 0, 0}}},
        {"summer time, into the next day",
         {{1997, 7, 4, 0}, {23, 59, 0, 0}},
         {{1997, 7, 5, 6}, {3, 59, 0, 0}}},
        {"the hour before the clocks go forward",
         {{1997, 4, 6, 0}, {1, 59, 0, 0}},
         {{1997, 4, 6, 0}, {6, 59, 0, 0}}},
        {"a time the change skips: the offset before it",
         {{1997, 4, 6, 0}, {2, 30, 0, 0}},
         {{1997, 4, 6, 0}, {7, 30, 0, 0}}},
        {"the hour after", {{1997, 4, 6, 0}, {3, 0, 0, 0}}, {{1997, 4, 6, 0}, {7, 0, 0, 0}}},
        {"a time the change back repeats: the first",
         {{1997, 10, 26, 0}, {1, 30, 0, 0}},
         {{1997, 10, 26, 0}, {5, 30, 0, 0}}},
        {"after it", {{1997, 10, 26, 0}, {2, 0, 0, 0}}, {{1997, 10, 26, 0}, {7, 0, 0, 0}}},
        {"a leap day", {{1996, 2, 29, 0}, {23, 0, 0, 0}}, {{1996, 3, 1, 5}, {4, 0, 0, 0}}},
        {"past 2038", {{2040, 6, 30, 0}, {22, 15, 0, 0}}, {{2040, 7, 1, 0}, {2, 15, 0, 0}}},
        {"before 1970", {{1969, 12, 31, 0}, {20, 0, 0, 0}}, {{1970, 1, 1, 4}, {1, 0, 0, 0}}},
    };
    const LocalZone zone;
    for (const Case& c : cases) {
        const DateTime utc = zone.toUtc(c.local);
        EXPECT_EQ(std::vector<int>({utc.date.year, utc.date.month, utc.date.day, utc.date.dayOfWeek,
                                    utc.time.hour, utc.time.minute}),
                  std::vector<int>({c.utc.date.year, c.utc.date.month, c.utc.date.day,
                                    c.utc.date.dayOfWeek, c.utc.time.hour, c.utc.time.minute}))
            << c.what;
    }
}

TEST_F(AdifExport, TheOutcomesOfTheLogAndTheSettingsFile) {
    struct Case {
        const char* what;
        std::optional<std::string> config; // nothing: no file; "": a folder in its place
        std::optional<std::string> log;
        std::string out, err;
        int exitCode;
    };
    const std::string w1aw = DosLines(entryLines("06/01/1997", "12:00", "", "W1AW", ""));
    const std::string record = "<CALL:4>W1AW <QSO_DATE:8>19970601 <TIME_ON:4>1600 <MODE:3>PKT ";
    const Case cases[] = {
        {"an empty log", Config, "", Header, "", 0},
        {"no settings file", std::nullopt, w1aw, Header + record + "<EOR>\n", "", 0},
        {"a settings file that is a folder", "", w1aw, Header + record + "<EOR>\n",
         "vektnc: VEKTNC.CFG: Is a directory\nvektnc: the records carry no STATION_CALLSIGN\n", 0},
        {"a short settings file", Config.substr(0, 10), w1aw, Header + record + "<EOR>\n",
         "vektnc: VEKTNC.CFG ends before line 4 (the stream switch character); the file needs "
         "eleven lines. Correct it, or delete it to run the setup again.\n"
         "vektnc: the records carry no STATION_CALLSIGN\n",
         0},
        {"no log", Config, std::nullopt, "", "vektnc: QSOLOG.VEK: No such file or directory\n",
         AdifFileExitCode},
        // 23:30 EST on the last day of 9999 is in the year 10000 in UTC.
        {"dates that ADIF cannot hold", std::nullopt,
         DosLines(joined({entryLines("12/31/1929", "12:00", "", "W1AW", ""),
                          entryLines("12/31/9999", "23:30", "", "W1AW", "")})) +
             w1aw,
         Header + record + "<EOR>\n",
         "vektnc: QSOLOG.VEK:1: entry skipped: ADIF holds dates from 1930 to 9999\n"
         "vektnc: QSOLOG.VEK:11: entry skipped: ADIF holds dates from 1930 to 9999\n",
         AdifDamagedExitCode},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("VEKTNC.CFG");
        std::filesystem::remove("QSOLOG.VEK");
        if (c.config && c.config->empty()) std::filesystem::create_directory("VEKTNC.CFG");
        if (c.config && !c.config->empty()) writeText("VEKTNC.CFG", *c.config);
        if (c.log) writeText("QSOLOG.VEK", *c.log);
        const Run result = run();
        EXPECT_EQ(result.out, c.out) << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
    }
}

TEST_F(AdifExport, AnotherFileIsReadInPlaceOfTheLogAndItsNameIsShownSafely) {
    writeText("old.vek", DosLines({Rule, "Date : 1/2/1997"}));
    const Run result = run("old.vek");
    EXPECT_EQ(result.out, Header);
    EXPECT_EQ(result.err, "vektnc: old.vek:1: damaged entry skipped: the file ends after line 2, "
                          "inside it\n");
    EXPECT_EQ(result.exitCode, AdifDamagedExitCode);
    EXPECT_EQ(run("\x1b]0;x\x07").err, "vektnc: \\x1B]0;x\\x07: No such file or directory\n");
}

// The program itself, and its output read by adif-parser-ts: every field of every record as
// we meant it, so that each length was right.
TEST_F(AdifExport, AnotherReaderFindsEveryFieldOfTheProgramsOutput) {
    if (std::system("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node and npm are not installed: the ADIF is not checked by another "
                        "reader (scripts/deps installs that reader where npm is)";
    const std::string reader = std::string(VEKTNC_SOURCE_DIR) + "/tests/qso_log/adif_reader";
    ASSERT_TRUE(std::filesystem::exists(reader + "/node_modules/adif-parser-ts"))
        << "run scripts/deps: it installs the tests' ADIF reader with npm";
    const std::string program = VEKTNC_RUNNABLE;
    ASSERT_TRUE(std::filesystem::exists(program));
    writeText("VEKTNC.CFG", Config);
    writeText("QSOLOG.VEK", sampleLog());
    const int status = std::system((program + " --adif >out.adi 2>err.txt; echo $? >rc; node " +
                                    reader + "/read.js <out.adi >read.txt")
                                       .c_str());
    ASSERT_EQ(status, 0) << ReadFile("read.txt");
    EXPECT_EQ(ReadFile("rc"), "1\n") << "a damaged entry was skipped";
    EXPECT_NE(ReadFile("err.txt").find("QSOLOG.VEK:11: damaged entry skipped"), std::string::npos);
    const std::string comment = "Packet address: KB1XYZ-10; Mailbox: " + std::string(255, 'M') +
                                "; Home BBS: " + std::string(255, 'B');
    EXPECT_EQ(ReadFile("read.txt"),
              "TEXT=QSOLOG.VEK of VEKTNC as ADIF 3.1.4\nADIF_VER=3.1.4\nPROGRAMID=VEKTNC\n"
              "PROGRAMVERSION=v7.2a\n"
              "--\nCALL=W1AW\nQSO_DATE=19970305\nTIME_ON=1407\nMODE=PKT\nNAME=JOSE GROSS\n"
              "BAND=2m\nFREQ=145.01\nCOMMENT=Mailbox: W1AW-1; Home BBS: N0BBS\n"
              "STATION_CALLSIGN=KN6PE\n"
              "--\nCALL=K1ABC\nQSO_DATE=19970705\nTIME_ON=0359\nMODE=PKT\n"
              "COMMENT=Frequency: 14.105 LSB\nSTATION_CALLSIGN=KN6PE\n"
              "--\nCALL=KB1XYZ\nQSO_DATE=19971231\nTIME_ON=0530\nMODE=PKT\nNAME=ANN\n"
              "BAND=2m\nFREQ=145.01\nCOMMENT=" +
                  comment +
                  "\nSTATION_CALLSIGN=KN6PE\n"
                  "--\nCALL=KB0NYK\nQSO_DATE=19980101\nTIME_ON=1700\nMODE=PKT\nBAND=70cm\n"
                  "COMMENT=Packet address: KB0NYK-2\nSTATION_CALLSIGN=KN6PE\n");
}

// vektnc --adif itself past a file-size limit (no longer killed by SIGXFSZ in the middle of a
// record), into an output that held text before, and onto a full disk: exit code 4, the
// reason, and an output that ends on its last whole record.
TEST_F(AdifExport, AFileSizeLimitOrAFullDiskEndsTheOutputOnAWholeRecord) {
    if (std::system("command -v prlimit >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    const std::string program = VEKTNC_RUNNABLE;
    std::vector<std::string> lines;
    for (int day = 1; day <= 28; ++day) {
        for (int minute = 10; minute < 20; ++minute) {
            const std::vector<std::string> entry =
                entryLines("02/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/1997",
                           "12:" + std::to_string(minute), "ANN", "KB0NYK-2", "145.01");
            lines.insert(lines.end(), entry.begin(), entry.end());
        }
    }
    writeText("QSOLOG.VEK", DosLines(lines));
    ASSERT_EQ(std::system((program + " --adif >whole.adi").c_str()), 0);
    const std::string whole = ReadFile("whole.adi");
    constexpr std::size_t Limit = 10000;
    ASSERT_GT(whole.size(), 2 * Limit);

    struct Case {
        const char* what;
        std::string before; // what the output held; appended to when not empty
        std::string command;
        std::string reason;
    };
    const std::string limited = "prlimit --fsize=" + std::to_string(Limit) + " " + program;
    const Case cases[] = {
        {"a file-size limit", "", limited + " --adif >out.adi", "File too large"},
        {"a file-size limit, appending", "an earlier export\n", limited + " --adif >>out.adi",
         "File too large"},
        {"a full disk", "", program + " --adif >/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        writeText("out.adi", c.before);
        const int status = std::system((c.command + " 2>err.txt; echo $? >rc").c_str());
        ASSERT_EQ(status, 0) << c.what;
        EXPECT_EQ(ReadFile("rc"), "4\n") << c.what;
        EXPECT_EQ(ReadFile("err.txt"), "vektnc: standard output: " + c.reason + "\n") << c.what;
        const std::string out = ReadFile("out.adi");
        ASSERT_TRUE(out.starts_with(c.before)) << c.what;
        const std::string adif = out.substr(c.before.size());
        if (c.command.find("/dev/full") != std::string::npos) continue;
        EXPECT_TRUE(adif.ends_with("<EOR>\n"))
            << c.what << ": ends with " << adif.substr(adif.size() - 20);
        EXPECT_EQ(adif, whole.substr(0, adif.size())) << c.what;
        EXPECT_LE(out.size(), Limit) << c.what;
        EXPECT_GT(out.size(), Limit - 200) << c.what << ": whole records were cut";
    }
}

} // namespace vektnc
