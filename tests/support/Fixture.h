// Small business events for the database tests: documents with a row or two
// in every document table, links between them, and ways to look at the lot.
#pragma once

#include <string>
#include <vector>

#include "rtl/SysUtils.h"
#include "support/TestDb.h"

namespace fixture {

inline const std::vector<std::string> DocumentTables = {"Promet",      "PrometPoz", "SerialNoP",
                                                        "BlagajnaPoz", "PrometKos", "PrometObr"};
inline const std::vector<std::string> AllTables = {
    "Promet", "PrometPoz", "SerialNoP", "BlagajnaPoz", "PrometKos", "PrometObr", "Veza"};

// A text as an SQL literal.
inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Characters 3-4 of a key (characters, not bytes).
inline std::string EventCode(const std::string& key) {
    const std::u16string wide = rtl::FromUtf8(key);
    return rtl::ToUtf8(wide.size() > 2 ? wide.substr(2, 2) : u"");
}

// The key of document number n of an event.
inline std::string Key(const std::string& prefix, int n) {
    const std::string digits = std::to_string(n);
    return prefix + std::string(5 - digits.size(), '0') + digits;
}

// One document: a row in every document table and two in PrometPoz; the
// key's characters 3-4 are its event code.
inline void AddDocument(const std::string& key, const std::string& opis = "Račun") {
    using testdb::Exec;
    const std::string k = Quoted(key), code = Quoted(EventCode(key));
    Exec("INSERT INTO Promet VALUES (" + k + ", " + code + ", '2026-02-01', 12.5, " + Quoted(opis) +
         ")");
    Exec("INSERT INTO PrometPoz VALUES (" + k + ", 1, " + code + ", 'A', 1, 2, 'p1'), (" + k +
         ", 2, " + code + ", 'B', 3, 4, 'p2')");
    Exec("INSERT INTO SerialNoP VALUES (" + k + ", 1, 'SN1', NULL, 's')");
    Exec("INSERT INTO BlagajnaPoz VALUES (" + k + ", 1, " + code + ", NULL, 5, 'b')");
    Exec("INSERT INTO PrometKos VALUES (" + k + ", 1, 'A', 1, " + code + ", 1, 'k')");
    Exec("INSERT INTO PrometObr VALUES (" + k + ", '2026-02-28', " + code + ", 6, 'o')");
}

// Documents 1 to count of an event.
inline void AddDocuments(const std::string& prefix, int count) {
    for (int i = 1; i <= count; ++i) AddDocument(Key(prefix, i));
}

// A link whose event codes agree with its keys, so the closing statements
// leave it alone.
inline void AddLink(const std::string& kljuc, const std::string& vkljuc) {
    testdb::Exec("INSERT INTO Veza VALUES (" + Quoted(kljuc) + ", 1, " + Quoted(vkljuc) +
                 ", 1, 'A', " + Quoted(EventCode(kljuc)) + ", " + Quoted(EventCode(vkljuc)) +
                 ", 5, 'v')");
}

// How many rows each table holds with Kljuc under the prefix, joined by ",".
inline std::string CountsUnder(const std::string& prefix) {
    std::string out;
    for (const auto& table : AllTables) {
        out += testdb::Query("SELECT count(*) FROM " + table + " WHERE Kljuc LIKE " +
                             Quoted(prefix + "%"))[0][0] +
               ",";
    }
    return out;
}

// What CountsUnder gives for n whole documents with `links` links each.
inline std::string WholeDocuments(int n, int links = 0) {
    const std::string s = std::to_string(n);
    return s + "," + std::to_string(2 * n) + "," + s + "," + s + "," + s + "," + s + "," +
           std::to_string(links * n) + ",";
}

// Every row of the seven tables, as text, in order.
inline std::vector<std::string> Everything() {
    std::vector<std::string> out;
    for (const auto& table : AllTables) {
        for (const auto& row : testdb::Query("SELECT t::text FROM " + table + " t ORDER BY 1")) {
            out.push_back(table + " " + row[0]);
        }
    }
    return out;
}

}  // namespace fixture
