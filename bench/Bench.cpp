// The transfer benchmark. It fills a database of the sandbox cluster with
// generated documents, runs an append-mode and a numbers-kept transfer
// through the program's own window code, each in a child process of its own
// (wall time, peak memory), and replays on a fresh copy of the same database
// the statement texts that each transfer sent, over one bare ODBC connection:
// the server's share of the work without the program around it. It does so
// at two sizes, N and N/10, and ends with one line of key=value figures.
//
//   vorlanik_bench [--docs N] [--smoke] [--sandbox DIR] [--no-link-index] [--hidden-window]
//                  [--rounds R]
//
// Without --sandbox it starts a cluster of its own (scripts/sandbox) in a
// temporary folder and removes it at the end. --no-link-index leaves Veza
// without its index on VKljuc; --hidden-window runs the transfers with the
// main window not shown, so that nothing is painted. --rounds runs each
// transfer and each replay R times (default 1) and takes the best times: the
// server's own times vary by several per cent between runs.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cpu.h"
#include "TransferRun.h"
#include "rtl/SysUtils.h"
#include "testkit/Files.h"
#include "testkit/RawOdbc.h"
#include "testkit/ServerLog.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testkit::RawConnection;
using testkit::ReadEnvFile;
using testkit::WriteFile;

constexpr const char* kSourcePrefix = "LL01";
constexpr const char* kTargetPrefix = "LL02";
constexpr const char* kProgramApp = "vorlanik_bench_program";
constexpr const char* kBenchApp = "vorlanik_bench";
constexpr const char* kChildFlag = "--transfer-child";
constexpr int kFirstSourceNumber = 10001;
constexpr int kLargestDocs = 80000;  // the source numbers stay below 99999

const char* const kTables[] = {"Promet",    "PrometPoz", "SerialNoP", "BlagajnaPoz",
                               "PrometKos", "PrometObr", "Veza"};

// ---------------------------------------------------------------------------
// The child: one transfer, its outcome on standard output.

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

