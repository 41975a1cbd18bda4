// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A synthetic set of FCC ULS amateur licence files (HD.dat, AM.dat, EN.dat) of the real shape:
// the same record types and field counts, CR LF line ends, one licence header, amateur record
// and licensee entity per licence, most licences active, some expired or cancelled, clubs with
// a contact entity and no operator class, vanity licences, ZIP+4 codes and so on. Made afresh at
// bench time in a temporary folder.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vektnc::bench {

// A 64-bit xorshift generator whose whole state is one word. The seed must not be zero: shifts and
// exclusive-ors of zero give zero for ever.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Gives 0 to n - 1 as a remainder, so n must not be zero.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // Takes one draw whatever the percentage; 85 holds for the remainders 0 to 84.
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

private:
    std::uint64_t state_;
};

// A file written through a large buffer.
class OutFile {
public:
    // Binary mode keeps the CR LF pairs as written. The 1 MiB buffer has to be set before the
    // first write.
    explicit OutFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (file_ == nullptr)
            std::perror(path.c_str());
        else
            std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~OutFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    void line(const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fwrite("\r\n", 1, 2, file_);
    }

private:
    std::FILE* file_;
};

struct UlsSet {
    std::size_t licences = 0;
    // Only licences with status A, in index order.
    std::vector<std::string> activeCallsigns;
    std::uint64_t bytes = 0;
};

// The callsign of licence `i`: 2x3 calls, all distinct, spread over the prefixes by a
// multiplicative permutation of the index.
inline std::string SyntheticCallsign(std::size_t i) {
    static const char* const prefixes = "KNW";
    // 3 x 26 x 10 x 26 x 26 x 26 = 13,709,280 calls; from that index on, calls repeat.
    constexpr std::uint64_t Space = 3ull * 26 * 10 * 26 * 26 * 26;
    // 7919 shares no factor with Space, so no remainder recurs within Space indexes. The
    // characters are then peeled off n by division: index 0 gives 12345, which yields K, H, 8, P,
    // A, A, and index 1 gives 20264, which yields WU9ZAA.
    std::uint64_t n = (static_cast<std::uint64_t>(i) * 7919ull + 12345ull) % Space;
    std::string call;
    call.push_back(prefixes[n % 3]);
    n /= 3;
    call.push_back(static_cast<char>('A' + n % 26));
    n /= 26;
    call.push_back(static_cast<char>('0' + n % 10));
    n /= 10;
    for (int k = 0; k < 3; ++k, n /= 26) call.push_back(static_cast<char>('A' + n % 26));
    return call;
}

// The three files of a set being written, and what it holds.
struct UlsWriter {
    explicit UlsWriter(const std::string& dir)
        : hd(dir + "/HD.dat"), am(dir + "/AM.dat"), en(dir + "/EN.dat") {}
    OutFile hd, am, en;
    UlsSet set;
};

// The unique system identifier of licence `i`.
inline std::string SyntheticId(std::size_t i) {
    return std::to_string(100000 + i * 3);
}

