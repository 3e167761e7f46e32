#include "support/TestDb.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testdb {

namespace {

namespace fs = std::filesystem;

// The application names that tell the connections apart in the server log.
constexpr const char* kProgramApp = "vorlanik";
constexpr const char* kSupportApp = "vorlanik_support";

[[noreturn]] void Fail(const std::string& message) {
    ADD_FAILURE() << message;
    throw std::runtime_error(message);
}

std::map<std::string, std::string> ReadEnvFile(const fs::path& file) {
    std::map<std::string, std::string> vars;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("export ", 0) == 0) line.erase(0, 7);
        auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
            value = value.substr(1, value.size() - 2);
        }
        vars[line.substr(0, eq)] = value;
    }
    return vars;
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    out << text;
    if (!out) Fail("cannot write " + file.string());
}

std::string ReadFile(const fs::path& file, std::size_t from = 0) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- a small raw ODBC client, independent of the layer under test ---------

const SQLWCHAR* Wide(const std::u16string& s) {
    return reinterpret_cast<const SQLWCHAR*>(s.c_str());
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[2048] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, message, 2048, &length)))
            break;
        text += "[" + rtl::ToUtf8(reinterpret_cast<const char16_t*>(state)) + "] " +
                rtl::ToUtf8(reinterpret_cast<const char16_t*>(message)) + "\n";
    }
    return text;
}

