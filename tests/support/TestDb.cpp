/*
 * Gives one test process a private database cloned from a template, and the ODBC data sources that
 * lead to it. The public functions all pass through Ensure, which does the setup on the first call
 * and leaves a pointer to the one State for later calls. The tested program and these helpers
 * connect under different application names, so the server log can be asked for the program's
 * statements alone. ClearLog moves a stored log offset forward and LoggedStatements reads from
 * there. At process end State drops the database and deletes its ini files.
 */
#include "support/TestDb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "testkit/Files.h"
#include "testkit/RawOdbc.h"
#include "testkit/ServerLog.h"

namespace testdb {

namespace {

namespace fs = std::filesystem;
using testkit::RawConnection;

// The application names that tell the connections apart in the server log.
constexpr const char* kProgramApp = "vorlanik";
constexpr const char* kSupportApp = "vorlanik_support";

[[noreturn]] void Fail(const std::string& message) {
    // ADD_FAILURE records the failure but lets the code run on, so the throw is what stops the
    // caller.
    ADD_FAILURE() << message;
    throw std::runtime_error(message);
}

// Runs f; an error it throws fails the test.
template <class F>
auto Checked(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::runtime_error& e) {
        Fail(std::string("test support: ") + e.what());
    }
}

std::string ReadFile(const fs::path& file) {
    // A file that cannot be opened gives an empty string, not an error; Reset relies on that to
    // notice a missing schema.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<RawConnection> Connect(const std::string& dsn) {
    return Checked([&] { return std::make_unique<RawConnection>("DSN=" + dsn + ";"); });
}

struct State {
    std::map<std::string, std::string> env;
    std::string database;
    fs::path iniDir;
    std::optional<testkit::ServerLog> log;
    std::size_t logOffset = 0;  // start of the records since the last ClearLog
    std::unique_ptr<RawConnection> support;

