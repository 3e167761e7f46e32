// The statement texts, character for character.
#include <gtest/gtest.h>

#include <initializer_list>

#include "CopyStatements.h"

using namespace stavki;
using rtl::String;

namespace rtl {
// Prints a String in quotes as UTF-8, so that the long statements can be read in a failure message
// and blanks at their ends are visible.
void PrintTo(const String& s, std::ostream* os) { *os << '"' << ToUtf8(s) << '"'; }
}  // namespace rtl

namespace {

// Keeps the names in the order given, which matters because the insert and select lists of a
// statement follow the order of the fields.
TStringList List(std::initializer_list<const char16_t*> names) {
    TStringList list;
    for (auto n : names) list.Add(n);
    return list;
}

const TStringList VezaFields =
    List({u"Kljuc", u"Poz", u"VKljuc", u"VPoz", u"Tip", u"PoslDog", u"VPoslDog"});

}  // namespace

// Every comma starts a new name, so n commas give n + 1 names. Empty names are kept, even after a
// final comma, and blanks are not trimmed: "Kljuc," gives "Kljuc" and "".
TEST(KeyColumns, SplitAtEachComma) {
    struct Case {
        const char16_t* list;
        std::initializer_list<const char16_t*> names;
    } cases[] = {
        {u"Kljuc", {u"Kljuc"}},
        {u"Kljuc,Poz,Ident,PozPod", {u"Kljuc", u"Poz", u"Ident", u"PozPod"}},
        {u"Kljuc,,Poz", {u"Kljuc", u"", u"Poz"}},
        {u"Kljuc,", {u"Kljuc", u""}},
        {u" Kljuc , Poz", {u" Kljuc ", u" Poz"}},
    };
    for (const auto& c : cases) {
        TStringList names;
        SplitKeyColumns(c.list, names);
        // The count is asserted first, so that the loop below never reads past the end of names.
        ASSERT_EQ(names.Count(), static_cast<int>(c.names.size())) << rtl::ToUtf8(c.list);
        int i = 0;
        for (auto n : c.names) EXPECT_EQ(names[i++], n);
    }
}

// The limit applies to what follows a comma: of the 1100 characters after "Kljuc," the first 1024
// remain and the other 76 are dropped without an error.
TEST(KeyColumns, RestAfterACommaIsCutAt1024Characters) {
    const String longName(1100, u'x');
    TStringList names;
    SplitKeyColumns(u"Kljuc," + longName, names);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[1], String(1024, u'x'));
}

TEST(FixedStatements, ColumnQueryAndClosingStatements) {
    EXPECT_EQ(ColumnQuery(u"Promet"), u"SELECT * FROM Promet WHERE Kljuc = '000000000'");
    EXPECT_EQ(ClosingStatementPoslDog,
              u"UPDATE Veza SET PoslDog = SUBSTRING(Kljuc, 3, 2) WHERE PoslDog <> "
              u"SUBSTRING(Kljuc, 3, 2)");
    EXPECT_EQ(ClosingStatementVPoslDog,
              u"UPDATE Veza SET VPoslDog = SUBSTRING(VKljuc, 3, 2) WHERE VPoslDog <> "
              u"SUBSTRING(VKljuc, 3, 2)");
}

