// The texts of the statements a transfer sends: the column query, the copy
// statements of both modes, the append-mode queries and the closing
// statements on Veza. Values placed inside quoted literals have each single
// quote doubled; table and column names stand as plain identifiers.
#pragma once

#include "rtl/Classes.h"

namespace stavki {

using rtl::String;
using rtl::TStringList;

// Each single quote written twice.
String Doubled(const String& value);

// Characters 3-4 of the target prefix, the count clipped.
String TargetEventCode(const String& targetPrefix);

// A key-column list cut at each comma into names, in order; the rest after
// each comma is taken up to 1024 characters.
void SplitKeyColumns(const String& keyColumns, TStringList& keyNames);

// "SELECT * FROM <table> WHERE Kljuc = '000000000'"
String ColumnQuery(const String& table);

// Sets PoslDog / VPoslDog of every link to characters 3-4 of Kljuc / VKljuc.
extern const String ClosingStatementPoslDog;
extern const String ClosingStatementVPoslDog;

// Numbers kept: the INSERT ... SELECT copying the rows of a document table
// whose Kljuc begins with the source prefix under the rewritten key.
String DocumentCopyStatement(const String& table, const String& keyColumns,
                             const TStringList& fields, const String& sourcePrefix,
                             const String& targetPrefix);

// Numbers kept: the INSERT ... SELECT copying the links of Veza whose key
// column (Kljuc or VKljuc) begins with the source prefix.
String LinkCopyStatement(const String& keyColumn, const TStringList& fields,
                         const String& sourcePrefix, const String& targetPrefix);

// Append mode: the highest key in Promet under the target prefix.
String HighestKeyQuery(const String& targetPrefix);
// Append mode: the keys in Promet under the source prefix, ascending.
String SourceKeyQuery(const String& sourcePrefix);

// Append mode: one document's rows of a document table under its new key,
// closed by "); ".
String DocumentAppendStatement(const String& table, const String& keyColumns,
                               const TStringList& fields, const String& sourceKey,
                               const String& newKey, const String& targetPrefix);

// Append mode: one document's links of Veza by the key column (Kljuc or
// VKljuc) under its new key, closed by "); ".
String LinkAppendStatement(const String& keyColumn, const TStringList& fields,
                           const String& sourceKey, const String& newKey);

// A batch runs inside the walk once its text is longer than this.
constexpr int BatchLimit = 8192;

}  // namespace stavki
