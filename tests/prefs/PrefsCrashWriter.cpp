// Commits rounds of changes to a preference store until killed, reporting each committed round
// (4 bytes) on stdout. Round r sets every key to the values of r and removes "gone" when r is
// a multiple of 3, in one Save.
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "engine/prefs/PlayerPrefs.h"
#include "tests/prefs/CrashBurst.h"

using engine::PlayerPrefs;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefs_crash_writer STORE\n");
        return 2;
    }
    if (!PlayerPrefs::Open(argv[1])) return 3;
    for (std::int32_t round = PlayerPrefs::GetInt("round") + 1;; ++round) {
        PlayerPrefs::SetInt("round", round);
        PlayerPrefs::SetFloat("half", static_cast<float>(round) * 0.5f);
        for (int k = 0; k < crashburst::kTextKeys; ++k)
            PlayerPrefs::SetString(crashburst::TextKey(k), crashburst::Text(round, k));
        if (round % 3 == 0)
            PlayerPrefs::DeleteKey("gone");
        else
            PlayerPrefs::SetInt("gone", round);
        if (!PlayerPrefs::Save()) return 4;
        if (write(STDOUT_FILENO, &round, sizeof round) != sizeof round) return 5;
    }
}
