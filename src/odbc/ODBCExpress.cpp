/*
 * Carries SQL texts, results and errors between the program and the ODBC driver manager. A
 * statement obtains its handle through EnsureHandle, which asks the connection for its own handle
 * and so runs Connect when needed; Connect in turn draws on the one environment shared by all
 * connections. Failed calls on an open connection go through THdbc::Raise, which decides whether
 * the link is gone and, if so, drops every handle before throwing. Each statement registers itself
 * with its connection, so Disconnect can clear handles that the statements would otherwise keep
 * after they had become invalid.
 */
#include "odbc/ODBCExpress.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace odbc {

// Wide and FromWide only reinterpret pointers, and ColString halves byte counts to get characters;
// all three rely on 16-bit units.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use 16-bit SQLWCHAR");

namespace {

// The process's one ODBC environment. It is created with the first
// connection handle and released at process end, once the holder below has
// been destroyed and no connection handle is left; errors are ignored then.
struct EnvironmentState {
    SQLHENV henv = SQL_NULL_HENV;
    int connections = 0;  // connection handles allocated on it
    bool ended = false;   // the process is ending
};
// Constant initialisation and a trivial destructor keep this usable throughout start-up and
// shutdown, even for a connection destroyed after the holder below.
constinit EnvironmentState environment;

void FreeEnvironment() noexcept {
    if (environment.henv != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment.henv);
        environment.henv = SQL_NULL_HENV;
    }
}

// Its destructor marks the end of the process. With no connection handle left the environment goes
// at once; with one left, say in a static THdbc built before the holder, ReleaseEnvironment frees
// it when that count falls from 1 to 0.
struct EnvironmentHolder {
    ~EnvironmentHolder() {
        environment.ended = true;
        if (environment.connections == 0) FreeEnvironment();
    }
};

// Declared ahead because AcquireEnvironment needs it before its definition.
std::vector<DiagRecord> Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

SQLHENV AcquireEnvironment() {
    static EnvironmentHolder holder;
    if (environment.henv == SQL_NULL_HENV) {
        SQLHENV henv = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv))) {
            // No handle exists to ask for diagnostics, so the empty list makes EODBC use its
            // fallback message.
            throw EODBC({});
        }
        // The version must be declared before a connection handle can be allocated on the
        // environment.
        SQLRETURN rc = SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(rc)) {
            // The records are read first, because freeing the handle discards them. The shared
            // state is set only after both calls succeed, so a failed attempt leaves nothing
            // behind and the next call starts over.
            auto records = Diagnostics(SQL_HANDLE_ENV, henv);
            SQLFreeHandle(SQL_HANDLE_ENV, henv);
            throw EODBC(std::move(records));
        }
        environment.henv = henv;
    }
    return environment.henv;
}

// Pairs with the increment in Connect: one call for each connection handle freed.
void ReleaseEnvironment() noexcept {
    if (--environment.connections == 0 && environment.ended) FreeEnvironment();
}

const SQLWCHAR* Wide(const String& s) { return reinterpret_cast<const SQLWCHAR*>(s.c_str()); }

String FromWide(const SQLWCHAR* s, std::size_t length) {
    return String(reinterpret_cast<const char16_t*>(s), length);
}

// Collects the records of the last call on the handle, numbered from 1, until the driver has no
// more. Another ODBC call on the same handle can replace them, so callers read them before closing
// or freeing anything.
std::vector<DiagRecord> Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<DiagRecord> records;
    if (handle == SQL_NULL_HANDLE) return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(512);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        // The length excludes the terminator, so 512 units hold at most 511 characters. A message
        // of 600 reports 600, the buffer grows to 601 and the same record is read again.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        // Keeps the count between 0 and the buffer size less one, whatever length the driver
        // reported.
        std::size_t n =
            std::min(static_cast<std::size_t>(length < 0 ? 0 : length), text.size() - 1);
        records.push_back({FromWide(state, 5), static_cast<int>(native), FromWide(text.data(), n)});
        // Some drivers end the text early with a terminator.
        auto& message = records.back().message;
        if (auto end = message.find(u'\0'); end != String::npos) message.resize(end);
        if (auto end = records.back().sqlState.find(u'\0'); end != String::npos) {
            records.back().sqlState.resize(end);
        }
    }
    return records;
}

String MessageOf(const std::vector<DiagRecord>& records) {
    return records.empty() ? String(u"Unable to Retrieve ODBC Error") : records.front().message;
}

// ODBC takes integer attributes in the pointer argument itself, not through an address.
SQLPOINTER IntAttribute(int value) {
    return reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(value));
}

