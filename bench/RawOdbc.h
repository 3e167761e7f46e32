// A bare ODBC client over the driver manager: one connection, statements
// executed directly, nothing prepared. It has none of the program's
// components above it, so the work it makes the server do is the work of
// the statements alone.
#pragma once

#include <sql.h>

#include <string>
#include <vector>

namespace bench {

using Row = std::vector<std::string>;  // UTF-8 texts, NULL as the empty text

class RawConnection {
  public:
    // A connection string such as "DSN=...;Database=...;" (UTF-8).
    explicit RawConnection(const std::string& connectionString);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs the text; throws std::runtime_error with the driver's diagnostics.
    void Exec(const std::string& sql);
    // Runs a query and returns its rows.
    std::vector<Row> Query(const std::string& sql);

    // Executes each text once, in order, on one statement handle: direct
    // execution, then the cursor closed. Texts are UTF-16, as sent.
    void ExecuteAll(const std::vector<std::u16string>& texts);

  private:
    void Release() noexcept;

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

}  // namespace bench
