// The transfer benchmark. It fills a database of the sandbox cluster with
// generated documents, runs an append-mode and a numbers-kept transfer
// through the program's own window code, each in a child process of its own
// (wall time, peak memory), and replays on a fresh copy of the same database
// the statement texts that each transfer sent, over one bare ODBC connection:
// the server's share of the work without the program around it. The
// databases of both log the duration of every statement, so that each time
// splits into the server's (the sum of the durations its sessions logged)
// and the client's side (the rest of the wall time). It does so at two
// sizes, N and N/10, and ends with one line of key=value figures.
//
//   vorlanik_bench [--docs N] [--smoke] [--sandbox DIR] [--no-link-index] [--hidden-window]
//                  [--rounds R] [--offscreen]
//
// Without --sandbox it starts a cluster of its own (scripts/sandbox) in a
// temporary folder and removes it at the end. The transfers run on an X
// display of the bench's own (Xvfb, Qt's xcb platform); --offscreen runs
// them on Qt's offscreen platform instead. --no-link-index leaves Veza
// without its index on VKljuc; --hidden-window runs the transfers with the
// main window not shown, so that nothing is painted. --rounds runs each
// transfer and each replay R times (default 3), the transfer and the replay
// taking turns at going first, and takes the best of each time on its own
// (wall, server's, client's side): the server's own times vary by several
// per cent between runs. The processor time is that of the round with the
// best wall time, the peak memory the highest of the rounds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Data.h"
#include "Display.h"
#include "Figures.h"
#include "Replay.h"
#include "Report.h"
#include "Runs.h"
#include "Sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace bench;

struct Options {
    int docs = 20000;
    std::string sandbox;
    bool linkIndex = true;
    bool showWindow = true;
    bool offscreen = false;
    int rounds = 3;
};

class Bench {
  public:
    Bench(const fs::path& sandbox, const Options& options) : cluster_(sandbox), options_(options) {}

    SizeFigures Measure(int docs) {
        const std::string base = "vbench" + std::to_string(getpid()) + "_" + std::to_string(docs);
        const Sizes sizes = SizesFor(docs);
        const std::string snapshot = cluster_.Create(base + "_snapshot", "vorlanik_template");
        Generate(snapshot, sizes);
        SizeFigures figures;
        figures.docs = docs;
        figures.append = MeasureMode("append", sizes, snapshot, base + "_append");
        figures.kept = MeasureMode("kept", sizes, snapshot, base + "_kept");
        cluster_.Drop(snapshot);
        return figures;
    }

  private:
    void Generate(const std::string& database, const Sizes& sizes) {
        const auto start = std::chrono::steady_clock::now();
        testkit::RawConnection c(cluster_.Sources().Connection(database, kBenchApp));
        c.Exec(GenerationSql(sizes, options_.linkIndex));
        c.Exec("VACUUM ANALYZE");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::cout << "  " << sizes.source << " documents generated (" << CountsText(TableCounts(c))
                  << ") in " << took.count() << " s" << std::endl;
    }

    // Each copy of the snapshot is made right before it is used, so that
    // neither finds more of its pages in the server's buffers than the other.
    // A replay that goes first takes the texts of the round before.
    ModeFigures MeasureMode(const std::string& mode, const Sizes& sizes,
                            const std::string& snapshot, const std::string& name) {
        ModeFigures f;
        TransferRound last;
        for (int round = 0; round < options_.rounds; ++round) {
            const bool transferFirst = round % 2 == 0;
            for (int step = 0; step < 2; ++step) {
                if ((step == 0) == transferFirst) {
                    last = MeasureTransfer(cluster_, mode, options_.showWindow, snapshot, name,
                                           PrometAfterTransfer(sizes));
                    f.transfer.Add(last.timing);
                    f.peakMb = std::max(f.peakMb, last.peakMb);
                } else {
                    f.replay.Add(
                        MeasureReplay(cluster_, mode, snapshot, name, last.texts, last.counts));
                }
            }
        }
        f.texts = last.texts.size();
        f.driverOwn = last.driverOwn;
        PrintMode(mode, f, CountsText(last.counts));
        return f;
    }

    Cluster cluster_;
    const Options& options_;
};

void Usage() {
    std::cerr << "usage: vorlanik_bench [--docs N] [--smoke] [--sandbox DIR] [--no-link-index] "
                 "[--hidden-window] [--rounds R] [--offscreen]\n";
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") {
            o.docs = 200;
        } else if (a == "--docs" && i + 1 < argc) {
            o.docs = std::atoi(argv[++i]);
        } else if (a == "--sandbox" && i + 1 < argc) {
            o.sandbox = argv[++i];
        } else if (a == "--no-link-index") {
            o.linkIndex = false;
        } else if (a == "--rounds" && i + 1 < argc) {
            o.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--hidden-window") {
            o.showWindow = false;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else {
            Usage();
            return std::nullopt;
        }
    }
    if (o.docs < 10 || o.docs > kLargestDocs) {
        std::cerr << "vorlanik_bench: --docs takes 10 to " << kLargestDocs << "\n";
        return std::nullopt;
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kChildFlag) == 0) return TransferChild(argc, argv);
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) return 2;

    try {
        const ChildPlatform platform(options->offscreen);
        std::optional<OwnSandbox> own;
        fs::path sandbox = options->sandbox;
        if (sandbox.empty()) {
            sandbox = own.emplace().Dir();
        } else if (!fs::exists(sandbox / "sandbox.env")) {
            throw std::runtime_error("no sandbox at " + sandbox.string());
        }
        Bench bench(sandbox, *options);
        std::vector<SizeFigures> sizes;
        for (int n : {options->docs, options->docs / 10}) {
            std::cout << "size " << n << ":" << std::endl;
            sizes.push_back(bench.Measure(n));
        }
        PrintSummary(sizes[0], sizes[1], platform.Name(), options->rounds);
    } catch (const std::exception& e) {
        std::cerr << "vorlanik_bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
