// One transfer run against the test database: the column queries, the mode,
// the closing statements and the message boxes, and the connection beneath.
#include "support/Transfer.h"

namespace {

using testdb::Exec;

// Starting rfind at position 0 allows a match only at the very beginning, so the rest of a long
// statement is not searched.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The order counts: the logged statements are compared with this list position by position.
const std::vector<std::string> ColumnQueries = {
    "SELECT * FROM Promet WHERE Kljuc = '000000000'",
    "SELECT * FROM PrometPoz WHERE Kljuc = '000000000'",
    "SELECT * FROM SerialNoP WHERE Kljuc = '000000000'",
    "SELECT * FROM BlagajnaPoz WHERE Kljuc = '000000000'",
    "SELECT * FROM PrometKos WHERE Kljuc = '000000000'",
    "SELECT * FROM PrometObr WHERE Kljuc = '000000000'",
    "SELECT * FROM Veza WHERE Kljuc = '000000000'",
};
// A comparison with NULL is not true in SQL, so the WHERE clause passes over rows whose code is
// NULL as well as rows already right. For Kljuc 'LL0700001' the code is '07', characters 3 and 4.
const std::string ClosingPoslDog =
    "UPDATE Veza SET PoslDog = SUBSTRING(Kljuc, 3, 2) WHERE PoslDog <> SUBSTRING(Kljuc, 3, 2)";
const std::string ClosingVPoslDog =
    "UPDATE Veza SET VPoslDog = SUBSTRING(VKljuc, 3, 2) WHERE VPoslDog <> SUBSTRING(VKljuc, 3, "
    "2)";

using TransferRun = TransferTest;

TEST_F(TransferRun, SendsTheColumnQueriesFirstAndTheClosingStatementsLast) {
    // Without append, Veza gets two INSERTs, one for each of its key columns, Kljuc and VKljuc.
    // With append, only the two key queries are expected, because there is no source document to
    // copy.
    struct Case {
        bool append;
        std::vector<std::string> between;  // how the statements between them begin
    } cases[] = {
        {false,
         {"INSERT INTO Promet(", "INSERT INTO PrometPoz(", "INSERT INTO SerialNoP(",
          "INSERT INTO BlagajnaPoz(", "INSERT INTO PrometKos(", "INSERT INTO PrometObr(",
          "INSERT INTO Veza(", "INSERT INTO Veza("}},
        {true,
         {"SELECT MAX(Kljuc) AS Kljuc FROM Promet WHERE Kljuc LIKE 'LL02%'",
          "SELECT Kljuc FROM Promet WHERE Kljuc LIKE 'LL01%' ORDER BY Kljuc"}},
    };
    for (const auto& c : cases) {
        // The log is emptied for each case, or the second count would include the statements of
        // the first run.
        testdb::ClearLog();
        auto run = Run(u"LL01", u"LL02", c.append);
        ASSERT_TRUE(run.Completed()) << run.Error();
        EXPECT_EQ(run.boxes[0].title, vcl::Application->Title());

        auto sent = testdb::LoggedStatements();
        // Expected totals are 7 + 8 + 2 = 17 without append and 7 + 2 + 2 = 11 with it. This has
        // to be an ASSERT, since the indexing below relies on the size.
        ASSERT_EQ(sent.size(), ColumnQueries.size() + c.between.size() + 2) << c.append;
        for (std::size_t i = 0; i < ColumnQueries.size(); ++i) EXPECT_EQ(sent[i], ColumnQueries[i]);
        for (std::size_t i = 0; i < c.between.size(); ++i) {
            EXPECT_TRUE(StartsWith(sent[ColumnQueries.size() + i], c.between[i]))
                << sent[ColumnQueries.size() + i];
        }
        EXPECT_EQ(sent[sent.size() - 2], ClosingPoslDog);
        EXPECT_EQ(sent.back(), ClosingVPoslDog);
    }
}

TEST_F(TransferRun, ClosingStatementsSetEventCodesAndLeaveNullsAlone) {
    Exec(
        "INSERT INTO Veza (Kljuc, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog) VALUES "
        "('LL0700001', 1, 'LL0800001', 1, 'A', '01', '01'),"  // both wrong
        "('LL0700002', 1, 'LL0800002', 1, 'A', '07', '08'),"  // both right
        "('LL0700003', 1, 'LL0800003', 1, 'A', NULL, '01'),"  // NULL kept
        "('LL0700004', 1, 'LL0800004', 1, 'A', '01', NULL)");
    // No key begins with XX99, so the run copies nothing and any change in the rows comes from the
    // closing statements. Each column is corrected by itself: LL0700003 keeps its NULL PoslDog
    // while VPoslDog goes from 01 to 08.
    auto run = Run(u"XX99", u"XX98", false);
    ASSERT_TRUE(run.Completed()) << run.Error();
    EXPECT_EQ(Rows("SELECT Kljuc, PoslDog, VPoslDog FROM Veza ORDER BY Kljuc"),
              (std::vector<std::string>{"LL0700001|07|08", "LL0700002|07|08", "LL0700003|<NULL>|08",
                                        "LL0700004|07|<NULL>"}));
}

TEST_F(TransferRun, AColumnQueryThatFailsStopsTheRunBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        const char* change;
        const char* message;  // part of the server's message
    } cases[] = {
        {"missing table", "DROP TABLE SerialNoP", "serialnop"},
        {"table without Kljuc", "ALTER TABLE PrometObr RENAME COLUMN Kljuc TO Kljuc2", "kljuc"},
    };
    for (const auto& c : cases) {
        // Each case changes the schema and leaves rows behind, so the next one must start from a
        // reset database.
        testdb::Reset();
        Exec("INSERT INTO Promet (Kljuc) VALUES ('LL0100001')");
        Exec("INSERT INTO Veza VALUES ('LL0100001', 1, 'LL0300001', 1, 'A', '05', '05', 1, 'v')");
        Exec(c.change);
        // A caption that is not empty beforehand lets the check for an empty one show that the
        // failed run cleared it.
        form->lTabela.SetCaption(u"prej");
        for (bool append : {false, true}) {
            // Both modes must fail alike, because the column queries come before the point where
            // they part.
            auto run = Run(u"LL01", u"LL02", append);
            ASSERT_EQ(run.boxes.size(), 1u) << c.what;
            EXPECT_TRUE(run.boxes[0].stopIcon);
            EXPECT_EQ(run.boxes[0].title, vcl::Application->Title());
            EXPECT_NE(run.Error().find(c.message), std::string::npos) << run.Error();
            EXPECT_EQ(form->lTabela.Caption(), u"");
            EXPECT_EQ(form->lKljucIZ.Caption(), u"");
            EXPECT_EQ(form->lKljucNA.Caption(), u"");
            EXPECT_EQ(Scalar("SELECT count(*) FROM Promet"), "1");
            // A closing statement would have turned 05 into 01, characters 3 and 4 of LL0100001,
            // so an unchanged 05 shows that none ran.
            EXPECT_EQ(Scalar("SELECT PoslDog FROM Veza"), "05");  // no closing statement ran
        }
    }
}

