// SPDX-License-Identifier: GPL-2.0-or-later
#include "soft_modems.h"

#include "agw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace vektnc {

namespace {

using Clock = std::chrono::steady_clock;

// Runs a pair of Direwolf modems over a private PulseAudio server for the tests. The constructor
// makes the folders, picks four free ports and writes the configuration; no program runs until
// start(). That brings up the sound server, then each modem, then sends a probe frame each way,
// and stops at the first step that fails. Each step reports by a string, empty for success, or by
// a bool, and start() adds the ends of the logs. Commands reach the private server through the
// words of soundEnvironment(), and the destructor ends the modems before the server.
bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        // Without a further colon find() gives npos, which min() turns into the end of the string.
        // For "/usr/bin:/bin" the parts end at 8 and 13; `at` then becomes 14, past the size of
        // 13, and the loop stops.
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        if (::access((dirs.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// Whether a TCP port on every address (as Direwolf listens) is free just now.
bool portFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // The bind is only a test: the socket is closed again before the answer is returned, so the
    // port is not reserved for the modem.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// Four ports in a row that are free, below the kernel's ephemeral range (32768 on) and so below
// Direwolf's limit: a port that an outgoing connection may take meanwhile would send Direwolf
// to its default port.
std::array<int, 4> freePorts() {
    // The process ID is mixed with the clock so that test programs started together draw different
    // ports.
    std::mt19937 random(static_cast<unsigned>(::getpid()) * 2654435761u ^
                        static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> base(2500, 8000);
    for (;;) {
        // The first port is a multiple of 4 from 10000 to 32000, so the highest of any four is
        // 32003. Two draws give either the same four ports or four quite different ones, never a
        // partial overlap.
        const int first = base(random) * 4;
        if (portFree(first) && portFree(first + 1) && portFree(first + 2) && portFree(first + 3))
            return {first, first + 1, first + 2, first + 3};
    }
}

std::string tailOf(const std::string& path, std::size_t bytes = 1500) {
    const std::string text = ReadFile(path);
    return text.size() <= bytes ? text : text.substr(text.size() - bytes);
}

bool waitUntil(const std::function<bool()>& ready, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // The condition is tried before the deadline is looked at, so it runs at least once. A slow
    // condition may overrun `ms`, as the time is checked only between tries.
    while (!ready()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

bool SoftModemsAvailable() {
    return onPath("direwolf") && onPath("pulseaudio") && onPath("pactl");
}

// folder_ is declared before the paths, so it exists when they are built from it. The
// configuration comes last because it needs the settings and the ports.
SoftModems::SoftModems(ModemSettings settings)
    : settings_(std::move(settings)), home_(folder_.path() + "/home"),
      runtime_(folder_.path() + "/run"), socket_(runtime_ + "/pulse.sock"), ports_(freePorts()) {
    ::mkdir(home_.c_str(), 0700);
    ::mkdir(runtime_.c_str(), 0700);
    // ALSA looks for this file in HOME, which soundEnvironment() sets to this folder. The "_heard"
    // names are the monitors of the sinks, where what is played into a sink can be recorded.
    std::ofstream(home_ + "/.asoundrc") << "pcm.a2b { type pulse; device a2b }\n"
                                        << "pcm.b2a { type pulse; device b2a }\n"
                                        << "pcm.a2b_heard { type pulse; device a2b.monitor }\n"
                                        << "pcm.b2a_heard { type pulse; device b2a.monitor }\n";
    std::ofstream(folder_.path() + "/sound.pa")
        << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n"
        << "load-module module-null-sink sink_name=a2b rate=48000 channels=1 format=s16le\n"
        << "load-module module-null-sink sink_name=b2a rate=48000 channels=1 format=s16le\n";
    writeModemConfig(A);
    writeModemConfig(B);
}

SoftModems::~SoftModems() {
    // Both modems asked to end at once: each takes about a second and a half.
    for (ChildProgram& modem : modems_)
        if (modem.pid() > 0) ::kill(modem.pid(), SIGTERM);
    // Only now is each modem waited for; waiting in the first loop would add the two endings up.
    for (ChildProgram& modem : modems_) modem.end(SIGTERM);
    // The server goes last, so the modems keep their sound devices until they have ended. The
    // members are destroyed after this body, so the folder is removed only when the programs using
    // it are gone.
    soundServer_.end(SIGTERM);
}

std::vector<std::string> SoftModems::soundEnvironment() const {
    return {"HOME=" + home_, "XDG_RUNTIME_DIR=" + runtime_, "PULSE_SERVER=unix:" + socket_};
}

void SoftModems::writeModemConfig(Modem modem) const {
    const bool a = modem == A;
    std::ofstream config(folder_.path() + (a ? "/modem-a.conf" : "/modem-b.conf"));
    // The input device comes first, then the output: A hears b2a and plays into a2b, B the
    // reverse. Using one sink for both would let a modem hear itself.
    config << "ADEVICE " << (a ? "b2a_heard a2b" : "a2b_heard b2a") << "\n"
           << "ARATE 48000\nACHANNELS 1\nCHANNEL 0\nMYCALL " << modemCall(modem) << "\n"
           << "MODEM 1200\nTXDELAY 30\nTXTAIL 5\nDWAIT 0\nSLOTTIME 5\nPERSIST 255\n"
           << "FRACK " << settings_.frack << "\nRETRY " << settings_.retry << "\n"
           << "MAXFRAME " << settings_.maxframe << "\nPACLEN " << settings_.paclen << "\n"
           << "AGWPORT " << agwPort(modem) << "\nKISSPORT " << kissPort(modem) << "\n";
    for (const std::string& line : settings_.extraLines) config << line << "\n";
}

std::string SoftModems::modemLog(Modem modem) const {
    return ReadFile(folder_.path() + (modem == A ? "/modem-a.log" : "/modem-b.log"));
}

std::string SoftModems::startSoundServer() {
    const std::string log = folder_.path() + "/sound.log";
    // Without PULSE_SERVER: the server would take it for the one it is to reach.
    soundServer_ = ChildProgram(
        ProgramStart({"env", "-u", "PULSE_SERVER", "HOME=" + home_, "XDG_RUNTIME_DIR=" + runtime_,
                      "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "-F",
                      folder_.path() + "/sound.pa", "--log-target=file:" + log})
            .toNull(STDIN_FILENO)
            .appendingTo(STDOUT_FILENO, log)
            .to(STDERR_FILENO, STDOUT_FILENO));
    pid_t pid = soundServer_.pid();
    if (pid <= 0) return "pulseaudio did not start";
    std::vector<std::string> volume = {"env"};
    for (const std::string& word : soundEnvironment()) volume.push_back(word);
    volume.insert(volume.end(), {"pactl", "set-sink-volume", "", "63%"});
    // The socket is there once the server has loaded its modules; pactl then answers.
    for (const char* sink : {"a2b", "b2a"}) {
        // The sink's name is the last word but one, before the volume, and is replaced on each
        // turn.
        volume[volume.size() - 2] = sink;
        const bool set = waitUntil(
            [&] {
                // Each try is a new pactl, as one that finds no server exits with an error. Each
                // sink has ten seconds of its own.
                ChildProgram pactl(
                    ProgramStart(volume).toNull(STDOUT_FILENO).toNull(STDERR_FILENO));
                return pactl.exitCode() == 0;
            },
            10000);
        if (!set) return "the sound server does not answer:\n" + tailOf(log);
    }
    return {};
}

bool SoftModems::startModem(Modem modem) {
    const std::string name = folder_.path() + (modem == A ? "/modem-a" : "/modem-b");
    std::vector<std::string> words = {"env"};
    for (const std::string& word : soundEnvironment()) words.push_back(word);
    words.insert(words.end(), {"direwolf", "-t", "0", "-c", name + ".conf"});
    // The log is appended to, so after a restart modemLog() holds the output of both runs. The
    // configuration file is reused as it stands, which keeps the ports the same.
    modems_[modem] = ChildProgram(ProgramStart(words)
                                      .in(folder_.path())
                                      .toNull(STDIN_FILENO)
                                      .appendingTo(STDOUT_FILENO, name + ".log")
                                      .to(STDERR_FILENO, STDOUT_FILENO));
    AgwClient client;
    // Ready means only that the AGW port takes a connection; whether sound passes is left to
    // probe().
    return modems_[modem].awaitReady([&] { return client.connect(agwPort(modem)); }, 10000);
}

void SoftModems::stopModem(Modem modem) {
    modems_[modem].end(SIGTERM);
}

std::string SoftModems::probe(Modem from, Modem to) {
    AgwClient sender, listener;
    if (!sender.connect(agwPort(from)) || !listener.connect(agwPort(to)))
        return "a modem's AGW port does not answer";
    listener.send('k', "", ""); // raw frames of everything heard
    // The text names the sender, so a late frame of the probe from A cannot pass for the one from
    // B.
    const std::string text = "probe from " + modemCall(from);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // A frame that is lost is followed by another after 2.5 seconds, which makes about twelve
    // tries in the 30 seconds.
    while (Clock::now() < deadline) {
        sender.send('M', modemCall(from), "PROBE", text);
        // A frame of about 40 bytes takes a third of a second on the air, after TXDELAY.
        const auto wait = Clock::now() + std::chrono::milliseconds(2500);
        while (Clock::now() < wait) {
            const std::optional<ReceivedAgwFrame> frame = listener.next(200);
            if (frame && frame->kind == 'K' && frame->data.find(text) != std::string::npos)
                return {};
            if (!listener.connected()) return "the listening modem closed its AGW port";
        }
    }
    return "no probe frame crossed the air from " + modemCall(from) + " to " + modemCall(to);
}

// Once `failure` is set the later steps are skipped. What was started by then keeps running until
// the destructor ends it.
std::string SoftModems::start() {
    std::string failure = startSoundServer();
    if (failure.empty() && !startModem(A)) failure = "modem A did not open its AGW port";
    if (failure.empty() && !startModem(B)) failure = "modem B did not open its AGW port";
    if (failure.empty()) failure = probe(A, B);
    if (failure.empty()) failure = probe(B, A);
    if (failure.empty()) return {};
    return failure + "\n--- modem A:\n" + tailOf(folder_.path() + "/modem-a.log") +
           "\n--- modem B:\n" + tailOf(folder_.path() + "/modem-b.log") + "\n--- sound:\n" +
           tailOf(folder_.path() + "/sound.log");
}

} // namespace vektnc
