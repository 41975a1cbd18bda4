#include "qso_log/adif_frequency.h"

#include <algorithm>
#include <cstdlib>

namespace vektnc {

namespace {
// Amateur allocations in MHz, from the lower edge up to the upper one (not included), over all
// three regions: wide enough for any band's packet frequencies, and apart enough that a bare
// number seldom fits two of its readings.
struct Band {
    double low, high;
};
constexpr Band Bands[] = {
    {0.1357, 0.1378},    {0.472, 0.479},     {1.8, 2.0},           {3.5, 4.0},
    {5.25, 5.45},        {7.0, 7.3},         {10.1, 10.15},        {14.0, 14.35},
    {18.068, 18.168},    {21.0, 21.45},      {24.89, 24.99},       {28.0, 29.7},
    {50.0, 54.0},        {69.9, 70.5},       {144.0, 148.0},       {219.0, 225.0},
    {420.0, 450.0},      {902.0, 928.0},     {1240.0, 1300.0},     {2300.0, 2450.0},
    {3300.0, 3500.0},    {5650.0, 5925.0},   {10000.0, 10500.0},   {24000.0, 24250.0},
    {47000.0, 47200.0},  {75500.0, 81500.0}, {119980.0, 123000.0}, {134000.0, 141000.0},
    {241000.0, 250000.0}};
constexpr double HighestMhz = 1e6; // past 1 THz a number is no radio frequency

bool inBand(double mhz) {
    for (const Band& band : Bands) {
        if (mhz >= band.low && mhz < band.high) return true;
    }
    return false;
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

std::optional<std::string> FrequencyInMhz(std::string_view typed) {
    const std::size_t start = typed.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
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
    if (number.digits.empty()) return std::nullopt;
    std::string_view rest = typed.substr(at);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    const std::string unit = lowered(rest);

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
            if (inBand(mhzOf(reading))) {
                shift = reading;
                ++readings;
            }
        }
        if (readings != 1) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const double mhz = mhzOf(shift);
    if (mhz <= 0 || mhz >= HighestMhz) return std::nullopt;
    return decimalText(number, shift);
}

} // namespace vektnc
