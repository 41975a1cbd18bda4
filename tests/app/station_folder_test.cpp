// SPDX-License-Identifier: GPL-2.0-or-later
// The files of the station folder: a FIFO or a folder in a file's place is the file error it
// is, named, and never holds the program (each case runs in a child under a watchdog, so that an
// open that waits fails the test instead of hanging it).

#include "app/received_data.h"
#include "callbook/callbook.h"
#include "child_run.h"
#include "config/config_file.h"
#include "files/recorders.h"
#include "files/text_files.h"
#include "mini_menu/mini_menu.h"
#include "stations/station_database.h"
#include "stations/station_list.h"
#include "terminal_fixture.h"
#include "tnc/auto_commands.h"
#include "tnc/connects_directory.h"
#include "tnc/macros.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace vektnc {

namespace {
class StationFolder : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        clock.set(1997, 3, 5, 14, 7, 0);
    }
    // The first row, on the screen now or in a picture painted before, that holds `text`: from
    // there to its last character (a pop-up's frame included); "" when none does.
    std::string shown(std::string_view text) const {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) rows.push_back(rowText(row));
        for (std::size_t picture = 0; picture < console.history.size(); ++picture) {
            for (int row = 1; row <= 25; ++row) rows.push_back(console.rowOf(picture, row));
        }
        for (const std::string& row : rows) {
            const std::size_t at = row.find(text);
            if (at != std::string::npos) {
                const std::string found = row.substr(at);
                return found.substr(0, found.find_last_not_of(' ') + 1);
            }
        }
        return "";
    }
};

enum class Kind { Fifo, Folder };

void makeInPlace(Kind kind, const std::string& name) {
    if (kind == Kind::Fifo) {
        ASSERT_EQ(mkfifo(name.c_str(), 0644), 0) << std::strerror(errno);
    } else {
        std::filesystem::create_directory(name);
    }
}
} // namespace

TEST_F(StationFolder, AFifoOrAFolderInAFilesPlaceIsTheNamedFileErrorNeverAHang) {
    struct Case {
        const char* file;
        // The operation; it returns what it showed, for the cases in which the program goes on.
        std::function<std::string()> run;
        bool fatal;                         // ends the program with the I/O error, the file named
        const char* notice;                 // else what it shows, the reason in place of %s
        const char* folderNotice = nullptr; // what it shows for a folder, when that differs
    };
    const Case cases[] = {
        {"VEKTNC.CFG", [&] { return LoadTerminalConfig(ctx), std::string(); }, true, ""},
        {"Autocmd.Tnc", [&] { return LoadAutoCommands(ctx), std::string(); }, true, ""},
        {"VEKTNC.MAC", [&] { return LoadMacros(ctx), std::string(); }, true, ""},
        {"VEKTNC.DIR", [&] { return ConnectsDirectory(ctx), std::string(); }, true, ""},
        {"QSOLOG.VEK",
         [&] {
             keys.type("bob\rw1aw\r\r\r\r");
             return QsoLogger(ctx), std::string();
         },
         true, ""},
        {"STATION.DAT", [&] { return ListStations(ctx), std::string(); }, true, ""},
        // A connect report looks the station up; the connection goes on without a name.
        {"STATION.DAT",
         [&] {
             for (char c : std::string_view("*** CONNECTED to W1AW\r"))
                 ProcessReceivedByte(ctx, static_cast<std::uint8_t>(c));
             return shown(" STATION.DAT is");
         },
         false, " STATION.DAT is a FIFO or a device, not a file.",
         " STATION.DAT is a folder, not a file of stations."},
        {"STATION.NEW",
         [&] {
             writeFile("STATION.DAT", std::string(21, ' '));
             keys.type("Dw1aw\r");
             StationIdOptions(ctx);
             return shown(" STATION.DAT not changed");
         },
         false, " STATION.DAT not changed: %s"},
        {"MAR05.LOG",
         [&] {
             ToggleLog(ctx);
             return shown("*** Log file");
         },
         false, "*** Log file MAR05.LOG: %s - log not opened"},
        {"CAP.TXT",
         [&] {
             keys.type("cap.txt\ry");
             ToggleCapture(ctx);
             return shown("*** Capture file");
         },
         false, "*** Capture file CAP.TXT: %s - capture not opened"},
        // The picked file is put in the place of another kind before it is opened.
        {"SEND.TXT",
         [&] {
             std::filesystem::rename("SEND.TXT", "picked");
             writeFile("SEND.TXT", "a line\r\n");
             keys.then([] {
                     std::filesystem::remove("SEND.TXT");
                     std::filesystem::rename("picked", "SEND.TXT");
                 })
                 .press('\r');
             SendTextFile(ctx);
             return shown("*** SEND.TXT");
         },
         false, "*** SEND.TXT Cannot be read: %s"},
    };
    for (const Kind kind : {Kind::Fifo, Kind::Folder}) {
        const int error = kind == Kind::Fifo ? ENXIO : EISDIR;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) +
                         (kind == Kind::Fifo ? " as a FIFO" : " as a folder"));
            makeInPlace(kind, c.file);
            const ChildOutcome outcome =
                RunInChild([&] { std::fputs(c.run().c_str(), stderr); }, std::chrono::seconds(5));
            if (!outcome.finished) {
                ADD_FAILURE() << "the program waits for the file's other end";
            } else if (c.fatal) {
                EXPECT_EQ(outcome.exitCode, error);
                EXPECT_NE(outcome.errorOutput.find("I/O error " + std::to_string(error) + ": " +
                                                   c.file + ": " + std::strerror(error)),
                          std::string::npos)
                    << outcome.errorOutput;
            } else {
                EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput;
                std::string notice =
                    kind == Kind::Folder && c.folderNotice ? c.folderNotice : c.notice;
                if (const std::size_t at = notice.find("%s"); at != std::string::npos)
                    notice.replace(at, 2, std::strerror(error));
                EXPECT_TRUE(outcome.errorOutput.starts_with(notice)) << outcome.errorOutput;
            }
            std::filesystem::remove_all(c.file);
            std::filesystem::remove("STATION.DAT");
        }
    }
}

} // namespace vektnc
