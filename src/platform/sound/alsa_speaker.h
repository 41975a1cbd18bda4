// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The machine's speaker: square-wave tones through ALSA's default device, so that a desktop
// with PipeWire or PulseAudio and a bare Raspberry Pi both sound. The device is opened for the
// first sound. When no device opens, a silent speaker that keeps the timing takes its place.

#include "platform/sound/speaker.h"
#include "platform/system/clock.h"

#include <memory>

namespace vektnc {

std::unique_ptr<Speaker> OpenSpeaker(Clock& clock);
// The speaker in use sounds through a device, or a playback device opens now.
bool PlaybackDeviceAvailable(const Speaker& inUse);

} // namespace vektnc
