#pragma once

// What the stats crash writer registers; the test checks a store against it.
namespace statscrash {

inline constexpr const char* kCategory = "1";
inline constexpr int kClipsPerFrame = 50;

}  // namespace statscrash
