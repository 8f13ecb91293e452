// Tally transactions on one server over its SQLite store, from ten players on one hot clip to
// a thousand on a thousand clips (see TallyRun.h), and the ceiling of the client that drives them
// (client_ceiling). Arguments, if any, name the scenarios to run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "BackendProcess.h"
#include "TallyRun.h"

using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

static bool Chosen(int argc, char** argv, const std::string& scenario) {
    return argc == 1 || std::find(argv + 1, argv + argc, scenario) != argv + argc;
}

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
        if (!Chosen(argc, argv, s.name)) continue;
        PrintTallies(s.name, RunTallies({&server}, s.players, s.clips, s.name, s.named));
    }
    // Reads are the server's fastest answer: if the client keeps up with them, it is not what
    // the tallies measure.
    if (Chosen(argc, argv, "client_ceiling")) {
        ReadFigures reads = RunReads(server, 1000, std::chrono::seconds(5));
        std::printf("tally_client_ceiling_1000_connections_reads_per_second: %.0f requests/s\n", reads.readsPerSecond);
        std::printf("tally_client_ceiling_client_threads_busy: %.0f %%\n", reads.clientBusyPercent);
    }
}
