#include "Data.h"

#include <algorithm>
#include <iterator>

namespace bench {

namespace {

const char* const kTables[] = {"Promet",    "PrometPoz", "SerialNoP", "BlagajnaPoz",
                               "PrometKos", "PrometObr", "Veza"};

}  // namespace

Sizes SizesFor(int docs) { return {docs, std::max(5, docs / 20), std::max(5, docs / 4)}; }

long PrometAfterTransfer(const Sizes& s) { return 2L * s.source + s.target + s.other; }

// The documents of the three events, each with rows in all six document
// tables and two or three links: to the previous document of its event, to
// a document of another event, and every second one to a further document
// of its own event (so many links have both ends in the source event).
std::string GenerationSql(const Sizes& s, bool linkIndex) {
    const std::string src = std::to_string(kFirstSourceNumber), n = std::to_string(s.source),
                      t = std::to_string(s.target), m = std::to_string(s.other);
    std::string sql =
        "CREATE TEMP TABLE bench_docs AS "
        "SELECT e.prefix || lpad(d::text, 5, '0') AS k, d, e.code AS ev, e.prefix, e.first, e.cnt, "
        "e.oprefix, e.ofirst, e.ocnt "
        "FROM (VALUES ('LL01', '01', " +
        src + ", " + n + ", 'LL03', 1, " + m + "), ('LL02', '02', 1, " + t + ", 'LL01', " + src +
        ", " + n + "), ('LL03', '03', 1, " + m + ", 'LL01', " + src + ", " + n +
        ")) e(prefix, code, first, cnt, oprefix, ofirst, ocnt) "
        "CROSS JOIN LATERAL generate_series(e.first, e.first + e.cnt - 1) d;\n"
        "INSERT INTO Promet SELECT k, ev, date '2024-01-01' + d % 365, (d % 1000) * 1.25, "
        "'Dokument ' || k FROM bench_docs;\n"
        "INSERT INTO PrometPoz SELECT k, p, ev, 'ID' || lpad(((d * 7 + p) % 5000)::text, 5, '0'), "
        "p * 1.5, p * 10.25, 'Pozicija ' || p FROM bench_docs, generate_series(1, 1 + d % 4) p;\n"
        "INSERT INTO SerialNoP SELECT k, p, 'SN' || d || '-' || p || '-' || x, "
        "date '2024-01-01' + d % 365, 'Serijska ' || x FROM bench_docs, "
        "generate_series(1, 1 + d % 4) p, generate_series(1, 1 + (d + p) % 3) x;\n"
        "INSERT INTO BlagajnaPoz SELECT k, 1, ev, date '2024-01-01' + d % 365, (d % 500) * 2.5, "
        "'Blagajna' FROM bench_docs;\n"
        "INSERT INTO PrometKos SELECT k, p, 'ID' || lpad(((d * 11 + p) % 5000)::text, 5, '0'), q, "
        "ev, q * 2.5, 'Kos ' || q FROM bench_docs, generate_series(1, 1 + d % 4) p, "
        "generate_series(1, 1 + d % 2) q;\n"
        "INSERT INTO PrometObr SELECT k, date '2024-01-01' + x, ev, x * 3.5, 'Obracun' "
        "FROM bench_docs, generate_series(0, d % 2) x;\n"
        "INSERT INTO Veza SELECT k, 1, prefix || lpad((d - 1)::text, 5, '0'), 1, 'PR', ev, ev, "
        "1.00, 'Prejsnji' FROM bench_docs WHERE d > first;\n"
        "INSERT INTO Veza SELECT k, 2, oprefix || lpad((ofirst + d % ocnt)::text, 5, '0'), 2, "
        "'OD', ev, substring(oprefix, 3, 2), 2.00, 'Drugi dogodek' FROM bench_docs;\n"
        "INSERT INTO Veza SELECT k, 3, prefix || lpad((first + (d * 7) % cnt)::text, 5, '0'), 3, "
        "'VZ', ev, ev, 3.00, 'Vezan' FROM bench_docs WHERE d % 2 = 0;\n"
        "DROP TABLE bench_docs;\n";
    // Looking links up by their other end (the append mode's second link
    // statement) needs an index of its own on a table of any size.
    if (linkIndex) sql += "CREATE INDEX veza_vkljuc ON Veza (VKljuc);\n";
    return sql;
}

std::vector<long> TableCounts(testkit::RawConnection& c) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < std::size(kTables); ++i) {
        sql += std::string(i ? ", " : "") + "(SELECT count(*) FROM " + kTables[i] + ")";
    }
    const auto rows = c.Query(sql);
    std::vector<long> counts;
    for (const auto& v : rows.at(0)) counts.push_back(std::stol(v));
    return counts;
}

std::string CountsText(const std::vector<long>& counts) {
    std::string text;
    for (std::size_t i = 0; i < counts.size(); ++i)
        text += std::string(i ? " " : "") + kTables[i] + "=" + std::to_string(counts[i]);
    return text;
}

}  // namespace bench
