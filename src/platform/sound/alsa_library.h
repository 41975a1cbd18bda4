// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// libasound, loaded when the terminal first makes a sound rather than at its start: a station
// that never sounds, or has no sound card, does not carry the library and its configuration in
// memory all day.

#include <alsa/asoundlib.h>

namespace vektnc {

// The functions the speaker uses, bound from the loaded library.
struct AlsaLibrary {
    decltype(&snd_lib_error_set_handler) libErrorSetHandler = nullptr;
    decltype(&snd_pcm_open) pcmOpen = nullptr;
    decltype(&snd_pcm_close) pcmClose = nullptr;
    decltype(&snd_pcm_set_params) pcmSetParams = nullptr;
    decltype(&snd_pcm_state) pcmState = nullptr;
    decltype(&snd_pcm_prepare) pcmPrepare = nullptr;
    decltype(&snd_pcm_start) pcmStart = nullptr;
    decltype(&snd_pcm_writei) pcmWritei = nullptr;
    decltype(&snd_pcm_wait) pcmWait = nullptr;
    decltype(&snd_pcm_recover) pcmRecover = nullptr;
};

// The library, loaded on the first call and kept to the end of the program; nullptr when it
// is not installed or lacks a function.
const AlsaLibrary* LoadedAlsaLibrary();

} // namespace vektnc
