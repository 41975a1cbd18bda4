// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/kiss_line_air.h"

#include "platform/line/device_identity.h"
#include "platform/line/flow_control.h"
#include "platform/network_line/network_device.h"
#include "platform/soft_tnc/soft_tnc_device.h"
#include "platform/soft_tnc/tnc_settings_file.h"

#include <algorithm>
#include <cerrno>

namespace vektnc {

namespace {
// Joins the KISS air to a line that can vanish and return. Each request first brings the air's
// clock up to date through air(), then acts, and most then call flush() to write what was queued.
// Input comes through ready(), which feeds the air and flushes its replies; tick() runs the timers
// and reopens a lost line. A null line_ means the TNC is gone, and nextAttempt_ then holds the
// time of the next try. OpenKissTnc() at the end builds the line, the way to reopen it and the
// wait schedule, and wraps all of it as a device.
constexpr std::size_t ReadChunk = 4096;
// Reads of one readiness at most, so that the terminal's side is served between them.
constexpr int ReadsAtOnce = 8;
} // namespace

KissLineAir::KissLineAir(std::string name, unsigned kissPort, std::unique_ptr<LineDevice> line,
                         Opener reopen, Schedule schedule, MsClock clock)
    : name_(std::move(name)), air_(kissPort), line_(std::move(line)), reopen_(std::move(reopen)),
      schedule_(std::move(schedule)), clock_(std::move(clock)) {
    // The parameters are only queued here and leave with the first flush(). Without a line
    // nextAttempt_ stays -1, so tick() makes no attempt to open one.
    if (line_) air_.tncUp();
}

void KissLineAir::configure(const kpc3::AirSettings& settings) {
    air().configure(settings);
    flush();
}

void KissLineAir::registerCall(std::string_view call) {
    // No flush() here: registering sets the stack's calls and queues nothing for the TNC.
    air().registerCall(call);
}

void KissLineAir::connect(const kpc3::Link& link, const std::vector<std::string>& via) {
    air().connect(link, via);
    flush();
}

void KissLineAir::refuse(const kpc3::Link& link) {
    air().refuse(link);
    flush();
}

void KissLineAir::disconnect(const kpc3::Link& link) {
    air().disconnect(link);
    flush();
}

void KissLineAir::send(const kpc3::Link& link, std::string_view data) {
    air().send(link, data);
    flush();
}

void KissLineAir::sendUnproto(const kpc3::UnprotoFrame& frame) {
    air().sendUnproto(frame);
    flush();
}

void KissLineAir::holdReceived(bool held) {
    air().holdReceived(held);
    flush();
}

std::vector<SoftAir::Watch> KissLineAir::watches() const {
    // With the line gone there is nothing to wait on; the device then wakes by nextDeadline()
    // alone.
    if (!line_) return {};
    // Room to write is asked for according to whether the air has bytes left, since a line that is
    // nearly always writable would otherwise wake the device without end.
    return {{line_->fd(), line_->wantsToWrite(air_.sending())}};
}

// What waits for the TNC, as much as the line takes now.
void KissLineAir::flush() {
    // A reference to the air's own buffer, so erasing here is what marks bytes as sent. If 100
    // bytes wait and the line takes 60, the other 40 move to the front and go next.
    std::string& out = air_.toTnc();
    while (line_ && !out.empty()) {
        const ssize_t n =
            line_->write(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
        if (n <= 0) return; // no room now: the watch waits for it
        out.erase(0, static_cast<std::size_t>(n));
    }
}

void KissLineAir::lose(std::int64_t nowMs) {
    // Closes the line before the retries begin; tncDown() then empties the buffer, so nothing
    // meant for the old stream reaches the new one.
    line_.reset();
    air_.tncDown();
    notices_.push_back("*** Serial device " + name_ + " lost");
    failed_ = 0;
    // The first wait is the schedule's for zero failures: 2000 ms for a network TNC, 1000 ms for a
    // serial one.
    nextAttempt_ = nowMs + schedule_(failed_);
}

void KissLineAir::ready(int fd, bool readable, bool writable, std::int64_t nowMs) {
    // Readiness for a descriptor that is no longer the line's is ignored, as the line may have
    // been lost or replaced since the wait began.
    if (!line_ || fd != line_->fd()) return;
    if (readable) {
        std::uint8_t bytes[ReadChunk];
        for (int i = 0; i < ReadsAtOnce; ++i) {
            const ssize_t n = line_->read(bytes, sizeof bytes);
            if (n > 0) {
                air_.fromTnc(std::string_view(reinterpret_cast<const char*>(bytes),
                                              static_cast<std::size_t>(n)),
                             nowMs);
                if (!line_) return;
                // A short read took what was there: the next readiness brings the rest, with
                // no read that finds nothing.
                if (static_cast<std::size_t>(n) < sizeof bytes) break;
                continue;
            }
            // An interrupted read is tried again but uses up one of the ReadsAtOnce turns, so the
            // loop stays bounded.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // Reached by a read of zero bytes as well as by any error not handled above.
            lose(nowMs); // hung up, or failed
            return;
        }
    }
    // Input alone is reason enough to flush, because the stack may have queued acknowledgements
    // while taking the frames.
    if (writable || readable) flush();
}

void KissLineAir::tick(std::int64_t nowMs) {
    // The link timers run whether or not the line is there, and before any reopening, so what they
    // send while it is gone is dropped by the air.
    air_.tick(nowMs);
    if (!line_ && nextAttempt_ >= 0 && nowMs >= nextAttempt_) {
        OpenFailure failure;
        line_ = reopen_(failure);
        if (line_) {
            // Clears the retry time, which nextDeadline() would otherwise have to tell from a live
            // one; tncUp() then queues all parameters for the flush() at the end.
            nextAttempt_ = -1;
            failed_ = 0;
            air_.tncUp();
            notices_.push_back("*** Serial device " + name_ + " back");
        } else {
            // Counted before asking the schedule: after the first failed attempt a network TNC
            // waits 4000 ms, while a serial one still waits 1000 ms.
            ++failed_;
            nextAttempt_ = nowMs + schedule_(failed_);
        }
    }
    flush();
}

std::int64_t KissLineAir::nextDeadline() const {
    const std::int64_t air = air_.nextDeadline();
    if (line_ || nextAttempt_ < 0) return air;
    // -1 means no deadline and must not enter the minimum, where it would win. With the air at -1
    // and an attempt at 7000 the result is 7000; with the air at 5000 it is 5000.
    return air < 0 ? nextAttempt_ : std::min(air, nextAttempt_);
}

std::optional<std::string> KissLineAir::takeNotice() {
    // Notices leave in the order they arose, one per call, so the caller asks until it gets
    // nothing.
    if (notices_.empty()) return std::nullopt;
    std::string notice = std::move(notices_.front());
    notices_.pop_front();
    return notice;
}

namespace {

// A serial KISS TNC at its speed, eight bits, no parity, no flow control of its own.
std::unique_ptr<LineDevice> openSerialKiss(const DeviceName& device, const DevicePlaces& places,
                                           const ModemLineControl& modemLines,
                                           OpenFailure& failure) {
    std::unique_ptr<SerialDevice> line =
        SerialDevice::open(device.path, places, &failure, modemLines);
    if (!line) return nullptr;
    LineSettings settings;
    settings.baud = device.baud;
    if (!line->apply(settings, FlowControl::None)) {
        // A refused speed may leave errno at 0, which would read as no error, so EINVAL stands in
        // for it.
        failure.error = errno == 0 ? EINVAL : errno;
        failure.reason = "the speed " + std::to_string(device.baud) + " cannot be set";
        return nullptr;
    }
    // Done only after the speed is set; a line that fails above is closed by its owner without
    // reaching this step.
    line->setModemLines(true, true);
    return line;
}

} // namespace

std::unique_ptr<LineDevice> OpenKissTnc(const std::string& name, const DeviceName& device,
                                        const DevicePlaces& places, ModemLineControl modemLines,
                                        const NetworkTimeouts& network, OpenFailure& failure,
                                        int cancelFd) {
    std::unique_ptr<LineDevice> line;
    KissLineAir::Opener reopen;
    KissLineAir::Schedule schedule;
    if (device.kind == DeviceKind::KissTcp) {
        // The connection itself is plain TCP, since the KISS framing is done by KissAir. Only the
        // kind changes; the address stays.
        DeviceName raw = device;
        raw.kind = DeviceKind::RawTcp;
        failure.site = device.address.site;
        line = NetworkDevice::open(raw, network, failure, cancelFd);
        // Captures by value, because the opener is kept by the air and outlives this call. Only
        // the first opening can be cancelled through cancelFd; later ones run without it.
        reopen = [raw, network](OpenFailure& why) -> std::unique_ptr<LineDevice> {
            return NetworkDevice::open(raw, network, why);
        };
        // As a TNC at another site: 2 s, doubling to 32 s.
        schedule = [](int failed) -> std::int64_t { return 2000 << std::clamp(failed, 0, 4); };
    } else {
        line = openSerialKiss(device, places, modemLines, failure);
        if (!line) {
            failure.device = name;
            return nullptr;
        }
        // Opened again only when the same device is back.
        const DeviceIdentity held = *line->identity();
        reopen = [device, places, modemLines,
                  held](OpenFailure& why) -> std::unique_ptr<LineDevice> {
            std::unique_ptr<LineDevice> again = openSerialKiss(device, places, modemLines, why);
            // A different device is closed again as `again` goes out of scope, and tick() counts
            // it as a failed attempt, so the search goes on.
            if (again && !IsSameDevice(held, *again->identity())) {
                why.reason = "another device under that name";
                return nullptr;
            }
            return again;
        };
        // The wait is the same however many attempts have failed.
        schedule = [](int) -> std::int64_t { return 1000; };
    }
    // Only the network branch can get here without a line; the serial one has already returned.
    if (!line) {
        failure.device = name; // the name as given, not only the device under it
        return nullptr;
    }
    auto air =
        std::make_unique<KissLineAir>(name, static_cast<unsigned>(device.kissPort), std::move(line),
                                      std::move(reopen), std::move(schedule));
    // The device takes over the air, and with it the line and the opener. Its settings file is
    // chosen by the name as given.
    return std::make_unique<SoftTncDevice>(std::move(air), TncSettingsFile::forDevice(name));
}

} // namespace vektnc
