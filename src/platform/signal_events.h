#pragma once
// Signals as events for the program's waits. A handler does no work: it records the signal and
// writes a byte to a self-pipe, whose read end every blocking wait polls. The wait that wakes
// then acts in the program's own flow: a termination request (SIGTERM, SIGHUP, SIGINT) ends the
// program through endProgram(128 + signal), so the end hooks run; a resize (SIGWINCH) runs the
// handler the console registered.

#include <csignal>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vektnc {

namespace SignalEvents {

// Readable after a watched signal arrived.
int wakeFd();
// For a wait that found wakeFd() readable, or was interrupted: empties the pipe, then ends the
// program on a termination request, or runs the resize handler after a resize.
void handle();
// Ends the program when a termination request arrived; cheap enough for every pass.
void checkTermination();

void setResizeHandler(std::function<void()> handler);

} // namespace SignalEvents

// Routes signals to SignalEvents while it lives, and puts the previous handlers back after.
class SignalWatch {
public:
    explicit SignalWatch(std::initializer_list<int> signals);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    std::vector<std::pair<int, struct sigaction>> previous_;
};

} // namespace vektnc