// A fresh statement handle on the connection with the statement's settings,
// or the diagnostics of the call that failed (the handle then freed).
SQLHSTMT NewStatement(SQLHDBC hdbc, int concurrency, int cursorType, int rowSetSize,
                      std::vector<DiagRecord>& failure) {
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &hstmt))) {
        // There is no statement handle yet, so the error lies on the connection handle.
        failure = Diagnostics(SQL_HANDLE_DBC, hdbc);
        return SQL_NULL_HSTMT;
    }
    // These are set on the fresh handle, before anything is executed, since the cursor settings
    // cannot be changed while a cursor is open.
    const std::pair<SQLINTEGER, int> settings[] = {{SQL_ATTR_CONCURRENCY, concurrency},
                                                   {SQL_ATTR_CURSOR_TYPE, cursorType},
                                                   {SQL_ATTR_ROW_ARRAY_SIZE, rowSetSize}};
    for (const auto& [attribute, value] : settings) {
        // A driver that substitutes a value of its own answers with information.
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(hstmt, attribute, IntAttribute(value), 0))) {
            failure = Diagnostics(SQL_HANDLE_STMT, hstmt);
            SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
            return SQL_NULL_HSTMT;
        }
    }
    return hstmt;
}

// Type codes the SQL Server drivers report beyond the standard ones.
constexpr SQLSMALLINT SqlServerXml = -152;
constexpr SQLSMALLINT SqlServerTime2 = -154;
constexpr SQLSMALLINT SqlServerTimestampOffset = -155;

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace

// ---------------------------------------------------------------------------

EODBC::EODBC(std::vector<DiagRecord> records)
    : rtl::Exception(MessageOf(records)), records_(std::move(records)) {}

// Looks at all the records, as the link error need not come first: "08S01" in second place still
// counts, while "42000" alone does not. The size test guards against an empty state.
bool EODBC::ConnectionLost() const noexcept {
    for (const auto& r : records_) {
        if (r.sqlState.size() >= 2 && r.sqlState[0] == u'0' && r.sqlState[1] == u'8') return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

StatementBase::StatementBase(THdbc* hdbc) : hdbc_(hdbc) {
    // Membership lets Disconnect reach this statement's handle; the destructor must take it out
    // again, or the set would hold a dangling pointer.
    if (hdbc_) hdbc_->statements_.insert(this);
}

// The derived destructors free the handle themselves, because their ReleaseHandle override can no
// longer be reached from here.
StatementBase::~StatementBase() {
    if (hdbc_) hdbc_->statements_.erase(this);
}

// ---------------------------------------------------------------------------

THdbc::THdbc() = default;

THdbc::~THdbc() {
    Disconnect();
    // Statements that outlive the connection must not touch its set in their destructors. With the
    // pointer null they skip it, and a later attempt to get a handle raises EODBC.
    for (auto* statement : statements_) statement->hdbc_ = nullptr;
}

void THdbc::Connect() {
    if (connected_) return;
    if (hdbc_ == nullptr) {
        SQLHENV henv = AcquireEnvironment();
        SQLHDBC hdbc = SQL_NULL_HDBC;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, henv, &hdbc))) {
            throw EODBC(Diagnostics(SQL_HANDLE_ENV, henv));
        }
        // Counted only once the allocation has succeeded, so that each count matches one release
        // in Disconnect.
        ++environment.connections;
        hdbc_ = hdbc;
    }
    // The diagnostics arrive as an argument, so they are already copied when Disconnect frees the
    // handle they came from.
    auto fail = [this](std::vector<DiagRecord> records) {
        Disconnect();  // the next attempt starts from a fresh handle
        throw EODBC(std::move(records));
    };

    // The choice of cursor library has to be made before the connection is opened.
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(hdbc_, SQL_ATTR_ODBC_CURSORS, IntAttribute(CursorLib),
                                         SQL_IS_INTEGER))) {
        fail(Diagnostics(SQL_HANDLE_DBC, hdbc_));
    }

    // With the main window's settings this gives "DSN=msBrelvok;DRIVER=SQL Server;".
    String text = u"DSN=" + DataSource + u";" + u"DRIVER=" + Driver + u";";
    if (!UserName.empty()) text += u"UID=" + UserName + u";";
    if (!Password.empty()) text += u"PWD=" + Password + u";";
    if (!Attributes.empty()) {
        text += Attributes;
        if (text.back() != u';') text += u";";
    }
    SQLRETURN rc = SQLDriverConnectW(hdbc_, nullptr, const_cast<SQLWCHAR*>(Wide(text)),
                                     static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                     static_cast<SQLUSMALLINT>(InfoPrompt));
    if (!Succeeded(rc)) fail(Diagnostics(SQL_HANDLE_DBC, hdbc_));
    // Set before the isolation level is tried: if that fails, Disconnect must know to call
    // SQLDisconnect, as an open connection's handle cannot be freed.
    connected_ = true;

    if (!SQL_SUCCEEDED(SQLSetConnectAttr(hdbc_, SQL_ATTR_TXN_ISOLATION,
                                         IntAttribute(IsolationLevel), SQL_IS_INTEGER))) {
        fail(Diagnostics(SQL_HANDLE_DBC, hdbc_));
    }
    ++connectCount_;
}

