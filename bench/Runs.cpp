#include "Runs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Data.h"
#include "Process.h"
#include "TransferRun.h"
#include "rtl/SysUtils.h"

namespace bench {

namespace {

// The peak resident size of this process image, in kB. The parent cannot
// take it from wait4: an exec hands the image it replaces (a copy of the
// parent, whose memory grows with the logged statements) over to the child's
// ru_maxrss, while VmHWM counts from the exec on.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// A value of the child's line of key=value; the message runs to the end.
std::string Field(const std::string& output, const std::string& key) {
    const auto at = output.find(key + "=");
    if (at == std::string::npos) return {};
    const auto begin = at + key.size() + 1;
    const auto end = key == "message" ? output.find('\n', begin) : output.find(' ', begin);
    return output.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Runs this program again as the transfer child; the platform it runs on
// is named in the environment it inherits.
std::string SpawnChild(const std::string& mode, bool showWindow) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const Output child = RunForOutput({self, kChildFlag, mode, showWindow ? "shown" : "hidden"});
    if (Field(child.text, "completed") != "1") {
        throw std::runtime_error(mode + " transfer did not complete: " +
                                 (child.text.empty() ? "no output" : child.text));
    }
    return child.text;
}

}  // namespace

int TransferChild(int argc, char** argv) {
    if (argc < 4) return 2;
    const bool append = std::string(argv[2]) == "append";
    const bool showWindow = std::string(argv[3]) == "shown";
    int qtArgc = 1;
    const auto outcome =
        RunTransfer(qtArgc, argv, kSourcePrefix, kTargetPrefix, append, showWindow);
    std::string message = outcome.message;
    for (char& c : message) {
        if (c == '\n') c = ' ';
    }
    std::printf("completed=%d seconds=%.6f cpu=%.6f peak_kb=%ld message=%s\n",
                outcome.completed ? 1 : 0, outcome.seconds, outcome.cpuSeconds, PeakResidentKb(),
                message.c_str());
    std::fflush(stdout);
    return outcome.completed ? 0 : 1;
}

TransferRound MeasureTransfer(Cluster& cluster, const std::string& mode, bool showWindow,
                              const std::string& snapshot, const std::string& name,
                              long expectedPromet) {
    const std::string run = cluster.CreateTimed(name + "_run", snapshot);
    cluster.Sources().PointProgramAt(run);
    const std::size_t logStart = cluster.LogEnd();
    const std::string output = SpawnChild(mode, showWindow);
    const RunRecord record = cluster.ReadRun(logStart, run, kProgramApp);

    TransferRound round;
    round.timing = {std::stod(Field(output, "seconds")), record.logged.serverSeconds,
                    std::stod(Field(output, "cpu"))};
    round.peakMb = std::stod(Field(output, "peak_kb")) / 1024.0;
    for (const auto& text : record.logged.texts) round.texts.push_back(rtl::FromUtf8(text));
    round.driverOwn = record.logged.driverOwn;
    round.counts = record.counts;
    if (round.counts.at(0) != expectedPromet) {
        throw std::runtime_error(mode + " transfer left " + std::to_string(round.counts[0]) +
                                 " rows in Promet, not " + std::to_string(expectedPromet));
    }
    cluster.Drop(run);
    return round;
}

}  // namespace bench
