// The ODBC components against the sandbox database: when the connection
// opens and reopens, what the errors say, which columns become fields, how
// column values read as text, and two statements interleaved on one
// connection.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "odbc/ODBCExpress.h"
#include "support/TestDb.h"

namespace {

using odbc::EODBC;
using odbc::THdbc;
using odbc::THstmt;
using odbc::TOEQuery;
using rtl::FromUtf8;
using rtl::String;
using rtl::ToUtf8;

// Each test starts with reset tables, an empty statement log and a connection that is configured
// but not open. Opening is left to the first operation that needs it, which is what many of the
// tests observe.
class OdbcTest : public testing::Test {
  protected:
    void SetUp() override {
        testdb::Ensure();
        testdb::Reset();
        // Tests compare the log with exact lists, so statements left from earlier work must be
        // gone.
        testdb::ClearLog();
        Configure(db, u"msBrelvok");
    }

    // Only sets properties, so a test can call it again to choose another data source before the
    // connection opens.
    static void Configure(THdbc& connection, const String& dataSource) {
        connection.Driver = u"SQL Server";
        connection.DataSource = dataSource;
    }

    static void Run(THstmt& statement, const std::string& sql) {
        // Closing first lets one statement be run repeatedly, even with a result still open. Close
        // also opens the connection if there is none, so a connection error may come from here and
        // not from Execute.
        statement.Close();
        statement.SetSQL(FromUtf8(sql));
        statement.Execute();
    }

    // The message and SQLSTATE of the EODBC that the action raises.
    static EODBC Raised(const std::function<void()>& action) {
        // Other exception types pass through. When nothing is raised, the failure is recorded
        // without ending the test, and the returned error carries one record so that the caller
        // can still read its message and records.
        try {
            action();
        } catch (const EODBC& e) {
            return e;
        }
        ADD_FAILURE() << "no EODBC raised";
        return EODBC({{u"", 0, u"<none>"}});
    }

    // The number of server sessions of the program's data source on this database.
    static int ProgramSessions() {
        // Asked over the test support's own session, which is not counted because it does not bear
        // this application name.
        auto rows = testdb::Query(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
            "AND application_name = 'vorlanik'");
        return std::stoi(rows.at(0).at(0));
    }

