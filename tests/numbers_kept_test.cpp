// Numbers-kept transfers against the test database: every table's rows of
// the source event copied under keys that keep their document numbers.
#include <algorithm>
#include <map>

#include "support/Fixture.h"
#include "support/Transfer.h"

namespace {

using namespace fixture;
using testdb::Exec;

// The position of PoslDog in each document table, -1 where there is none.
const std::map<std::string, int> PoslDogColumn = {{"Promet", 1},     {"PrometPoz", 2},
                                                  {"SerialNoP", -1}, {"BlagajnaPoz", 2},
                                                  {"PrometKos", 4},  {"PrometObr", 2}};

// Keys are quoted here, but posldog and vposldog go into the statement as SQL text, so a caller
// passes "'01'" with its own quotes. The INSERT names no columns and relies on the column order of
// Veza.
void AddLink(const std::string& kljuc, const std::string& vkljuc, const std::string& posldog,
             const std::string& vposldog) {
    Exec("INSERT INTO Veza VALUES ('" + kljuc + "', 1, '" + vkljuc + "', 2, 'A', " + posldog +
         ", " + vposldog + ", 3, 'v')");
}

// The rows of a table under a key prefix, as lists of values, sorted.
std::vector<testdb::Row> RowsUnder(const std::string& table, const std::string& prefix) {
    // No ORDER BY: the sort below gives an order that depends neither on the server nor on its
    // collation, so two lists can be compared position by position.
    auto rows = testdb::Query("SELECT * FROM " + table + " WHERE Kljuc LIKE '" + prefix + "%'");
    std::sort(rows.begin(), rows.end());
    return rows;
}

// What the source rows should look like once copied into the target event.
std::vector<testdb::Row> Copied(const std::string& table, std::vector<testdb::Row> rows,
                                const std::string& code) {
    // Holds for two-character event codes: with code "02", LL0100002 becomes "LL" + "02" +
    // "00002", that is LL0200002. PoslDog follows the code where the table has that column. A
    // table absent from PoslDogColumn makes at() throw.
    for (auto& row : rows) {
        row[0] = row[0].substr(0, 2) + code + row[0].substr(4, 5);
        if (int c = PoslDogColumn.at(table); c >= 0) row[c] = code;
    }
    // Sorted again after the rewrite, because the result is compared with the sorted list from
    // RowsUnder.
    std::sort(rows.begin(), rows.end());
    return rows;
}

using NumbersKept = TransferTest;

TEST_F(NumbersKept, CopiesEveryDocumentTableUnderTheRewrittenKey) {
    AddDocument("LL0100001");
    AddDocument("LL0100002", "Dobavnica č. 2");
    // A document of a third event, which the run must neither copy nor change in number.
    AddDocument("LL0300001");

    auto run = Run(u"LL01", u"LL02", false);
    ASSERT_TRUE(run.Completed()) << run.Error();

    for (const auto& table : DocumentTables) {
        EXPECT_EQ(RowsUnder(table, "LL02"), Copied(table, RowsUnder(table, "LL01"), "02")) << table;
        // AddDocument writes two positions and one row in each other document table, so these
        // counts mean that LL03 gained nothing.
        EXPECT_EQ(RowsUnder(table, "LL03").size(), table == "PrometPoz" ? 2u : 1u) << table;
    }
    // The table label keeps the last table the run worked on, while the two key labels are blank
    // after a numbers-kept run.
    EXPECT_EQ(form->lTabela.Caption(), u"Veza");
    EXPECT_EQ(form->lKljucIZ.Caption(), u"");
    EXPECT_EQ(form->lKljucNA.Caption(), u"");
}

// Four links become nine rows: the four originals, three copies of the link with both ends in
// LL01, and one copy for each link with a single end there. The unrelated link gets none.
TEST_F(NumbersKept, LinksAreCopiedByEachKeyAndFixedByTheClosingStatements) {
    // Copying by Kljuc gives LL0200007 to LL0100003. Copying by VKljuc then applies to the
    // original and to that new row, which gives LL0100007 to LL0200003 and LL0200007 to LL0200003.
    AddLink("LL0100007", "LL0100003", "'01'", "'01'");  // both ends in the source event
    AddLink("LL0100008", "LL0300001", "'01'", "'03'");  // only Kljuc
    AddLink("LL0300002", "LL0100009", "'03'", "'01'");  // only VKljuc
    AddLink("LL0300003", "LL0300004", "'03'", "'03'");  // unrelated

    auto run = Run(u"LL01", u"LL02", false);
    ASSERT_TRUE(run.Completed()) << run.Error();

    // PoslDog and VPoslDog must agree with the event code in their own key, also in the rows where
    // just one end was rewritten, such as 02 and 01 for LL0200007 to LL0100003.
    EXPECT_EQ(Rows("SELECT Kljuc, VKljuc, Poz, VPoz, Tip, PoslDog, VPoslDog, Znesek, Opis "
                   "FROM Veza ORDER BY Kljuc, VKljuc"),
              (std::vector<std::string>{
                  "LL0100007|LL0100003|1|2|A|01|01|3.00|v",
                  "LL0100007|LL0200003|1|2|A|01|02|3.00|v",
                  "LL0100008|LL0300001|1|2|A|01|03|3.00|v",
                  "LL0200007|LL0100003|1|2|A|02|01|3.00|v",
                  "LL0200007|LL0200003|1|2|A|02|02|3.00|v",
                  "LL0200008|LL0300001|1|2|A|02|03|3.00|v",
                  "LL0300002|LL0100009|1|2|A|03|01|3.00|v",
                  "LL0300002|LL0200009|1|2|A|03|02|3.00|v",
                  "LL0300003|LL0300004|1|2|A|03|03|3.00|v",
              }));
}

TEST_F(NumbersKept, ASecondIdenticalRunAddsNothing) {
    AddDocument("LL0100001");
    // A link inside the source event is the demanding case: the first run leaves rows with mixed
    // ends, such as LL0100001 to LL0200002, which the second run selects again and must find
    // already copied.
    AddLink("LL0100001", "LL0100002", "'01'", "'01'");
    ASSERT_TRUE(Run(u"LL01", u"LL02", false).Completed());
    const auto after = Everything();
    auto run = Run(u"LL01", u"LL02", false);
    EXPECT_TRUE(run.Completed()) << run.Error();
    EXPECT_EQ(Everything(), after);
}

TEST_F(NumbersKept, RowsTheTargetHoldsAreSkippedAndTheirSiblingsCopied) {
    AddDocument("LL0100001");
    // The text differs from what a copy would bring, so an overwritten row would show up below.
    Exec("INSERT INTO Promet VALUES ('LL0200001', '02', NULL, 1, 'že tam')");
    Exec("INSERT INTO PrometPoz VALUES ('LL0200001', 1, '02', 'X', 9, 9, 'že tam')");

    ASSERT_TRUE(Run(u"LL01", u"LL02", false).Completed());

    EXPECT_EQ(Rows("SELECT Kljuc, Opis FROM Promet WHERE Kljuc LIKE 'LL02%'"),
              (std::vector<std::string>{"LL0200001|že tam"}));
    // Skipping goes row by row, not document by document: position 1 keeps the target's text, and
    // position 2, which the target lacked, arrives from the source.
    EXPECT_EQ(Rows("SELECT Kljuc, Poz, Opis FROM PrometPoz WHERE Kljuc LIKE 'LL02%' ORDER BY Poz"),
              (std::vector<std::string>{"LL0200001|1|že tam", "LL0200001|2|p2"}));
}

TEST_F(NumbersKept, SourcePrefixesThatMatchAllOrTheTargetItself) {
    // The three numbers differ on purpose. With an empty source prefix, two documents with the
    // same number would be rewritten to one key.
    AddDocument("LL0100001");
    AddDocument("LL0300002");
    AddDocument("LL0200005");

    // The target event into itself: every rewritten key is the row's own.
    const auto before = Everything();
    ASSERT_TRUE(Run(u"LL02", u"LL02", false).Completed());
    EXPECT_EQ(Everything(), before);

    // An empty prefix takes every event; the target's own rows find themselves.
    ASSERT_TRUE(Run(u"", u"LL02", false).Completed());
    // LL0100001 and LL0300002 gain copies LL0200001 and LL0200002, while LL0200005 is rewritten to
    // itself and stays single.
    EXPECT_EQ(Rows("SELECT Kljuc, PoslDog FROM Promet ORDER BY Kljuc"),
              (std::vector<std::string>{"LL0100001|01", "LL0200001|02", "LL0200002|02",
                                        "LL0200005|02", "LL0300002|03"}));
}

TEST_F(NumbersKept, RefusedCopiesAreReportedAndTheRestIsCopied) {
    AddDocument("LL0100001");
    AddLink("LL0100001", "LL0300001", "'01'", "'03'");
    // This link's copy by VKljuc keeps Kljuc LL0300002, so it satisfies the constraint on Veza
    // that stops the copy by Kljuc.
    AddLink("LL0300002", "LL0100001", "'03'", "'01'");
    Exec("ALTER TABLE PrometKos ADD CONSTRAINT brez_02 CHECK (PoslDog <> '02')");
    Exec("ALTER TABLE Veza ADD CONSTRAINT brez_kljuca_02 CHECK (Kljuc NOT LIKE 'LL02%')");

    auto run = Run(u"LL01", u"LL02", false);

    ASSERT_EQ(run.boxes.size(), 1u);
    const std::string error = run.Error();
    // rfind with position 0 tests that the text starts this way: the heading first, then the first
    // refused table.
    EXPECT_EQ(error.rfind("Prenos ni v celoti uspel:\nPrometKos: ", 0), 0u) << error;
    EXPECT_NE(error.find("brez_02"), std::string::npos) << error;
    EXPECT_NE(error.find("\nVeza (Kljuc): "), std::string::npos) << error;
    EXPECT_NE(error.find("brez_kljuca_02"), std::string::npos) << error;
    EXPECT_EQ(error.find("Veza (VKljuc)"), std::string::npos) << error;
    // Refusals are listed in the order in which the run met them.
    EXPECT_LT(error.find("PrometKos"), error.find("Veza (Kljuc)"));

    // A refused table stays empty under the target, and the other tables are copied in full, those
    // after it included.
    for (const auto& table : DocumentTables) {
        EXPECT_EQ(RowsUnder(table, "LL02").size(),
                  table == "PrometKos" ? 0u : RowsUnder(table, "LL01").size())
            << table;
    }
    // The VKljuc copy ran, and the closing statements after it.
    EXPECT_EQ(Rows("SELECT Kljuc, VKljuc, VPoslDog FROM Veza WHERE VKljuc LIKE 'LL02%'"),
              (std::vector<std::string>{"LL0300002|LL0200001|02"}));
}

TEST_F(NumbersKept, APrefixThatTriesToLeaveItsLiteralChangesNothing) {
    AddDocument("LL0100001");
    AddLink("LL0100001", "LL0300001", "'01'", "'03'");
    const auto before = Everything();
    // Taken as plain text, neither prefix begins a key, so the run finds no source rows and
    // completes without a change.
    for (const char16_t* source : {u"x'; DELETE FROM Promet; --", u"LL01' OR '1'='1"}) {
        auto run = Run(source, u"LL02", false);
        EXPECT_TRUE(run.Completed()) << run.Error();
        EXPECT_EQ(Everything(), before);
    }
    // A quote in the target prefix stands in the event code: the copy gets odd keys, nothing else.
    EXPECT_EQ(Run(u"LL01", u"L'; DELETE FROM Veza; --", false).boxes.size(), 1u);
    // Counting the source rows, instead of comparing everything, allows for rows written under the
    // odd keys. The link still being there shows that the DELETE in the prefix was not executed.
    EXPECT_EQ(testdb::Query("SELECT count(*) FROM Promet WHERE Kljuc = 'LL0100001'")[0][0], "1");
    EXPECT_EQ(testdb::Query("SELECT count(*) FROM Veza WHERE Kljuc = 'LL0100001'")[0][0], "1");
}

}  // namespace
