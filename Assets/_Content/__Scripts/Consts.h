#pragma once
#include <string>

namespace com::Brackenlow::Snortlock {

// Preference keys of the challenge core. All hold 32-bit integers (0 when absent) except
// PLayerPrefs_VideoStats, the category stats as JSON text.
class Consts {
public:
    static inline const std::string PLayerPrefs_VideoStats = "PLAYERPREFS_VIDEOSTATS";
    static inline const std::string PLayerPrefs_Wins = "PLAYERPREFS_WINS";
    static inline const std::string PLayerPrefs_Loses = "PLAYERPREFS_LOSES";
    static inline const std::string PLayerPrefs_Shares = "PLAYERPREFS_SHARES";
    static inline const std::string PLayerPrefs_AdWatcher = "PLAYERPREFS_ADWATCHER";
    static inline const std::string PLayerPrefs_AdSequenceIndex = "PLAYERPREFS_ADSEQUENCEINDEX";
    static inline const std::string PLayerPrefs_RateWatcher = "PLAYERPREFS_RATEWATCHER";
    static inline const std::string PLayerPrefs_RateSequenceIndex = "PLAYERPREFS_RATESEQUENCEINDEX";
};

}  // namespace com::Brackenlow::Snortlock
