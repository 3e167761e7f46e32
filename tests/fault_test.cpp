// Runs that the server breaks off or refuses: what the operator is told,
// what stays in the database, and how the next run picks up.
#include "support/Fixture.h"
#include "support/Transfer.h"

namespace {

using namespace fixture;
using testdb::Exec;

// While it lives, the server lets no new session into the test database.
// A database cannot close itself to new sessions, so this is said from
// another one, over the ODBC layer the program uses.
class ConnectionsRefused {
  public:
    ConnectionsRefused() : database_(testdb::Query("SELECT current_database()")[0][0]) {
        admin_.DataSource = u"vorlanik_admin";
        admin_.Driver = u"PostgreSQL Unicode";
        Allow(false);
    }
    ~ConnectionsRefused() {
        try {
            Allow(true);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "connections stay refused: " << e.what();
        }
    }
    ConnectionsRefused(const ConnectionsRefused&) = delete;
    ConnectionsRefused& operator=(const ConnectionsRefused&) = delete;

  private:
    void Allow(bool allow) {
        odbc::THstmt statement(&admin_);
        statement.SetSQL(rtl::FromUtf8("ALTER DATABASE " + database_ + " ALLOW_CONNECTIONS " +
                                       (allow ? "true" : "false")));
        statement.Execute();
    }

    std::string database_;
    odbc::THdbc admin_;
};

void EndProgramSessions() {
    Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
        "current_database() AND application_name = 'vorlanik'");
}

void ExpectOneErrorBox(const RunResult& run, const std::string& part) {
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_TRUE(run.boxes[0].stopIcon);
    EXPECT_FALSE(run.Error().empty());
    EXPECT_NE(run.Error().find(part), std::string::npos) << run.Error();
}

using Faults = TransferTest;

TEST_F(Faults, SessionEndedInTheMiddleOfAnAppendWalk) {
    AddDocuments("LL01", 40);
    for (int i = 1; i <= 40; ++i) AddLink(Key("LL01", i), "MM0100001");
    // The server ends the session halfway through the document that becomes
    // LL0200030, after its first tables have been inserted.
    Exec(
        "CREATE OR REPLACE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$");
    Exec(
        "CREATE TRIGGER end_session BEFORE INSERT ON PrometKos FOR EACH ROW "
        "WHEN (NEW.Kljuc = 'LL0200030') EXECUTE FUNCTION end_session()");

    auto broken = Run(u"LL01", u"LL02", true);
    ExpectOneErrorBox(broken, "terminating connection");
    EXPECT_FALSE(form->Database.Connected());

    // The batches before the one that broke are there, whole; of the broken
    // one nothing is.
    const int copied = std::stoi(Scalar("SELECT count(*) FROM Promet WHERE Kljuc LIKE 'LL02%'"));
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, 30);
    EXPECT_EQ(CountsUnder("LL02"), WholeDocuments(copied, 1));
    EXPECT_EQ(Scalar("SELECT max(Kljuc) FROM Promet"), Key("LL02", copied));

    // Without the trigger the next run connects again and appends every
    // source document after the ones copied before.
    Exec("DROP TRIGGER end_session ON PrometKos");
    auto again = Run(u"LL01", u"LL02", true);
    EXPECT_TRUE(again.Completed()) << again.Error();
    EXPECT_EQ(form->Database.ConnectCount(), 2);
    EXPECT_EQ(CountsUnder("LL02"), WholeDocuments(copied + 40, 1));
}

TEST_F(Faults, RefusedConnectionAtTheFirstColumnQuery) {
    AddDocuments("LL01", 2);
    const auto start = Everything();
    {
        ConnectionsRefused refused;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            auto run = Run(u"LL01", u"LL02", attempt == 2);
            ExpectOneErrorBox(run, "not currently accepting connections");
            EXPECT_FALSE(form->Database.Connected());
            EXPECT_EQ(form->lTabela.Caption(), u"");
        }
        EXPECT_EQ(Everything(), start);
        EXPECT_EQ(testdb::LoggedStatements(), std::vector<std::string>{});
    }
    ASSERT_TRUE(Run(u"LL01", u"LL02", false).Completed());
    EXPECT_EQ(form->Database.ConnectCount(), 1);
    const auto copied = Everything();

    // A session that the server has ended, with new ones refused: the run
    // reports the broken link, the next one the refusal, and neither writes.
    EndProgramSessions();
    {
        ConnectionsRefused refused;
        ExpectOneErrorBox(Run(u"LL01", u"LL03", false), "");
        ExpectOneErrorBox(Run(u"LL01", u"LL03", false), "not currently accepting connections");
        EXPECT_EQ(Everything(), copied);
    }
    auto again = Run(u"LL01", u"LL03", false);
    EXPECT_TRUE(again.Completed()) << again.Error();
    EXPECT_EQ(form->Database.ConnectCount(), 2);
    EXPECT_EQ(CountsUnder("LL03"), "2,4,2,2,2,2,0,");
}

TEST_F(Faults, NumbersKeptRunRepeatedAfterAFailureCompletesWithoutDuplicates) {
    auto seed = [] {
        testdb::Reset();
        for (const char* key : {"LL0100001", "LL0100002", "LL0200005", "MM0100001"}) {
            AddDocument(key);
        }
        AddLink("LL0100001", "LL0100002");  // both ends in the source event
        AddLink("LL0100002", "MM0100001");
        AddLink("MM0100001", "LL0100001");
    };
    seed();
    ASSERT_TRUE(Run(u"LL01", u"LL02", false).Completed());
    const auto clean = Everything();

    struct Case {
        const char* what;
        const char* constraint;  // holds for the rows there before the first run
        const char* table;
        const char* message;  // part of the first run's error
    } cases[] = {
        {"all positions refused", "CHECK (Kljuc NOT LIKE 'LL02%')", "PrometPoz",
         "Prenos ni v celoti uspel:\nPrometPoz: "},
        {"one document refused", "CHECK (Kljuc <> 'LL0200002')", "Promet",
         "Prenos ni v celoti uspel:\nPromet: "},
        {"links by VKljuc refused", "CHECK (VKljuc NOT LIKE 'LL02%')", "Veza",
         "Prenos ni v celoti uspel:\nVeza (VKljuc): "},
        {"closing statement refused", "CHECK (PoslDog <> '02')", "Veza", "ne_sme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        Exec(std::string("ALTER TABLE ") + c.table + " ADD CONSTRAINT ne_sme " + c.constraint +
             " NOT VALID");
        auto failed = Run(u"LL01", u"LL02", false);
        ExpectOneErrorBox(failed, c.message);
        EXPECT_NE(Everything(), clean);

        Exec(std::string("ALTER TABLE ") + c.table + " DROP CONSTRAINT ne_sme");
        auto repeated = Run(u"LL01", u"LL02", false);
        EXPECT_TRUE(repeated.Completed()) << repeated.Error();
        EXPECT_EQ(Everything(), clean);
    }
}

}  // namespace
