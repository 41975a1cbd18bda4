// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sound/alsa_speaker.h"

#include "platform/sound/alsa_library.h"
#include "platform/sound/silent_speaker.h"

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
    void operator()(snd_pcm_t* pcm) const { LoadedAlsaLibrary()->pcmClose(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmClose>;

// Each tone or rest takes exactly its time on the clock. Its samples go to the device ahead of
// that time, by the lead with which a run of sounds starts; a sound that follows at once on the
// one before is queued right behind it, so that a cue sounds without gaps and keeps its length.
class AlsaSpeaker : public Speaker {
public:
    AlsaSpeaker(const AlsaLibrary& alsa, PcmHandle pcm, Clock& clock)
        : alsa_(alsa), pcm_(std::move(pcm)), clock_(clock), chunk_(ChunkFrames) {}
    void tone(unsigned hertz, unsigned milliseconds) override { play(hertz, milliseconds); }
    void silence(unsigned milliseconds) override { play(0, milliseconds); }

private:
    void play(unsigned hertz, unsigned milliseconds);
    bool queue(unsigned hertz, unsigned milliseconds);
    bool write(const std::int16_t* samples, snd_pcm_uframes_t frames);

    const AlsaLibrary& alsa_;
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
        if (alsa_.pcmState(pcm_.get()) != SND_PCM_STATE_RUNNING) alsa_.pcmPrepare(pcm_.get());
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
    if (alsa_.pcmState(pcm_.get()) == SND_PCM_STATE_PREPARED) alsa_.pcmStart(pcm_.get());
    return true;
}

bool AlsaSpeaker::write(const std::int16_t* samples, snd_pcm_uframes_t frames) {
    snd_pcm_t* pcm = pcm_.get();
    while (frames > 0) {
        const snd_pcm_sframes_t written = alsa_.pcmWritei(pcm, samples, frames);
        if (written == -EAGAIN) {
            const int ready = alsa_.pcmWait(pcm, StallMs);
            if (ready == 0) return false;
            if (ready < 0 && alsa_.pcmRecover(pcm, ready, 1) < 0) return false;
            continue;
        }
        if (written < 0) {
            // The device ran dry, or was suspended.
            if (alsa_.pcmRecover(pcm, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        samples += written;
        frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
}

PcmHandle openDefaultDevice(const AlsaLibrary& alsa) {
    alsa.libErrorSetHandler(ignoreAlsaError);
    snd_pcm_t* raw = nullptr;
    // Not blocking: a busy device must not hold up the program.
    if (alsa.pcmOpen(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return {};
    return PcmHandle(raw);
}

std::unique_ptr<Speaker> openDefaultSpeaker(Clock& clock) {
    if (const AlsaLibrary* alsa = LoadedAlsaLibrary()) {
        PcmHandle pcm = openDefaultDevice(*alsa);
        if (pcm && alsa->pcmSetParams(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                      1, SampleRate, 1, BufferUs) >= 0) {
            return std::make_unique<AlsaSpeaker>(*alsa, std::move(pcm), clock);
        }
    }
    return std::make_unique<SilentSpeaker>(clock);
}

// The device is opened for the first sound; until then the terminal holds no sound library.
class DeferredSpeaker : public Speaker {
public:
    explicit DeferredSpeaker(Clock& clock) : clock_(clock) {}
    void tone(unsigned hertz, unsigned milliseconds) override {
        opened().tone(hertz, milliseconds);
    }
    void silence(unsigned milliseconds) override { opened().silence(milliseconds); }
    bool audible() override { return opened().audible(); }
    bool soundsThroughDevice() const {
        return dynamic_cast<AlsaSpeaker*>(speaker_.get()) != nullptr;
    }

private:
    Speaker& opened() {
        if (!speaker_) speaker_ = openDefaultSpeaker(clock_);
        return *speaker_;
    }

    Clock& clock_;
    std::unique_ptr<Speaker> speaker_;
};
} // namespace

std::unique_ptr<Speaker> OpenSpeaker(Clock& clock) {
    return std::make_unique<DeferredSpeaker>(clock);
}

bool PlaybackDeviceAvailable(const Speaker& inUse) {
    const auto* deferred = dynamic_cast<const DeferredSpeaker*>(&inUse);
    if (deferred != nullptr && deferred->soundsThroughDevice()) return true;
    const AlsaLibrary* alsa = LoadedAlsaLibrary();
    return alsa != nullptr && openDefaultDevice(*alsa) != nullptr;
}

} // namespace vektnc
