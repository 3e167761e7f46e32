// The test database: a database of this test process's own in the sandbox
// cluster, cloned from its template (the seven tables and the text "+"
// operator), and named by the data source "msBrelvok" of this process.
#pragma once

#include <string>
#include <vector>

#include "rtl/SysUtils.h"

namespace testdb {

using Row = std::vector<std::string>;  // UTF-8 texts, NULL as "<NULL>"

// Prepares the process's database and data sources before any other ODBC
// call; idempotent. Fails the test (gtest) when no sandbox runs.
void Ensure();

// Runs SQL text (UTF-8) on a connection of the test's own; fails the test on error.
void Exec(const std::string& sql);
// Runs a query and returns its rows, every value as text.
std::vector<Row> Query(const std::string& sql);

// Empties the seven tables (and restores their columns as the template has them).
void Reset();

// The statements the server has logged for this process's database since the
// last call of ClearLog (UTF-8, in order), as the program sent them.
std::vector<std::string> LoggedStatements();
void ClearLog();

}  // namespace testdb
