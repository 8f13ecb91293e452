/*
 * Holds the single mutable options object behind every Defaults() call.
 */
#include "engine/media/MediaTypes.h"

namespace engine {

MediaOptions& MediaOptions::Defaults() {
    // Built on first call, even when threads race.
    static MediaOptions defaults;
    return defaults;
}

}  // namespace engine