TEST_F(TransferRun, RunsShareOneConnection) {
    // Nothing is connected until the first run needs it; the second run, in the other mode, must
    // then reuse that connection.
    EXPECT_EQ(form->Database.ConnectCount(), 0);
    EXPECT_FALSE(form->Database.Connected());
    ASSERT_TRUE(Run(u"LL01", u"LL02", false).Completed());
    ASSERT_TRUE(Run(u"LL01", u"LL02", true).Completed());
    EXPECT_EQ(form->Database.ConnectCount(), 1);
}

TEST_F(TransferRun, AMissingDataSourceIsReportedAndTriedAgainNextTime) {
    form->Database.DataSource = u"niTakegaVira";
    auto run = Run(u"LL01", u"LL02", false);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_TRUE(run.boxes[0].stopIcon);
    EXPECT_NE(run.Error().find("Data source name not found"), std::string::npos) << run.Error();
    EXPECT_FALSE(form->Database.Connected());

    // The same form is used again with a valid name, so a failed connect must leave nothing behind
    // that blocks a later one.
    form->Database.DataSource = u"msBrelvok";
    auto again = Run(u"LL01", u"LL02", false);
    EXPECT_TRUE(again.Completed()) << again.Error();
}

TEST_F(TransferRun, ABrokenLinkIsReportedOnceAndTheNextRunConnectsAgain) {
    ASSERT_TRUE(Run(u"LL01", u"LL02", false).Completed());
    // Ends every other session on this database but spares the one that runs the statement, so the
    // form loses its connection without being told. The next run finds out only when it uses the
    // link.
    Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
        "current_database() AND pid <> pg_backend_pid()");

    auto broken = Run(u"LL01", u"LL02", false);
    ASSERT_EQ(broken.boxes.size(), 1u);
    EXPECT_TRUE(broken.boxes[0].stopIcon);
    EXPECT_FALSE(broken.Error().empty());

    auto again = Run(u"LL01", u"LL02", false);
    EXPECT_TRUE(again.Completed()) << again.Error();
    // One connect belongs to the first run and one to the run after the break; the broken run
    // itself adds none to the count.
    EXPECT_EQ(form->Database.ConnectCount(), 2);
}

TEST_F(TransferRun, ColumnsAreTakenAsTheServerNamesThemEachRun) {
    Exec("INSERT INTO PrometPoz (Kljuc, Poz) VALUES ('LL0100001', 1)");
    ASSERT_TRUE(Run(u"LL01", u"LL02", false).Completed());

    // A column added between two runs, with a name that is not plain ASCII.
    Exec("ALTER TABLE PrometPoz ADD COLUMN Količina2 numeric");
    Exec("UPDATE PrometPoz SET Količina2 = 7 WHERE Kljuc = 'LL0100001'");
    testdb::ClearLog();
    // The target is LL03 because the first run already made the LL02 copy, and rows that exist in
    // the target are not inserted again. Only a new target shows whether the added column is
    // carried over.
    ASSERT_TRUE(Run(u"LL01", u"LL03", false).Completed());
    EXPECT_EQ(Scalar("SELECT Količina2 FROM PrometPoz WHERE Kljuc = 'LL0300001'"), "7");
    bool named = false;
    // PostgreSQL folds unquoted names to lower case, hence kljuc and količina2 here. The ")
    // SELECT" after the name shows that the added column closes the insert list.
    for (const auto& s : testdb::LoggedStatements()) {
        named = named || (StartsWith(s, "INSERT INTO PrometPoz(kljuc, poz, posldog") &&
                          s.find(", količina2) SELECT") != std::string::npos);
    }
    EXPECT_TRUE(named);
}

}  // namespace
