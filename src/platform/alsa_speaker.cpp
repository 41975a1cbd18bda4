#include "platform/alsa_speaker.h"

#include "platform/silent_speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace vektnc {

namespace {
constexpr unsigned SampleRate = 48000;
constexpr unsigned BufferUs = 120000;
// Every sound is queued this far ahead of the clock, so that the device never runs dry between
// two tones or rests that follow each other: the next one joins on without a gap.
constexpr unsigned LeadMs = 40;
constexpr std::int16_t Amplitude = 6000; // about a fifth of full scale
constexpr snd_pcm_uframes_t ChunkFrames = 1024;
// A device that takes no samples for this long is taken as gone.
constexpr int StallMs = 3000;

// ALSA reports its troubles on stderr, which would land on the full-screen terminal; a speaker
// that fails falls back to silence instead.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct PcmClose {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmClose>;

// Each tone or rest takes exactly its time on the clock. Its samples go to the device ahead of
// that time, by the lead with which a run of sounds starts; a sound that follows at once on the
// one before is queued right behind it, so that a cue sounds without gaps and keeps its length.
class AlsaSpeaker : public Speaker {
public:
    AlsaSpeaker(PcmHandle pcm, Clock& clock)
        : pcm_(std::move(pcm)), clock_(clock), chunk_(ChunkFrames) {}
    void tone(unsigned hertz, unsigned milliseconds) override { play(hertz, milliseconds); }
    void silence(unsigned milliseconds) override { play(0, milliseconds); }

private:
    void play(unsigned hertz, unsigned milliseconds);
    bool queue(unsigned hertz, unsigned milliseconds);
    bool write(const std::int16_t* samples, snd_pcm_uframes_t frames);

    PcmHandle pcm_;
    Clock& clock_;
    std::vector<std::int16_t> chunk_;
    std::int64_t endMs_ = 0; // when the sound last queued ends on the clock
    bool started_ = false;
    bool lost_ = false;
};

void AlsaSpeaker::play(unsigned hertz, unsigned milliseconds) {
    const std::int64_t now = clock_.monotonicMs();
    const bool joins = started_ && now - endMs_ < static_cast<std::int64_t>(LeadMs);
    if (!lost_ && !joins) {
        // A new run: the device has played out what it had.
        if (snd_pcm_state(pcm_.get()) != SND_PCM_STATE_RUNNING) snd_pcm_prepare(pcm_.get());
        lost_ = !queue(0, LeadMs);
    }
    started_ = true;
    endMs_ = (joins ? endMs_ : now) + milliseconds;
    if (!lost_) lost_ = !queue(hertz, milliseconds);
    const std::int64_t left = endMs_ - clock_.monotonicMs();
    if (left > 0) clock_.delay(static_cast<unsigned>(left));
}

bool AlsaSpeaker::queue(unsigned hertz, unsigned milliseconds) {
    const std::uint64_t frames = std::uint64_t{SampleRate} * milliseconds / 1000;
    for (std::uint64_t done = 0; done < frames;) {
        const auto count =
            static_cast<snd_pcm_uframes_t>(std::min<std::uint64_t>(ChunkFrames, frames - done));
        for (snd_pcm_uframes_t i = 0; i < count; ++i) {
            // High for the first half of every period, low for the second.
            const std::uint64_t halfPeriods = (done + i) * 2 * hertz / SampleRate;
            chunk_[i] = hertz == 0 ? 0 : (halfPeriods % 2 == 0 ? Amplitude : -Amplitude);
        }
        if (!write(chunk_.data(), count)) return false;
        done += count;
    }
    // A run shorter than the buffer does not reach the start threshold by itself.
    if (snd_pcm_state(pcm_.get()) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_.get());
    return true;
}

bool AlsaSpeaker::write(const std::int16_t* samples, snd_pcm_uframes_t frames) {
    snd_pcm_t* pcm = pcm_.get();
    while (frames > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples, frames);
        if (written == -EAGAIN) {
            const int ready = snd_pcm_wait(pcm, StallMs);
            if (ready == 0) return false;
            if (ready < 0 && snd_pcm_recover(pcm, ready, 1) < 0) return false;
            continue;
        }
        if (written < 0) {
            // The device ran dry, or was suspended.
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        samples += written;
        frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
}

PcmHandle openDefaultDevice() {
    snd_lib_error_set_handler(ignoreAlsaError);
    snd_pcm_t* raw = nullptr;
    // Not blocking: a busy device must not hold up the start of the program.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return {};
    return PcmHandle(raw);
}

PcmHandle openDefaultPcm() {
    PcmHandle pcm = openDefaultDevice();
    if (!pcm) return {};
    if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SampleRate, 1, BufferUs) < 0) {
        return {};
    }
    return pcm;
}
} // namespace

std::unique_ptr<Speaker> openSpeaker(Clock& clock) {
    if (PcmHandle pcm = openDefaultPcm()) {
        return std::make_unique<AlsaSpeaker>(std::move(pcm), clock);
    }
    return std::make_unique<SilentSpeaker>(clock);
}

bool playbackDeviceAvailable(const Speaker& inUse) {
    return dynamic_cast<const AlsaSpeaker*>(&inUse) != nullptr || openDefaultDevice() != nullptr;
}

} // namespace vektnc