// The new key is put together by the server from characters 1-2 of the old key, characters 3-4 of
// the target and characters 5-9 of the old key. From 2403 to 2407, key 240300041 becomes
// 240700041. NOT EXISTS looks for that new key together with the other key columns unchanged, so a
// row that is already in the target is not inserted a second time.
TEST(NumbersKeptCopy, DocumentTableExamples) {
    // Targets 2407 and 2507 give the same text, because only "07" is taken from either. A shorter
    // target gives a shorter literal: "LL0" gives '0' and "LL" gives ''. Quotes are doubled after
    // the cut: characters 3-4 of "L'0'" are 0', written as '0'''. Field names match whatever their
    // case, so poslDOG is still replaced by the literal; the insert list keeps its spelling while
    // the alias is written PoslDog. Without a Kljuc field the select list has no key, yet the
    // WHERE clause still uses it.
    struct Case {
        const char* what;
        const char16_t* table;
        const char16_t* keys;
        TStringList fields;
        const char16_t* source;
        const char16_t* target;
        const char16_t* expected;
    } cases[] = {
        {"worked example", u"PrometPoz", u"Kljuc,Poz",
         List({u"Kljuc", u"Poz", u"PoslDog", u"Kolicina"}), u"2403", u"2407",
         u"INSERT INTO PrometPoz(Kljuc, Poz, PoslDog, Kolicina) SELECT SUBSTRING(Kljuc, 1, 2) + "
         u"'07' + SUBSTRING(Kljuc, 5, 5) AS Kljuc, Poz, '07' AS PoslDog, Kolicina FROM PrometPoz "
         u"G WHERE G.Kljuc LIKE '2403%' AND NOT EXISTS (SELECT P.Kljuc FROM PrometPoz P WHERE "
         u"P.Kljuc = SUBSTRING(G.Kljuc, 1, 2) + '07' + SUBSTRING(G.Kljuc, 5, 5) AND P.Poz = "
         u"G.Poz)"},
        {"only characters 3-4 of the target count", u"PrometPoz", u"Kljuc,Poz",
         List({u"Kljuc", u"Poz", u"PoslDog", u"Kolicina"}), u"2403", u"2507",
         u"INSERT INTO PrometPoz(Kljuc, Poz, PoslDog, Kolicina) SELECT SUBSTRING(Kljuc, 1, 2) + "
         u"'07' + SUBSTRING(Kljuc, 5, 5) AS Kljuc, Poz, '07' AS PoslDog, Kolicina FROM PrometPoz "
         u"G WHERE G.Kljuc LIKE '2403%' AND NOT EXISTS (SELECT P.Kljuc FROM PrometPoz P WHERE "
         u"P.Kljuc = SUBSTRING(G.Kljuc, 1, 2) + '07' + SUBSTRING(G.Kljuc, 5, 5) AND P.Poz = "
         u"G.Poz)"},
        {"no PoslDog, one key column, five-character target", u"Promet", u"Kljuc",
         List({u"Kljuc", u"Znesek"}), u"LL01", u"LL02X",
         u"INSERT INTO Promet(Kljuc, Znesek) SELECT SUBSTRING(Kljuc, 1, 2) + '02' + "
         u"SUBSTRING(Kljuc, 5, 5) AS Kljuc, Znesek FROM Promet G WHERE G.Kljuc LIKE 'LL01%' AND "
         u"NOT EXISTS (SELECT P.Kljuc FROM Promet P WHERE P.Kljuc = SUBSTRING(G.Kljuc, 1, 2) + "
         u"'02' + SUBSTRING(G.Kljuc, 5, 5))"},
        {"no Kljuc column, three-character target", u"PrometObr", u"Kljuc,Datum",
         List({u"Datum", u"PoslDog"}), u"LL01", u"LL0",
         u"INSERT INTO PrometObr(Datum, PoslDog) SELECT Datum, '0' AS PoslDog FROM PrometObr G "
         u"WHERE G.Kljuc LIKE 'LL01%' AND NOT EXISTS (SELECT P.Kljuc FROM PrometObr P WHERE "
         u"P.Kljuc = SUBSTRING(G.Kljuc, 1, 2) + '0' + SUBSTRING(G.Kljuc, 5, 5) AND P.Datum = "
         u"G.Datum)"},
        {"two-character target gives empty literals, empty source matches all", u"Promet", u"Kljuc",
         List({u"Kljuc", u"PoslDog"}), u"", u"LL",
         u"INSERT INTO Promet(Kljuc, PoslDog) SELECT SUBSTRING(Kljuc, 1, 2) + '' + "
         u"SUBSTRING(Kljuc, 5, 5) AS Kljuc, '' AS PoslDog FROM Promet G WHERE G.Kljuc LIKE '%' "
         u"AND NOT EXISTS (SELECT P.Kljuc FROM Promet P WHERE P.Kljuc = SUBSTRING(G.Kljuc, 1, "
         u"2) + '' + SUBSTRING(G.Kljuc, 5, 5))"},
        {"quotes doubled, names in mixed case keep their spelling", u"SerialNoP",
         u"kljuc,Poz,SerialNo", List({u"kljuc", u"poslDOG", u"SerialNo"}), u"x'; DELETE --",
         u"L'0'",
         u"INSERT INTO SerialNoP(kljuc, poslDOG, SerialNo) SELECT SUBSTRING(Kljuc, 1, 2) + "
         u"'0''' + SUBSTRING(Kljuc, 5, 5) AS Kljuc, '0''' AS PoslDog, SerialNo FROM SerialNoP G "
         u"WHERE G.Kljuc LIKE 'x''; DELETE --%' AND NOT EXISTS (SELECT P.Kljuc FROM SerialNoP P "
         u"WHERE P.Kljuc = SUBSTRING(G.Kljuc, 1, 2) + '0''' + SUBSTRING(G.Kljuc, 5, 5) AND P.Poz "
         u"= G.Poz AND P.SerialNo = G.SerialNo)"},
    };
    // The whole text is compared, so a change in spacing, alias or column order fails here even if
    // the server would treat both statements alike.
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentCopyStatement(c.table, c.keys, c.fields, c.source, c.target), c.expected)
            << c.what;
    }
}

