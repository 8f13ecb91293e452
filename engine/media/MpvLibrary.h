#pragma once
#include <mpv/client.h>
#include <mpv/render.h>

namespace engine {

// The entry points of libmpv that the players use, found at run time. Linked in, libmpv and
// the two hundred libraries under it cost every start of the game about 0.1 s in the dynamic
// loader before main(), whether a clip is ever played or not; loaded here, that happens on the
// thread that makes the players' cores, while the game starts.
#define SNORTLOCK_MPV_ENTRY_POINTS(X)                                                            \
    X(create) X(initialize) X(terminate_destroy) X(set_option_string) X(error_string)            \
    X(request_log_messages) X(observe_property) X(command) X(command_ret) X(set_property_string) \
    X(free_node_contents) X(wait_event) X(render_context_create)                                \
    X(render_context_set_update_callback) X(render_context_update) X(render_context_get_info)   \
    X(render_context_render) X(render_context_free)

struct MpvLibrary {
#define SNORTLOCK_MPV_MEMBER(name) decltype(&::mpv_##name) name = nullptr;
    SNORTLOCK_MPV_ENTRY_POINTS(SNORTLOCK_MPV_MEMBER)
#undef SNORTLOCK_MPV_MEMBER

    // The library, loaded by the first call (any other caller meanwhile waits for that load);
    // nullptr when it cannot be loaded, which is logged once.
    static const MpvLibrary* Get();
};

}  // namespace engine
