// The figures of the measurements, as the report gives them.
#pragma once

#include <algorithm>
#include <cstddef>

namespace bench {

// One transfer or replay: its wall time, the part of it the server logged
// as spent on the statements, and the processor time of the client.
struct Timing {
    double wall = 0;
    double server = 0;
    double cpu = 0;
    double Client() const { return wall - server; }  // what is not the server's
};

// The best of several rounds: each time the least of its own, the
// processor time that of the round with the least wall time.
struct BestTiming {
    double wall = 0;
    double server = 0;
    double client = 0;
    double cpu = 0;
    int rounds = 0;

    void Add(const Timing& t) {
        const bool first = rounds++ == 0;
        if (first || t.wall < wall) {
            wall = t.wall;
            cpu = t.cpu;
        }
        server = first ? t.server : std::min(server, t.server);
        client = first ? t.Client() : std::min(client, t.Client());
    }
};

struct ModeFigures {
    BestTiming transfer;
    BestTiming replay;
    double peakMb = 0;  // the highest of the rounds
    std::size_t texts = 0;
    std::size_t driverOwn = 0;  // statements the driver sent, not replayed
};

struct SizeFigures {
    int docs = 0;
    ModeFigures append, kept;
};

}  // namespace bench
