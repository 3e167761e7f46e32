/*
 * Times one replay on a database copy of its own, then reads the server's share from the log and
 * compares the row counts with the transfer's. Copying, log reading and dropping stay outside the
 * timed stretch.
 */
#include "Replay.h"

#include <chrono>
#include <stdexcept>

#include "Cpu.h"
#include "Data.h"

namespace bench {

Timing MeasureReplay(Cluster& cluster, const std::string& mode, const std::string& snapshot,
                     const std::string& name, const std::vector<std::u16string>& texts,
                     const std::vector<long>& transferred) {
    const std::string replay = cluster.CreateTimed(name + "_replay", snapshot);
    const std::size_t logStart = cluster.LogEnd();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    {
        testkit::RawConnection c(cluster.Sources().Connection(replay, kReplayApp));
        c.ExecuteAll(texts);
    }
    Timing timing;
    timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.cpu = ProcessCpuSeconds() - cpuStart;

    const RunRecord record = cluster.ReadRun(logStart, replay, kReplayApp);
    timing.server = record.logged.serverSeconds;
    // Only the number of rows per table is compared, not their contents.
    if (record.counts != transferred) {
        throw std::runtime_error(mode + " replay differs from the transfer: " +
                                 CountsText(record.counts) + " against " + CountsText(transferred));
    }
    cluster.Drop(replay);
    return timing;
}

}  // namespace bench
