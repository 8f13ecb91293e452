#include "engine/media/MpvLibrary.h"

#include <dlfcn.h>

#include <optional>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SteppedDlopen.h"

namespace engine {
namespace {

// The soname's number follows the client API's major version.
std::string LibraryName() { return "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16); }

std::optional<MpvLibrary> Load() {
    const std::string name = LibraryName();
    // Never closed: players live until the process ends, and so do mpv's own threads.
    void* handle = SteppedDlopen(name);
    if (!handle) {
        Log::Error(Format("MpvPlayer -> {0} could not be loaded: {1}", name, ::dlerror()));
        return std::nullopt;
    }
    MpvLibrary library;
    const char* missing = nullptr;
#define SNORTLOCK_MPV_RESOLVE(name)                                                      \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, "mpv_" #name)); \
    if (!library.name && !missing) missing = "mpv_" #name;
    SNORTLOCK_MPV_ENTRY_POINTS(SNORTLOCK_MPV_RESOLVE)
#undef SNORTLOCK_MPV_RESOLVE
    if (missing) {
        Log::Error(Format("MpvPlayer -> {0} has no {1}", name, missing));
        return std::nullopt;
    }
    return library;
}

}  // namespace

const MpvLibrary* MpvLibrary::Get() {
    static const std::optional<MpvLibrary> library = Load();
    return library ? &*library : nullptr;
}

}  // namespace engine
