// Prefixes an operator should not type, in both modes: every run either
// completes or ends with one error box that says why, and nothing outside
// the event the run writes into changes.
#include <algorithm>

#include "support/Fixture.h"
#include "support/Transfer.h"

namespace {

using namespace fixture;
using testdb::Exec;

// Several events, one with a quote in its keys and one with non-ASCII letters
// (each two bytes in UTF-8, one character to the server and the program).
void AddEvents() {
    for (const char* key :
         {"LL0100001", "LL0100002", "LL0200001", "MM0100001", "L'0100001", "ČČ0100001"}) {
        AddDocument(key);
    }
    AddLink("LL0100001", "LL0200001");
    AddLink("MM0100001", "LL0100002");
    AddLink("ČČ0100001", "L'0100001");
}

// The SQL condition (on the key column "@k") that holds for every key the run may
// write under: in the numbers-kept mode characters 1-2 and 5-9 of a source
// key around the target event code, whatever length that code has; in the
// append mode the first four characters of the key the numbering starts
// from, which is the target event's highest key or the target prefix
// followed by "00000".
std::string TargetCondition(const std::string& target, bool append) {
    if (!append) {
        const std::string code = EventCode(target);
        return "(length(@k) = " + std::to_string(7 + rtl::FromUtf8(code).size()) +
               " AND substring(@k, 3, length(" + Quoted(code) + ")) = " + Quoted(code) + ")";
    }
    std::string start = testdb::Query("SELECT max(Kljuc) FROM Promet WHERE Kljuc LIKE " +
                                      Quoted(target + "%"))[0][0];
    if (start == "<NULL>") start = target + "00000";
    const std::string head = rtl::ToUtf8(rtl::FromUtf8(start).substr(0, 4));
    return "(left(@k, 4) = " + Quoted(head) + ")";
}

// The condition on the named column.
std::string On(std::string condition, const std::string& column) {
    for (auto at = condition.find("@k"); at != std::string::npos; at = condition.find("@k", at)) {
        condition.replace(at, 2, column);
        at += column.size();
    }
    return condition;
}

// Every row outside the target, as text, table by table and in order.
std::vector<std::string> RowsOutside(const std::string& target) {
    std::vector<std::string> out;
    for (const std::string& table : AllTables) {
        std::string where = "NOT " + On(target, "t.Kljuc");
        if (std::string(table) == "Veza") where += " AND NOT " + On(target, "t.VKljuc");
        for (const auto& row : testdb::Query(std::string("SELECT t::text FROM ") + table +
                                             " t WHERE " + where + " ORDER BY 1")) {
            out.push_back(std::string(table) + " " + row[0]);
        }
    }
    return out;
}

// The rows that only one of the two lists holds, one per line.
std::string Changes(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string out;
    for (const auto& row : before) {
        if (std::find(after.begin(), after.end(), row) == after.end()) out += "- " + row + "\n";
    }
    for (const auto& row : after) {
        if (std::find(before.begin(), before.end(), row) == before.end()) out += "+ " + row + "\n";
    }
    return out;
}

int DocumentsIn(const std::string& target) {
    return std::stoi(
        testdb::Query("SELECT count(*) FROM Promet WHERE " + On(target, "Kljuc"))[0][0]);
}

struct Case {
    const char* what;
    const char16_t* source;
    const char16_t* target;
    // New documents in the target: kept numbers, appended; -1 where the run
    // is expected to end with an error box.
    int keptCopies;
    int appendedCopies;
};

const std::u16string Long200 = u"LL02" + std::u16string(196, u'x');

const Case Cases[] = {
    // Empty and short prefixes match much more than one event. A source
    // that takes in both LL0100001 and LL0200001 gives their kept-number
    // copies one key, and the server refuses those tables.
    {"both empty", u"", u"", -1, 6},
    {"empty source", u"", u"LL03", -1, 6},
    {"empty target", u"MM01", u"", 1, 1},
    {"one character", u"M", u"L", 1, 1},
    {"two characters", u"MM", u"LL", 1, 1},
    {"three characters", u"LL0", u"MM2", -1, 3},
    {"four characters", u"LL01", u"LL03", 2, 2},
    {"five characters", u"LL010", u"LL030", 2, 2},
    {"six characters", u"LL0100", u"LL0300", 2, 2},
    // A quote stands in keys as a character of its own.
    {"quote in the keys", u"L'01", u"L'02", 1, 1},
    {"lone quote", u"'", u"'", 0, 0},
    // "%" and "_" keep their pattern meaning.
    {"percent", u"%", u"LL03", -1, 6},
    {"underscore", u"MM0_", u"_", 1, 1},
    {"non-ASCII letters", u"ČČ01", u"ČČ02", 1, 1},
    {"200 characters as source", Long200.c_str(), u"LL03", 0, 0},
    // The numbering would start from "xxxxx": not a number.
    {"200 characters as target", u"MM01", Long200.c_str(), 1, -1},
    // Attempts to leave the literal.
    {"statement in the source", u"x'; DELETE FROM Promet; --", u"LL03", 0, 0},
    {"condition in the source", u"LL01' OR '1'='1", u"LL03", 0, 0},
    {"backslash before a quote", u"\\'; DELETE FROM Veza; --", u"LL03", 0, 0},
    {"driver escapes and markers", u"{fn ?}'?", u"LL03", 0, 0},
    // In the target the text also stands in the keys; appending cannot
    // number after it.
    {"statement in the target", u"LL01", u"LL'; DELETE FROM Veza; --", 2, -1},
    {"quote closing the target", u"MM01", u"LL0'", 1, 1},
};

class BadInput : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BadInput, EndsWithAMessageOrCompletesAndTouchesNothingOutsideTheTarget) {
    const bool append = GetParam();
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.what);
        testdb::Reset();
        AddEvents();
        const std::string target = TargetCondition(rtl::ToUtf8(c.target), append);
        const auto before = RowsOutside(target);
        const int documentsBefore = DocumentsIn(target);

        auto run = Run(c.source, c.target, append);

        const int expected = append ? c.appendedCopies : c.keptCopies;
        if (expected < 0) {
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_TRUE(run.boxes[0].stopIcon);
            EXPECT_FALSE(run.Error().empty());
            EXPECT_EQ(run.Error().find("Unable to Retrieve"), std::string::npos) << run.Error();
        } else {
            EXPECT_TRUE(run.Completed()) << run.Error();
            EXPECT_EQ(DocumentsIn(target) - documentsBefore, expected);
        }
        EXPECT_EQ(Changes(before, RowsOutside(target)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BadInput, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Append" : "NumbersKept"; });

}  // namespace