// Veza holds two document keys, and each call rewrites only the one named. The other columns are
// copied as they stand, PoslDog and VPoslDog among them, so the codes in new rows still belong to
// the source until the closing statements set them from the keys.
TEST(NumbersKeptCopy, LinkTableExamples) {
    // With Kljuc named, the rewritten column appears in upper case as KLJUC in the select list and
    // both conditions, while the insert list keeps the spelling of the fields. VKljuc is an
    // ordinary column here and is compared with G.VKljuc.
    EXPECT_EQ(
        LinkCopyStatement(u"Kljuc", VezaFields, u"LL01", u"LL02"),
        u"INSERT INTO Veza(Kljuc, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog) SELECT "
        u"SUBSTRING(KLJUC, 1, 2) + '02' + SUBSTRING(KLJUC, 5, 5) AS KLJUC, Poz, VKljuc, VPoz, "
        u"Tip, PoslDog, VPoslDog FROM Veza G WHERE G.KLJUC LIKE 'LL01%' AND NOT EXISTS (SELECT "
        u"P.Kljuc FROM Veza P WHERE P.KLJUC = SUBSTRING(G.KLJUC, 1, 2) + '02' + "
        u"SUBSTRING(G.KLJUC, 5, 5) AND P.Poz = G.Poz AND P.VKljuc = G.VKljuc AND P.VPoz = G.VPoz "
        u"AND P.Tip = G.Tip)");
    // With VKljuc named the roles change over: Kljuc is copied and compared as it is, and the LIKE
    // prefix is tested against VKLJUC. A link is therefore picked by the document it points to,
    // whatever its own Kljuc.
    EXPECT_EQ(
        LinkCopyStatement(u"VKljuc", VezaFields, u"LL01", u"LL02"),
        u"INSERT INTO Veza(Kljuc, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog) SELECT Kljuc, Poz, "
        u"SUBSTRING(VKLJUC, 1, 2) + '02' + SUBSTRING(VKLJUC, 5, 5) AS VKLJUC, VPoz, Tip, "
        u"PoslDog, VPoslDog FROM Veza G WHERE G.VKLJUC LIKE 'LL01%' AND NOT EXISTS (SELECT "
        u"P.Kljuc FROM Veza P WHERE P.Kljuc = G.Kljuc AND P.Poz = G.Poz AND P.VKLJUC = "
        u"SUBSTRING(G.VKLJUC, 1, 2) + '02' + SUBSTRING(G.VKLJUC, 5, 5) AND P.VPoz = G.VPoz AND "
        u"P.Tip = G.Tip)");
    // Lower-case names as the server reports them, a quote in both prefixes, a short target.
    EXPECT_EQ(LinkCopyStatement(u"VKljuc", List({u"kljuc", u"vkljuc", u"posldog"}), u"L'", u"L'0"),
              u"INSERT INTO Veza(kljuc, vkljuc, posldog) SELECT kljuc, SUBSTRING(VKLJUC, 1, 2) + "
              u"'0' + SUBSTRING(VKLJUC, 5, 5) AS VKLJUC, posldog FROM Veza G WHERE G.VKLJUC LIKE "
              u"'L''%' AND NOT EXISTS (SELECT P.Kljuc FROM Veza P WHERE P.Kljuc = G.Kljuc AND "
              u"P.Poz = G.Poz AND P.VKLJUC = SUBSTRING(G.VKLJUC, 1, 2) + '0' + "
              u"SUBSTRING(G.VKLJUC, 5, 5) AND P.VPoz = G.VPoz AND P.Tip = G.Tip)");
    // The existence test names all five key columns even when the field list holds only Kljuc, so
    // it does not depend on the fields passed in. From "LLx'" characters 3-4 are x', which becomes
    // 'x''' once the quote is doubled.
    EXPECT_EQ(LinkCopyStatement(u"Kljuc", List({u"Kljuc"}), u"a", u"LLx'"),
              u"INSERT INTO Veza(Kljuc) SELECT SUBSTRING(KLJUC, 1, 2) + 'x''' + SUBSTRING(KLJUC, "
              u"5, 5) AS KLJUC FROM Veza G WHERE G.KLJUC LIKE 'a%' AND NOT EXISTS (SELECT P.Kljuc "
              u"FROM Veza P WHERE P.KLJUC = SUBSTRING(G.KLJUC, 1, 2) + 'x''' + SUBSTRING(G.KLJUC, "
              u"5, 5) AND P.Poz = G.Poz AND P.VKljuc = G.VKljuc AND P.VPoz = G.VPoz AND P.Tip = "
              u"G.Tip)");
}

