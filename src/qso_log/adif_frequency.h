#pragma once
// A frequency typed into the QSO logger, read as megahertz for ADIF's FREQ field.

#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

// The typed text as MHz, when it is one frequency: a decimal number (a point, not a comma, for
// the fraction) with a unit (Hz, kHz, MHz or GHz in any case), or a bare number when exactly one
// of its readings as MHz, kHz or Hz lies in an amateur band ("145.01", "14103", "144390000").
// The value is written without needless zeros ("145.010 MHz" gives "145.01"); nothing when the
// text is anything else ("2m", "14.105 LSB", "145,01", a number two readings could mean).
std::optional<std::string> FrequencyInMhz(std::string_view typed);

} // namespace vektnc