int TransferChild(int argc, char** argv) {
    if (argc < 4) return 2;
    const bool append = std::string(argv[2]) == "append";
    const bool showWindow = std::string(argv[3]) == "shown";
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    const auto outcome =
        bench::RunTransfer(qtArgc, argv, kSourcePrefix, kTargetPrefix, append, showWindow);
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

// ---------------------------------------------------------------------------
// The sandbox cluster and the data sources of the bench.

// Runs a command, its output passed through; throws when it fails.
void RunCommand(const std::vector<std::string>& command) {
    std::vector<char*> args;
    for (const auto& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot run " + command[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " failed");
}

// A cluster started for this run alone, stopped and removed at the end.
class OwnSandbox {
  public:
    OwnSandbox() {
        char pattern[] = "/tmp/vorlanik-bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        RunCommand({Script(), "start", dir_.string()});
    }
    ~OwnSandbox() {
        try {
            RunCommand({Script(), "stop", dir_.string()});
        } catch (...) {
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    OwnSandbox(const OwnSandbox&) = delete;
    OwnSandbox& operator=(const OwnSandbox&) = delete;
    const fs::path& Dir() const { return dir_; }

  private:
    static std::string Script() { return std::string(VORLANIK_SOURCE_DIR) + "/scripts/sandbox"; }
    fs::path dir_;
};

// The bench's data sources: msBrelvok, the program's, on whichever database
// a transfer works; "bench" for the bench's own connections.
class DataSources {
  public:
    explicit DataSources(const fs::path& sandbox) : env_(ReadEnvFile(sandbox / "sandbox.env")) {
        dir_ = sandbox / "run" / ("bench" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const std::string driver = env_.at("VORLANIK_PSQLODBC");
        WriteFile(dir_ / "odbcinst.ini", "[PostgreSQL Unicode]\nDriver = " + driver +
                                             "\n\n[SQL Server]\nDriver = " + driver + "\n");
        setenv("ODBCSYSINI", dir_.c_str(), 1);
        setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1);
        PointProgramAt("postgres");
    }
    ~DataSources() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    DataSources(const DataSources&) = delete;
    DataSources& operator=(const DataSources&) = delete;

    void PointProgramAt(const std::string& database) {
        const std::string common =
            "Driver = PostgreSQL Unicode\nServername = 127.0.0.1\nPort = " + env_.at("PGPORT") +
            "\nUsername = postgres\nPassword =\nSSLmode = disable\n";
        WriteFile(dir_ / "odbc.ini", "[msBrelvok]\n" + common + "Database = " + database +
                                         "\npqopt = application_name=" + kProgramApp +
                                         "\n\n[bench]\n" + common + "Database = postgres\n");
    }
    // A connection of the bench's own to the database.
    std::string Connection(const std::string& database, const std::string& application) const {
        return "DSN=bench;Database=" + database + ";pqopt={application_name=" + application + "};";
    }
    fs::path LogFile() const { return env_.at("VORLANIK_PGLOG"); }

  private:
    std::map<std::string, std::string> env_;
    fs::path dir_;
};

// ---------------------------------------------------------------------------
// The generated data.

struct Sizes {
    int source = 0;  // documents in the source event LL01, numbered from 10001
    int target = 0;  // documents the target event LL02 holds already, from 00001
    int other = 0;   // documents of a third event LL03, from 00001
};

Sizes SizesFor(int docs) { return {docs, std::max(5, docs / 20), std::max(5, docs / 4)}; }

// The documents of the three events, each with rows in all six document
// tables and two or three links: to the previous document of its event, to
// a document of another event, and every second one to a further document
// of its own event (so many links have both ends in the source event).
std::string GenerationSql(const Sizes& s, bool linkIndex) {
    const std::string src = std::to_string(kFirstSourceNumber), n = std::to_string(s.source),
                      t = std::to_string(s.target), m = std::to_string(s.other);
    std::string sql =
        "CREATE TEMP TABLE bench_docs AS "
        "SELECT e.prefix || lpad(d::text, 5, '0') AS k, d, e.code AS ev, e.prefix, e.first, e.cnt, "
        "e.oprefix, e.ofirst, e.ocnt "
        "FROM (VALUES ('LL01', '01', " +
        src + ", " + n + ", 'LL03', 1, " + m + "), ('LL02', '02', 1, " + t + ", 'LL01', " + src +
        ", " + n + "), ('LL03', '03', 1, " + m + ", 'LL01', " + src + ", " + n +
        ")) e(prefix, code, first, cnt, oprefix, ofirst, ocnt) "
        "CROSS JOIN LATERAL generate_series(e.first, e.first + e.cnt - 1) d;\n"
        "INSERT INTO Promet SELECT k, ev, date '2024-01-01' + d % 365, (d % 1000) * 1.25, "
        "'Dokument ' || k FROM bench_docs;\n"
        "INSERT INTO PrometPoz SELECT k, p, ev, 'ID' || lpad(((d * 7 + p) % 5000)::text, 5, '0'), "
        "p * 1.5, p * 10.25, 'Pozicija ' || p FROM bench_docs, generate_series(1, 1 + d % 4) p;\n"
        "INSERT INTO SerialNoP SELECT k, p, 'SN' || d || '-' || p || '-' || x, "
        "date '2024-01-01' + d % 365, 'Serijska ' || x FROM bench_docs, "
        "generate_series(1, 1 + d % 4) p, generate_series(1, 1 + (d + p) % 3) x;\n"
        "INSERT INTO BlagajnaPoz SELECT k, 1, ev, date '2024-01-01' + d % 365, (d % 500) * 2.5, "
        "'Blagajna' FROM bench_docs;\n"
        "INSERT INTO PrometKos SELECT k, p, 'ID' || lpad(((d * 11 + p) % 5000)::text, 5, '0'), q, "
        "ev, q * 2.5, 'Kos ' || q FROM bench_docs, generate_series(1, 1 + d % 4) p, "
        "generate_series(1, 1 + d % 2) q;\n"
        "INSERT INTO PrometObr SELECT k, date '2024-01-01' + x, ev, x * 3.5, 'Obracun' "
        "FROM bench_docs, generate_series(0, d % 2) x;\n"
        "INSERT INTO Veza SELECT k, 1, prefix || lpad((d - 1)::text, 5, '0'), 1, 'PR', ev, ev, "
        "1.00, 'Prejsnji' FROM bench_docs WHERE d > first;\n"
        "INSERT INTO Veza SELECT k, 2, oprefix || lpad((ofirst + d % ocnt)::text, 5, '0'), 2, "
        "'OD', ev, substring(oprefix, 3, 2), 2.00, 'Drugi dogodek' FROM bench_docs;\n"
        "INSERT INTO Veza SELECT k, 3, prefix || lpad((first + (d * 7) % cnt)::text, 5, '0'), 3, "
        "'VZ', ev, ev, 3.00, 'Vezan' FROM bench_docs WHERE d % 2 = 0;\n"
        "DROP TABLE bench_docs;\n";
    // Looking links up by their other end (the append mode's second link
    // statement) needs an index of its own on a table of any size.
    if (linkIndex) sql += "CREATE INDEX veza_vkljuc ON Veza (VKljuc);\n";
    return sql;
}

// Rows per table, in the order of kTables.
std::vector<long> TableCounts(RawConnection& c) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < std::size(kTables); ++i) {
        sql += std::string(i ? ", " : "") + "(SELECT count(*) FROM " + kTables[i] + ")";
    }
    const auto rows = c.Query(sql);
    std::vector<long> counts;
    for (const auto& v : rows.at(0)) counts.push_back(std::stol(v));
    return counts;
}

std::string CountsText(const std::vector<long>& counts) {
    std::string text;
    for (std::size_t i = 0; i < counts.size(); ++i)
        text += std::string(i ? " " : "") + kTables[i] + "=" + std::to_string(counts[i]);
    return text;
}

// ---------------------------------------------------------------------------
// The measurements.

struct ChildRun {
    std::string output;
    int status = 0;
};

// Runs this program again as the transfer child, its output read back.
ChildRun SpawnChild(const std::string& mode, bool showWindow) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> command = {self, kChildFlag, mode, showWindow ? "shown" : "hidden"};
    std::vector<char*> args;
    for (auto& a : command) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start the transfer child");
    }
    ChildRun run;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

std::string Field(const std::string& output, const std::string& key) {
    const auto at = output.find(key + "=");
    if (at == std::string::npos) return {};
    const auto begin = at + key.size() + 1;
    const auto end = key == "message" ? output.find('\n', begin) : output.find(' ', begin);
    return output.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The statements a transfer sent, as the replay sends them again.
struct LoggedTexts {
    std::vector<std::u16string> texts;
    std::size_t driverOwn = 0;  // statements the driver sent on its own account
};

struct ModeFigures {
    double transfer = 0;  // seconds, the best of the rounds
    double replay = 0;
    double transferCpu = 0;  // the program's processor time in its best round
    double replayCpu = 0;    // the replay's, likewise
    double peakMb = 0;       // the highest of the rounds
    std::size_t texts = 0;
    std::size_t driverOwn = 0;
};

struct SizeFigures {
    int docs = 0;
    ModeFigures append, kept;
};

class Bench {
  public:
    Bench(const fs::path& sandbox, bool linkIndex, bool showWindow, int rounds)
        : sources_(sandbox),
          log_(sources_.LogFile(), "bench" + std::to_string(getpid())),
          linkIndex_(linkIndex),
          showWindow_(showWindow),
          rounds_(rounds) {}

    SizeFigures Measure(int docs) {
        const std::string base = "vbench" + std::to_string(getpid()) + "_" + std::to_string(docs);
        const Sizes sizes = SizesFor(docs);
        SizeFigures figures;
        figures.docs = docs;

        DatabaseSet databases(*this);
        const std::string snapshot = databases.Create(base + "_snapshot", "vorlanik_template");
        const auto generated = std::chrono::steady_clock::now();
        {
            RawConnection c(sources_.Connection(snapshot, kBenchApp));
            c.Exec(GenerationSql(sizes, linkIndex_));
            c.Exec("VACUUM ANALYZE");
            std::cout << "  " << docs << " documents generated (" << CountsText(TableCounts(c))
                      << ") in " << Seconds(std::chrono::steady_clock::now() - generated) << " s"
                      << std::endl;
        }
        for (bool append : {true, false}) {
            const std::string mode = append ? "append" : "kept";
            (append ? figures.append : figures.kept) =
                MeasureMode(mode, sizes, databases, snapshot, base + "_" + mode);
        }
        return figures;
    }

  private:
    static double Seconds(std::chrono::steady_clock::duration d) {
        return std::chrono::duration<double>(d).count();
    }

    // Databases made for one size, dropped when it is done.
    class DatabaseSet {
      public:
        explicit DatabaseSet(Bench& bench) : bench_(bench) {}
        ~DatabaseSet() {
            for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
                try {
                    Drop(*it);
                } catch (...) {
                }
            }
        }
        DatabaseSet(const DatabaseSet&) = delete;
        DatabaseSet& operator=(const DatabaseSet&) = delete;

        std::string Create(const std::string& name, const std::string& from) {
            Admin().Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            Admin().Exec("CREATE DATABASE " + name + " TEMPLATE " + from);
            names_.push_back(name);
            return name;
        }
        void Drop(const std::string& name) {
            Admin().Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            std::erase(names_, name);
        }

      private:
        RawConnection& Admin() {
            if (!admin_)
                admin_.emplace(bench_.sources_.Connection("postgres", "vorlanik_bench_admin"));
            return *admin_;
        }
        Bench& bench_;
        std::optional<RawConnection> admin_;
        std::vector<std::string> names_;
    };

    // Each copy of the snapshot is made right before it is used, so that
    // neither finds more of its pages in the server's buffers than the other.
    // Over several rounds the transfer and the replay take turns at going
    // first, and the best time of each counts.
    ModeFigures MeasureMode(const std::string& mode, const Sizes& sizes, DatabaseSet& databases,
                            const std::string& snapshot, const std::string& name) {
        ModeFigures f;
        std::vector<long> transferred;
        LoggedTexts logged;
        for (int round = 0; round < rounds_; ++round) {
            const bool transferFirst = round % 2 == 0;
            for (int step = 0; step < 2; ++step) {
                if ((step == 0) == transferFirst) {
                    Transfer(mode, sizes, databases, snapshot, name, f, logged, transferred);
                } else {
                    Replay(mode, databases, snapshot, name, f, logged, transferred);
                }
            }
        }
        std::printf(
            "  %-6s transfer %.3f s (cpu %.3f s), replay %.3f s (cpu %.3f s) of %zu texts "
            "(%zu driver statements not replayed), peak %.1f MB; after: %s\n",
            mode.c_str(), f.transfer, f.transferCpu, f.replay, f.replayCpu, f.texts, f.driverOwn,
            f.peakMb, CountsText(transferred).c_str());
        std::fflush(stdout);
        return f;
    }

    void Transfer(const std::string& mode, const Sizes& sizes, DatabaseSet& databases,
                  const std::string& snapshot, const std::string& name, ModeFigures& f,
                  LoggedTexts& logged, std::vector<long>& transferred) {
        const std::string run = databases.Create(name + "_run", snapshot);
        sources_.PointProgramAt(run);
        const std::size_t logStart = log_.End();
        const ChildRun child = SpawnChild(mode, showWindow_);
        if (Field(child.output, "completed") != "1") {
            throw std::runtime_error(mode + " transfer did not complete: " +
                                     (child.output.empty() ? "no output" : child.output));
        }
        const double seconds = std::stod(Field(child.output, "seconds"));
        if (f.transfer == 0 || seconds < f.transfer) {
            f.transfer = seconds;
            f.transferCpu = std::stod(Field(child.output, "cpu"));
        }
        f.peakMb = std::max(f.peakMb, std::stod(Field(child.output, "peak_kb")) / 1024.0);

        {
            RawConnection c(sources_.Connection(run, kBenchApp));
            const auto read = log_.Statements(logStart, run, kProgramApp, c);
            logged.texts.clear();
            for (const auto& text : read.texts) logged.texts.push_back(rtl::FromUtf8(text));
            logged.driverOwn = read.driverOwn;
            transferred = TableCounts(c);
        }
        f.texts = logged.texts.size();
        f.driverOwn = logged.driverOwn;
        const long expectedPromet = 2L * sizes.source + sizes.target + sizes.other;
        if (transferred[0] != expectedPromet) {
            throw std::runtime_error(mode + " transfer left " + std::to_string(transferred[0]) +
                                     " rows in Promet, not " + std::to_string(expectedPromet));
        }
        databases.Drop(run);
    }

    // Replays the texts of the last transfer; a replay that goes first takes
    // those of the round before.
    void Replay(const std::string& mode, DatabaseSet& databases, const std::string& snapshot,
                const std::string& name, ModeFigures& f, const LoggedTexts& logged,
                const std::vector<long>& transferred) {
        const std::string replay = databases.Create(name + "_replay", snapshot);
        const double cpuStart = bench::ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        {
            RawConnection c(sources_.Connection(replay, "vorlanik_bench_replay"));
            c.ExecuteAll(logged.texts);
        }
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        if (f.replay == 0 || seconds < f.replay) {
            f.replay = seconds;
            f.replayCpu = bench::ProcessCpuSeconds() - cpuStart;
        }
        std::vector<long> replayed;
        {
            RawConnection c(sources_.Connection(replay, kBenchApp));
            replayed = TableCounts(c);
        }
        if (replayed != transferred) {
            throw std::runtime_error(mode + " replay differs from the transfer: " +
                                     CountsText(replayed) + " against " + CountsText(transferred));
        }
        databases.Drop(replay);
    }

    DataSources sources_;
    testkit::ServerLog log_;
    bool linkIndex_;
    bool showWindow_;
    int rounds_;
};

void Usage() {
    std::cerr << "usage: vorlanik_bench [--docs N] [--smoke] [--sandbox DIR] [--no-link-index] "
                 "[--hidden-window] [--rounds R]\n";
}

std::string Fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kChildFlag) == 0) return TransferChild(argc, argv);

    int docs = 20000;
    std::string sandbox;
    bool linkIndex = true;
    bool showWindow = true;
    int rounds = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") {
            docs = 200;
        } else if (a == "--docs" && i + 1 < argc) {
            docs = std::atoi(argv[++i]);
        } else if (a == "--sandbox" && i + 1 < argc) {
            sandbox = argv[++i];
        } else if (a == "--no-link-index") {
            linkIndex = false;
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--hidden-window") {
            showWindow = false;
        } else {
            Usage();
            return 2;
        }
    }
    if (docs < 10 || docs > kLargestDocs) {
        std::cerr << "vorlanik_bench: --docs takes 10 to " << kLargestDocs << "\n";
        return 2;
    }

    try {
        std::optional<OwnSandbox> own;
        if (sandbox.empty()) {
            own.emplace();
            sandbox = own->Dir().string();
        } else if (!fs::exists(fs::path(sandbox) / "sandbox.env")) {
            throw std::runtime_error("no sandbox at " + sandbox);
        }
        Bench bench(sandbox, linkIndex, showWindow, rounds);
        std::vector<SizeFigures> sizes;
        for (int n : {docs, docs / 10}) {
            std::cout << "size " << n << ":" << std::endl;
            sizes.push_back(bench.Measure(n));
        }
        const SizeFigures& big = sizes[0];
        const SizeFigures& small = sizes[1];
        auto rate = [&](const ModeFigures& m) { return big.docs / m.transfer; };
        const double appendRatio = big.append.transfer / big.append.replay;
        const double keptRatio = big.kept.transfer / big.kept.replay;
        const double appendScale = big.append.transfer / small.append.transfer;
        const double keptScale = big.kept.transfer / small.kept.transfer;
        const bool met = appendRatio <= 1.05 && keptRatio <= 1.05 && appendScale <= 11 &&
                         keptScale <= 11 && big.append.peakMb < 100 && big.kept.peakMb < 100;
        std::cout << "bench docs=" << big.docs << " small_docs=" << small.docs
                  << " append_docs_per_s=" << Fixed(rate(big.append), 0)
                  << " kept_docs_per_s=" << Fixed(rate(big.kept), 0)
                  << " append_transfer_s=" << Fixed(big.append.transfer, 3)
                  << " append_replay_s=" << Fixed(big.append.replay, 3)
                  << " kept_transfer_s=" << Fixed(big.kept.transfer, 3)
                  << " kept_replay_s=" << Fixed(big.kept.replay, 3)
                  << " append_transfer_per_replay=" << Fixed(appendRatio, 3)
                  << " kept_transfer_per_replay=" << Fixed(keptRatio, 3)
                  << " append_time_n_per_n10=" << Fixed(appendScale, 2)
                  << " kept_time_n_per_n10=" << Fixed(keptScale, 2)
                  << " append_transfer_cpu_s=" << Fixed(big.append.transferCpu, 3)
                  << " append_replay_cpu_s=" << Fixed(big.append.replayCpu, 3)
                  << " kept_transfer_cpu_s=" << Fixed(big.kept.transferCpu, 3)
                  << " kept_replay_cpu_s=" << Fixed(big.kept.replayCpu, 3)
                  << " append_peak_mb=" << Fixed(big.append.peakMb, 1)
                  << " kept_peak_mb=" << Fixed(big.kept.peakMb, 1)
                  << " append_peak_mb_n10=" << Fixed(small.append.peakMb, 1)
                  << " kept_peak_mb_n10=" << Fixed(small.kept.peakMb, 1)
                  << " targets=" << (met ? "met" : "missed") << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "vorlanik_bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
