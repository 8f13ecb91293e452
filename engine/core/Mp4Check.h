#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Whether bytes are a whole MP4 file: its top-level boxes follow one another and end exactly
// at the end of the file, and an `ftyp` and a `moov` box are among them. A download cut short
// (even one whose length looked right) or a file cut under its name fails it. Reads only box
// headers, so checking a large file costs a few reads. Depends on nothing but the standard
// library, so the server can use it too.
class Mp4Check {
public:
    // Empty when whole, else why not (e.g. "box 'mdat' at 48 runs past the end (1024 bytes)").
    static std::string Bytes(std::span<const std::uint8_t> bytes);
    static std::string File(const std::string& path);
};

}  // namespace engine