    ~State() {
        // The order matters: the support connection to this database closes before the drop, and
        // the ini files go last because the admin connection still finds its data source through
        // them.
        support.reset();
        if (!database.empty()) {
            try {
                RawConnection admin("DSN=vorlanik_admin;");
                // FORCE ends sessions that are still open on the database, which would otherwise
                // make the drop fail. Nothing may leave a destructor, so errors are swallowed.
                admin.Exec("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
            } catch (...) {
            }
        }
        std::error_code ec;
        if (!iniDir.empty()) fs::remove_all(iniDir, ec);
    }

    // Sends a mark through the support connection and waits until the log
    // holds it; returns where the record after it begins.
    std::size_t Mark(std::size_t from) {
        return Checked([&] { return log->Mark(from, *support); });
    }
};

State* state = nullptr;

State& Current() {
    Ensure();
    return *state;
}

std::string OdbcIni(const State& s, const std::string& port) {
    std::string common = "Servername = 127.0.0.1\nPort = " + port +
                         "\nUsername = postgres\nPassword =\nSSLmode = disable\n";
    // The admin source opens the postgres database because a session cannot drop the database it
    // is connected to.
    return "[msBrelvok]\nDriver = PostgreSQL Unicode\nDatabase = " + s.database +
           "\npqopt = application_name=" + kProgramApp + "\n" + common +
           "\n[vorlanik_support]\nDriver = PostgreSQL Unicode\nDatabase = " + s.database +
           "\npqopt = application_name=" + kSupportApp + "\n" + common +
           "\n[vorlanik_admin]\nDriver = PostgreSQL Unicode\nDatabase = postgres\n"
           "pqopt = application_name=vorlanik_admin\n" +
           common +
           // A SQL Server data source where nothing listens (port 1 is never served).
           "\n[msTdsClosed]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = 1\nTDS_Version = 7.4\n";
}

}  // namespace

void Ensure() {
    // The pointer is set only after the support connection is open, so a call that follows a
    // failed setup tries again.
    if (state != nullptr) return;
    fs::path sandbox = VORLANIK_SANDBOX_DIR;
    if (!fs::exists(sandbox / "sandbox.env")) {
        Fail("no sandbox at " + sandbox.string() + " (run: scripts/sandbox start " +
             sandbox.string() + ")");
    }
    static State holder;  // released at process end: drops the database
    State& s = holder;
    s.env = testkit::ReadEnvFile(sandbox / "sandbox.env");
    std::random_device random;
    // Process id 4711 and a random 1234567 give vorlanik_t4711_34567. The name is all lower case,
    // so PostgreSQL reads it the same unquoted in SQL as literally in odbc.ini.
    s.database = "vorlanik_t" + std::to_string(getpid()) + "_" + std::to_string(random() % 100000);
    s.log.emplace(s.env.at("VORLANIK_PGLOG"), s.database);
    s.iniDir = sandbox / "run" / s.database;
    fs::create_directories(s.iniDir);

    std::string psqlodbc = s.env.at("VORLANIK_PSQLODBC");
    Checked([&] {
        testkit::WriteFile(s.iniDir / "odbcinst.ini",
                           "[PostgreSQL Unicode]\nDriver = " + psqlodbc +
                               "\n\n[SQL Server]\nDriver = " + psqlodbc +
                               "\n\n[FreeTDS]\nDriver = " + s.env.at("VORLANIK_TDSODBC") + "\n");
        testkit::WriteFile(s.iniDir / "odbc.ini", OdbcIni(s, s.env.at("PGPORT")));
    });
    // Must come before the first Connect, since the driver manager finds the data sources through
    // these variables.
    setenv("ODBCSYSINI", s.iniDir.c_str(), 1);
    setenv("ODBCINI", (s.iniDir / "odbc.ini").c_str(), 1);

    {
        const auto admin = Connect("vorlanik_admin");
        Checked([&] {
            // Two separate calls, because PostgreSQL refuses to create or drop a database inside a
            // transaction, and statements sent in one string share one.
            admin->Exec("DROP DATABASE IF EXISTS " + s.database + " WITH (FORCE)");
            admin->Exec("CREATE DATABASE " + s.database + " TEMPLATE vorlanik_template");
        });
    }
    s.support = Connect("vorlanik_support");
    state = &s;
    // The log holds nothing of this database before now; the mark is found
    // from any offset, and its end is where the next record begins.
    s.logOffset = s.Mark(Checked([&] { return s.log->End(); }));
}

void Exec(const std::string& sql) {
    State& s = Current();
    Checked([&] { s.support->Exec(sql); });
}

std::vector<Row> Query(const std::string& sql) {
    State& s = Current();
    return Checked([&] { return s.support->Query(sql); });
}

void Reset() {
    // The operator goes before the function, which PostgreSQL will not drop while an operator
    // depends on it.
    Exec(
        "DROP TABLE IF EXISTS Promet, PrometPoz, SerialNoP, BlagajnaPoz, PrometKos, PrometObr, "
        "Veza CASCADE; DROP OPERATOR IF EXISTS + (text, text); "
        "DROP FUNCTION IF EXISTS vorlanik_textcat(text, text)");
    fs::path schema = fs::path(VORLANIK_SOURCE_DIR) / "scripts" / "schema.sql";
    std::string text = ReadFile(schema);
    if (text.empty()) Fail("test support: cannot read " + schema.string());
    Exec(text);
}

std::vector<std::string> LoggedStatements() {
    State& s = Current();
    // The offset stays where it is, so a second call returns the same statements again plus those
    // logged since.
    return Checked(
        [&] { return s.log->Statements(s.logOffset, s.database, kProgramApp, *s.support).texts; });
}

void ClearLog() {
    State& s = Current();
    // Searching from the old offset is enough, as the new mark is written after it.
    s.logOffset = s.Mark(s.logOffset);
}

}  // namespace testdb
