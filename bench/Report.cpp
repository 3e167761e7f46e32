/*
 * Turns the collected figures into text: PrintMode writes a readable line for one mode at one
 * size, PrintSummary the closing key=value line. The summary pairs each mode's figures at both
 * sizes in a Mode, which derives the ratios, and gathers the pairs in a Line before printing them
 * at once.
 */
#include "Report.h"

#include <cstdio>
#include <iostream>
#include <limits>
#include <vector>

namespace bench {

namespace {

std::string Fixed(double v, int decimals) {
    char text[64];
    // An infinite value from Ratio is printed as inf, whatever the number of decimals.
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A ratio, unbounded where the divisor is not above zero.
double Ratio(double a, double b) { return b > 0 ? a / b : std::numeric_limits<double>::infinity(); }

// One mode's figures at both sizes, with what the report derives from them.
struct Mode {
    std::string name;
    int docs;
    // Both are references into the SizeFigures given to PrintSummary, which must outlive the Mode.
    const ModeFigures& big;
    const ModeFigures& small;

    double DocsPerSecond() const { return docs / big.transfer.wall; }
    double TransferPerReplay() const { return Ratio(big.transfer.wall, big.replay.wall); }
    // The client's side is wall time less server time, so it can reach zero or below; Ratio then
    // gives infinity, which misses a target.
    double ClientPerReplay() const { return Ratio(big.transfer.client, big.replay.client); }
    // With a tenfold difference in size, time that grows in proportion gives about 10: 20 s
    // against 2 s. The limit of 11 leaves a tenth on top.
    double Growth() const { return Ratio(big.transfer.wall, small.transfer.wall); }
    bool MetWallTargets() const {
        return TransferPerReplay() <= 1.05 && Growth() <= 11 && big.peakMb < 100;
    }
};

class Line {
  public:
    void Add(const std::string& key, const std::string& value) { text_ += " " + key + "=" + value; }
    void Add(const std::string& key, double value, int decimals) {
        Add(key, Fixed(value, decimals));
    }
    const std::string& Text() const { return text_; }

  private:
    std::string text_ = "bench";
};

}  // namespace

void PrintMode(const std::string& mode, const ModeFigures& f, const std::string& after) {
    // Each time is the best of its own rounds, so server and client need not add up to wall:
    // rounds of 8.0 + 2.0 and 7.9 + 2.3 give wall 10.0, server 7.9 and client 2.0.
    auto times = [](const BestTiming& t) {
        return Fixed(t.wall, 3) + " s (server " + Fixed(t.server, 3) + " s, client " +
               Fixed(t.client, 3) + " s, cpu " + Fixed(t.cpu, 3) + " s)";
    };
    std::printf(
        "  %-6s transfer %s, replay %s of %zu texts (%zu driver statements not replayed), "
        "peak %.1f MB; after: %s\n",
        mode.c_str(), times(f.transfer).c_str(), times(f.replay).c_str(), f.texts, f.driverOwn,
        f.peakMb, after.c_str());
    std::fflush(stdout);
}

void PrintSummary(const SizeFigures& big, const SizeFigures& small, const std::string& platform,
                  int rounds) {
    // The order matters: the targets below take modes[0] as append.
    const std::vector<Mode> modes = {{"append", big.docs, big.append, small.append},
                                     {"kept", big.docs, big.kept, small.kept}};
    Line line;
    line.Add("docs", std::to_string(big.docs));
    line.Add("small_docs", std::to_string(small.docs));
    for (const Mode& m : modes) line.Add(m.name + "_docs_per_s", m.DocsPerSecond(), 0);
    for (const Mode& m : modes) {
        line.Add(m.name + "_transfer_s", m.big.transfer.wall, 3);
        line.Add(m.name + "_replay_s", m.big.replay.wall, 3);
    }
    for (const Mode& m : modes) line.Add(m.name + "_transfer_per_replay", m.TransferPerReplay(), 3);
    for (const Mode& m : modes) line.Add(m.name + "_time_n_per_n10", m.Growth(), 2);
    for (const Mode& m : modes) {
        line.Add(m.name + "_transfer_cpu_s", m.big.transfer.cpu, 3);
        line.Add(m.name + "_replay_cpu_s", m.big.replay.cpu, 3);
    }
    for (const Mode& m : modes) line.Add(m.name + "_peak_mb", m.big.peakMb, 1);
    for (const Mode& m : modes) line.Add(m.name + "_peak_mb_n10", m.small.peakMb, 1);
    for (const Mode& m : modes) {
        line.Add(m.name + "_client_transfer_s", m.big.transfer.client, 3);
        line.Add(m.name + "_client_replay_s", m.big.replay.client, 3);
        line.Add(m.name + "_client_per_replay", m.ClientPerReplay(), 3);
        line.Add(m.name + "_server_transfer_s", m.big.transfer.server, 3);
        line.Add(m.name + "_server_replay_s", m.big.replay.server, 3);
    }
    line.Add("platform", platform);
    line.Add("rounds", std::to_string(rounds));
    // The client's side is judged for append alone; the kept mode's ratio is printed but has no
    // part in the verdict.
    const bool met =
        modes[0].MetWallTargets() && modes[1].MetWallTargets() && modes[0].ClientPerReplay() <= 1.5;
    line.Add("targets", met ? "met" : "missed");
    std::cout << line.Text() << std::endl;
}

}  // namespace bench