void THdbc::Disconnect() noexcept {
    // Statement handles go first, because SQLDisconnect would free them itself and leave the
    // components holding stale pointers. Calling this on a closed connection does no harm.
    for (auto* statement : statements_) statement->ReleaseHandle();
    if (hdbc_ != nullptr) {
        if (connected_) SQLDisconnect(hdbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        hdbc_ = nullptr;
        ReleaseEnvironment();
    }
    connected_ = false;
}

void* THdbc::Handle() {
    Connect();
    return hdbc_;
}

void THdbc::Raise(short handleType, void* handle) { Raise(Diagnostics(handleType, handle)); }

void THdbc::Raise(std::vector<DiagRecord> records) {
    // The error owns its copy of the records, so it survives the teardown below. When the states
    // do not show a lost link, the driver is asked as well, but only while the connection is open.
    // After a teardown all statement handles are null, and callers must not use a handle they had
    // kept locally.
    EODBC error(std::move(records));
    bool dead = error.ConnectionLost();
    if (!dead && connected_) {
        SQLUINTEGER state = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(hdbc_, SQL_ATTR_CONNECTION_DEAD, &state,
                                            SQL_IS_UINTEGER, nullptr))) {
            dead = state == SQL_CD_TRUE;
        }
    }
    if (dead) Disconnect();
    throw error;
}

// ---------------------------------------------------------------------------

THstmt::THstmt(THdbc* hdbc) : StatementBase(hdbc) {}

THstmt::~THstmt() { ReleaseHandle(); }

void THstmt::ReleaseHandle() noexcept {
    if (hstmt_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_STMT, hstmt_);
        hstmt_ = nullptr;
    }
}

// The three settings are read only when a handle is made. Changing them while one exists has no
// effect until it has been released and created anew.
void* THstmt::EnsureHandle() {
    if (hstmt_ == nullptr) {
        if (hdbc_ == nullptr) throw EODBC({});
        std::vector<DiagRecord> failure;
        SQLHSTMT h =
            NewStatement(hdbc_->Handle(), ConcurrencyType, CursorType, RowSetSize, failure);
        if (h == SQL_NULL_HSTMT) hdbc_->Raise(std::move(failure));
        hstmt_ = h;
    }
    return hstmt_;
}

void THstmt::SetSQL(const String& sql) {
    // Without a handle nothing is closed, so storing a text never opens the connection. If Close
    // raises, the old text stays.
    if (hstmt_ != nullptr) Close();
    sql_ = sql;
}

void THstmt::Close() {
    // Closing also goes through EnsureHandle, so on a statement without a handle it creates one
    // and may open the connection.
    SQLHSTMT h = EnsureHandle();
    // The open result and any pending ones end here. The component binds no
    // columns and no parameters, so there are none to release.
    if (!SQL_SUCCEEDED(SQLFreeStmt(h, SQL_CLOSE))) hdbc_->Raise(SQL_HANDLE_STMT, h);
}

void THstmt::Execute() {
    SQLHSTMT h = EnsureHandle();
    SQLRETURN rc =
        SQLExecDirectW(h, const_cast<SQLWCHAR*>(Wide(sql_)), static_cast<SQLINTEGER>(sql_.size()));
    // SQL_NO_DATA is what an UPDATE or DELETE that touches no rows returns, hence not an error.
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
        hdbc_->Raise(SQL_HANDLE_STMT, h);
    }
}

bool THstmt::Fetch() {
    // After a lost connection this yields a new handle with no result on it, so the fetch raises
    // until Execute has run again.
    SQLHSTMT h = EnsureHandle();
    SQLRETURN rc = SQLFetch(h);
    if (rc == SQL_NO_DATA) return false;
    if (!Succeeded(rc)) hdbc_->Raise(SQL_HANDLE_STMT, h);
    return true;
}

String THstmt::ColString(int column) {
    SQLHSTMT h = EnsureHandle();
    String value;
    SQLWCHAR buffer[1024];
    // Capacity counts characters, while SQLGetData is given the buffer size in bytes.
    constexpr SQLLEN capacity = static_cast<SQLLEN>(std::size(buffer));
    // Reads a long value in parts; the indicator gives the bytes still left before each call. For
    // 1500 characters the first call reports 3000, so 1023 are taken; the second reports 954, and
    // 477 fit and complete the value.
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(h, static_cast<SQLUSMALLINT>(column), SQL_C_WCHAR, buffer,
                                  sizeof(buffer), &indicator);
        if (rc == SQL_NO_DATA) break;  // the whole value has been read
        if (!Succeeded(rc)) hdbc_->Raise(SQL_HANDLE_STMT, h);
        if (indicator == SQL_NULL_DATA) return String();
        SQLLEN chars = capacity - 1;  // a part: the buffer full but for the terminator
        bool complete = false;
        if (indicator != SQL_NO_TOTAL && indicator / 2 < capacity) {
            chars = indicator / 2;
            complete = true;
        }
        value.append(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(chars));
        if (rc == SQL_SUCCESS || complete) break;
    }
    while (!value.empty() && value.back() < 33) value.pop_back();
    return value;
}

