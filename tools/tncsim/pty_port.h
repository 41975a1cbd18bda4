// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The TNC's serial port: the master side of a pseudo-terminal whose slave the terminal opens.

#include "serial_line.h"

#include <string>
#include <string_view>

namespace vektnc::tncsim {

class PtyPort : public LinePort {
public:
    PtyPort(); // ends the program when no pseudo-terminal can be had
    ~PtyPort() override;
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    // A symbolic link at `path` to the slave, replacing an older link; removed at the end.
    bool makeLink(const std::string& path);

    int fd() const { return master_; }
    bool terminalPresent() const override;
    std::size_t write(std::string_view bytes) override;
    std::string read(std::size_t most) override;

private:
    int master_ = -1;
    std::string slavePath_;
    std::string link_;
};

} // namespace vektnc::tncsim
