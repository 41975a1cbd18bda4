// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/line/device_identity.h"

#include "platform/filesystem/kernel_files.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vektnc {

namespace {
// Collects what marks a device and compares two such records. ReadDeviceIdentity looks at the name
// and at the device behind it separately, and fills the USB part by climbing the sysfs tree;
// IsSameDevice judges an earlier record against a new one, by the link first, then the USB values,
// then the number.
std::string firstLine(const std::string& path) {
    const std::string text = ReadKernelFile(path);
    return text.substr(0, text.find('\n'));
}

std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// sysfs has each character device under dev/char/MAJOR:MINOR, a link into the device tree; the
// nearest folder above it with idVendor and idProduct is the USB device it belongs to.
std::optional<UsbIdentity> usbIdentity(const std::string& sysRoot, dev_t device) {
    const std::string root = canonical(sysRoot);
    std::string at = canonical(sysRoot + "/dev/char/" + std::to_string(major(device)) + ":" +
                               std::to_string(minor(device)));
    // The slash keeps a sibling out: with the root /sys, a path under /sysother does not pass. The
    // loop below relies on the path lying under the root.
    if (root.empty() || !at.starts_with(root + "/")) return std::nullopt;
    while (at.size() > root.size()) {
        const std::string vendor = firstLine(at + "/idVendor");
        const std::string product = firstLine(at + "/idProduct");
        if (!vendor.empty() && !product.empty())
            return UsbIdentity{vendor, product, firstLine(at + "/serial")};
        // One folder up: /sys/devices/a/b becomes /sys/devices/a, until only the root is left.
        at.erase(at.rfind('/'));
    }
    return std::nullopt;
}
} // namespace

DeviceIdentity ReadDeviceIdentity(const std::string& path, const std::string& sysRoot, int fd) {
    DeviceIdentity identity;
    struct stat name {};
    // lstat looks at the link itself, where stat below follows it to the device.
    if (::lstat(path.c_str(), &name) == 0 && S_ISLNK(name.st_mode)) {
        identity.link = true;
        identity.linkInode = name.st_ino;
        identity.linkFileSystem = name.st_dev;
        identity.linkChangedNs =
            static_cast<std::int64_t>(name.st_ctim.tv_sec) * 1000000000 + name.st_ctim.tv_nsec;
    }
    struct stat device {};
    // With a descriptor the open device is read, even if the name leads elsewhere by now.
    if ((fd >= 0 ? ::fstat(fd, &device) : ::stat(path.c_str(), &device)) != 0 ||
        !S_ISCHR(device.st_mode))
        return identity;
    identity.present = true;
    identity.device = device.st_rdev;
    identity.usb = usbIdentity(sysRoot, device.st_rdev);
    return identity;
}

bool IsPseudoTerminal(dev_t device) {
    // UNIX98_PTY_SLAVE_MAJOR and the majors after it.
    return major(device) >= 136 && major(device) < 144;
}

bool IsSameDevice(const DeviceIdentity& held, const DeviceIdentity& now) {
    if (!now.present) return false;
    const bool sameLink = held.link && now.link && held.linkInode == now.linkInode &&
                          held.linkFileSystem == now.linkFileSystem &&
                          held.linkChangedNs == now.linkChangedNs;
    // This comes before the USB and number tests, so a new link is taken even to a different
    // device; a name that was no link before and is one now counts as new too.
    if (now.link && !sameLink) return true;
    // An adapter that now shows no USB values differs from one that had them, so it is refused.
    if (held.usb) return now.usb == held.usb;
    if (IsPseudoTerminal(held.device)) return false;
    return now.device == held.device;
}

} // namespace vektnc
