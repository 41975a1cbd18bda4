// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/line/flow_control.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace vektnc {

// Compares a lower-cased copy of VEKTNC_FLOW as a whole, so an empty value or one with a space
// around it ends at None, just as an unset variable does.
FlowControl FlowControlFromEnvironment() {
    const char* value = std::getenv("VEKTNC_FLOW");
    if (value == nullptr) return FlowControl::None;
    std::string flow;
    for (const char* c = value; *c != '\0'; ++c)
        flow.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    if (flow == "rtscts") return FlowControl::RtsCts;
    if (flow == "xonxoff") return FlowControl::XonXoff;
    return FlowControl::None;
}

} // namespace vektnc
