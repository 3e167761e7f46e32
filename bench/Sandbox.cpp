/*
 * Runs a PostgreSQL sandbox through its script, writes ODBC settings private to this process, and
 * clones, reads back and drops databases in the cluster. Cluster rests on DataSources, which must
 * have read sandbox.env and set the ODBC environment before the first connection opens. Cloning
 * and dropping share one admin connection, while a run is read back over a connection of its own.
 */
#include "Sandbox.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "Data.h"
#include "Process.h"
#include "testkit/Files.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

std::string SandboxScript() { return std::string(VORLANIK_SOURCE_DIR) + "/scripts/sandbox"; }

// Marks and folders of this process, apart from those of others.
std::string Own(const std::string& what) { return what + std::to_string(getpid()); }

}  // namespace

OwnSandbox::OwnSandbox() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/vorlanik-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    RunCommand({SandboxScript(), "start", dir_.string()});
}

// Stops the cluster before its folder goes. A failed stop is swallowed, since an exception leaving
// a destructor would end the process, and the folder is removed all the same.
OwnSandbox::~OwnSandbox() {
    try {
        RunCommand({SandboxScript(), "stop", dir_.string()});
    } catch (...) {
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

DataSources::DataSources(const fs::path& sandbox)
    : env_(testkit::ReadEnvFile(sandbox / "sandbox.env")) {
    dir_ = sandbox / "run" / Own("bench");
    fs::create_directories(dir_);
    const std::string driver = env_.at("VORLANIK_PSQLODBC");
    // Both driver names lead to the same library, so a data source asking for either one reaches
    // PostgreSQL.
    testkit::WriteFile(dir_ / "odbcinst.ini", "[PostgreSQL Unicode]\nDriver = " + driver +
                                                  "\n\n[SQL Server]\nDriver = " + driver + "\n");
    // Child processes inherit these variables, and so find the same msBrelvok.
    setenv("ODBCSYSINI", dir_.c_str(), 1);
    setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1);
    PointProgramAt("postgres");
}

DataSources::~DataSources() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Rewrites the whole file, but only msBrelvok changes its database. A connection already open
// stays where it is, so call this before the program connects.
void DataSources::PointProgramAt(const std::string& database) {
    const std::string common =
        "Driver = PostgreSQL Unicode\nServername = 127.0.0.1\nPort = " + env_.at("PGPORT") +
        "\nUsername = postgres\nPassword =\nSSLmode = disable\n";
    testkit::WriteFile(dir_ / "odbc.ini", "[msBrelvok]\n" + common + "Database = " + database +
                                              "\npqopt = application_name=" + kProgramApp +
                                              "\n\n[bench]\n" + common + "Database = postgres\n");
}

std::string DataSources::Connection(const std::string& database,
                                    const std::string& application) const {
    // The Database given here overrides the one in the [bench] section; the braces keep the
    // option's own equals sign inside the value.
    return "DSN=bench;Database=" + database + ";pqopt={application_name=" + application + "};";
}

Cluster::Cluster(const fs::path& sandbox)
    : sources_(sandbox), log_(sources_.LogFile(), Own("bench")) {}

Cluster::~Cluster() {
    // Drop takes the name off the list; when it throws, pop_back does so instead, so the loop ends
    // either way.
    while (!databases_.empty()) {
        try {
            Drop(databases_.back());
        } catch (...) {
            databases_.pop_back();
        }
    }
}

testkit::RawConnection& Cluster::Admin() {
    if (!admin_) admin_.emplace(sources_.Connection("postgres", "vorlanik_bench_admin"));
    return *admin_;
}

std::string Cluster::Create(const std::string& name, const std::string& from) {
    // FORCE ends sessions still connected, which would otherwise block the drop.
    Admin().Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    Admin().Exec("CREATE DATABASE " + name + " TEMPLATE " + from);
    databases_.push_back(name);
    return name;
}

// A clone does not take over its template's settings: each timed database
// gets its own, and the other tests' databases log as they did.
std::string Cluster::CreateTimed(const std::string& name, const std::string& from) {
    Create(name, from);
    // Takes effect only for sessions opened after this.
    Admin().Exec("ALTER DATABASE " + name + " SET log_duration = on");
    return name;
}

void Cluster::Drop(const std::string& name) {
    Admin().Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    // Reached only once the server has dropped it; after a failure the name stays listed for the
    // destructor.
    std::erase(databases_, name);
}

RunRecord Cluster::ReadRun(std::size_t from, const std::string& database,
                           const std::string& application) {
    // Serves as the log's marker and then counts the rows; its own application name keeps it apart
    // from the sessions being read.
    testkit::RawConnection c(sources_.Connection(database, kBenchApp));
    RunRecord record;
    record.logged = log_.Statements(from, database, application, c);
    record.counts = TableCounts(c);
    return record;
}

}  // namespace bench
