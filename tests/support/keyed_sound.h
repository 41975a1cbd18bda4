// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reads recorded sound back as Morse at 800 Hz: "." for a 100 ms tone and "-" for a 300 ms
// tone, each with its 100 ms rest after it, " " for a 1000 ms rest between letters; any other
// sound shows as <hertz/ms>.

#include "fake_speaker.h"

#include <string>
#include <vector>

namespace vektnc {

inline std::string KeyedSound(const std::vector<ToneRecord>& played) {
    std::string text;
    for (std::size_t i = 0; i < played.size(); ++i) {
        const ToneRecord& r = played[i];
        const bool restFollows =
            i + 1 < played.size() && played[i + 1].hertz == 0 && played[i + 1].milliseconds == 100;
        if (r.hertz == 800 && (r.milliseconds == 100 || r.milliseconds == 300) && restFollows) {
            text += r.milliseconds == 100 ? '.' : '-';
            ++i;
        } else if (r.hertz == 0 && r.milliseconds == 1000) {
            text += ' ';
        } else {
            text.append("<").append(std::to_string(r.hertz)).append("/");
            text.append(std::to_string(r.milliseconds)).append(">");
        }
    }
    return text;
}

// The CQ tune, as KeyedSound reads it.
inline const std::string CqKeyed = "-.-. --.- ";

} // namespace vektnc
