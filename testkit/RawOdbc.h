// A bare ODBC client over the driver manager: one connection, statements
// executed directly, nothing prepared. It uses none of the program's
// components, so it can set up and look at a database independently of them.
#pragma once

#include <sql.h>

#include <string>
#include <vector>

namespace testkit {

using Row = std::vector<std::string>;  // UTF-8 texts, NULL as "<NULL>"

class RawConnection {
  public:
    // A connection string such as "DSN=...;" (UTF-8). Throws
    // std::runtime_error with the driver's diagnostics, as every call does.
    explicit RawConnection(const std::string& connectionString);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs the text, its results left unread.
    void Exec(const std::string& sql);
    // Runs a query and returns the rows of its first result, every value as text.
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

}  // namespace testkit
