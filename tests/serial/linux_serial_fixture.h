// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The COM driver on the real back end for the tests: a pseudo-terminal's far end, the driver
// on a symbolic link to its line in a folder of the test's own (which also holds the lock
// files), and the waits the main loop makes.

#include "com/com_driver.h"
#include "driver_reader.h"
#include "platform/com_ports/linux_serial.h"
#include "platform/events/wake_event.h"
#include "pseudo_terminal.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>

namespace vektnc {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Process CPU time, in milliseconds, used while `idle` runs.
inline double CpuMsDuring(const std::function<void()>& idle) {
    const auto cpu = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    const double before = cpu();
    idle();
    return cpu() - before;
}

class LinuxSerialTest : public ::testing::Test {
protected:
    LinuxSerialTest() {
        link = (dir / "tnc").string();
        fs::create_symlink(pty->slavePath(), link);
        fs::create_directory(dir / "lock");
        places.lockDirectory = (dir / "lock").string();
    }
    ~LinuxSerialTest() override {
        com.reset();
        backend.reset();
    }

    LinuxSerialOptions options(std::function<std::string(int)> devicePath) const {
        LinuxSerialOptions options;
        options.devicePath = std::move(devicePath);
        options.places = places;
        options.reconnectMs = 100;
        return options;
    }
    // Why COM 1 on `path` does not open in a driver of its own; none when it opens.
    std::optional<OpenFailure> failureAt(const std::string& path) const {
        LinuxSerialBackend other(options([path](int) { return path; }));
        ComDriver driver(other);
        if (driver.comOpen(1, ComKindInternal)) return std::nullopt;
        return other.openFailure(1).value_or(OpenFailure{});
    }
    bool opensAt(const std::string& path) const { return !failureAt(path); }

    // The driver on `path` (the symbolic link, as a USB adapter's /dev/serial/by-id name
    // would be).
    void start(FlowControl flow = FlowControl::None, ModemLineControl modemLines = {},
               std::string path = {}) {
        LinuxSerialOptions settings =
            options([path = path.empty() ? link : path](int) { return path; });
        if (modemLines) settings.modemLines = std::move(modemLines);
        settings.flow = flow;
        backend = std::make_unique<LinuxSerialBackend>(settings);
        com = std::make_unique<ComDriver>(*backend);
    }
    void openLine(FlowControl flow = FlowControl::None) {
        start(flow);
        ASSERT_TRUE(com->comOpen(1, ComKindInternal));
        com->comSetParams(1, 9600, 8, 1, 'N');
    }

    std::string readFromDriver(std::size_t count, std::chrono::milliseconds quiet = 3000ms) {
        return ReadFromDriver(*com, count, quiet);
    }
    std::optional<std::string> waitForNotice(std::chrono::milliseconds limit = 5s) {
        return WaitForNotice(*com, limit);
    }

    termios lineSettings(const PseudoTerminal& end) const {
        termios settings{};
        tcgetattr(end.master(), &settings);
        return settings;
    }

    const TempFolder temp{"vektnc-serial"};
    const fs::path dir = temp.path();
    std::string link;
    DevicePlaces places;
    std::unique_ptr<PseudoTerminal> pty = std::make_unique<PseudoTerminal>();
    std::unique_ptr<LinuxSerialBackend> backend;
    std::unique_ptr<ComDriver> com;
};

} // namespace vektnc
