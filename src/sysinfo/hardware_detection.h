// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The machine as the system status screen names it: processor, coprocessor, FM sound card and
// expanded memory, each as the text of its row.

#include <cstdint>
#include <string>

namespace vektnc {

class Context;

// Bits 0-3 the processor code, bits 4-5 the coprocessor code, bit 8 a defective processor.
constexpr std::uint16_t ProcessorCodeX86 = 9;      // the 80386 or 80486 class and every later one
constexpr std::uint16_t ProcessorCodeUnknown = 10; // outside the table
constexpr std::uint16_t DefectiveProcessor = 0x100;

// Probes the processor the first time and returns the word kept in the state afterwards.
std::uint16_t DetectProcessors(Context& ctx);
std::string CpuName(Context& ctx);
std::string FpuName(Context& ctx);
bool SoundCardPresent(Context& ctx);
std::string EmsText();

// The texts of a detection word.
std::string CpuNameOf(std::uint16_t word);
std::string FpuNameOf(std::uint16_t word);

} // namespace vektnc
