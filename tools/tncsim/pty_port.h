#pragma once
// The TNC's serial port: the master side of a pseudo-terminal whose slave the terminal opens.
// Output waits in a queue while the terminal does not read (as it would in the TNC) and is
// dropped while no terminal has the line open.

#include <string>
#include <string_view>

namespace tncsim {

class PtyPort {
public:
    PtyPort(); // ends the program when no pseudo-terminal can be had
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    // A symbolic link at `path` to the slave, replacing an older link; removed at the end.
    bool makeLink(const std::string& path);

    int fd() const { return master_; }
    // A terminal has the line open.
    bool terminalPresent() const;
    void write(std::string_view bytes);
    bool pendingOutput() const { return !pending_.empty(); }
    void flush();
    // What the terminal sent; empty when nothing was there.
    std::string read();

private:
    int master_ = -1;
    std::string slavePath_;
    std::string link_;
    std::string pending_;
};

} // namespace tncsim
