// The replay: the statement texts a transfer sent, sent again over one bare
// ODBC connection, the server's share of the work without the program
// around it.
#pragma once

#include <string>
#include <vector>

#include "Figures.h"
#include "Sandbox.h"

namespace bench {

// Replays the texts on a fresh timed copy of the snapshot, dropped
// afterwards; throws unless the tables end as the transfer left them.
Timing MeasureReplay(Cluster& cluster, const std::string& mode, const std::string& snapshot,
                     const std::string& name, const std::vector<std::u16string>& texts,
                     const std::vector<long>& transferred);

}  // namespace bench
