/*
 * Gives media events and errors printable names and holds the shared player defaults.
 */
#include "engine/media/MediaTypes.h"

namespace engine {

const char* MediaEventName(MediaEvent event) {
    switch (event) {
        case MediaEvent::Ready: return "Ready";
        case MediaEvent::Started: return "Started";
        case MediaEvent::FirstFrame: return "FirstFrame";
        case MediaEvent::Finished: return "Finished";
        case MediaEvent::Buffering: return "Buffering";
        case MediaEvent::Error: return "Error";
    }
    // Reached only by a value outside the enum. With no default label above, compilers can warn
    // about an enumerator without a case.
    return "?";
}

const char* MediaErrorName(MediaError error) {
    switch (error) {
        case MediaError::None: return "None";
        case MediaError::LoadFailed: return "LoadFailed";
        case MediaError::UnknownFormat: return "UnknownFormat";
        case MediaError::NothingToPlay: return "NothingToPlay";
        case MediaError::Unsupported: return "Unsupported";
        case MediaError::PlaybackFailed: return "PlaybackFailed";
    }
    return "?";
}

MediaOptions& MediaOptions::Defaults() {
    // Created on the first call and shared by reference, so a change is seen by all later callers;
    // writes to its fields take no lock.
    static MediaOptions defaults;
    return defaults;
}

}  // namespace engine
