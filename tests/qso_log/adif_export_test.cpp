// vektnc --adif: typed frequencies read as MHz, CP437 text as ADIF's ASCII, the entries of
// QSOLOG.VEK read back with the damaged ones reported by line, the ADIF written for them, and
// that ADIF read by a reader that is not ours (adif-parser-ts, installed by scripts/deps).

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
        const int exitCode = WriteQsoLogAsAdif(logFile, out, err);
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

// Three entries and a damaged one between them: an accented name, a frequency that is not
// one, and fields of the logger's full length (a long COMMENT whose length must be right for
// the fields after it to be read).
std::string sampleLog() {
    const std::string longMailbox(255, 'M'), longBbs(255, 'B');
    return DosLines(joined(
        {entryLines("03/05/1997", "09:07", "BOB M\x81LLER", "W1AW", "145.01", "W1AW-1", "N0BBS"),
         {Rule, "Date : 03/06/1997", "Time : 9:07"},
         entryLines("07/04/1997", "23:59", "", "K1ABC", "14.105 LSB"),
         entryLines("12/31/1997", "00:30", "ANN", "KB1XYZ-10", "145010 kHz", longMailbox,
                    longBbs)}));
}
} // namespace

TEST(AdifFrequency, ANumberWithAUnitOrWithOnlyOneReadingInABandIsMegahertz) {
    struct Case {
        const char* typed;
        std::optional<std::string> mhz;
    };
    const Case cases[] = {
        {"145.01", "145.01"},
        {"145.010", "145.01"},
        {"  7.040 ", "7.04"},
        {"145010 kHz", "145.01"},
        {"145010khz", "145.01"},
        {"14.103 MHz", "14.103"},
        {"14.103MHZ", "14.103"},
        {"144390000 Hz", "144.39"},
        {"10.368 GHz", "10368"},
        {"27.185 MHz", "27.185"}, // with a unit, a frequency outside the bands too
        {"14103", "14.103"},      // only as kHz in a band
        {"145010", "145.01"},     // only as kHz: 145 GHz is no band
        {"144390000", "144.39"},  // only as Hz
        {"1296", "1296"},         // only as MHz
        {"3500", "3.5"},          // 3.5 GHz is past the 9 cm band's upper edge
        {".1375", "0.1375"},
        {"1.800000", "1.8"}, // a band's lower edge is in it, with any number of places
        {"18.068000", "18.068"},
        {"2.00000000000", std::nullopt}, // its upper edge is not
        {"10100", std::nullopt},         // 10.1 MHz and 10.1 GHz both
        {"2", std::nullopt},             // the 2 m band, not 2 MHz (past 160 m)
        {"2m", std::nullopt},
        {"20", std::nullopt},
        {"14.105 LSB", std::nullopt},
        {"145,01", std::nullopt},
        {"145.01.5", std::nullopt},
        {"146.52 M", std::nullopt},
        {"-145.01", std::nullopt},
        {"0 MHz", std::nullopt},
        {"2000 GHz", std::nullopt}, // past 1 THz
        {"MHz", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FrequencyInMhz(c.typed), c.mhz) << '"' << c.typed << '"';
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
    const std::string comment =
        "Mailbox: " + std::string(255, 'M') + "; Home BBS: " + std::string(255, 'B');
    EXPECT_EQ(result.out,
              Header +
                  // 09:07 EST is 14:07 UTC; 23:59 EDT is 03:59 UTC on the next day.
                  "<CALL:4>W1AW <QSO_DATE:8>19970305 <TIME_ON:4>1407 <MODE:3>PKT "
                  "<NAME:10>BOB MuLLER <FREQ:6>145.01 <COMMENT:32>Mailbox: W1AW-1; Home BBS: N0BBS "
                  "<STATION_CALLSIGN:5>KN6PE <EOR>\n"
                  "<CALL:5>K1ABC <QSO_DATE:8>19970705 <TIME_ON:4>0359 <MODE:3>PKT "
                  "<COMMENT:21>Frequency: 14.105 LSB <STATION_CALLSIGN:5>KN6PE <EOR>\n"
                  "<CALL:9>KB1XYZ-10 <QSO_DATE:8>19971231 <TIME_ON:4>0530 <MODE:3>PKT "
                  "<NAME:3>ANN <FREQ:6>145.01 <COMMENT:531>" +
                  comment + " <STATION_CALLSIGN:5>KN6PE <EOR>\n");
    EXPECT_EQ(result.err, "vektnc: QSOLOG.VEK:11: damaged entry skipped: line 13 is not its "
                          "\"Time : HH:MM\" line\n");
    EXPECT_EQ(result.exitCode, AdifDamagedExitCode);
    EXPECT_EQ(ReadFile("QSOLOG.VEK"), sampleLog()) << "the log stays exactly as it is";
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
    const std::string comment =
        "Mailbox: " + std::string(255, 'M') + "; Home BBS: " + std::string(255, 'B');
    EXPECT_EQ(ReadFile("read.txt"),
              "TEXT=QSOLOG.VEK of VEKTNC as ADIF 3.1.4\nADIF_VER=3.1.4\nPROGRAMID=VEKTNC\n"
              "PROGRAMVERSION=v7.2a\n"
              "--\nCALL=W1AW\nQSO_DATE=19970305\nTIME_ON=1407\nMODE=PKT\nNAME=BOB MuLLER\n"
              "FREQ=145.01\nCOMMENT=Mailbox: W1AW-1; Home BBS: N0BBS\nSTATION_CALLSIGN=KN6PE\n"
              "--\nCALL=K1ABC\nQSO_DATE=19970705\nTIME_ON=0359\nMODE=PKT\n"
              "COMMENT=Frequency: 14.105 LSB\nSTATION_CALLSIGN=KN6PE\n"
              "--\nCALL=KB1XYZ-10\nQSO_DATE=19971231\nTIME_ON=0530\nMODE=PKT\nNAME=ANN\n"
              "FREQ=145.01\nCOMMENT=" +
                  comment + "\nSTATION_CALLSIGN=KN6PE\n");
}

} // namespace vektnc
