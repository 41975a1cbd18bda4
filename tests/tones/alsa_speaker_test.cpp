// SPDX-License-Identifier: GPL-2.0-or-later
// The real speaker, with ALSA's default device routed into a WAV file by a configuration of the
// test's own: the samples must hold the cue's square waves with their exact lengths.

#include "platform/sound/alsa_speaker.h"
#include "scoped_environment.h"
#include "state/context.h"
#include "terminal_fixture.h"
#include "tones/tones.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace vektnc {

namespace {
struct Wav {
    unsigned rate = 0, channels = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

std::optional<Wav> readWav(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return std::nullopt;
    }
    Wav wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = std::min<std::size_t>(le(bytes, at + 4, 4), bytes.size() - at - 8);
        if (id == "fmt ") {
            wav.channels = le(bytes, at + 10, 2);
            wav.rate = le(bytes, at + 12, 4);
            wav.bits = le(bytes, at + 22, 2);
        } else if (id == "data") {
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.data() + at + 8, wav.samples.size() * 2);
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

// The sound cut into pieces of one frequency (0 for silence), from the runs of equal samples:
// a square wave of f Hz alternates between two levels every rate / 2f samples.
struct Piece {
    unsigned hertz;
    unsigned ms;
    friend bool operator==(const Piece&, const Piece&) = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
    return out << p.hertz << " Hz " << p.ms << " ms";
}

std::vector<Piece> piecesOf(const Wav& wav) {
    std::vector<std::pair<int, std::size_t>> runs; // level sign, length
    for (std::int16_t s : wav.samples) {
        const int sign = (s > 0) - (s < 0);
        if (!runs.empty() && runs.back().first == sign) {
            ++runs.back().second;
        } else {
            runs.push_back({sign, 1});
        }
    }
    std::vector<std::pair<unsigned, std::size_t>> frames; // hertz, samples
    for (const auto& [sign, length] : runs) {
        const unsigned hertz = sign == 0 ? 0 : static_cast<unsigned>(wav.rate / (2 * length));
        if (!frames.empty() && frames.back().first == hertz) {
            frames.back().second += length;
        } else {
            frames.push_back({hertz, length});
        }
    }
    std::vector<Piece> pieces;
    for (const auto& [hertz, count] : frames) {
        pieces.push_back({hertz, static_cast<unsigned>(count * 1000 / wav.rate)});
    }
    return pieces;
}

class AlsaSpeakerTest : public TerminalFixture {
protected:
    void useAlsaConfig(const std::string& text) {
        writeFile("asound.conf", text);
        environment_.set("ALSA_CONFIG_PATH", (dir.path() / "asound.conf").string());
    }

private:
    ScopedEnvironment environment_;
};
} // namespace

TEST_F(AlsaSpeakerTest, PlaysTheCueAsSquareWavesOfExactLength) {
    const std::string wavPath = (dir.path() / "speaker.wav").string();
    useAlsaConfig(R"(pcm.!default { type file slave.pcm { type null } format "wav" file ")" +
                  wavPath + "\" }\n");
    {
        std::unique_ptr<Speaker> alsa = OpenSpeaker(clock);
        Context sounding{Platform{console, keys, clock, *alsa, activity, serial, probes, programs}};
        Dah(sounding);
        RisingTones(sounding);
        EXPECT_EQ(clock.now(), 700) << "each sound takes its time on the clock";
        clock.advance(5000); // a pause between two cues
        Dit(sounding);
    }
    const std::optional<Wav> wav = readWav(readFile(wavPath));
    ASSERT_TRUE(wav) << "the default device was not the test's file";
    EXPECT_EQ(wav->channels, 1u);
    EXPECT_EQ(wav->bits, 16u);
    std::vector<Piece> pieces = piecesOf(*wav);
    // Each run of sounds starts with a short lead of silence, queued ahead of the clock.
    ASSERT_EQ(pieces.size(), 9u) << testing::PrintToString(pieces);
    for (std::size_t lead : {6u, 0u}) {
        EXPECT_EQ(pieces[lead].hertz, 0u);
        EXPECT_LE(pieces[lead].ms, 100u);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(lead));
    }
    const std::vector<Piece> expected{{800, 300}, {0, 100},   {400, 100}, {600, 100},
                                      {800, 100}, {800, 100}, {0, 100}};
    EXPECT_EQ(pieces, expected);
    const auto [low, high] = std::minmax_element(wav->samples.begin(), wav->samples.end());
    EXPECT_EQ(*low, -*high) << "a symmetric square wave";
    EXPECT_GT(*high, 1000) << "loud enough to hear";
    EXPECT_LT(*high, 32767 / 2) << "without blasting the operator";
}

TEST_F(AlsaSpeakerTest, WithoutADeviceTheTimingStaysAndNothingIsPrinted) {
    // A default that leads to a device no one defined; ALSA would complain about it on stderr.
    useAlsaConfig("pcm.!default {\n    type plug\n    slave.pcm \"missing\"\n}\n");
    testing::internal::CaptureStderr();
    std::unique_ptr<Speaker> speaker = OpenSpeaker(clock);
    speaker->tone(800, 300);
    speaker->silence(100);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "")
        << "stderr is the operator's full-screen terminal";
    EXPECT_EQ(clock.now(), 400);
}

} // namespace vektnc
