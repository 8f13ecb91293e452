#pragma once
// Tally transactions as the game commits them: read with ETag, add one, conditional write,
// and on 412 retry from the returned value and ETag after a jittered back-off. Named runs give
// each verdict a write id, as the game's client does, which the server keeps. Each player is a
// coroutine on a connection of its own (AsyncPlayer), all on a few threads, so that the client
// has cores to spare and what the figures measure is the server.
#include <chrono>
#include <string>
#include <vector>

#include "BackendProcess.h"

namespace snortlock::backend::bench {

struct TallyFigures {
    double commitsPerSecond;
    double p50Ms;
    double p99Ms;
    double seconds;
    long conflicts;
    bool exact;
};

// `players` players on `clips` clips of `category`, spread over `servers` player by player
// (as a balancer without stickiness would), each giving `verdicts` verdicts.
TallyFigures RunTallies(const std::vector<const testing::BackendAddress*>& servers, int players, int clips,
                        const std::string& category, bool named, int verdicts = 10);
// Prints the figures as "name_figure: value unit" lines.
void PrintTallies(const std::string& name, const TallyFigures& figures);

struct ReadFigures {
    double readsPerSecond;
    double clientBusyPercent;  // of the client's threads' time, spent on the CPU
};

// What the client alone can do: `connections` connections reading one tally for `duration`,
// as fast as the server answers.
ReadFigures RunReads(const testing::BackendAddress& server, int connections, std::chrono::seconds duration);

}  // namespace snortlock::backend::bench
