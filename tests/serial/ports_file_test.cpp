// SPDX-License-Identifier: GPL-2.0-or-later
// The ports file: which device each COM port opens, its faults named by file and line, and the
// order VEKTNC_COMn, the file, /dev/ttyS(n-1).

#include "platform/com_ports/ports_file.h"
#include "scoped_environment.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>

namespace vektnc {

namespace {
namespace fs = std::filesystem;

class PortsFileTest : public ::testing::Test {
protected:
    // The text is written in binary, so carriage returns and a missing last line end reach the
    // reader unchanged. The unnamed stream is destroyed at the end of its statement, which flushes
    // and closes the file before it is read. Opening it again replaces the old text, so a loop can
    // call this once per case.
    PortsFile read(const std::string& text) const {
        std::ofstream(file, std::ios::binary) << text;
        return ReadPortsFile(file);
    }

    // Members are initialised in the order they are declared: the folder first, then its path,
    // then the file name built from that path. Keep them in this order.
    const TempFolder temp{"vektnc-ports"};
    const fs::path dir = temp.path();
    const std::string file = (dir / "ports").string();
};

TEST_F(PortsFileTest, NamesEachPortsDeviceAroundCommentsAndSpaces) {
    const PortsFile ports = read("# the station's ports\n"
                                 "COM1 = /dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0\n"
                                 "\n"
                                 "   com3=/dev/ttyUSB1   # lower case, no spaces\r\n"
                                 "COM4\t=\tRFC2217://pi.local:2000\n"
                                 "COM5 = agw://localhost\n"
                                 "COM6 = kiss://127.0.0.1:8001/3\n"
                                 "COM7 = KISS:/dev/ttyACM0@57600\n"
                                 "COM8 = tcp://[2001:db8::1]:4001"); // no line end at the end
    ASSERT_FALSE(ports.error) << ports.error->text();
    EXPECT_TRUE(ports.found);
    const PortsTable expected = {"/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0",
                                 "",
                                 "/dev/ttyUSB1",
                                 "RFC2217://pi.local:2000",
                                 "agw://localhost",
                                 "kiss://127.0.0.1:8001/3",
                                 "KISS:/dev/ttyACM0@57600",
                                 "tcp://[2001:db8::1]:4001"};
    EXPECT_EQ(ports.devices, expected);
}

TEST_F(PortsFileTest, FaultIsNamedByFileAndLineAndNothingOfTheFileCounts) {
    const std::pair<const char*, std::string> cases[] = {
        {"COM1 = /dev/ttyUSB0\nCOM2 /dev/ttyUSB1\n",
         ":2: 'COMn = device' expected, found 'COM2 /dev/ttyUSB1'"},
        {"COM9 = /dev/ttyUSB0\n", ":1: 'COM9' is not a port: COM1 to COM8"},
        {"COM0 = /dev/ttyUSB0\n", ":1: 'COM0' is not a port: COM1 to COM8"},
        {"LPT1 = /dev/lp0\n", ":1: 'LPT1' is not a port: COM1 to COM8"},
        {"# none yet\nCOM2 =\n", ":2: no device after '='"},
        {"COM2 = /dev/ttyUSB0 /dev/ttyUSB1\n",
         ":1: one device expected, found '/dev/ttyUSB0 /dev/ttyUSB1'"},
        {"COM2 = ttyUSB0\n",
         ":1: 'ttyUSB0' is not a device: a path from /, rfc2217://HOST:PORT, tcp://HOST:PORT, "
         "agw://HOST[:PORT], kiss://HOST:PORT[/N] or kiss:DEVICE[@BAUD]"},
        // A network name is checked whole when the file is read, in any case of its scheme.
        {"COM1 = /dev/ttyUSB0\nCOM2 = RFC2217://127.0.0.1\n",
         ":2: 'RFC2217://127.0.0.1': no port; the form is rfc2217://HOST:PORT"},
        {"COM3 = rfc2217://[::1:20\n",
         ":1: 'rfc2217://[::1:20': the IPv6 address has no closing ']'; the form is "
         "rfc2217://HOST:PORT"},
        {"COM4 = kiss://pi:8001/16\n",
         ":1: 'kiss://pi:8001/16': the KISS port must be a number from 0 to 15; the form is "
         "kiss://HOST:PORT[/N]"},
        {"COM1 = /dev/ttyUSB0\n\nCOM1 = /dev/ttyUSB1\n", ":3: COM1 named again (first on line 1)"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const PortsFile ports = read(text);
        ASSERT_TRUE(ports.error);
        EXPECT_EQ(ports.error->text(), file + message);
        EXPECT_EQ(ports.devices, PortsTable{}) << "a faulty file names no device";
    }
}

TEST_F(PortsFileTest, ALongTextIsCutInTheFaultALongFileIsRefused) {
    // 61440 letters and the five of '/dev/' keep each of these files below 65536 bytes, so the
    // fault is about the line and not about the length of the file.
    const std::string device = "/dev/" + std::string(60 * 1024, 'x');
    const std::string line = "COM1 " + device;
    const std::pair<std::string, std::string> cases[] = {
        {"COM1 = " + device + " /dev/ttyS0\n",
         "one device expected, found '" + device.substr(0, 80)},
        {line + "\n", "'COMn = device' expected, found '" + line.substr(0, 80)},
        {"COM1 = tcp://" + std::string(60 * 1024, 'h') + "\n", "'tcp://" + std::string(74, 'h')},
    };
    for (const auto& [text, start] : cases) {
        const PortsFile ports = read(text);
        ASSERT_TRUE(ports.error);
        // The four extra characters are the closing quote and the three dots, which proves that
        // the cut falls exactly where the expected start ends.
        EXPECT_EQ(ports.error->reason.substr(0, start.size() + 4), start + "'...");
        EXPECT_LT(ports.error->reason.size(), 200u);
    }
    // The comment line alone is 65538 bytes with its '#' and line end, so the good COM1 line after
    // it cannot save the file.
    const PortsFile tooLong = read("#" + std::string(64 * 1024, '-') + "\nCOM1 = /dev/ttyUSB0\n");
    ASSERT_TRUE(tooLong.error);
    EXPECT_EQ(tooLong.error->text(), file + ": longer than 65536 bytes: not a ports file");
    EXPECT_EQ(tooLong.devices, PortsTable{});
    // 65535 signs and a line end make exactly 65536 bytes: the limit itself is still allowed.
    EXPECT_FALSE(read(std::string(64 * 1024 - 1, '#') + "\n").error) << "the most a file holds";
}

TEST_F(PortsFileTest, MissingFileNamesNoneWhatIsNoFileIsAFault) {
    // A file that does not exist is an ordinary case, told by found being false and not by an
    // error.
    const PortsFile missing = ReadPortsFile((dir / "none").string());
    EXPECT_FALSE(missing.found);
    EXPECT_FALSE(missing.error);

    fs::create_directory(dir / "folder");
    const PortsFile folder = ReadPortsFile((dir / "folder").string());
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->text(), (dir / "folder").string() + ": Is a directory");

    // A FIFO in its place would hold a plain open until a writer came: it is refused at once.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    // The launch policy forces a second thread. Without it the call could be deferred, and the
    // wait would then report that instead of ready.
    auto fifo = std::async(std::launch::async, [this] { return ReadPortsFile(file); });
    ASSERT_EQ(fifo.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "hangs";
    const PortsFile ports = fifo.get();
    ASSERT_TRUE(ports.error);
    EXPECT_EQ(ports.error->text(), file + ": not a regular file");
}

TEST(PortsFilePath, XdgConfigHomeElseHome) {
    struct Case {
        const char* config;
        const char* home;
        const char* path;
    };
    // A null pointer stands for a variable that is not set. With neither variable there is no
    // place to look, and the path is empty.
    const Case cases[] = {
        {"/cfg", "/home/op", "/cfg/vektnc/ports"},
        {"relative", "/home/op", "/home/op/.config/vektnc/ports"}, // not absolute: not one
        {"", "/home/op", "/home/op/.config/vektnc/ports"},
        {nullptr, "/home/op", "/home/op/.config/vektnc/ports"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", c.config);
        environment.set("HOME", c.home);
        EXPECT_EQ(PortsFilePath(), c.path) << (c.config ? c.config : "(unset)");
    }
}

TEST(EnvironmentDeviceFault, TheFirstVariableThatNamesNoDeviceWithWhy) {
    ScopedEnvironment environment;
    // All eight are cleared first, so that what the tester's own shell has set cannot change the
    // result.
    for (int port = 1; port <= 8; ++port)
        environment.set(("VEKTNC_COM" + std::to_string(port)).c_str(), nullptr);
    EXPECT_FALSE(EnvironmentDeviceFault());
    environment.set("VEKTNC_COM1", "/dev/ttyUSB0");
    environment.set("VEKTNC_COM2", "");
    environment.set("VEKTNC_COM3", "Tcp://pi:2000");
    environment.set("VEKTNC_COM4", "agw://pi");
    EXPECT_FALSE(EnvironmentDeviceFault());
    // COM6 and COM7 are both faulty here. The lower number is the one reported, with the same
    // reason the ports file would give for that name.
    environment.set("VEKTNC_COM6", "RFC2217://127.0.0.1");
    environment.set("VEKTNC_COM7", "ttyUSB0");
    const auto fault = EnvironmentDeviceFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text(),
              "VEKTNC_COM6: 'RFC2217://127.0.0.1': no port; the form is rfc2217://HOST:PORT");
}

TEST(ComDeviceName, EnvironmentThenPortsFileThenTheSerialPort) {
    ScopedEnvironment environment;
    environment.set("VEKTNC_COM1", "/dev/ttyACM0");
    environment.set("VEKTNC_COM2", ""); // empty: as if unset
    environment.set("VEKTNC_COM3", nullptr);
    // Entries 0 and 1 are COM1 and COM2; the rest stay empty. COM1 is named in both places and the
    // environment wins, COM2 falls through to the file, and COM3, named in neither, becomes
    // /dev/ttyS2.
    PortsTable file;
    file[0] = "/dev/ttyUSB0";
    file[1] = "rfc2217://pi:2000";
    EXPECT_EQ(ComDeviceName(1, file), "/dev/ttyACM0");
    EXPECT_EQ(ComDeviceName(2, file), "rfc2217://pi:2000");
    EXPECT_EQ(ComDeviceName(3, file), "/dev/ttyS2");
    EXPECT_EQ(ComDeviceName(8, {}), "/dev/ttyS7");
}

} // namespace

} // namespace vektnc
