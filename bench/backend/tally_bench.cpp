// Tally transactions on one server over its SQLite store, from ten players on one hot clip to
// a thousand on a thousand clips (see TallyRun.h). Arguments, if any, name the scenarios to run.
#include <algorithm>
#include <string>

#include "BackendProcess.h"
#include "TallyRun.h"

using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

int main(int argc, char** argv) {
    TempDir data;
    BackendProcess server(data.Path(), {"--sign-ups-per-minute", "1000000"});
    struct Scenario {
        const char* name;
        int players;
        int clips;
        bool named;
    };
    for (const Scenario& s : {Scenario{"tally_1000_players_1000_clips", 1000, 1000, false},
                              Scenario{"tally_10_players_hot_clip", 10, 1, false},
                              Scenario{"tally_100_players_hot_clip", 100, 1, false},
                              Scenario{"tally_1000_players_hot_clip", 1000, 1, false},
                              Scenario{"named_tally_1000_players_1000_clips", 1000, 1000, true},
                              Scenario{"named_tally_100_players_hot_clip", 100, 1, true}}) {
        if (argc > 1 && std::find(argv + 1, argv + argc, std::string(s.name)) == argv + argc) continue;
        PrintTallies(s.name, RunTallies({&server}, s.players, s.clips, s.name, s.named));
    }
}
