// SPDX-License-Identifier: GPL-2.0-or-later
// The software TNC beside the local line, in one run: a vektnc on a serial line fed monitored
// traffic as a KPC-3 sends it, and two vektncs whose TNC is the program's own: one over a
// software modem's AGW port (agw://), a fake modem here sending the same traffic as raw heard
// frames, and one over a KISS TNC's TCP port (kiss://), a fake TNC sending the same frames as
// KISS data frames; the program's KPC-3 turns both into the same monitor lines. All three fed
// together, each in an 80 x 25 terminal drained as it goes:
//   - idle (nothing heard) for a while: wake-ups per second (voluntary context switches of all
//     threads); the software TNC adds none of its own;
//   - fed: CPU per received byte (the line's bytes; the AGW or KISS stream's for the software
//     TNC) and per monitored line, wake-ups per second;
//   - peak resident memory (VmHWM): the software TNC's at most 0.5 MB (512 kB) above the local
//     line's;
//   - KISS no worse than AGW: idle wake-ups and CPU per line.
//
//   bench_software_tnc [seconds=20] [lines per second=17] [idle seconds=10]

#include "kiss/kiss.h"
#include "platform/soft_tnc/agw_frame.h"
#include "whole_program.h"

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace vektnc;
using namespace bench;

namespace {

struct Figures {
    double cpuMsPerSecond = 0, wakeupsPerSecond = 0, idleWakeupsPerSecond = 0;
    double cpuUsPerByte = 0, cpuUsPerLine = 0;
    long peakKb = 0, anonymousKb = 0, fileKb = 0;
};

// One monitored line's frame: N0KN-n>APRS,WIDE2-1 UI with the text of MonitorLines.
std::string addressField(const std::string& call, int ssid, bool last) {
    std::string field;
    for (std::size_t i = 0; i < 6; ++i)
        field.push_back(static_cast<char>((i < call.size() ? call[i] : ' ') << 1));
    field.push_back(static_cast<char>(0x60 | ssid << 1 | (last ? 1 : 0)));
    return field;
}

std::string infoOf(std::size_t n) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "!3902.15N/09434.71W- line %06zu", n);
    return std::string(text, static_cast<std::size_t>(length));
}

// The AX.25 frame as heard, without its FCS.
std::string heardFrame(std::size_t n) {
    return addressField("APRS", 0, false) + addressField("N0KN", static_cast<int>(n % 16), false) +
           addressField("WIDE2", 1, true) + "\x03\xF0" + infoOf(n);
}

std::string agwFrame(std::size_t n) {
    std::string wire;
    AppendAgwFrame(wire, 'K', "N0KN-" + std::to_string(n % 16), "APRS",
                   std::string(1, '\0') + heardFrame(n)); // the modem's own byte ahead
    return wire;
}

std::string kissFrame(std::size_t n) {
    std::string wire;
    AppendKissFrame(0, heardFrame(n), wire);
    return wire;
}

// What a peer answers to the bytes the program sent it.
using Answerer = std::function<std::string(std::span<const std::uint8_t> bytes)>;

// The AGW modem: the registration answered, the frames outstanding answered with none.
Answerer agwModemAnswers() {
    return [reader = std::make_shared<AgwReader>()](std::span<const std::uint8_t> bytes) {
        std::string answers;
        reader->feed(bytes, [&](const AgwFrame& frame) {
            if (frame.kind == 'X') AppendAgwFrame(answers, 'X', frame.from, "", "\x01");
            if (frame.kind == 'Y')
                AppendAgwFrame(answers, 'Y', frame.from, frame.to, std::string(4, '\0'));
        });
        return answers;
    };
}

// The KISS TNC: the parameter commands taken without a word, as a TNC does.
Answerer kissTncAnswers() {
    return [](std::span<const std::uint8_t>) { return std::string(); };
}

// A software TNC's far end on a loopback port: the first connection's bytes answered by
// `answers`, and heard frames sent when the feed asks.
class FakePeer {
public:
    FakePeer(std::string scheme, Answerer answers)
        : scheme_(std::move(scheme)), answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            Fail("the fake peer cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakePeer() {
        stop_ = true;
        thread_.join();
        if (client_ >= 0) ::close(client_);
        ::close(listener_);
    }
    std::string url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
    // Sends bytes to the connected program (from the feeding thread).
    void send(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(client_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) Fail("the program left the fake peer");
            at += static_cast<std::size_t>(n);
        }
    }
    std::size_t streamed() const { return streamed_; }
    void count(std::size_t bytes) { streamed_ += bytes; }