// ---------------------------------------------------------------------------

TOEQuery::TOEQuery(THdbc* hdbc) : StatementBase(hdbc) {}

TOEQuery::~TOEQuery() { ReleaseHandle(); }

void TOEQuery::ReleaseHandle() noexcept {
    if (hstmt_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_STMT, hstmt_);
        hstmt_ = nullptr;
    }
    // The result disappears with the handle, so the dataset counts as closed after a teardown and
    // Open will run the text again.
    active_ = false;
    fields_.clear();
}

void* TOEQuery::EnsureHandle() {
    if (hstmt_ == nullptr) {
        if (hdbc_ == nullptr) throw EODBC({});
        std::vector<DiagRecord> failure;
        SQLHSTMT h =
            NewStatement(hdbc_->Handle(), ConcurrencyType, CursorType, RowSetSize, failure);
        if (h == SQL_NULL_HSTMT) hdbc_->Raise(std::move(failure));
        hstmt_ = h;
    }
    return hstmt_;
}

bool TOEQuery::Represented(int sqlType) noexcept {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
        case SQL_BIT:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
        case SQL_GUID:
        // SQL Server's own codes for types that are times, timestamps and
        // long texts: time(n), datetimeoffset and xml.
        case SqlServerTime2:
        case SqlServerTimestampOffset:
        case SqlServerXml:
            return true;
        default:
            return false;
    }
}

void TOEQuery::Open() {
    // An open dataset is left as it is; a changed SQL text takes effect only after Close.
    if (active_) return;
    String text;
    // Line breaks go between the lines only: two lines "a" and "b" are sent as "a", a newline and
    // "b".
    for (int i = 0; i < SQL.Count(); ++i) {
        if (i > 0) text += u"\n";
        text += SQL[i];
    }
    SQLHSTMT h = EnsureHandle();
    SQLRETURN rc =
        SQLExecDirectW(h, const_cast<SQLWCHAR*>(Wide(text)), static_cast<SQLINTEGER>(text.size()));
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
        hdbc_->Raise(SQL_HANDLE_STMT, h);
    }
    // Describing the result: on failure the result is closed again.
    auto fail = [this, h]() {
        // Read before SQLFreeStmt, which would replace the records. Raise does not return, so
        // neither does this lambda.
        auto records = Diagnostics(SQL_HANDLE_STMT, h);
        SQLFreeStmt(h, SQL_CLOSE);
        fields_.clear();
        hdbc_->Raise(std::move(records));
    };
    // A text that yields no result set reports 0 columns; the dataset is then active with no
    // fields.
    SQLSMALLINT columns = 0;
    if (!Succeeded(SQLNumResultCols(h, &columns))) fail();
    std::vector<TField> fields;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        rc = SQLDescribeColW(h, c, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                             &type, &size, &digits, &nullable);
        // Same growth as in Diagnostics: 256 units hold 255 characters, so a name of 300 is
        // described again into 301.
        if (Succeeded(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.resize(static_cast<std::size_t>(nameLength) + 1);
            rc = SQLDescribeColW(h, c, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                 &nameLength, &type, &size, &digits, &nullable);
        }
        if (!Succeeded(rc)) fail();
        // Skipped columns close the gap, so a field index is not a column number: if the second of
        // three columns is skipped, Fields(1) is the third column.
        if (!Represented(type)) continue;
        std::size_t n =
            std::min(static_cast<std::size_t>(nameLength < 0 ? 0 : nameLength), name.size() - 1);
        fields.push_back({FromWide(name.data(), n), type});
    }
    // Published only after every column has been described, so a failure halfway never shows a
    // partial field list.
    fields_ = std::move(fields);
    active_ = true;
}

void TOEQuery::Close() {
    if (!active_) return;
    // The state is cleared before the call that may raise, so the dataset is closed either way.
    // Unlike THstmt::Close, this never creates a handle or opens the connection.
    active_ = false;
    fields_.clear();
    if (hstmt_ != nullptr && !SQL_SUCCEEDED(SQLFreeStmt(hstmt_, SQL_CLOSE))) {
        hdbc_->Raise(SQL_HANDLE_STMT, hstmt_);
    }
}

}  // namespace odbc
