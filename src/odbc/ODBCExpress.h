// ODBC components over the ODBC 3 API of the driver manager: a connection
// (THdbc), a statement (THstmt), a dataset query (TOEQuery) and the error
// they raise (EODBC). Texts cross the API as wide characters, so the driver
// converts them to and from the server's code page.
//
// Every operation of a statement that reaches the server first makes sure
// the statement has a handle, which opens the connection when it is not
// open. The connection opens on first use, never prompts, and stays open;
// after an error whose SQLSTATE begins with "08" (or one after which the
// driver reports the connection dead) it is torn down quietly, and the next
// statement operation opens a new one.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace odbc {

using rtl::String;

// One diagnostic record of a failed call.
struct DiagRecord {
    String sqlState;
    int nativeError = 0;
    String message;
};

// The error of a failing ODBC call. Its message is the text of the first
// diagnostic record, or "Unable to Retrieve ODBC Error" when there is none.
class EODBC : public rtl::Exception {
  public:
    explicit EODBC(std::vector<DiagRecord> records);
    const std::vector<DiagRecord>& Records() const noexcept { return records_; }
    // True when any record's SQLSTATE begins with "08": the link broke.
    bool ConnectionLost() const noexcept;

  private:
    std::vector<DiagRecord> records_;
};

class THstmt;
class TOEQuery;

// The statement-side interface a connection uses to release the handles that
// lie on it when it is torn down.
class StatementBase {
  public:
    StatementBase(const StatementBase&) = delete;
    StatementBase& operator=(const StatementBase&) = delete;

  protected:
    explicit StatementBase(class THdbc* hdbc);
    virtual ~StatementBase();

    friend class THdbc;
    // Frees the ODBC statement handle, if any, without reporting errors.
    virtual void ReleaseHandle() noexcept = 0;

    THdbc* hdbc_;
};

// The ODBC connection.
class THdbc {
  public:
    THdbc();
    ~THdbc();  // releases every statement handle on it, disconnects, frees the handle
    THdbc(const THdbc&) = delete;
    THdbc& operator=(const THdbc&) = delete;

    String Driver;
    String DataSource;
    String UserName;         // empty: none is added to the connection string
    String Password;         // empty: none is added to the connection string
    String Attributes;       // empty: none is added to the connection string
    int InfoPrompt = 0;      // SQL_DRIVER_NOPROMPT
    int IsolationLevel = 2;  // SQL_TXN_READ_COMMITTED
    int CursorLib = 2;       // SQL_CUR_USE_DRIVER

    // Opens the connection when it is not open ("DSN=<DataSource>;DRIVER=<Driver>;").
    // Raises EODBC on failure and stays closed.
    void Connect();
    // Releases every statement handle on the connection, disconnects and frees
    // the connection handle; reports nothing.
    void Disconnect() noexcept;
    bool Connected() const noexcept { return connected_; }

    // The connection handle (SQLHDBC), the connection opened first.
    void* Handle();

    // Counts successful openings of the connection (for the program's tests).
    int ConnectCount() const noexcept { return connectCount_; }

  private:
    friend class StatementBase;
    friend class THstmt;
    friend class TOEQuery;
    // Builds the EODBC for a failed call on a handle of this connection and,
    // when the link broke, tears the connection down before it is raised.
    [[noreturn]] void Raise(short handleType, void* handle);
    [[noreturn]] void Raise(std::vector<DiagRecord> records);

    void* hdbc_ = nullptr;
    bool connected_ = false;
    int connectCount_ = 0;
    std::set<StatementBase*> statements_;
};

// A statement on a connection: the text, executed directly in one call.
class THstmt : public StatementBase {
  public:
    explicit THstmt(THdbc* hdbc);
    ~THstmt() override;

    int ConcurrencyType = 1;  // SQL_ATTR_CONCURRENCY
    int CursorType = 0;       // SQL_ATTR_CURSOR_TYPE
    int RowSetSize = 1;       // SQL_ATTR_ROW_ARRAY_SIZE

    const String& SQL() const noexcept { return sql_; }
    // Stores the text that the next Execute sends; a statement that holds a
    // handle is closed first.
    void SetSQL(const String& sql);

    // Ends whatever the statement holds: its open result and any pending
    // results of a batch (it binds no columns or parameters).
    void Close();
    // Sends the whole text in one call. Success, success with information and
    // no data count as success; anything else raises EODBC.
    void Execute();
    // Fetches the next row: true when a row came, false when there are no more.
    bool Fetch();
    // The column (1-based) of the current row as text: NULL gives the empty
    // text, trailing characters below code 33 are removed.
    String ColString(int column);

  private:
    void ReleaseHandle() noexcept override;
    void* EnsureHandle();

    void* hstmt_ = nullptr;
    String sql_;
};

// A field of a query's result: one column the data layer can represent.
struct TField {
    String FieldName;
    int DataType = 0;  // the ODBC SQL type
};

// A query whose opened result is a dataset with fields.
class TOEQuery : public StatementBase {
  public:
    explicit TOEQuery(THdbc* hdbc);
    ~TOEQuery() override;

    int ConcurrencyType = 1;  // read only
    int CursorType = 1;       // keyset driven
    int RowSetSize = 1;

    rtl::TStringList SQL;  // the text, line by line

    // Runs the text and exposes the result's columns as fields. Columns of a
    // type the data layer cannot represent get no field. Raises EODBC and
    // stays closed on failure.
    void Open();
    // Ends the dataset; does nothing on a closed one.
    void Close();
    bool Active() const noexcept { return active_; }
    int FieldCount() const noexcept { return static_cast<int>(fields_.size()); }
    const TField& Fields(int index) const { return fields_.at(static_cast<std::size_t>(index)); }

    // Whether the data layer represents a column of this ODBC SQL type.
    static bool Represented(int sqlType) noexcept;

  private:
    void ReleaseHandle() noexcept override;
    void* EnsureHandle();

    void* hstmt_ = nullptr;
    bool active_ = false;
    std::vector<TField> fields_;
};

}  // namespace odbc
