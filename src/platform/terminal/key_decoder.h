// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Turns the bytes a terminal sends for its keys into keys of the PC key model (keys.h). A pure
// decoder: bytes are pushed in, keys are taken out. A buffered beginning that more bytes may
// complete (a lone ESC, half a function-key sequence, the lead byte of a UTF-8 character) answers
// Again; once the caller has waited long enough for the rest, nextForced() decides it (a lone
// ESC becomes Esc). Sequences it does not know are dropped whole, so no stray byte becomes a key.
// Bytes of 128 and more are characters of the locale's set (UTF-8 unless told otherwise); Alt
// with a key comes only as ESC and the key.

#include "platform/terminal/locale_charset.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc {

struct PcKey {
    std::uint8_t code = 0; // the character code; 0 for an extended key
    std::uint8_t scan = 0; // the scan code of an extended key
    static constexpr PcKey character(std::uint8_t c) { return {c, 0}; }
    static constexpr PcKey extended(std::uint8_t s) { return {0, s}; }
    bool isExtended() const { return code == 0; }
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

class KeyDecoder {
public:
    enum class Result { Key, Again, Empty };

    void setCharset(const LocaleCharset& charset) { charset_ = charset; }
    void push(std::string_view bytes);
    Result next(PcKey& key) { return take(key, false); }
    // As next(), but a buffered beginning is decided as it stands.
    Result nextForced(PcKey& key) { return take(key, true); }
    bool empty() const { return start_ == buffer_.size(); }

private:
    Result take(PcKey& key, bool force);
    LocaleCharset charset_;
    std::string buffer_;
    std::size_t start_ = 0;
};

} // namespace vektnc