private:
    void serve() {
        pollfd listen{listener_, POLLIN, 0};
        while (!stop_ && ::poll(&listen, 1, 50) <= 0) {}
        if (stop_) return;
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        while (!stop_) {
            pollfd watch{client_, POLLIN, 0};
            if (::poll(&watch, 1, 50) <= 0) continue;
            std::uint8_t bytes[4096];
            const ssize_t n = ::read(client_, bytes, sizeof bytes);
            if (n <= 0) return;
            const std::string answers =
                answers_(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)));
            if (!answers.empty()) send(answers);
        }
    }

    std::string scheme_;
    Answerer answers_;
    int listener_ = -1, client_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> streamed_{0};
    std::thread thread_;
};

// vektnc started on the software TNC at `device`, past the build-age notice to the TNC's
// answers to the priming (the local line's, StartVektnc, has no TNC that answers).
std::unique_ptr<Child> startOnSoftTnc(Rig& rig, const StationFolder& station,
                                      const std::string& device, const std::string& config) {
    auto child =
        std::make_unique<Child>(Wrapped({VektncProgram(), "/NOCQ"}), station.dir(),
                                EnvironmentWith({"VEKTNC_COM1=" + device, "TERM=xterm-256color",
                                                 "XDG_CONFIG_HOME=" + config}),
                                rig.screen().slave(), InTmux());
    if (!rig.pumpUntil([&] { return rig.shown.contains("Press ENTER to continue"); }, 10000))
        Fail("vektnc showed no build-age notice");
    rig.typeKeys("\r");
    if (!rig.pumpUntil([&] { return rig.shown.contains("CSTAMP"); }, 10000))
        Fail("the software TNC did not answer the priming");
    rig.pumpFor(3500); // the title box
    if (!child->running()) Fail("vektnc ended");
    return child;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int linesPerSecond = argc > 2 ? std::atoi(argv[2]) : 17;
    const double idleSeconds = argc > 3 ? std::atof(argv[3]) : 10.0;
    const std::size_t lines = static_cast<std::size_t>(seconds * linesPerSecond);

    // The local line's traffic: the same lines the modem's frames carry, as a KPC-3 shows them.
    std::string traffic;
    for (std::size_t n = 0; n < lines; ++n)
        traffic += "N0KN-" + std::to_string(n % 16) + ">APRS,WIDE2-1:\r\n" + infoOf(n) + "\r\n";
    const int rate = static_cast<int>(static_cast<double>(traffic.size()) / seconds);

    struct SoftLine {
        SoftLine(std::string name, Answerer answers, std::string (*frameOf)(std::size_t n))
            : name(name), peer(std::move(name), std::move(answers)), frameOf(frameOf) {}
        std::string name;
        FakePeer peer;
        std::string (*frameOf)(std::size_t n);
        Rig rig;
        StationFolder station;
        std::unique_ptr<Child> child;
        Figures figures;
        ProcessUsage before;
    };
    Rig localRig;
    StationFolder localStation;
    std::unique_ptr<Child> local = StartVektnc(localRig, localStation);
    Figures localFigures;
    SoftLine soft[] = {{"agw", agwModemAnswers(), agwFrame}, {"kiss", kissTncAnswers(), kissFrame}};
    for (SoftLine& line : soft)
        line.child =
            startOnSoftTnc(line.rig, line.station, line.peer.url(), line.station.dir() + "/config");

    // Idle: nothing heard, every terminal drained.
    {
        const ProcessUsage localBefore = UsageOf(local->pid());
        for (SoftLine& line : soft) line.before = UsageOf(line.child->pid());
        const auto start = Clock::now();
        std::vector<std::thread> pumps;
        for (SoftLine& line : soft)
            pumps.emplace_back([&] { line.rig.pumpFor(static_cast<int>(idleSeconds * 1000)); });
        localRig.pumpFor(static_cast<int>(idleSeconds * 1000));
        for (std::thread& pump : pumps) pump.join();
        const double wall = Seconds(Clock::now() - start);
        localFigures.idleWakeupsPerSecond =
            static_cast<double>(UsageOf(local->pid()).voluntary - localBefore.voluntary) / wall;
        for (SoftLine& line : soft)
            line.figures.idleWakeupsPerSecond =
                static_cast<double>(UsageOf(line.child->pid()).voluntary - line.before.voluntary) /
                wall;
    }

    // Fed together: the local line in 16-byte writes at the rate the lines make, each software
    // TNC's peer a frame a line at the same moments.
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    const ProcessUsage localBefore = UsageOf(local->pid());
    for (SoftLine& line : soft) line.before = UsageOf(line.child->pid());
    std::vector<std::thread> feeds;
    for (SoftLine& line : soft)
        feeds.emplace_back([&] {
            const auto interval = std::chrono::duration<double>(1.0 / linesPerSecond);
            for (std::size_t n = 0; n < lines; ++n) {
                const auto due =
                    start + std::chrono::duration_cast<Clock::duration>(interval * double(n));
                while (Clock::now() < due) {
                    const auto left =
                        std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
                    line.rig.pump(static_cast<int>(std::max<long long>(0, left.count())));
                }
                const std::string frame = line.frameOf(n);
                line.peer.send(frame);
                line.peer.count(frame.size());
            }
            line.rig.pumpFor(300);
        });
    FeedPaced(localRig, traffic, rate, start);
    for (std::thread& feed : feeds) feed.join();
    const double wall = Seconds(Clock::now() - start);
    const ProcessUsage localAfter = UsageOf(local->pid());
    const auto fill = [&](Figures& f, const ProcessUsage& before, const ProcessUsage& after,
                          std::size_t bytes) {
        const double cpu = after.cpuSeconds - before.cpuSeconds;
        f.cpuMsPerSecond = cpu * 1e3 / wall;
        f.wakeupsPerSecond = static_cast<double>(after.voluntary - before.voluntary) / wall;
        f.cpuUsPerByte = cpu * 1e6 / static_cast<double>(bytes);
        f.cpuUsPerLine = cpu * 1e6 / static_cast<double>(lines);
        f.peakKb = after.peakResidentKb;
        f.anonymousKb = after.anonymousKb;
        f.fileKb = after.fileKb;
    };
    fill(localFigures, localBefore, localAfter, traffic.size());
    for (SoftLine& line : soft)
        fill(line.figures, line.before, UsageOf(line.child->pid()), line.peer.streamed());

    std::printf("Software TNC beside the local line: %zu monitored lines at %d a second (%d B/s on "
                "the line), %.0f s idle first\n",
                lines, linesPerSecond, rate, idleSeconds);
    const auto print = [](const char* name, const Figures& f) {
        std::printf("  %-6s idle %5.2f wake-ups/s; fed %6.2f ms CPU/s, %6.1f wake-ups/s, %5.2f us "
                    "CPU per byte, %6.1f us per line; peak %ld kB (now %ld kB own, %ld kB of "
                    "files)\n",
                    name, f.idleWakeupsPerSecond, f.cpuMsPerSecond, f.wakeupsPerSecond,
                    f.cpuUsPerByte, f.cpuUsPerLine, f.peakKb, f.anonymousKb, f.fileKb);
    };
    print("local", localFigures);
    for (const SoftLine& line : soft) print(line.name.c_str(), line.figures);
    // Idle: no more than a wake-up every two seconds beyond the local line's (measuring noise).
    bool met = true;
    for (const SoftLine& line : soft) {
        const long extraKb = line.figures.peakKb - localFigures.peakKb;
        const double extraIdle =
            line.figures.idleWakeupsPerSecond - localFigures.idleWakeupsPerSecond;
        const bool shown = line.rig.shown.contains(infoOf(lines - 1));
        std::printf("  %s - local: idle %+.2f wake-ups/s, peak %+ld kB (target <= 512 kB); %s / "
                    "local CPU per line %.2fx; last line shown: %s\n",
                    line.name.c_str(), extraIdle, extraKb, line.name.c_str(),
                    line.figures.cpuUsPerLine / localFigures.cpuUsPerLine, shown ? "yes" : "NO");
        met = met && extraKb <= 512 && extraIdle <= 0.5 && shown;
    }
    // KISS no worse than AGW: the same measuring noise on idle wake-ups; CPU per line of the two
    // differs by up to a tenth either way from run to run, so a fifth.
    const Figures &agw = soft[0].figures, &kiss = soft[1].figures;
    const double idleOverAgw = kiss.idleWakeupsPerSecond - agw.idleWakeupsPerSecond;
    const double cpuOverAgw = kiss.cpuUsPerLine / agw.cpuUsPerLine;
    std::printf("  kiss - agw: idle %+.2f wake-ups/s (target <= +0.5), CPU per line %.2fx (target "
                "<= 1.20x)\n",
                idleOverAgw, cpuOverAgw);
    met = met && idleOverAgw <= 0.5 && cpuOverAgw <= 1.20;
    const auto cell = [](const Figures& f) {
        return Format("%.2f, %.1f us, %ld kB", f.idleWakeupsPerSecond, f.cpuUsPerLine, f.peakKb);
    };
    TableRow("Software TNC (agw, kiss) beside the local line: idle wake-ups/s, CPU per line, peak",
             {cell(localFigures), cell(agw), cell(kiss)});
    std::printf("targets %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
