// SPDX-License-Identifier: GPL-2.0-or-later
#include "qso_log/adif_frequency.h"

#include <algorithm>
#include <cstdlib>

namespace vektnc {

namespace {
// The bands of ADIF 3.1.4 in MHz, lower and upper edge, wide enough for any band's packet
// frequencies and apart enough that a bare number seldom fits two of its readings. ADIF's
// widest, submm (300 GHz and up), is left out: a bare number would then seldom mean anything
// else; 2.5mm ends at its older upper edge, which every reader of ADIF 3 takes.
struct Band {
    std::string_view name;
    double low, high;
};
constexpr Band Bands[] = {{"2190m", 0.1357, 0.1378},
                          {"630m", 0.472, 0.479},
                          {"560m", 0.501, 0.504},
                          {"160m", 1.8, 2.0},
                          {"80m", 3.5, 4.0},
                          {"60m", 5.06, 5.45},
                          {"40m", 7.0, 7.3},
                          {"30m", 10.1, 10.15},
                          {"20m", 14.0, 14.35},
                          {"17m", 18.068, 18.168},
                          {"15m", 21.0, 21.45},
                          {"12m", 24.89, 24.99},
                          {"10m", 28.0, 29.7},
                          {"6m", 50.0, 54.0},
                          {"4m", 70.0, 71.0},
                          {"2m", 144.0, 148.0},
                          {"1.25m", 222.0, 225.0},
                          {"70cm", 420.0, 450.0},
                          {"33cm", 902.0, 928.0},
                          {"23cm", 1240.0, 1300.0},
                          {"13cm", 2300.0, 2450.0},
                          {"9cm", 3300.0, 3500.0},
                          {"6cm", 5650.0, 5925.0},
                          {"3cm", 10000.0, 10500.0},
                          {"1.25cm", 24000.0, 24250.0},
                          {"6mm", 47000.0, 47200.0},
                          {"4mm", 75500.0, 81000.0},
                          {"2.5mm", 119980.0, 120020.0},
                          {"2mm", 134000.0, 149000.0},
                          {"1mm", 241000.0, 250000.0}};
constexpr double HighestMhz = 1e6; // past 1 THz a number is no radio frequency
// A bare number is read in the bands below 100 GHz only: the 2 mm band holds every 2 m
// frequency read as GHz, and 145010 is 145.010 MHz.
constexpr double HighestBareMhz = 100000.0;

// The band the frequency lies in; a bare number's reading must lie below the upper edge.
const Band* bandOf(double mhz, bool upperEdgeIncluded) {
    for (const Band& band : Bands) {
        if (mhz >= band.low && (mhz < band.high || (upperEdgeIncluded && mhz == band.high)))
            return &band;
    }
    return nullptr;
}

// A decimal number as its digits and the power of ten of the last one: "145.010" is 145010
// and -3.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The digits times 10^shift, as a decimal text without leading or trailing zeros.
std::string decimalText(const Decimal& number, int shift) {
    const int exponent = number.exponent + shift;
    std::string whole = number.digits, fraction;
    if (exponent >= 0) {
        whole.append(static_cast<std::size_t>(exponent), '0');
    } else {
        const std::size_t places = static_cast<std::size_t>(-exponent);
        if (whole.size() < places) whole.insert(0, places - whole.size(), '0');
        fraction = whole.substr(whole.size() - places);
        whole.erase(whole.size() - places);
    }
    const std::size_t firstDigit = whole.find_first_not_of('0');
    std::string text =
        firstDigit == std::string::npos ? std::string(1, '0') : whole.substr(firstDigit);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

std::string lowered(std::string_view text) {
    std::string low;
    for (const char c : text) low.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return low;
}
} // namespace

AdifFrequency ReadTypedFrequency(std::string_view typed) {
    const std::size_t start = typed.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    typed.remove_prefix(start);
    typed.remove_suffix(typed.size() - typed.find_last_not_of(" \t") - 1);

    Decimal number;
    std::size_t at = 0;
    bool point = false;
    for (; at < typed.size(); ++at) {
        const char c = typed[at];
        if (c >= '0' && c <= '9') {
            number.digits.push_back(c);
            if (point) --number.exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    std::string_view rest = typed.substr(at);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    const std::string unit = lowered(rest);
    const std::string bandName = lowered(typed.substr(0, at)) + unit;
    for (const Band& band : Bands) {
        if (band.name == bandName) return {"", std::string(band.name)};
    }
    if (number.digits.empty()) return {};

    // Each reading of the number: the power of ten that makes it MHz. The digits are read with
    // that power in one rounding, so that a band's edge written with any number of places
    // ("1.800000") is the edge itself.
    auto mhzOf = [&](int shift) {
        std::string scientific = number.digits;
        scientific.push_back('e');
        scientific.append(std::to_string(number.exponent + shift));
        return std::strtod(scientific.c_str(), nullptr);
    };
    int shift = 0;
    if (unit == "hz") {
        shift = -6;
    } else if (unit == "khz") {
        shift = -3;
    } else if (unit == "mhz") {
        shift = 0;
    } else if (unit == "ghz") {
        shift = 3;
    } else if (unit.empty()) {
        int readings = 0;
        for (const int reading : {0, -3, -6}) {
            const double mhz = mhzOf(reading);
            if (mhz < HighestBareMhz && bandOf(mhz, false) != nullptr) {
                shift = reading;
                ++readings;
            }
        }
        if (readings != 1) return {};
    } else {
        return {};
    }
    const double mhz = mhzOf(shift);
    if (mhz <= 0 || mhz >= HighestMhz) return {};
    const Band* band = bandOf(mhz, true);
    return {decimalText(number, shift), band != nullptr ? std::string(band->name) : ""};
}

} // namespace vektnc
