// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings of the terminal, read once at start-up from VEKTNC.CFG.

#include "screen/pc_colour.h"
#include "text/text.h"

#include <cstdint>

namespace vektnc {

struct TerminalConfig {
    std::int16_t ComPort = 1;
    std::int32_t BaudRate = 9600;
    Text255 OwnCallsign;
    char StreamSwChar = '|';
    Text255 TypedColourName = "LIGHTMAGENTA";
    Text255 ReceivedColourName = "LIGHTCYAN";
    Text255 TncType = "KPC3";
    Text255 EditorName;
    std::int16_t BlankerMinutes = 10;
    char AutoLogging = 'N';
    Text255 Callbook = "NONE";

    // Derived when the file is loaded.
    PcColour TypedColour = PcColour::LightMagenta;
    PcColour ReceivedColour = PcColour::LightCyan;
    Text255 MailboxCallsign;
};

} // namespace vektnc
