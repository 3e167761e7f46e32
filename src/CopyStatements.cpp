#include "CopyStatements.h"

#include <string_view>

namespace stavki {

namespace {

using rtl::Copy;
using rtl::UpperCase;
using std::u16string_view;

// Appends the value with each single quote written twice.
void AppendDoubled(String& out, const String& value) {
    std::size_t start = 0;
    for (auto quote = value.find(u'\''); quote != String::npos; quote = value.find(u'\'', start)) {
        out.append(value, start, quote + 1 - start).push_back(u'\'');
        start = quote + 1;
    }
    out.append(value, start, String::npos);
}

// Appends "'<value>'", the value's quotes doubled.
void AppendLiteral(String& out, const String& value) {
    out += u'\'';
    AppendDoubled(out, value);
    out += u'\'';
}

// Whether the name, upper-cased as UpperCase does it, is the given
// upper-case name; nothing is copied.
bool IsNamed(const String& name, u16string_view upper) {
    if (name.size() != upper.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const char16_t u = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        if (u != upper[i]) return false;
    }
    return true;
}

// Appends the rewritten key of a numbers-kept copy, computed by the server:
// characters 1-2 of the column, the target event code, characters 5-9.
void AppendRewrittenKey(String& out, u16string_view column, const String& targetCode) {
    out.append(u"SUBSTRING(").append(column).append(u", 1, 2) + ");
    AppendLiteral(out, targetCode);
    out.append(u" + SUBSTRING(").append(column).append(u", 5, 5)");
}

// The insert column list: the table's column names joined by ", ", as the
// server spells them.
void AppendInsertColumnList(String& out, const TStringList& fields) {
    const std::size_t start = out.size();
    for (int i = 0; i < fields.Count(); ++i) {
        // A separator once the list holds something: an empty name adds none.
        if (out.size() > start) out += u", ";
        out += fields[i];
    }
}

// The characters of the column names, to size a statement's text up front.
std::size_t NamesLength(const TStringList& fields) {
    std::size_t length = 0;
    for (int i = 0; i < fields.Count(); ++i) length += fields[i].size() + 2;
    return length;
}

// The select list: for each column, what the rule appends for it, or the
// column's name when the rule appends nothing (returns false), joined by ", ".
template <class Rule>
void AppendSelectList(String& out, const TStringList& fields, const Rule& rule) {
    const std::size_t start = out.size();
    for (int i = 0; i < fields.Count(); ++i) {
        if (out.size() > start) out += u", ";
        if (!rule(out, fields[i])) out += fields[i];
    }
}

// The presence condition: one comparison per key column, joined by " AND ";
// the key column being rewritten (matched on its upper-cased name) gets the
// comparison that keyComparison appends, every other one "P.<name> = G.<name>".
template <class KeyComparison>
void AppendPresenceCondition(String& out, const String& keyColumns, u16string_view rewrittenKey,
                             const KeyComparison& keyComparison) {
    TStringList keyNames;
    SplitKeyColumns(keyColumns, keyNames);
    const std::size_t start = out.size();
    for (int i = 0; i < keyNames.Count(); ++i) {
        const String& name = keyNames[i];
        if (out.size() > start) out += u" AND ";
        if (IsNamed(name, rewrittenKey)) {
            keyComparison(out, name);
        } else {
            out.append(u"P.").append(name).append(u" = G.").append(name);
        }
    }
}

// What every copy statement says, piece by piece:
//   INSERT INTO <table>(<insert column list>) SELECT <select list> FROM <table> G
//   WHERE <selection> AND NOT EXISTS (SELECT P.Kljuc FROM <table> P WHERE
//   <presence condition><end>
// The pieces are written straight into the one text, in this order.
struct CopyPieces {
    const String& table;
    const TStringList& fields;
    const String& keyColumns;
    u16string_view rewrittenKey;  // upper case: KLJUC or VKLJUC
    u16string_view end;
};

template <class SelectRule, class Selection, class KeyComparison>
String InsertSelect(const CopyPieces& p, const SelectRule& selectRule, const Selection& selection,
                    const KeyComparison& keyComparison) {
    String text;
    text.reserve(256 + 3 * p.table.size() + 2 * NamesLength(p.fields));
    text.append(u"INSERT INTO ").append(p.table).append(u"(");
    AppendInsertColumnList(text, p.fields);
    text.append(u") ");
    text.append(u"SELECT ");
    AppendSelectList(text, p.fields, selectRule);
    text.append(u" ");
    text.append(u"FROM ").append(p.table).append(u" G ");
    text.append(u"WHERE ");
    selection(text);
    text.append(u" AND ");
    text.append(u"NOT EXISTS (SELECT P.Kljuc FROM ").append(p.table).append(u" P WHERE ");
    AppendPresenceCondition(text, p.keyColumns, p.rewrittenKey, keyComparison);
    text.append(p.end);
    return text;
}

// The select list of a document table: PoslDog takes the target event code,
// Kljuc the new key that newKey appends; every other column is copied.
template <class NewKey>
auto DocumentSelectRule(const String& code, const NewKey& newKey) {
    return [&code, &newKey](String& out, const String& name) {
        if (IsNamed(name, u"POSLDOG")) {
            AppendLiteral(out, code);
            out += u" AS PoslDog";
        } else if (IsNamed(name, u"KLJUC")) {
            newKey(out);
            out += u" AS Kljuc";
        } else {
            return false;
        }
        return true;
    };
}

const String LinkTable = u"Veza";
const String LinkKeyColumns = u"Kljuc,Poz,VKljuc,VPoz,Tip";

}  // namespace

String Doubled(const String& value) { return rtl::ReplaceAll(value, u"'", u"''"); }

String TargetEventCode(const String& targetPrefix) { return Copy(targetPrefix, 3, 2); }

void SplitKeyColumns(const String& keyColumns, TStringList& keyNames) {
    u16string_view s = keyColumns;
    for (auto comma = s.find(u','); comma != u16string_view::npos; comma = s.find(u',')) {
        keyNames.Add(String(s.substr(0, comma)));
        s = s.substr(comma + 1, 1024);
    }
    keyNames.Add(String(s));
}

String ColumnQuery(const String& table) {
    return u"SELECT * FROM " + table + u" WHERE Kljuc = '000000000'";
}

const String ClosingStatementPoslDog =
    u"UPDATE Veza SET PoslDog = SUBSTRING(Kljuc, 3, 2) WHERE PoslDog <> SUBSTRING(Kljuc, 3, 2)";
const String ClosingStatementVPoslDog =
    u"UPDATE Veza SET VPoslDog = SUBSTRING(VKljuc, 3, 2) WHERE VPoslDog <> SUBSTRING(VKljuc, 3, "
    u"2)";

String DocumentCopyStatement(const String& table, const String& keyColumns,
                             const TStringList& fields, const String& sourcePrefix,
                             const String& targetPrefix) {
    const String code = TargetEventCode(targetPrefix);
    return InsertSelect(
        {table, fields, keyColumns, u"KLJUC", u")"},
        DocumentSelectRule(code, [&](String& out) { AppendRewrittenKey(out, u"Kljuc", code); }),
        [&](String& out) {
            out += u"G.Kljuc LIKE '";
            AppendDoubled(out, sourcePrefix);
            out += u"%'";
        },
        [&](String& out, const String&) {
            out += u"P.Kljuc = ";
            AppendRewrittenKey(out, u"G.Kljuc", code);
        });
}

String LinkCopyStatement(const String& keyColumn, const TStringList& fields,
                         const String& sourcePrefix, const String& targetPrefix) {
    const String code = TargetEventCode(targetPrefix);
    const String key = UpperCase(keyColumn);
    return InsertSelect(
        {LinkTable, fields, LinkKeyColumns, key, u")"},
        [&](String& out, const String& name) {
            if (!IsNamed(name, key)) return false;
            AppendRewrittenKey(out, key, code);
            out.append(u" AS ").append(key);
            return true;
        },
        [&](String& out) {
            out.append(u"G.").append(key).append(u" LIKE '");
            AppendDoubled(out, sourcePrefix);
            out += u"%'";
        },
        [&](String& out, const String&) {
            out.append(u"P.").append(key).append(u" = ");
            AppendRewrittenKey(out, u"G." + key, code);
        });
}

String HighestKeyQuery(const String& targetPrefix) {
    return u"SELECT MAX(Kljuc) AS Kljuc FROM Promet WHERE Kljuc LIKE '" + Doubled(targetPrefix) +
           u"%'";
}

String SourceKeyQuery(const String& sourcePrefix) {
    return u"SELECT Kljuc FROM Promet WHERE Kljuc LIKE '" + Doubled(sourcePrefix) +
           u"%' ORDER BY Kljuc";
}

String DocumentAppendStatement(const String& table, const String& keyColumns,
                               const TStringList& fields, const String& sourceKey,
                               const String& newKey, const String& targetPrefix) {
    const String code = TargetEventCode(targetPrefix);
    return InsertSelect(
        {table, fields, keyColumns, u"KLJUC", u"); "},
        DocumentSelectRule(code, [&](String& out) { AppendLiteral(out, newKey); }),
        [&](String& out) {
            out += u"G.Kljuc = ";
            AppendLiteral(out, sourceKey);
        },
        [&](String& out, const String& name) {
            out.append(u"P.").append(name).append(u" = ");
            AppendLiteral(out, newKey);
        });
}

String LinkAppendStatement(const String& keyColumn, const TStringList& fields,
                           const String& sourceKey, const String& newKey) {
    const String key = UpperCase(keyColumn);
    return InsertSelect(
        {LinkTable, fields, LinkKeyColumns, key, u"); "},
        [&](String& out, const String& name) {
            if (!IsNamed(name, key)) return false;
            AppendLiteral(out, newKey);
            out.append(u" AS ").append(key);
            return true;
        },
        [&](String& out) {
            out.append(u"G.").append(key).append(u" = ");
            AppendLiteral(out, sourceKey);
        },
        [&](String& out, const String&) {
            out.append(u"P.").append(key).append(u" = ");
            AppendLiteral(out, newKey);
        });
}

}  // namespace stavki
