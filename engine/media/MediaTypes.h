#pragma once
#include <string>

namespace engine {

// What a media player reports, in the order a good clip produces them: Ready (opened, tracks
// known), FirstFrame (its first frame is drawn), Started (playback has really begun),
// Finished (played to its end; never while looping). Buffering: playback waits for data.
// Error: the media could not be opened or played; exactly one per failed open.
enum class MediaEvent { Ready, Started, FirstFrame, Finished, Buffering, Error };

enum class MediaError {
    None,
    LoadFailed,     // missing or unreadable file, address that fails or does not answer
    UnknownFormat,  // empty, truncated or not a media file
    NothingToPlay,  // opened, but holds no track that can be played
    Unsupported,    // an address kind that is not played (only file, http and https are)
    PlaybackFailed, // anything else the decoder reports
};


// How the clip's picture is placed into a frame of another aspect ratio.
enum class ScaleMode {
    Fit,      // whole picture, aspect kept, black bars
    Fill,     // frame covered, aspect kept, picture cropped
    Stretch,  // frame covered, aspect ignored
};

// Process-wide defaults for players made by scenes; the app sets them once at start.
struct MediaOptions {
    std::string audioOutput;            // mpv's audio output; "null" when headless, empty for mpv's choice
    double networkTimeoutSeconds = 10;  // an address that does not answer fails after this
    // Clips are at most 720p: two threads decode them in time, and each further thread costs
    // start-up time and frame memory. 0 leaves it to mpv (one per core).
    int decoderThreads = 2;

    static MediaOptions& Defaults();
};

}  // namespace engine
