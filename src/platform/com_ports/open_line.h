// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The line a COM port's device name stands for (ParseDeviceName): a serial device here or a
// TNC at another site behind ser2net, or a software TNC over a modem's AGW port (agw://) or on
// a KISS TNC (kiss://, kiss:) with our own link layer; and how soon a lost one is tried again.

#include "platform/line/line_device.h"
#include "platform/local_line/linux_serial_device.h"
#include "platform/network_line/network_connect.h"

#include <chrono>
#include <memory>
#include <string>

namespace vektnc {

// The wait before a lost line is first tried again.
inline constexpr int DefaultReconnectMs = 1000;

// How a line is opened: where its device's locks and sysfs are, how its modem lines are set,
// and the times a site has to answer.
struct LineOpening {
    DevicePlaces places;
    ModemLineControl modemLines = SetDeviceModemLines;
    NetworkTimeouts network;
};

// Null when the line cannot be had; `failure` then tells why (for a TNC at another site with
// its site and the reason in words, for a name that is not one or a kind not opened here the
// reason alone). Reaching a site may take a while: a descriptor `cancelFd`
// that becomes readable ends the attempt (-1: none).
std::unique_ptr<LineDevice> OpenLineDevice(const std::string& name, const LineOpening& how,
                                           OpenFailure& failure, int cancelFd = -1);

// The wait before the next attempt to open a lost line, after `failed` attempts in a row:
// `base` for a device here; for a TNC at another site doubling up to 16 times `base`, so that
// a site that stays away is asked only a few times a minute.
std::chrono::milliseconds ReopenDelay(const std::string& name, std::chrono::milliseconds base,
                                      int failed);

} // namespace vektnc