TEST(AppendMode, Queries) {
    // The prefix goes into a quoted literal, so its quote is doubled and the % is added after it:
    // LL'2 becomes 'LL''2%'. MAX compares keys as text, which follows number order only while the
    // digits have equal length, as in LL0200031.
    EXPECT_EQ(HighestKeyQuery(u"LL'2"),
              u"SELECT MAX(Kljuc) AS Kljuc FROM Promet WHERE Kljuc LIKE 'LL''2%'");
    // ORDER BY gives the source keys a fixed order, so that documents can be handled from the
    // lowest key upwards.
    EXPECT_EQ(SourceKeyQuery(u"LL01"),
              u"SELECT Kljuc FROM Promet WHERE Kljuc LIKE 'LL01%' ORDER BY Kljuc");
    EXPECT_EQ(SourceKeyQuery(u"x'"),
              u"SELECT Kljuc FROM Promet WHERE Kljuc LIKE 'x''%' ORDER BY Kljuc");
}

// Here both keys are complete and go in as literals, so one statement copies the rows of one
// document: G.Kljuc is tested with = instead of LIKE, and no SUBSTRING is needed. The target
// prefix serves only for PoslDog, whose value is again characters 3-4, '02' from LL02. Unlike the
// copy statements, each text ends in a semicolon and a blank, and both are part of the comparison.
TEST(AppendMode, DocumentTableExamples) {
    // The existence test takes the key name as the key list spells it, so "kljuc,Datum" gives
    // P.kljuc, while the source condition has G.Kljuc throughout. The one-character target "L" has
    // nothing at positions 3-4 and gives ''. With four key columns the first is compared with the
    // new key and the other three with the source row.
    struct Case {
        const char* what;
        const char16_t* table;
        const char16_t* keys;
        TStringList fields;
        const char16_t* sourceKey;
        const char16_t* newKey;
        const char16_t* target;
        const char16_t* expected;
    } cases[] = {
        {"worked example", u"PrometPoz", u"Kljuc,Poz", List({u"Kljuc", u"Poz", u"PoslDog"}),
         u"LL0100007", u"LL0200031", u"LL02",
         u"INSERT INTO PrometPoz(Kljuc, Poz, PoslDog) SELECT 'LL0200031' AS Kljuc, Poz, '02' AS "
         u"PoslDog FROM PrometPoz G WHERE G.Kljuc = 'LL0100007' AND NOT EXISTS (SELECT P.Kljuc "
         u"FROM PrometPoz P WHERE P.Kljuc = 'LL0200031' AND P.Poz = G.Poz); "},
        {"no PoslDog, one key column", u"Promet", u"Kljuc", List({u"Kljuc", u"Znesek"}),
         u"LL0100007", u"LL0200031", u"LL02",
         u"INSERT INTO Promet(Kljuc, Znesek) SELECT 'LL0200031' AS Kljuc, Znesek FROM Promet G "
         u"WHERE G.Kljuc = 'LL0100007' AND NOT EXISTS (SELECT P.Kljuc FROM Promet P WHERE "
         u"P.Kljuc = 'LL0200031'); "},
        {"no Kljuc column, short target", u"PrometObr", u"kljuc,Datum",
         List({u"Datum", u"posldog"}), u"LL0100007", u"LL0200031", u"L",
         u"INSERT INTO PrometObr(Datum, posldog) SELECT Datum, '' AS PoslDog FROM PrometObr G "
         u"WHERE G.Kljuc = 'LL0100007' AND NOT EXISTS (SELECT P.Kljuc FROM PrometObr P WHERE "
         u"P.kljuc = 'LL0200031' AND P.Datum = G.Datum); "},
        {"quotes in keys and prefix, mixed-case names", u"PrometKos", u"Kljuc,Poz,Ident,PozPod",
         List({u"KLJUC", u"PoslDog", u"Ident"}), u"L'0100007", u"L'0200031", u"L'0'",
         u"INSERT INTO PrometKos(KLJUC, PoslDog, Ident) SELECT 'L''0200031' AS Kljuc, '0''' AS "
         u"PoslDog, Ident FROM PrometKos G WHERE G.Kljuc = 'L''0100007' AND NOT EXISTS (SELECT "
         u"P.Kljuc FROM PrometKos P WHERE P.Kljuc = 'L''0200031' AND P.Poz = G.Poz AND P.Ident = "
         u"G.Ident AND P.PozPod = G.PozPod); "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            DocumentAppendStatement(c.table, c.keys, c.fields, c.sourceKey, c.newKey, c.target),
            c.expected)
            << c.what;
    }
}

