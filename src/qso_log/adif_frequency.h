// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A frequency typed into the QSO logger, read as ADIF's FREQ (megahertz) and BAND.

#include <string>
#include <string_view>

namespace vektnc {

// What the typed text gives ADIF; each part empty when the text does not give it.
struct AdifFrequency {
    std::string mhz;  // FREQ
    std::string band; // BAND: an ADIF band name, lower case ("2m", "70cm")
};

// The typed text read as ADIF's FREQ and BAND. A band name ("2m", "70CM", "20 m") gives the
// band. One frequency gives FREQ, and BAND when it lies in a band (edges included): a decimal
// number (a point, not a comma, for the fraction) with a unit (Hz, kHz, MHz or GHz in any case),
// or a bare number when exactly one of its readings as MHz, kHz or Hz lies in a band below
// 100 GHz, short of the band's upper edge ("145.01", "14103", "144390000", "145010"; "2" is the
// 2 m band, not 2 MHz). FREQ is
// written without needless zeros ("145.010 MHz" gives "145.01"). Anything else ("14.105 LSB",
// "145,01", a number two readings could mean) gives neither.
AdifFrequency ReadTypedFrequency(std::string_view typed);

} // namespace vektnc
