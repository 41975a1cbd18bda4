// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/com_ports/ports_file.h"

#include "platform/filesystem/config_folder.h"
#include "platform/filesystem/regular_file.h"
#include "platform/line/device_name.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vektnc {

namespace {
// A ports file is a few lines; anything this long is not one.
constexpr std::size_t MostBytes = 64 * 1024;

// Returns a view into the caller's text, so it must not outlive that text. The '\r' is there for
// files with CRLF line ends, since lines are split at '\n' alone.
std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// The port number of "COMn" in any case; 0 when it is not one of COM1..COM8.
int portOf(std::string_view name) {
    // The length is checked first, so the indexing stays inside the view. The casts matter because
    // toupper() is undefined for a negative char.
    if (name.size() != 4 || std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M' || name[3] < '1' || name[3] > '8')
        return 0;
    return name[3] - '0';
}

// Why a line's device cannot be one; empty when it can.
std::string deviceFault(std::string_view device) {
    if (device.empty()) return "no device after '='";
    // The caller has trimmed the ends, so a blank found here lies inside, as in "/dev/ttyS0
    // /dev/ttyS1".
    if (device.find_first_of(" \t") != std::string_view::npos)
        return "one device expected, found " + QuotedText(device);
    return ParseDeviceName(device).fault;
}

std::string portVariable(int port) {
    return "VEKTNC_COM" + std::to_string(port);
}
} // namespace

std::string PortsFileError::text() const {
    // Line numbers start at 1, which leaves 0 free to mean that no line is to be told.
    return line > 0 ? file + ":" + std::to_string(line) + ": " + reason : file + ": " + reason;
}

std::string PortsFilePath() {
    const std::string folder = ConfigFolderPath();
    return folder.empty() ? folder : folder + "/ports";
}

PortsFile ReadPortsFile(const std::string& path) {
    PortsFile result;
    if (path.empty()) return result;
    std::string text;
    // Asks for one byte more than is allowed, so that a file of exactly 65536 bytes passes and a
    // longer one shows itself by its size.
    const int error = ReadRegularFile(path, MostBytes + 1, text);
    // Only a missing file leaves `found` false; one that is there but cannot be read is found,
    // with an error.
    if (error == ENOENT) return result;
    result.found = true;
    if (error != 0) {
        result.error = PortsFileError{
            path, 0, error == NotRegularFileError ? "not a regular file" : std::strerror(error)};
        return result;
    }
    // Cut, its last line could name another device than the one written.
    if (text.size() > MostBytes) {
        result.error = PortsFileError{
            path, 0, "longer than " + std::to_string(MostBytes) + " bytes: not a ports file"};
        return result;
    }
    // For each port, at index port - 1, the line that named it; 0 until one does.
    std::array<int, 8> namedOn{};
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        // For a last line without '\n' find() gives npos, which min() brings down to the end of
        // the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, end - at);
        // May step one past the end of the text, which ends the loop. It is set before the
        // `continue` below, so blank lines move on too.
        at = end + 1;
        ++number;
        // Without a '#', npos keeps the whole line. A '#' cuts wherever it stands, so a device
        // name in this file cannot hold one.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // Drops the devices taken from earlier lines as well, so a file with one bad line gives
        // none rather than half a table.
        const auto fail = [&](std::string reason) {
            result.error = PortsFileError{path, number, std::move(reason)};
            result.devices = {};
        };
        // The first '=' divides the line; later ones stay in the device name.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            fail("'COMn = device' expected, found " + QuotedText(line));
            return result;
        }
        const std::string_view name = trimmed(line.substr(0, equals));
        const std::string_view device = trimmed(line.substr(equals + 1));
        const int port = portOf(name);
        if (port == 0) {
            fail(QuotedText(name) + " is not a port: COM1 to COM8");
            return result;
        }
        if (const std::string fault = deviceFault(device); !fault.empty()) {
            fail(fault);
            return result;
        }
        int& first = namedOn[static_cast<std::size_t>(port - 1)];
        if (first != 0) {
            fail("COM" + std::to_string(port) + " named again (first on line " +
                 std::to_string(first) + ")");
            return result;
        }
        first = number;
        result.devices[static_cast<std::size_t>(port - 1)] = std::string(device);
    }
    return result;
}

std::optional<PortsFileError> EnvironmentDeviceFault() {
    for (int port = 1; port <= 8; ++port) {
        const char* value = std::getenv(portVariable(port).c_str());
        // Set but empty counts as not set, as in ComDeviceName().
        if (value == nullptr || *value == '\0') continue;
        std::string fault = ParseDeviceName(value).fault;
        if (!fault.empty()) return PortsFileError{portVariable(port), 0, std::move(fault)};
    }
    return std::nullopt;
}

std::string ComDeviceName(int port, const PortsTable& portsFile) {
    const char* value = std::getenv(portVariable(port).c_str());
    // The variable's value is returned unchecked; EnvironmentDeviceFault() is what tells of a bad
    // one.
    if (value != nullptr && *value != '\0') return value;
    // The range is checked before indexing, and an empty entry falls through to the default: port
    // 3 gives "/dev/ttyS2".
    if (port >= 1 && port <= static_cast<int>(portsFile.size()) &&
        !portsFile[static_cast<std::size_t>(port - 1)].empty())
        return portsFile[static_cast<std::size_t>(port - 1)];
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace vektnc
