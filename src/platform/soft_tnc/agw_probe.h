// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether a software TNC answers at an AGW address, asked without registering a callsign (its
// version, which changes nothing at the modem), each step within a short time.

#include "platform/line/device_name.h"

#include <string>

namespace vektnc {

// "answers", "something answers, not as a software TNC", or "nothing answers: REASON".
std::string ProbeAgwPort(const NetworkAddress& address);

} // namespace vektnc
