// The transfers: each runs in a child process of its own (this program again,
// started with kChildFlag), through the program's own window code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Figures.h"
#include "Sandbox.h"

namespace bench {

inline constexpr const char* kChildFlag = "--transfer-child";

// The child's side: kChildFlag, the mode ("append" or "kept") and "shown" or
// "hidden"; one transfer, its outcome written on standard output.
int TransferChild(int argc, char** argv);

struct TransferRound {
    Timing timing;
    double peakMb = 0;
    std::vector<std::u16string> texts;  // what the program sent, as a replay sends it
    std::size_t driverOwn = 0;          // what its driver sent on its own account
    std::vector<long> counts;           // the rows of the tables afterwards
};

// One transfer on a fresh timed copy of the snapshot, dropped afterwards;
// throws unless it completed and Promet holds the expected rows.
TransferRound MeasureTransfer(Cluster& cluster, const std::string& mode, bool showWindow,
                              const std::string& snapshot, const std::string& name,
                              long expectedPromet);

}  // namespace bench
