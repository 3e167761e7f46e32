// The sandbox cluster the bench works on: its data sources, its statement
// log and the databases the bench makes in it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/RawOdbc.h"
#include "testkit/ServerLog.h"

namespace bench {

// The application names that tell the sessions apart in the server's log.
inline constexpr const char* kProgramApp = "vorlanik_bench_program";
inline constexpr const char* kReplayApp = "vorlanik_bench_replay";
inline constexpr const char* kBenchApp = "vorlanik_bench";

// A cluster started for this run alone, stopped and removed at the end.
class OwnSandbox {
  public:
    OwnSandbox();
    ~OwnSandbox();
    OwnSandbox(const OwnSandbox&) = delete;
    OwnSandbox& operator=(const OwnSandbox&) = delete;
    const std::filesystem::path& Dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

// The bench's data sources: msBrelvok, the program's, on whichever database
// a transfer works; "bench" for the bench's own connections.
class DataSources {
  public:
    explicit DataSources(const std::filesystem::path& sandbox);
    ~DataSources();
    DataSources(const DataSources&) = delete;
    DataSources& operator=(const DataSources&) = delete;

    void PointProgramAt(const std::string& database);
    // A connection string of the bench's own to the database.
    std::string Connection(const std::string& database, const std::string& application) const;
    std::filesystem::path LogFile() const { return env_.at("VORLANIK_PGLOG"); }

  private:
    std::map<std::string, std::string> env_;
    std::filesystem::path dir_;
};

// What a run left on its database: what its sessions sent, as the server
// logged it, and the rows of the tables.
struct RunRecord {
    testkit::LoggedTexts logged;
    std::vector<long> counts;
};

class Cluster {
  public:
    explicit Cluster(const std::filesystem::path& sandbox);
    ~Cluster();  // drops the databases still there
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    DataSources& Sources() { return sources_; }

    // A database cloned from another; an earlier one of the name is dropped.
    std::string Create(const std::string& name, const std::string& from);
    // The same, with the duration of every statement its sessions send logged.
    std::string CreateTimed(const std::string& name, const std::string& from);
    void Drop(const std::string& name);

    // Where the log's next record will begin.
    std::size_t LogEnd() const { return log_.End(); }
    // What the sessions of the application sent to the database from the
    // log offset on, and the rows the tables hold now.
    RunRecord ReadRun(std::size_t from, const std::string& database,
                      const std::string& application);

  private:
    testkit::RawConnection& Admin();

    DataSources sources_;
    testkit::ServerLog log_;
    std::optional<testkit::RawConnection> admin_;
    std::vector<std::string> databases_;
};

}  // namespace bench
