// Append-mode transfers against the test database: the source documents
// renumbered after the target event's last one.
#include <algorithm>

#include "CopyStatements.h"
#include "support/Fixture.h"
#include "support/Transfer.h"

namespace {

using rtl::String;
using rtl::TStringList;

using namespace fixture;
using testdb::Exec;

// The column list of a table as the program learns it.
TStringList ColumnsOf(const std::string& table) {
    TStringList list;
    // PostgreSQL folds unquoted names to lower case, hence lower(); ordering by position puts
    // columns added later at the end.
    for (const auto& row : testdb::Query(
             "SELECT column_name FROM information_schema.columns WHERE table_name = lower('" +
             table + "') ORDER BY ordinal_position")) {
        list.Add(rtl::FromUtf8(row[0]));
    }
    return list;
}

// The length of the eight statements that one document adds to a batch.
int DocumentStatementsLength(const String& sourceKey, const String& newKey, const String& target) {
    struct Table {
        const char* name;
        const char16_t* keys;
    } tables[] = {{"Promet", u"Kljuc"},
                  {"PrometPoz", u"Kljuc,Poz"},
                  {"SerialNoP", u"Kljuc,Poz,SerialNo"},
                  {"BlagajnaPoz", u"Kljuc,Poz"},
                  {"PrometKos", u"Kljuc,Poz,Ident,PozPod"},
                  {"PrometObr", u"Kljuc,Datum"}};
    String text;
    for (const auto& t : tables) {
        text += stavki::DocumentAppendStatement(rtl::FromUtf8(t.name), t.keys, ColumnsOf(t.name),
                                                sourceKey, newKey, target);
    }
    // Veza can hold the document at either end, so it takes two statements; with the six tables
    // above that makes the eight.
    const TStringList veza = ColumnsOf("Veza");
    text += stavki::LinkAppendStatement(u"Kljuc", veza, sourceKey, newKey);
    text += stavki::LinkAppendStatement(u"VKljuc", veza, sourceKey, newKey);
    return rtl::Length(text);
}

// Adds columns to Promet until one document's statements are `length` long.
void PadDocumentStatements(int length, const String& sourceKey, const String& newKey,
                           const String& target) {
    int column = 0;
    for (int missing = length - DocumentStatementsLength(sourceKey, newKey, target); missing > 0;
         missing = length - DocumentStatementsLength(sourceKey, newKey, target)) {
        // A column named with n characters adds 2n + 4: its name and ", " in both lists.
        ASSERT_EQ(missing % 2, 0);
        // Solves 2n + 4 = missing for n. The cap keeps names under PostgreSQL's limit of 63 bytes,
        // past which they would be cut.
        int n = std::min(60, (missing - 4) / 2);
        // The shortest name adds 6, so a rest of 2 or 4 could not be filled; giving up three
        // characters raises the rest by 6. With 128 missing, n = 60 would leave 4, so n becomes 57
        // and adds 118, and the next round fills the last 10 with n = 3.
        if (missing - (2 * n + 4) > 0 && missing - (2 * n + 4) < 6) n -= 3;
        ASSERT_GE(n, 1);
        std::string name = "d" + std::to_string(column++);
        name += std::string(static_cast<std::size_t>(n) - name.size(), 'x');
        Exec("ALTER TABLE Promet ADD COLUMN " + name + " integer");
    }
    // Also catches a schema whose statements are already longer than asked, for which the loop
    // never runs.
    ASSERT_EQ(DocumentStatementsLength(sourceKey, newKey, target), length);
}

// The batch texts the run sent, in order.
std::vector<std::string> Batches() {
    std::vector<std::string> batches;
    for (const auto& s : testdb::LoggedStatements()) {
        if (s.rfind("INSERT INTO", 0) == 0) batches.push_back(s);
    }
    return batches;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++count;
    return count;
}

using Append = TransferTest;

// Pins when collected statements are sent: after a document is added, the batch goes only if it
// exceeds 8192 characters, and what is left goes at the end. Each case pads Promet until one
// document has the chosen length, then checks how many batches were sent and how long each is.
TEST_F(Append, ABatchRunsOnlyOnceItIsLongerThan8192Characters) {
    // With a one-character event code one document's statements come to an even length.
    struct Case {
        int documentLength;
        std::vector<int> documentsPerBatch;
    } cases[] = {
        {4096, {3}},     // two documents make exactly 8192: not run before the third
        {4098, {2, 1}},  // two make 8196: run before the third
        {2730, {4, 1}},  // three make 8190: the fourth joins them, the fifth starts anew
    };
    for (const auto& c : cases) {
        testdb::Reset();
        int documents = 0;
        for (int n : c.documentsPerBatch) documents += n;
        AddDocuments("MM01", documents);
        PadDocumentStatements(c.documentLength, u"MM0100001", u"LL0000001", u"LL0");
        testdb::ClearLog();

        auto run = Run(u"MM01", u"LL0", true);
        ASSERT_TRUE(run.Completed()) << run.Error();

        const auto batches = Batches();
        ASSERT_EQ(batches.size(), c.documentsPerBatch.size()) << c.documentLength;
        for (std::size_t i = 0; i < batches.size(); ++i) {
            EXPECT_EQ(Occurrences(batches[i], "INSERT INTO"), 8u * c.documentsPerBatch[i]);
            // Exact equality shows that nothing is put between statements or documents: three of
            // 4096 make 12288.
            EXPECT_EQ(rtl::Length(rtl::FromUtf8(batches[i])),
                      c.documentLength * c.documentsPerBatch[i]);
        }
        EXPECT_EQ(Scalar("SELECT count(*) FROM PrometPoz WHERE Kljuc LIKE 'LL00%'"),
                  std::to_string(2 * documents));
    }
}

// The documents go in out of order and one belongs to another event. LL0100002 must become
// LL0200001 and LL0100005 LL0200002, with PoslDog changed to the target's 02, while LL0300001 is
// left uncopied.
TEST_F(Append, CopiesEachDocumentUnderItsNewKeyInSourceKeyOrder) {
    AddDocument("LL0100005");
    AddDocument("LL0100002");
    AddDocument("LL0300001");

    auto run = Run(u"LL01", u"LL02", true);
    ASSERT_TRUE(run.Completed()) << run.Error();

    EXPECT_EQ(Rows("SELECT Kljuc, PoslDog, Datum, Znesek, Opis FROM Promet WHERE Kljuc LIKE "
                   "'LL02%' ORDER BY Kljuc"),
              (std::vector<std::string>{"LL0200001|02|2026-02-01|12.50|Račun",
                                        "LL0200002|02|2026-02-01|12.50|Račun"}));
    EXPECT_EQ(Rows("SELECT Kljuc, Poz, PoslDog, Ident FROM PrometPoz WHERE Kljuc LIKE 'LL02%' "
                   "ORDER BY Kljuc, Poz"),
              (std::vector<std::string>{"LL0200001|1|02|A", "LL0200001|2|02|B", "LL0200002|1|02|A",
                                        "LL0200002|2|02|B"}));
    EXPECT_EQ(CountsUnder("LL02"), CountsUnder("LL01"));
    EXPECT_EQ(Rows("SELECT Kljuc, SerialNo FROM SerialNoP WHERE Kljuc LIKE 'LL02%' ORDER BY 1"),
              (std::vector<std::string>{"LL0200001|SN1", "LL0200002|SN1"}));
    // Both copies hold the same values apart from the key, so the rows cannot tell which source
    // became which; the captions, left at the last pair, show the order.
    EXPECT_EQ(form->lKljucIZ.Caption(), u"LL0100005");
    EXPECT_EQ(form->lKljucNA.Caption(), u"LL0200002");
    EXPECT_EQ(form->lTabela.Caption(), u"");
}

// The expected keys fit one reading: the first four characters are kept, the rest of the highest
// key is the number, and the next one is written with five digits. LL0200999 is followed by
// LL0201000, and the short LL0242 by LL0200043. Without a key, zeros fill the prefix to nine
// characters, so LL021 starts from LL0210000.
TEST_F(Append, NumbersFollowTheTargetEventsHighestKey) {
    struct Case {
        const char* what;
        std::vector<std::string> targetKeys;
        const char16_t* target;
        int documents;
        std::vector<std::string> newKeys;
    } cases[] = {
        {"empty target event", {}, u"LL02", 2, {"LL0200001", "LL0200002"}},
        {"after 41",
         {"LL0200041", "LL0200007"},
         u"LL02",
         3,
         {"LL0200042", "LL0200043", "LL0200044"}},
        {"into the hundreds", {"LL0200099"}, u"LL02", 1, {"LL0200100"}},
        {"longer target prefix", {"LL0200999", "LL0210050"}, u"LL020", 1, {"LL0201000"}},
        {"three-character prefix, no key", {}, u"LL0", 2, {"LL0000001", "LL0000002"}},
        {"five-character prefix, no key", {}, u"LL021", 1, {"LL0210001"}},
        {"short highest key", {"LL0242"}, u"LL02", 1, {"LL0200043"}},
        {"highest key with trailing blanks", {"LL0200007  "}, u"LL02", 1, {"LL0200008"}},
    };
    for (const auto& c : cases) {
        testdb::Reset();
        for (const auto& k : c.targetKeys) {
            // These rows go into Promet alone, so PrometPoz below lists just the copies.
            Exec("INSERT INTO Promet (Kljuc, PoslDog) VALUES ('" + k + "', '02')");
        }
        AddDocuments("MM01", c.documents);

        auto run = Run(u"MM01", c.target, true);
        ASSERT_TRUE(run.Completed()) << c.what << ": " << run.Error();

        std::vector<std::string> expected;
        for (const auto& k : c.newKeys) expected.push_back(k + "|A");
        EXPECT_EQ(Rows("SELECT Kljuc, Ident FROM PrometPoz WHERE Kljuc NOT LIKE 'MM01%' AND Poz = "
                       "1 ORDER BY Kljuc"),
                  expected)
            << c.what;
    }
}

// What follows the fourth character must be a number. LL02A0041 leaves A0041, LL02 leaves nothing,
// and the prefix LL02A without a key is filled up to LL02A0000 and leaves A0000. The run must
// report this in a single stop box and copy nothing.
TEST_F(Append, AStartingKeyThatIsNoNumberEndsTheRunBeforeAnyBatch) {
    struct Case {
        const char* targetKey;  // empty: the target event has none
        const char16_t* target;
        const char* message;
    } cases[] = {
        {"LL02A0041", u"LL02", "'A0041' is not a valid integer value."},
        {"LL02", u"LL02", "'' is not a valid integer value."},
        {"", u"LL02A", "'A0000' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        testdb::Reset();
        if (*c.targetKey)
            Exec(std::string("INSERT INTO Promet (Kljuc) VALUES ('") + c.targetKey + "')");
        AddDocuments("MM01", 2);
        auto run = Run(u"MM01", c.target, true);
        ASSERT_EQ(run.boxes.size(), 1u) << c.message;
        EXPECT_TRUE(run.boxes[0].stopIcon);
        EXPECT_EQ(run.Error(), c.message);
        EXPECT_EQ(Scalar("SELECT count(*) FROM PrometPoz WHERE Kljuc NOT LIKE 'MM01%'"), "0");
    }
}

// Each end of a link can be the original or its copy, so one link between two copied documents
// ends as 2 x 2 = 4 rows, three of them new. PoslDog and VPoslDog each follow their own end: 01
// for a source key, 02 for a new one.
TEST_F(Append, ALinkBetweenTwoSourceDocumentsGivesThreeRowsInEveryOrder) {
    // Source documents LL0100003 and LL0100007 become LL0200001 and LL0200002.
    struct Case {
        const char* what;
        const char* kljuc;
        const char* vkljuc;
        std::vector<std::string> rows;
    } cases[] = {
        {"Kljuc lower",
         "LL0100003",
         "LL0100007",
         {"LL0100003|LL0100007|01|01", "LL0100003|LL0200002|01|02", "LL0200001|LL0100007|02|01",
          "LL0200001|LL0200002|02|02"}},
        {"VKljuc lower",
         "LL0100007",
         "LL0100003",
         {"LL0100007|LL0100003|01|01", "LL0100007|LL0200001|01|02", "LL0200002|LL0100003|02|01",
          "LL0200002|LL0200001|02|02"}},
        {"linked to itself",
         "LL0100003",
         "LL0100003",
         {"LL0100003|LL0100003|01|01", "LL0100003|LL0200001|01|02", "LL0200001|LL0100003|02|01",
          "LL0200001|LL0200001|02|02"}},
    };
    for (const auto& c : cases) {
        testdb::Reset();
        AddDocument("LL0100003");
        AddDocument("LL0100007");
        Exec(std::string("INSERT INTO Veza VALUES ('") + c.kljuc + "', 1, '" + c.vkljuc +
             "', 2, 'T', '01', '01', 9, 'v')");
        // A link with one end in the source event gives one row.
        Exec("INSERT INTO Veza VALUES ('LL0300001', 1, 'LL0100007', 1, 'T', '03', '01', 1, 'w')");

        auto run = Run(u"LL01", u"LL02", true);
        ASSERT_TRUE(run.Completed()) << c.what << ": " << run.Error();
        // The outside link is doubled only at its VKljuc end, which makes two rows for it and six
        // in all.
        auto expected = c.rows;
        expected.push_back("LL0300001|LL0100007|03|01");
        expected.push_back("LL0300001|LL0200002|03|02");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Rows("SELECT Kljuc, VKljuc, PoslDog, VPoslDog FROM Veza ORDER BY Kljuc, VKljuc"),
                  expected)
            << c.what;
        // The columns that do not depend on a key are carried over unchanged; the outside link
        // differs in VPoz, Znesek and Opis and so is not counted.
        EXPECT_EQ(Scalar("SELECT count(*) FROM Veza WHERE Poz = 1 AND VPoz = 2 AND Tip = 'T' AND "
                         "Znesek = 9 AND Opis = 'v'"),
                  "4")
            << c.what;
    }
}

// With source and target the same, the new keys match the source prefix too. The 30 documents must
// become 60, the copies taking 31 to 60, without the copies being copied in turn.
TEST_F(Append, AppendingAnEventOntoItselfDoublesItOnce) {
    AddDocuments("LL01", 30);
    auto run = Run(u"LL01", u"LL01", true);
    ASSERT_TRUE(run.Completed()) << run.Error();
    EXPECT_EQ(Scalar("SELECT count(*) FROM Promet"), "60");
    EXPECT_EQ(Scalar("SELECT max(Kljuc) FROM Promet"), "LL0100060");
    EXPECT_EQ(CountsUnder("LL010000"), "9,18,9,9,9,9,0,");  // documents 1 to 9, not copied onto
    EXPECT_EQ(CountsUnder("LL01"), "60,120,60,60,60,60,0,");
}

// Numbers must run on without gap or repeat from one batch to the next: 120 documents after
// LL0200500 take 501 to 620.
TEST_F(Append, ManyDocumentsAcrossSeveralBatchesAreEachCopiedOnce) {
    AddDocuments("LL01", 120);
    Exec("INSERT INTO Promet (Kljuc) VALUES ('LL0200500')");
    auto run = Run(u"LL01", u"LL02", true);
    ASSERT_TRUE(run.Completed()) << run.Error();
    // The Promet count is one higher because LL0200500 was inserted there alone; PrometPoz has two
    // rows for each copy.
    EXPECT_EQ(CountsUnder("LL02"), "121,240,120,120,120,120,0,");
    EXPECT_EQ(Scalar("SELECT min(Kljuc) || '-' || max(Kljuc) FROM Promet WHERE Kljuc > 'LL0200500' "
                     "AND Kljuc LIKE 'LL02%'"),
              "LL0200501-LL0200620");
    // Document LL0100017 became the 17th new one.
    EXPECT_EQ(Scalar("SELECT count(*) FROM PrometPoz WHERE Kljuc = 'LL0200517'"), "2");
}

TEST_F(Append, NoMatchingSourceDocumentRunsNoBatch) {
    AddDocuments("LL01", 2);
    auto run = Run(u"LL09", u"LL02", true);
    ASSERT_TRUE(run.Completed()) << run.Error();
    // INSERT is looked for anywhere in the text, not just at its start.
    for (const auto& s : testdb::LoggedStatements()) {
        EXPECT_EQ(s.find("INSERT"), std::string::npos) << s;
    }
}

// The number has five digits. After LL0299997 the first two documents take 99998 and 99999; the
// third would need 100000, so the run stops there with a message naming it, and the fourth is not
// copied either.
TEST_F(Append, NumbersPast99999AreNeverGivenOut) {
    Exec("INSERT INTO Promet (Kljuc) VALUES ('LL0299997')");
    AddDocuments("LL01", 4);
    AddLink("LL0100001", "MM0100001");
    auto run = Run(u"LL01", u"LL02", true);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.Error(),
              "Nova številka dokumenta bi presegla 99999: dokument LL0100003 in naslednji niso "
              "preneseni.");
    // The two documents numbered before the limit are copied whole, their
    // links with the event codes of their new keys.
    EXPECT_EQ(CountsUnder("LL02999"), "3,4,2,2,2,2,1,");
    EXPECT_EQ(Rows("SELECT Kljuc, PoslDog, VPoslDog FROM Veza WHERE Kljuc LIKE 'LL02%'"),
              (std::vector<std::string>{"LL0299998|02|01"}));
    // A sixth digit would show as a key of ten characters, such as LL02100000.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Promet WHERE length(Kljuc) > 9"), "0");
}

// PostgreSQL runs a text of several statements as one transaction, so the batch with the refused
// document leaves nothing behind, while batches sent earlier stay.
TEST_F(Append, AFailingBatchEndsTheRunAndKeepsTheBatchesBefore) {
    AddDocuments("LL01", 40);
    // The server refuses the document that becomes LL0200030.
    Exec("ALTER TABLE PrometObr ADD CONSTRAINT ne_30 CHECK (Kljuc <> 'LL0200030')");
    auto run = Run(u"LL01", u"LL02", true);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_NE(run.Error().find("ne_30"), std::string::npos) << run.Error();
    // How many stay depends on the length of the statements and thus on where the batches divide,
    // so the test asks for a range: some, but fewer than 30.
    const int copied = std::stoi(Scalar("SELECT count(*) FROM Promet WHERE Kljuc LIKE 'LL02%'"));
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, 30);
    // What ran is whole documents.
    EXPECT_EQ(CountsUnder("LL02"), WholeDocuments(copied));
}

}  // namespace
