#include "CopyStatements.h"

#include <functional>

namespace stavki {

namespace {

using rtl::Copy;
using rtl::UpperCase;

// "'<value>'" with the value's quotes doubled.
String Literal(const String& value) { return u"'" + Doubled(value) + u"'"; }

// The rewritten key of a numbers-kept copy, computed by the server:
// characters 1-2 of the column, the target event code, characters 5-9.
String RewrittenKey(const String& column, const String& targetCode) {
    return u"SUBSTRING(" + column + u", 1, 2) + " + Literal(targetCode) + u" + SUBSTRING(" +
           column + u", 5, 5)";
}

// The presence condition: one comparison per key column, joined by " AND ";
// the key column being rewritten (matched on its upper-cased name) gets its
// own comparison, every other one "P.<name> = G.<name>".
String PresenceCondition(const String& keyColumns, const String& rewrittenKey,
                         const std::function<String(const String& name)>& keyComparison) {
    TStringList keyNames;
    SplitKeyColumns(keyColumns, keyNames);
    String condition;
    for (int i = 0; i < keyNames.Count(); ++i) {
        const String& name = keyNames[i];
        if (!condition.empty()) condition += u" AND ";
        if (UpperCase(name) == rewrittenKey) {
            condition += keyComparison(name);
        } else {
            condition += u"P." + name + u" = G." + name;
        }
    }
    return condition;
}

// The table's column names joined by ", ", as the server spells them.
String InsertColumnList(const TStringList& fields) {
    String list;
    for (int i = 0; i < fields.Count(); ++i) {
        if (!list.empty()) list += u", ";
        list += fields[i];
    }
    return list;
}

// What the select list puts for one column; an empty result means the
// column is copied as it is.
using SelectRule = std::function<String(const String& upperName)>;

String SelectList(const TStringList& fields, const SelectRule& rule) {
    String list;
    for (int i = 0; i < fields.Count(); ++i) {
        if (!list.empty()) list += u", ";
        String expression = rule(UpperCase(fields[i]));
        list += expression.empty() ? fields[i] : expression;
    }
    return list;
}

// INSERT INTO <table>(<columns>) SELECT <select list> FROM <table> G
// WHERE <selection> AND NOT EXISTS (SELECT P.Kljuc FROM <table> P WHERE
// <presence condition><end>
String InsertSelect(const String& table, const String& insertColumns, const String& selectList,
                    const String& selection, const String& presence, const String& end) {
    return u"INSERT INTO " + table + u"(" + insertColumns + u") " +  //
           u"SELECT " + selectList + u" " +                          //
           u"FROM " + table + u" G " +                               //
           u"WHERE " + selection + u" AND " +                        //
           u"NOT EXISTS (SELECT P.Kljuc FROM " + table + u" P WHERE " + presence + end;
}

const String LinkTable = u"Veza";
const String LinkKeyColumns = u"Kljuc,Poz,VKljuc,VPoz,Tip";

}  // namespace

String Doubled(const String& value) { return rtl::ReplaceAll(value, u"'", u"''"); }

String TargetEventCode(const String& targetPrefix) { return Copy(targetPrefix, 3, 2); }

void SplitKeyColumns(const String& keyColumns, TStringList& keyNames) {
    String s = keyColumns;
    for (int p = rtl::Pos(u",", s); p > 0; p = rtl::Pos(u",", s)) {
        keyNames.Add(Copy(s, 1, p - 1));
        s = Copy(s, p + 1, 1024);
    }
    keyNames.Add(s);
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
    const String presence = PresenceCondition(keyColumns, u"KLJUC", [&](const String&) {
        return u"P.Kljuc = " + RewrittenKey(u"G.Kljuc", code);
    });
    const String selectList = SelectList(fields, [&](const String& upperName) -> String {
        if (upperName == u"POSLDOG") return Literal(code) + u" AS PoslDog";
        if (upperName == u"KLJUC") return RewrittenKey(u"Kljuc", code) + u" AS Kljuc";
        return {};
    });
    return InsertSelect(table, InsertColumnList(fields), selectList,
                        u"G.Kljuc LIKE '" + Doubled(sourcePrefix) + u"%'", presence, u")");
}

String LinkCopyStatement(const String& keyColumn, const TStringList& fields,
                         const String& sourcePrefix, const String& targetPrefix) {
    const String code = TargetEventCode(targetPrefix);
    const String key = UpperCase(keyColumn);
    const String presence = PresenceCondition(LinkKeyColumns, key, [&](const String&) {
        return u"P." + key + u" = " + RewrittenKey(u"G." + key, code);
    });
    const String selectList = SelectList(fields, [&](const String& upperName) -> String {
        if (upperName == key) return RewrittenKey(key, code) + u" AS " + key;
        return {};
    });
    return InsertSelect(LinkTable, InsertColumnList(fields), selectList,
                        u"G." + key + u" LIKE '" + Doubled(sourcePrefix) + u"%'", presence, u")");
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
    const String presence = PresenceCondition(keyColumns, u"KLJUC", [&](const String& name) {
        return u"P." + name + u" = " + Literal(newKey);
    });
    const String selectList = SelectList(fields, [&](const String& upperName) -> String {
        if (upperName == u"POSLDOG") return Literal(code) + u" AS PoslDog";
        if (upperName == u"KLJUC") return Literal(newKey) + u" AS Kljuc";
        return {};
    });
    return InsertSelect(table, InsertColumnList(fields), selectList,
                        u"G.Kljuc = " + Literal(sourceKey), presence, u"); ");
}

String LinkAppendStatement(const String& keyColumn, const TStringList& fields,
                           const String& sourceKey, const String& newKey) {
    const String key = UpperCase(keyColumn);
    const String presence = PresenceCondition(
        LinkKeyColumns, key, [&](const String&) { return u"P." + key + u" = " + Literal(newKey); });
    const String selectList = SelectList(fields, [&](const String& upperName) -> String {
        if (upperName == key) return Literal(newKey) + u" AS " + key;
        return {};
    });
    return InsertSelect(LinkTable, InsertColumnList(fields), selectList,
                        u"G." + key + u" = " + Literal(sourceKey), presence, u"); ");
}

}  // namespace stavki
