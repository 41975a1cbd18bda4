// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What tells one serial device from another behind the same name, so that a line that went
// away is opened again only when the same device has come back: the name's symbolic link, if
// it is one, the device number, and a USB adapter's vendor, product and serial number from
// sysfs.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vektnc {

inline constexpr const char* DefaultSysRoot = "/sys";

struct UsbIdentity {
    std::string vendor, product, serial; // serial empty where the adapter has none
    friend bool operator==(const UsbIdentity&, const UsbIdentity&) = default;
};

struct DeviceIdentity {
    bool present = false; // the name leads to a character device
    dev_t device = 0;
    // The name itself is a symbolic link: which one (a link made anew is another file).
    bool link = false;
    ino_t linkInode = 0;
    dev_t linkFileSystem = 0;
    std::int64_t linkChangedNs = 0;
    std::optional<UsbIdentity> usb; // where the kernel gives one
};

// The identity of the device behind `path`, or of the one open on `fd` (>= 0) under that
// name; sysfs is looked up under `sysRoot`.
DeviceIdentity ReadDeviceIdentity(const std::string& path, const std::string& sysRoot, int fd = -1);

// A UNIX 98 pseudo-terminal: its number goes to the next one opened on the machine.
bool IsPseudoTerminal(dev_t device);

// Whether `now` is the device that was `held`, to be opened again: a link made anew is taken
// (its maker points it at the device meant now); through the same link or the same name, a
// USB adapter must show the identity it had, a pseudo-terminal never comes back, and any
// other device must have the same number.
bool IsSameDevice(const DeviceIdentity& held, const DeviceIdentity& now);

} // namespace vektnc
