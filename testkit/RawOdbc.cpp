/*
 * Talks ODBC directly: a connection owns the environment and connection handles, and each call on
 * it allocates a statement handle of its own, freed on return or throw. SQL reaches the driver as
 * UTF-16, while rows and diagnostics come back as UTF-8. A failed connect or statement becomes a
 * std::runtime_error carrying the diagnostic records of the handle concerned, read while that
 * handle still exists.
 */
#include "testkit/RawOdbc.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <stdexcept>

#include "rtl/SysUtils.h"

namespace testkit {

namespace {

// How much of a failed text an error message quotes.
constexpr std::size_t kQuoted = 1000;

// ODBC declares its text parameters non-const, hence the cast; the pointer holds only as long as
// the string passed in.
SQLWCHAR* Wide(const std::u16string& s) {
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(s.c_str()));
}

// Diagnostic records are numbered from 1 and read until there are no more, one "[state] message"
// line each.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[2048] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, message, 2048, &length)))
            break;
        text += "[" + rtl::ToUtf8(reinterpret_cast<const char16_t*>(state)) + "] " +
                rtl::ToUtf8(reinterpret_cast<const char16_t*>(message)) + "\n";
    }
    return text;
}

// A statement handle freed when it goes out of scope.
class Statement {
  public:
    explicit Statement(SQLHDBC dbc) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_)))
            throw std::runtime_error("no statement handle: " + Diagnostics(SQL_HANDLE_DBC, dbc));
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, h_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Execute(const std::u16string& text) {
        SQLRETURN rc = SQLExecDirectW(h_, Wide(text), static_cast<SQLINTEGER>(text.size()));
        // SQL_NO_DATA is what an UPDATE or DELETE that touches no row returns, so it counts as
        // success.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Throw("", text);
    }
    void CloseCursor() { SQLFreeStmt(h_, SQL_CLOSE); }
    SQLHSTMT Handle() const { return h_; }

    [[noreturn]] void Throw(const std::string& what, const std::u16string& text) const {
        throw std::runtime_error(what + rtl::ToUtf8(text.substr(0, kQuoted)) + "\n" +
                                 Diagnostics(SQL_HANDLE_STMT, h_));
    }

  private:
    SQLHSTMT h_ = SQL_NULL_HSTMT;
};

}  // namespace

RawConnection::RawConnection(const std::string& connectionString) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
        throw std::runtime_error("no ODBC environment");
    // The version has to be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
        Release();
        throw std::runtime_error("no ODBC connection handle");
    }
    std::u16string text = rtl::FromUtf8(connectionString);
    SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, Wide(text), SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The text is taken before Release frees the handle that holds it. Release is called by
        // hand because the destructor does not run when the constructor throws.
        std::string why = Diagnostics(SQL_HANDLE_DBC, dbc_);
        Release();
        throw std::runtime_error("cannot connect (" + connectionString + "): " + why);
    }
    connected_ = true;
}

RawConnection::~RawConnection() { Release(); }

void RawConnection::Release() noexcept {
    // ODBC wants this order: disconnect, free the connection handle, free the environment. The
    // nulled handles make a second call do nothing.
    if (dbc_ != SQL_NULL_HDBC) {
        if (connected_) SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = SQL_NULL_HDBC;
    }
    if (env_ != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        env_ = SQL_NULL_HENV;
    }
    connected_ = false;
}

void RawConnection::Exec(const std::string& sql) {
    Statement statement(dbc_);
    statement.Execute(rtl::FromUtf8(sql));
}

std::vector<Row> RawConnection::Query(const std::string& sql) {
    Statement statement(dbc_);
    const std::u16string text = rtl::FromUtf8(sql);
    statement.Execute(text);
    std::vector<Row> rows;
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement.Handle(), &columns)) || columns == 0) {
        return rows;
    }
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(statement.Handle()))) {
        Row row;
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            std::u16string value;
            bool null = false;
            for (;;) {
                SQLWCHAR buffer[512];
                SQLLEN indicator = 0;
                // Each call brings at most 511 characters and a terminator, and
                // SQL_SUCCESS_WITH_INFO means more is waiting. A value of 1200 characters arrives
                // as 511, 511 and 178, the last with SQL_SUCCESS.
                rc = SQLGetData(statement.Handle(), c, SQL_C_WCHAR, buffer, sizeof(buffer),
                                &indicator);
                if (rc == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(rc)) statement.Throw("reading ", text);
                if (indicator == SQL_NULL_DATA) {
                    null = true;
                    break;
                }
                value += reinterpret_cast<const char16_t*>(buffer);
                if (rc == SQL_SUCCESS) break;
            }
            row.push_back(null ? "<NULL>" : rtl::ToUtf8(value));
        }
        rows.push_back(std::move(row));
    }
    // rc is now that of the last SQLFetch, since the loop condition overwrites what SQLGetData
    // left; anything but the end of the rows is an error.
    if (rc != SQL_NO_DATA) statement.Throw("fetching ", text);
    return rows;
}

void RawConnection::ExecuteAll(const std::vector<std::u16string>& texts) {
    Statement statement(dbc_);
    for (const auto& text : texts) {
        statement.Execute(text);
        // A cursor left open would make the next direct execution on this handle fail; closing it
        // also drops unread rows.
        statement.CloseCursor();
    }
}

}  // namespace testkit