// There is no target argument, since neither code column is set here: PoslDog and VPoslDog are
// copied from the source row. As in the copy statements, the named key column is written in upper
// case.
TEST(AppendMode, LinkTableExamples) {
    EXPECT_EQ(LinkAppendStatement(u"Kljuc", VezaFields, u"LL0100007", u"LL0200031"),
              u"INSERT INTO Veza(Kljuc, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog) SELECT "
              u"'LL0200031' AS KLJUC, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog FROM Veza G WHERE "
              u"G.KLJUC = 'LL0100007' AND NOT EXISTS (SELECT P.Kljuc FROM Veza P WHERE P.KLJUC = "
              u"'LL0200031' AND P.Poz = G.Poz AND P.VKljuc = G.VKljuc AND P.VPoz = G.VPoz AND "
              u"P.Tip = G.Tip); ");
    // Only VKLJUC receives the new key. Kljuc stays as it is, so the new row belongs to the same
    // document as before but points to the appended one.
    EXPECT_EQ(LinkAppendStatement(u"VKljuc", VezaFields, u"LL0100007", u"LL0200031"),
              u"INSERT INTO Veza(Kljuc, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog) SELECT Kljuc, "
              u"Poz, 'LL0200031' AS VKLJUC, VPoz, Tip, PoslDog, VPoslDog FROM Veza G WHERE "
              u"G.VKLJUC = 'LL0100007' AND NOT EXISTS (SELECT P.Kljuc FROM Veza P WHERE P.Kljuc = "
              u"G.Kljuc AND P.Poz = G.Poz AND P.VKLJUC = 'LL0200031' AND P.VPoz = G.VPoz AND "
              u"P.Tip = G.Tip); ");
    // The lower-case field vkljuc is still recognised as the named key and replaced by the
    // literal. Quotes are doubled in both keys, a'b in the source condition and c'd in the select
    // list and the existence test.
    EXPECT_EQ(LinkAppendStatement(u"VKljuc", List({u"vkljuc", u"tip"}), u"a'b", u"c'd"),
              u"INSERT INTO Veza(vkljuc, tip) SELECT 'c''d' AS VKLJUC, tip FROM Veza G WHERE "
              u"G.VKLJUC = 'a''b' AND NOT EXISTS (SELECT P.Kljuc FROM Veza P WHERE P.Kljuc = "
              u"G.Kljuc AND P.Poz = G.Poz AND P.VKLJUC = 'c''d' AND P.VPoz = G.VPoz AND P.Tip = "
              u"G.Tip); ");
}