    // Statements and queries hold a pointer to this object. As locals of the test body they are
    // destroyed before it.
    THdbc db;
};

// --- opening the connection ------------------------------------------------

struct FirstUse {
    // Becomes part of the test's name, so it may hold letters and digits only.
    const char* name;
    // Receives the still closed connection and creates its own statement or query on it.
    std::function<void(THdbc&)> operation;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const FirstUse& use, std::ostream* os) { *os << use.name; }

class OdbcFirstUse : public OdbcTest, public testing::WithParamInterface<FirstUse> {};

// Runs once per operation: the connection is still closed after mere preparation, open after the
// operation, and shared by whatever is used next.
TEST_P(OdbcFirstUse, OpensTheConnectionOnce) {
    THstmt statement(&db);
    TOEQuery query(&db);
    statement.SetSQL(u"SELECT 1");
    query.SQL.Add(u"SELECT 1 AS a");
    // Closing a query that is not open does nothing to the connection, unlike THstmt::Close, which
    // opens it.
    query.Close();
    EXPECT_FALSE(db.Connected()) << "creating, setting SQL and closing a closed query";

    GetParam().operation(db);
    // The operation's own statement is gone by now, so the connection does not depend on the
    // statement that opened it.
    EXPECT_TRUE(db.Connected());

    statement.Close();
    statement.Execute();
    query.Open();
    // The component's counter and the server's session list are checked separately: a second
    // session that the counter missed would show in the latter.
    EXPECT_EQ(db.ConnectCount(), 1);
    EXPECT_EQ(ProgramSessions(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, OdbcFirstUse,
    testing::Values(FirstUse{"StatementClose", [](THdbc& c) { THstmt(&c).Close(); }},
                    FirstUse{"StatementExecute",
                             [](THdbc& c) {
                                 THstmt s(&c);
                                 s.SetSQL(u"SELECT 2");
                                 s.Execute();
                             }},
                    // Fetching without a result fails, but only once connected.
                    FirstUse{"StatementFetch",
                             [](THdbc& c) { EXPECT_THROW(THstmt(&c).Fetch(), EODBC); }},
                    FirstUse{"QueryOpen",
                             [](THdbc& c) {
                                 TOEQuery q(&c);
                                 q.SQL.Add(u"SELECT 3 AS b");
                                 q.Open();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OdbcTest, MissingDataSourceRaisesTheDriverManagersMessageAndTriesAgain) {
    Configure(db, u"noSuchSource");
    THstmt statement(&db);
    // The second attempt must fail in the same way, which shows that a failed connect leaves
    // nothing behind that looks like an open connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EODBC e = Raised([&] { statement.Close(); });
        EXPECT_EQ(ToUtf8(e.Message()),
                  "[unixODBC][Driver Manager]Data source name not found and no default driver "
                  "specified");
        ASSERT_FALSE(e.Records().empty());
        EXPECT_EQ(e.Records()[0].sqlState, u"IM002");
        EXPECT_FALSE(db.Connected());
    }
    // Only successful connects are counted, so two failures leave zero.
    EXPECT_EQ(db.ConnectCount(), 0);

    // The same connection and statement objects work once the data source is corrected.
    db.DataSource = u"msBrelvok";
    Run(statement, "SELECT 1");
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.ConnectCount(), 1);
}

TEST_F(OdbcTest, SqlServerDriverAtAClosedPortRaisesItsOwnMessage) {
    Configure(db, u"msTdsClosed");
    THstmt statement(&db);
    EODBC e = Raised([&] { statement.Close(); });
    EXPECT_EQ(ToUtf8(e.Message()).rfind("[FreeTDS]", 0), 0u) << ToUtf8(e.Message());
    // Class 08 covers a link that could not be established as well as one that broke, so a refused
    // connect also counts as lost.
    EXPECT_TRUE(e.ConnectionLost());  // 08001
    EXPECT_FALSE(db.Connected());
}

TEST_F(OdbcTest, BrokenLinkIsDroppedQuietlyAndReopenedByTheNextOperation) {
    THstmt statement(&db);
    TOEQuery query(&db);
    // The process id identifies the program's session, both to end it from outside and to
    // recognise the new one later.
    Run(statement, "SELECT pg_backend_pid()");
    ASSERT_TRUE(statement.Fetch());
    std::string pid = ToUtf8(statement.ColString(1));
    query.SQL.Add(u"SELECT 1 AS a");
    query.Open();

    // The second argument makes the server wait up to 10000 ms for the process to end, so the next
    // statement meets a session that is really gone.
    testdb::Exec("SELECT pg_terminate_backend(" + pid + ", 10000)");
    EODBC e = Raised([&] { Run(statement, "SELECT 1"); });
    ASSERT_FALSE(e.Records().empty());
    EXPECT_EQ(e.Message(), e.Records()[0].message);
    EXPECT_NE(ToUtf8(e.Message()).find("terminating connection"), std::string::npos)
        << ToUtf8(e.Message());
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(query.Active()) << "the query's result went with the connection";

    // No explicit reconnect: the same statement object opens a new session, seen from the
    // different process id.
    Run(statement, "SELECT pg_backend_pid()");
    ASSERT_TRUE(statement.Fetch());
    EXPECT_NE(ToUtf8(statement.ColString(1)), pid);
    // The query kept its SQL text, so it can be opened again on the new connection, which makes
    // two connects in all.
    query.Open();
    EXPECT_EQ(query.FieldCount(), 1);
    EXPECT_EQ(db.ConnectCount(), 2);
}

// --- executing ---------------------------------------------------------------

struct Outcome {
    const char* name;
    const char* sql;
    const char* message;  // the start of the EODBC message; null: success
};

void PrintTo(const Outcome& outcome, std::ostream* os) { *os << outcome.name; }

class OdbcExecute : public OdbcTest, public testing::WithParamInterface<Outcome> {};

// An error from the server about a statement must not be taken for a broken link: the connection
// stays open, and the same statement object runs the next command on it.
TEST_P(OdbcExecute, OutcomeAndConnectionKept) {
    // Gives the duplicate insert a key to collide with and the plain update a row to change.
    testdb::Exec("INSERT INTO Promet (Kljuc) VALUES ('AA0100001')");
    THstmt statement(&db);
    if (GetParam().message == nullptr) {
        EXPECT_NO_THROW(Run(statement, GetParam().sql));
    } else {
        EODBC e = Raised([&] { Run(statement, GetParam().sql); });
        // Compares the beginning only, as the server's text goes on with names and positions.
        EXPECT_EQ(ToUtf8(e.Message()).rfind(GetParam().message, 0), 0u) << ToUtf8(e.Message());
        EXPECT_FALSE(e.ConnectionLost());
    }
    EXPECT_TRUE(db.Connected());
    Run(statement, "SELECT 1");
    EXPECT_EQ(db.ConnectCount(), 1);
}

// An update that finds no row makes ODBC answer SQL_NO_DATA, which must pass as success. The
// missing table is reported as "nothing" because PostgreSQL folds unquoted names to lower case.
INSTANTIATE_TEST_SUITE_P(
    Statements, OdbcExecute,
    testing::Values(Outcome{"UpdateOfNoRowIsNoData",
                            "UPDATE Promet SET Opis = 'x' WHERE Kljuc = 'none'", nullptr},
                    Outcome{"Update", "UPDATE Promet SET Opis = 'x'", nullptr},
                    Outcome{"SyntaxError", "SELEC 1", "ERROR: syntax error"},
                    Outcome{"DuplicateKey", "INSERT INTO Promet (Kljuc) VALUES ('AA0100001')",
                            "ERROR: duplicate key value violates unique constraint"},
                    Outcome{"MissingTable", "SELECT * FROM Nothing",
                            "ERROR: relation \"nothing\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OdbcTest, ExecuteSendsTheWholeTextInOneCall) {
    THstmt statement(&db);
    std::string batch =
        "INSERT INTO Promet (Kljuc, Opis) VALUES ('AA0100001', 'Čebula'); "
        "INSERT INTO Promet (Kljuc) VALUES ('AA0100002'); ";
    Run(statement, batch);
    statement.Close();
    // One log entry with both inserts, down to the trailing blank, shows that the text was neither
    // split nor trimmed.
    EXPECT_EQ(testdb::LoggedStatements(), std::vector<std::string>{batch});
    EXPECT_EQ(testdb::Query("SELECT Kljuc, Opis FROM Promet ORDER BY Kljuc"),
              (std::vector<testdb::Row>{{"AA0100001", "Čebula"}, {"AA0100002", "<NULL>"}}));
}

// An open result with unread rows on one statement while another executes,
// both with the concurrency "values" (which psqlODBC answers with information).
TEST_F(OdbcTest, OpenResultStaysReadableWhileAnotherStatementExecutes) {
    testdb::Exec("INSERT INTO Promet (Kljuc) VALUES ('AA0100001'), ('AA0100002'), ('AA0100003')");
    THstmt reader(&db), writer(&db);
    reader.ConcurrencyType = 4;
    writer.ConcurrencyType = 4;
    Run(reader, "SELECT Kljuc FROM Promet WHERE Kljuc LIKE 'AA01%' ORDER BY Kljuc");
    // Reading one of three rows leaves two pending while the other statement executes.
    ASSERT_TRUE(reader.Fetch());
    EXPECT_EQ(reader.ColString(1), u"AA0100001");

    Run(writer, "INSERT INTO Promet (Kljuc) VALUES ('AA0200001')");
    writer.Close();

    // The two remaining rows must arrive complete and in order. The inserted AA0200001 lies
    // outside the reader's pattern, so the count below confirms the insert.
    std::vector<String> rest;
    while (reader.Fetch()) rest.push_back(reader.ColString(1));
    EXPECT_EQ(rest, (std::vector<String>{u"AA0100002", u"AA0100003"}));
    EXPECT_EQ(testdb::Query("SELECT count(*) FROM Promet"), std::vector<testdb::Row>{{"4"}});
    // Both statements shared one connection, so the interleaving was not achieved by opening a
    // second.
    EXPECT_EQ(db.ConnectCount(), 1);
}

// --- reading values ----------------------------------------------------------

TEST_F(OdbcTest, ColStringTrimsTrailingControlsAndBlanksOnlyAndReadsNullAsEmpty) {
    struct Case {
        const char* expression;
        std::string expected;
    };
    std::string zs;  // more characters than one read takes
    for (int i = 0; i < 2999; ++i) zs += "ž";
    // Characters up to code 32 are cut from the end only: leading blanks stay, chr(1) goes, and
    // the padding of char(6) disappears. The long value ends in blanks, so trimming is also
    // checked on text put together from several reads.
    const Case cases[] = {
        {"'  a b  '", "  a b"},
        {"NULL", ""},
        {"'x' || chr(9) || chr(10) || chr(13) || chr(1) || ' '", "x"},
        {"'x' || chr(160)", "x\u00a0"},  // a no-break space is not below 33
        {"''", ""},
        {"'   '", ""},
        {"CAST('ab' AS char(6))", "ab"},
        {"'Številka č'", "Številka č"},
        {"repeat('ž', 2999) || 'ab  '", zs + "ab"},
        {"12.50", "12.50"},
    };
    std::string sql = "SELECT ";
    // All expressions become columns of a single row. The address comparison recognises the first
    // case, which gets no comma before it.
    for (const auto& c : cases) sql += std::string(&c == cases ? "" : ", ") + c.expression;
    THstmt statement(&db);
    Run(statement, sql);
    ASSERT_TRUE(statement.Fetch());
    // ODBC numbers result columns from 1.
    int column = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(statement.ColString(column++)), c.expected) << c.expression;
    }
    EXPECT_FALSE(statement.Fetch());
}

// --- the dataset's fields ----------------------------------------------------

TEST_F(OdbcTest, FieldsFollowTheResultColumnsAndLeaveOutUnrepresentedTypes) {
    // psqlODBC reports int8 columns as the SQL type given by BI, here an
    // interval type (SQL_INTERVAL_DAY_TO_SECOND), which has no field.
    db.Attributes = u"BI=110";
    // Two bigint columns, one in the middle and one at the end, show that a left-out column
    // neither ends the list nor shifts the names after it: 14 columns give 12 fields.
    testdb::Exec(
        "CREATE TABLE Polja (Kljuc varchar(9), \"Številka\" integer, Znesek numeric(10, 2), "
        "Velik bigint, Dan date, Cas timestamp, Mali smallint, Realno double precision, "
        "Tekst text, Znak char(3), Bajti bytea, Ident uuid, \"MixedCase\" integer, Spet bigint)");
    TOEQuery query(&db);
    query.SQL.Add(u"SELECT * FROM Polja");
    // Matches no row: the fields come from the description of the result, so an empty result has
    // them too.
    query.SQL.Add(u"WHERE Kljuc = '000000000'");
    query.Open();
    ASSERT_TRUE(query.Active());
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i) {
        names.push_back(ToUtf8(query.Fields(i).FieldName));
        EXPECT_TRUE(TOEQuery::Represented(query.Fields(i).DataType)) << names.back();
    }
    // Unquoted names arrive in lower case, as PostgreSQL folds them, and quoted ones keep their
    // spelling.
    EXPECT_EQ(names,
              (std::vector<std::string>{"kljuc", "Številka", "znesek", "dan", "cas", "mali",
                                        "realno", "tekst", "znak", "bajti", "ident", "MixedCase"}));
    query.Close();
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.FieldCount(), 0);
    // The lines were sent joined by a line break.
    EXPECT_EQ(testdb::LoggedStatements(),
              std::vector<std::string>{"SELECT * FROM Polja\nWHERE Kljuc = '000000000'"});
}

TEST(OdbcRepresented, CoversTheCharacterNumericTemporalBitBinaryAndGuidTypes) {
    // Both the older date and time codes and the SQL_TYPE_ ones are accepted, since drivers may
    // report either. SQL_BIGINT is accepted too, so the bigint columns above drop out only because
    // of the type reported for them.
    for (int type :
         {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR,
          SQL_DECIMAL, SQL_NUMERIC, SQL_SMALLINT, SQL_INTEGER, SQL_REAL, SQL_FLOAT, SQL_DOUBLE,
          SQL_TINYINT, SQL_BIGINT, SQL_DATE, SQL_TIME, SQL_TIMESTAMP, SQL_TYPE_DATE, SQL_TYPE_TIME,
          SQL_TYPE_TIMESTAMP, SQL_BIT, SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY, SQL_GUID,
          // SQL Server's time(n), datetimeoffset and xml
          -154, -155, -152}) {
        EXPECT_TRUE(TOEQuery::Represented(type)) << type;
    }
    for (int type : {SQL_UNKNOWN_TYPE, SQL_INTERVAL_YEAR, SQL_INTERVAL_DAY_TO_SECOND,
                     SQL_INTERVAL_MINUTE_TO_SECOND, -150 /* sql_variant */, -151 /* udt */}) {
        EXPECT_FALSE(TOEQuery::Represented(type)) << type;
    }
}

TEST_F(OdbcTest, FailedOpenLeavesTheQueryClosedAndReusable) {
    TOEQuery query(&db);
    query.SQL.Add(u"SELECT * FROM Nothing WHERE Kljuc = '000000000'");
    EODBC e = Raised([&] { query.Open(); });
    EXPECT_EQ(ToUtf8(e.Message()).rfind("ERROR: relation \"nothing\" does not exist", 0), 0u)
        << ToUtf8(e.Message());
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.FieldCount(), 0);
    // Closing after a failed Open must not raise.
    query.Close();

    // Without Clear the new line would be appended to the failing text.
    query.SQL.Clear();
    query.SQL.Add(u"SELECT * FROM Promet WHERE Kljuc = '000000000'");
    query.Open();
    // One field for each column of Promet, although no row matches.
    EXPECT_EQ(query.FieldCount(), 5);
    EXPECT_EQ(db.ConnectCount(), 1);
}

// --- the error ---------------------------------------------------------------

TEST(OdbcError, MessageIsTheFirstRecordsTextAndLinkLossIsAnySqlState08) {
    struct Case {
        std::vector<odbc::DiagRecord> records;
        String message;
        bool lost;
    };
    // With no records a fixed text is given, but a record with empty text yields an empty message.
    // In the third case the message comes from the first record while the lost link is found in
    // the second. 80001 does not begin with 08, so it is no link state.
    const Case cases[] = {
        {{}, u"Unable to Retrieve ODBC Error", false},
        {{{u"23505", 7, u"first"}, {u"01000", 0, u"second"}}, u"first", false},
        {{{u"57P01", 0, u"terminating"}, {u"08S01", 0, u"link"}}, u"terminating", true},
        {{{u"08001", 0, u""}}, u"", true},
        {{{u"80001", 0, u"not a link state"}}, u"not a link state", false},
    };
    for (const auto& c : cases) {
        EODBC e(c.records);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.ConnectionLost(), c.lost) << ToUtf8(c.message);
        // Records beyond the first are kept, even though the message does not show them.
        EXPECT_EQ(e.Records().size(), c.records.size());
    }
}

}  // namespace
