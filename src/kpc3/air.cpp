// SPDX-License-Identifier: GPL-2.0-or-later
#include "kpc3/air.h"

#include "text/text_case.h"

namespace vektnc::kpc3 {

// Case-blind comparison of callsigns and comma-joining of call lists, kept free of state so that
// link lookup and link reports can share them.
bool SameCall(std::string_view a, std::string_view b) {
    return UpperCase(a) == UpperCase(b);
}

std::string CallList(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls) {
        if (!text.empty()) text += ',';
        text += call;
    }
    return text;
}

} // namespace vektnc::kpc3