class Connection {
  public:
    explicit Connection(const std::string& dsn) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
            Fail("test support: no ODBC environment");
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::u16string text = rtl::FromUtf8("DSN=" + dsn + ";");
        SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, const_cast<SQLWCHAR*>(Wide(text)), SQL_NTS,
                                         nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            std::string why = Diagnostics(SQL_HANDLE_DBC, dbc_);
            Release();
            Fail("test support: cannot connect to " + dsn + ": " + why);
        }
        connected_ = true;
    }
    ~Connection() { Release(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs the text; returns the rows of its first result, NULL as "<NULL>".
    std::vector<Row> Run(const std::string& sql, bool wantRows) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        struct Guard {
            SQLHSTMT h;
            ~Guard() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
        } guard{stmt};
        std::u16string text = rtl::FromUtf8(sql);
        SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(Wide(text)),
                                      static_cast<SQLINTEGER>(text.size()));
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            Fail("test support: " + sql + "\n" + Diagnostics(SQL_HANDLE_STMT, stmt));
        }
        std::vector<Row> rows;
        SQLSMALLINT columns = 0;
        if (!wantRows || !SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) || columns == 0) {
            return rows;
        }
        while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
            Row row;
            for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
                std::u16string value;
                bool null = false;
                for (;;) {
                    SQLWCHAR buffer[512];
                    SQLLEN indicator = 0;
                    rc = SQLGetData(stmt, c, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
                    if (rc == SQL_NO_DATA) break;
                    if (!SQL_SUCCEEDED(rc))
                        Fail("test support: reading " + sql + "\n" +
                             Diagnostics(SQL_HANDLE_STMT, stmt));
                    if (indicator == SQL_NULL_DATA) {
                        null = true;
                        break;
                    }
                    value += reinterpret_cast<const char16_t*>(buffer);
                    if (rc == SQL_SUCCESS) break;
                }
                row.push_back(null ? "<NULL>" : rtl::ToUtf8(value));
            }
            rows.push_back(std::move(row));
        }
        if (rc != SQL_NO_DATA) {
            Fail("test support: fetching " + sql + "\n" + Diagnostics(SQL_HANDLE_STMT, stmt));
        }
        return rows;
    }

  private:
    void Release() noexcept {
        if (dbc_ != SQL_NULL_HDBC) {
            if (connected_) SQLDisconnect(dbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            dbc_ = SQL_NULL_HDBC;
        }
        if (env_ != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            env_ = SQL_NULL_HENV;
        }
        connected_ = false;
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

// --- the server log --------------------------------------------------------

// One CSV record of the server log, split into its fields.
std::vector<std::string> ParseRecord(const std::string& text, std::size_t& pos) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    while (pos < text.size()) {
        char ch = text[pos++];
        if (quoted) {
            if (ch == '"') {
                if (pos < text.size() && text[pos] == '"') {
                    fields.back() += '"';
                    ++pos;
                } else {
                    quoted = false;
                }
            } else {
                fields.back() += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields.emplace_back();
        } else if (ch == '\n') {
            return fields;
        } else {
            fields.back() += ch;
        }
    }
    return {};  // incomplete
}

// Statements that psqlODBC sends on its own account.
bool Housekeeping(const std::string& sql) {
    for (const char* prefix : {"SET ", "show ", "BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT ",
                               "RELEASE ", "DEALLOCATE ", "select oid, typbasetype from pg_type"}) {
        if (sql.rfind(prefix, 0) == 0) return true;
    }
    // Its catalogue look-ups (column and type information) are lower-case selects.
    return sql.rfind("select ", 0) == 0 && sql.find("pg_") != std::string::npos;
}

// csvlog columns (PostgreSQL 15).
constexpr std::size_t kDatabase = 2, kSeverity = 11, kMessage = 13, kApplication = 22;

struct State {
    std::map<std::string, std::string> env;
    std::string database;
    fs::path iniDir;
    fs::path logFile;
    std::size_t logOffset = 0;  // start of the records since the last ClearLog
    int markCount = 0;
    std::unique_ptr<Connection> support;

    ~State() {
        support.reset();
        if (!database.empty()) {
            try {
                Connection admin("vorlanik_admin");
                admin.Run("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", false);
            } catch (...) {
            }
        }
        std::error_code ec;
        if (!iniDir.empty()) fs::remove_all(iniDir, ec);
    }

    // Sends a mark through the support connection and waits until the log
    // holds it; returns the offset of its record and of the record after it.
    std::pair<std::size_t, std::size_t> Mark() {
        std::string mark = "vorlanik-log-mark " + database + " " + std::to_string(++markCount);
        support->Run("SELECT '" + mark + "'", true);
        mark += "'";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::string text = ReadFile(logFile, logOffset);
            auto at = text.find(mark);
            if (at != std::string::npos) {
                auto end = text.find('\n', at);
                if (end != std::string::npos) {
                    auto begin = text.rfind('\n', at);
                    return {logOffset + (begin == std::string::npos ? 0 : begin + 1),
                            logOffset + end + 1};
                }
            }
            if (std::chrono::steady_clock::now() > deadline)
                Fail("test support: the server log " + logFile.string() + " shows no mark");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
    if (state != nullptr) return;
    fs::path sandbox = VORLANIK_SANDBOX_DIR;
    if (!fs::exists(sandbox / "sandbox.env")) {
        Fail("no sandbox at " + sandbox.string() + " (run: scripts/sandbox start " +
             sandbox.string() + ")");
    }
    static State holder;  // released at process end: drops the database
    State& s = holder;
    s.env = ReadEnvFile(sandbox / "sandbox.env");
    std::random_device random;
    s.database = "vorlanik_t" + std::to_string(getpid()) + "_" + std::to_string(random() % 100000);
    s.logFile = s.env.at("VORLANIK_PGLOG");
    s.iniDir = sandbox / "run" / s.database;
    fs::create_directories(s.iniDir);

    std::string psqlodbc = s.env.at("VORLANIK_PSQLODBC");
    WriteFile(s.iniDir / "odbcinst.ini",
              "[PostgreSQL Unicode]\nDriver = " + psqlodbc + "\n\n[SQL Server]\nDriver = " +
                  psqlodbc + "\n\n[FreeTDS]\nDriver = " + s.env.at("VORLANIK_TDSODBC") + "\n");
    WriteFile(s.iniDir / "odbc.ini", OdbcIni(s, s.env.at("PGPORT")));
    setenv("ODBCSYSINI", s.iniDir.c_str(), 1);
    setenv("ODBCINI", (s.iniDir / "odbc.ini").c_str(), 1);

    {
        Connection admin("vorlanik_admin");
        admin.Run("DROP DATABASE IF EXISTS " + s.database + " WITH (FORCE)", false);
        admin.Run("CREATE DATABASE " + s.database + " TEMPLATE vorlanik_template", false);
    }
    s.support = std::make_unique<Connection>("vorlanik_support");
    state = &s;
    // The log holds nothing of this database before now; the mark is found
    // from any offset, and its end is where the next record begins.
    try {
        s.logOffset = fs::file_size(s.logFile);
    } catch (const fs::filesystem_error&) {
        Fail("test support: no server log at " + s.logFile.string());
    }
    s.logOffset = s.Mark().second;
}

void Exec(const std::string& sql) { Current().support->Run(sql, false); }

std::vector<Row> Query(const std::string& sql) { return Current().support->Run(sql, true); }

void Reset() {
    State& s = Current();
    s.support->Run(
        "DROP TABLE IF EXISTS Promet, PrometPoz, SerialNoP, BlagajnaPoz, PrometKos, PrometObr, "
        "Veza CASCADE; DROP OPERATOR IF EXISTS + (text, text); "
        "DROP FUNCTION IF EXISTS vorlanik_textcat(text, text)",
        false);
    fs::path schema = fs::path(VORLANIK_SOURCE_DIR) / "scripts" / "schema.sql";
    std::string text = ReadFile(schema);
    if (text.empty()) Fail("test support: cannot read " + schema.string());
    s.support->Run(text, false);
}

std::vector<std::string> LoggedStatements() {
    State& s = Current();
    std::size_t markBegin = s.Mark().first;
    std::string text = ReadFile(s.logFile, s.logOffset).substr(0, markBegin - s.logOffset);
    std::vector<std::string> statements;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto fields = ParseRecord(text, pos);
        if (fields.size() <= kApplication) continue;
        if (fields[kDatabase] != s.database || fields[kApplication] != kProgramApp ||
            fields[kSeverity] != "LOG") {
            continue;
        }
        std::string message = fields[kMessage];
        if (message.rfind("statement: ", 0) == 0) {
            message.erase(0, 11);
        } else if (message.rfind("execute ", 0) == 0 && message.find(": ") != std::string::npos) {
            message.erase(0, message.find(": ") + 2);
        } else {
            continue;
        }
        if (!Housekeeping(message)) statements.push_back(message);
    }
    return statements;
}

void ClearLog() {
    State& s = Current();
    s.logOffset = s.Mark().second;
}

}  // namespace testdb
