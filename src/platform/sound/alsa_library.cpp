// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sound/alsa_library.h"

#include <dlfcn.h>
#include <memory>
#include <optional>

namespace vektnc {

namespace {
// Opens libasound at run time and keeps its function pointers beside the handle that keeps them
// valid. The first call of LoadedAlsaLibrary() does the loading, and its outcome, failure
// included, stands for later calls.
struct LibraryClose {
    void operator()(void* handle) const { dlclose(handle); }
};

// The field's own type, taken from the ALSA header, decides the cast, so name and field must
// belong together.
template <typename Function> bool bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

struct LoadedAlsa {
    std::unique_ptr<void, LibraryClose> handle;
    AlsaLibrary functions;
};

std::optional<LoadedAlsa> loadAlsa() {
    LoadedAlsa alsa{std::unique_ptr<void, LibraryClose>(dlopen("libasound.so.2", RTLD_NOW)), {}};
    void* handle = alsa.handle.get();
    if (handle == nullptr) return std::nullopt;
    AlsaLibrary& f = alsa.functions;
    const bool bound =
        bind(handle, "snd_lib_error_set_handler", f.libErrorSetHandler) &&
        bind(handle, "snd_pcm_open", f.pcmOpen) && bind(handle, "snd_pcm_close", f.pcmClose) &&
        bind(handle, "snd_pcm_set_params", f.pcmSetParams) &&
        bind(handle, "snd_pcm_state", f.pcmState) &&
        bind(handle, "snd_pcm_prepare", f.pcmPrepare) &&
        bind(handle, "snd_pcm_start", f.pcmStart) && bind(handle, "snd_pcm_writei", f.pcmWritei) &&
        bind(handle, "snd_pcm_wait", f.pcmWait) && bind(handle, "snd_pcm_recover", f.pcmRecover);
    // One missing function rejects the whole table, and leaving here closes the handle.
    if (!bound) return std::nullopt;
    return alsa;
}
} // namespace

const AlsaLibrary* LoadedAlsaLibrary() {
    // A local static is set up once, even if threads call together.
    static const std::optional<LoadedAlsa> alsa = loadAlsa();
    return alsa ? &alsa->functions : nullptr;
}

} // namespace vektnc
