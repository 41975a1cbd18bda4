// SPDX-License-Identifier: GPL-2.0-or-later
#include "sysinfo/hardware_detection.h"

#include "state/context.h"

#include <array>
#include <string_view>

namespace vektnc {

namespace {
constexpr std::uint16_t NotDetected = 0xFFFF;

struct ProcessorName {
    std::string_view maker, name;
};
constexpr std::array<ProcessorName, 16> ProcessorNames{{
    {"Intel ", "8088"},
    {"Intel ", "8086"},
    {"NEC ", "V20"},
    {"NEC ", "V30"},
    {"Intel ", "80188"},
    {"Intel ", "80186"},
    {"Intel ", "80286"},
    {"Intel ", "80286"},
    {"Intel ", "80386/486"},
    {"Intel ", "80386/486"},
    {"", "Unknown"},
    {"", "Unknown"},
    {"", "Unknown"},
    {"", "Unknown"},
    {"", "Unknown"},
    {"", "Unknown"},
}};
constexpr std::array<std::string_view, 4> CoprocessorNames{"Not Detected", "8087", "80287",
                                                           "80387"};

// At user level the processor's class is all there is to tell: the flags test that tells an
// 80286 from an 80386 reads 0 in the privilege bits of a protected-mode program, and the tests
// of the 8086 family need real mode.
std::uint16_t detectionWord(const ProcessorFacts& facts) {
    if (facts.family != ProcessorFamily::X86) return ProcessorCodeUnknown;
    const auto coprocessor = static_cast<std::uint16_t>(facts.coprocessor & 3);
    return static_cast<std::uint16_t>(ProcessorCodeX86 | coprocessor << 4);
}
} // namespace

std::uint16_t DetectProcessors(Context& ctx) {
    std::uint16_t& word = ctx.state.processorWord;
    if (word == NotDetected) word = detectionWord(ctx.platform.probes.processor());
    return word;
}

std::string CpuNameOf(std::uint16_t word) {
    const ProcessorName& name = ProcessorNames[word & 0x0F];
    std::string text = (word & DefectiveProcessor) != 0 ? "Defective " : "";
    return text.append(name.maker).append(name.name);
}

std::string FpuNameOf(std::uint16_t word) {
    return std::string(CoprocessorNames[(word >> 4) & 3]);
}

std::string CpuName(Context& ctx) {
    return CpuNameOf(DetectProcessors(ctx));
}

std::string FpuName(Context& ctx) {
    return FpuNameOf(DetectProcessors(ctx));
}

// No FM chip answers at a port here: the card is the audio back end's playback device.
bool SoundCardPresent(Context& ctx) {
    return ctx.platform.probes.playbackDevice();
}

// Linux has no expanded-memory driver to ask: the row a machine without one shows.
std::string EmsText() {
    return "EMS N/A";
}

} // namespace vektnc