// Licence `i`'s records, active or of the status given (random when empty).
inline void WriteSyntheticLicence(UlsWriter& out, Random& random, std::size_t i,
                                  std::string status = {}) {
    static const char* const first[] = {
        "JAMES",   "MARY",  "ROBERT",      "PATRICIA",  "JOHN",        "JENNIFER",
        "MICHAEL", "LINDA", "WILLIAM",     "ELIZABETH", "DAVID",       "BARBARA",
        "RICHARD", "SUSAN", "CHRISTOPHER", "JESSICA",   "BARTHOLOMEW", "MAXIMILIANA"};
    static const char* const last[] = {
        "SMITH",     "JOHNSON",  "WILLIAMS",  "BROWN",
        "JONES",     "GARCIA",   "MILLER",    "DAVIS",
        "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ",
        "GONZALEZ",  "WILSON",   "ANDERSON",  "VANDENBERGHE-WOLFENSTEIN",
        "OCONNOR",   "NGUYEN"};
    static const char* const streets[] = {
        "MAIN ST", "OAK AVE",         "MAPLE DR",      "CEDAR LN",
        "ELM ST",  "WASHINGTON BLVD", "LAKE SHORE RD", "COUNTY ROAD 1234 NORTH FRONTAGE ROAD"};
    static const char* const cities[] = {"SPRINGFIELD",   "FRANKLIN", "GREENVILLE",
                                         "BRISTOL",       "CLINTON",  "FAIRVIEW",
                                         "SALEM",         "MADISON",  "RANCHO SANTA MARGARITA",
                                         "WEST LAFAYETTE"};
    static const char* const states[] = {"CA", "TX", "FL", "NY", "PA", "OH", "IL", "WA", "AZ",
                                         "MI", "NC", "GA", "CO", "VA", "NJ", "MN", "OR", "PR"};
    static const char* const classes[] = {"T", "T", "T", "T", "G", "G",
                                          "G", "E", "E", "A", "N", "P"};
    static const char* const inactive[] = {"E", "C", "T", "X"};

    const std::string usi = SyntheticId(i);
    const std::string call = SyntheticCallsign(i);
    const bool active = status.empty() ? random.chance(85) : status == "A";
    const bool club = random.chance(2);
    const bool vanity = random.chance(4);
    char grant[16];
    std::snprintf(grant, sizeof grant, "%02zu/%02zu/%04zu", 1 + random.below(12),
                  1 + random.below(28), 2014 + random.below(10));
    if (status.empty()) status = active ? "A" : random.pick(inactive);
    if (active) out.set.activeCallsigns.push_back(call);
    ++out.set.licences;

    std::string h = "HD|" + usi + "|" + std::to_string(2000000000 + i) + "||" + call + "|" +
                    status + "|" + (vanity ? "HV" : "HA") + "|" + grant + "|" + grant +
                    "|||||||||||||||||||||||||||||||||" + grant + "|" + grant + "|||||||||||||||";
    out.hd.line(h);

    const std::string cls = club ? "" : random.pick(classes);
    out.am.line("AM|" + usi + "|||" + call + "|" + cls + "|" + (club ? "" : "D") + "|" +
                std::to_string(1 + random.below(13)) + "|" + (club ? "K1TRU" : "") + "|||||" +
                (vanity ? "Y" : "") + "||||" + (club ? "SMITH, JOHN" : ""));

    const std::string street = std::to_string(1 + random.below(99999)) + " " + random.pick(streets);
    std::string zip = std::to_string(10000 + random.below(89999));
    if (random.chance(60)) zip += std::to_string(1000 + random.below(8999));
    const std::string place =
        "|" + street + "|" + random.pick(cities) + "|" + random.pick(states) + "|" + zip + "||||";
    const std::string frn = std::to_string(1000000000 + random.below(999999999));
    if (club) {
        out.en.line("EN|" + usi + "|||" + call + "|L|L" + usi + "|" + random.pick(cities) +
                    " AMATEUR RADIO CLUB INC|||||||" + place + frn + "|B|||||||");
        out.en.line("EN|" + usi + "|||" + call + "|CL||SMITH, JOHN|JOHN||SMITH||||" + place +
                    "|I|||||||");
    } else {
        const std::string f = random.pick(first), l = random.pick(last);
        const std::string mi =
            random.chance(60) ? std::string(1, static_cast<char>('A' + random.below(26))) : "";
        const std::string suffix = random.chance(3) ? "JR" : "";
        out.en.line("EN|" + usi + "|||" + call + "|L|L" + usi + "|" + l + ", " + f +
                    (mi.empty() ? "" : " " + mi) + "|" + f + "|" + mi + "|" + l + "|" + suffix +
                    "|||" + place + frn + "|I|||||||");
    }
}

inline UlsSet WriteSyntheticUls(const std::string& dir, std::size_t licences) {
    Random random(20240601);
    UlsWriter out(dir);
    for (std::size_t i = 0; i < licences; ++i) WriteSyntheticLicence(out, random, i);
    return out.set;
}

// A day of a set of `licences`: about `changed` licences of it new or changed, as a daily file
// holds them: nine in ten of the set's (a few of them cancelled), one in ten new (beyond it), in
// identifier order. `day` makes each day's choice and data its own.
inline UlsSet WriteSyntheticDay(const std::string& dir, std::size_t licences, std::size_t changed,
                                std::uint64_t day) {
    Random random(day * 7919 + 1);
    UlsWriter out(dir);
    const std::size_t stride = std::max<std::size_t>(licences / (changed * 9 / 10), 1);
    for (std::size_t i = random.below(stride); i < licences; i += stride)
        WriteSyntheticLicence(out, random, i, random.chance(5) ? "C" : "A");
    for (std::size_t n = 0; n < changed / 10; ++n)
        WriteSyntheticLicence(out, random, licences + day * changed + n, "A");
    return out.set;
}

} // namespace vektnc::bench
