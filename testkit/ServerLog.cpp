/*
 * Reads a growing PostgreSQL CSV log by byte offset and picks out the statements of chosen
 * sessions. The end of a stretch is fixed by sending a numbered SELECT through a marker connection
 * and polling the file until its record appears, since the log lags behind the server. The text
 * before it is split into records, filtered by database, application and severity, and sorted into
 * durations, the driver's own statements and the client's. The offset returned for one mark can
 * serve as the start of the next read.
 */
#include "testkit/ServerLog.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace testkit {

namespace {

// Columns of a csvlog record (PostgreSQL 15).
constexpr std::size_t kDatabase = 2, kSeverity = 11, kMessage = 13, kApplication = 22;

// One CSV record from pos on, split into fields; empty when incomplete.
std::vector<std::string> ParseRecord(const std::string& text, std::size_t& pos) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    while (pos < text.size()) {
        const char ch = text[pos++];
        if (quoted) {
            if (ch != '"') {
                fields.back() += ch;
            } else if (pos < text.size() && text[pos] == '"') {
                // A doubled quote inside a quoted field stands for a single one.
                fields.back() += '"';
                ++pos;
            } else {
                quoted = false;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields.emplace_back();
        } else if (ch == '\n') {
            // Reached only outside quotes, so the line breaks of a multi-line statement stay in
            // its field.
            return fields;
        } else {
            fields.back() += ch;
        }
    }
    // pos is at the end of the text here, so a loop over the records stops after this empty
    // result.
    return {};
}

// What psqlODBC sends on its own: session settings, transaction control and
// its catalogue look-ups (column and type information, lower-case selects).
bool DriverOwn(const std::string& sql) {
    for (const char* prefix : {"SET ", "show ", "BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT ",
                               "RELEASE ", "DEALLOCATE ", "select oid, typbasetype from pg_type"}) {
        if (sql.rfind(prefix, 0) == 0) return true;
    }
    // The case matters: a client's "SELECT" in capitals is not taken for a look-up even if it
    // names a pg_ table.
    return sql.rfind("select ", 0) == 0 && sql.find("pg_") != std::string::npos;
}

// The milliseconds of a "duration: 1.234 ms" record (log_duration, or
// log_min_duration_statement with the statement after it); none otherwise.
std::optional<double> DurationMs(const std::string& message) {
    constexpr std::string_view kPrefix = "duration: ";
    if (message.rfind(kPrefix, 0) != 0) return std::nullopt;
    const char* begin = message.data() + kPrefix.size();
    const char* end = message.data() + message.size();
    double ms = 0;
    const auto [rest, error] = std::from_chars(begin, end, ms);
    // Text may follow the unit: "duration: 1.5 ms  statement: ..." also gives 1.5.
    if (error != std::errc() || std::string_view(rest, end - rest).substr(0, 3) != " ms")
        return std::nullopt;
    return ms;
}

std::string ReadFrom(const std::filesystem::path& file, std::size_t from) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the server log " + file.string());
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    // Nothing has been added past the offset yet.
    if (size <= from) return {};
    std::string text(size - from, '\0');
    in.seekg(static_cast<std::streamoff>(from));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

std::size_t ServerLog::End() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_, ec);
    if (ec) throw std::runtime_error("no server log at " + file_.string());
    return static_cast<std::size_t>(size);
}

std::string ServerLog::ReadToMark(std::size_t from, RawConnection& marker, std::size_t& next) {
    const std::string mark = "vorlanik-log-mark " + markTag_ + " " + std::to_string(++marks_);
    marker.Query("SELECT '" + mark + "'");

    // The log is written behind the server's back; read until the mark's
    // record is in whole.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // Only the bytes after those already held are read, so each pass goes on where the last
        // one stopped.
        text += ReadFrom(file_, from + text.size());
        // The closing quote keeps mark 1 from being found inside mark 12.
        const auto at = text.find(mark + "'");
        const auto end = at == std::string::npos ? at : text.find('\n', at);
        if (end != std::string::npos) {
            next = from + end + 1;
            const auto begin = text.rfind('\n', at);
            // Cuts back to the start of the mark's own line, which leaves whole records, or
            // nothing when the mark comes first.
            text.resize(begin == std::string::npos ? 0 : begin + 1);
            return text;
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the server log " + file_.string() + " shows no mark");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::size_t ServerLog::Mark(std::size_t from, RawConnection& marker) {
    std::size_t next = 0;
    ReadToMark(from, marker, next);
    return next;
}

LoggedTexts ServerLog::Statements(std::size_t from, const std::string& database,
                                  const std::string& application, RawConnection& marker) {
    std::size_t next = 0;
    const std::string text = ReadToMark(from, marker, next);

    LoggedTexts logged;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto fields = ParseRecord(text, pos);
        // The length test comes first because an incomplete or short record lacks the later
        // fields.
        if (fields.size() <= kApplication || fields[kDatabase] != database ||
            fields[kApplication] != application || fields[kSeverity] != "LOG") {
            continue;
        }
        std::string message = fields[kMessage];
        if (const auto ms = DurationMs(message)) {
            // A record of 2.5 ms adds 0.0025 s. A statement logged in the same record as its
            // duration counts here as time and not as a text.
            logged.serverSeconds += *ms / 1000.0;
            continue;
        }
        if (message.rfind("statement: ", 0) == 0) {
            message.erase(0, 11);
        } else if (message.rfind("execute ", 0) == 0 && message.find(": ") != std::string::npos) {
            // The statement's name stands before the first ": ", so "execute S1: SELECT 1" leaves
            // "SELECT 1".
            message.erase(0, message.find(": ") + 2);
        } else {
            continue;
        }
        if (DriverOwn(message)) {
            ++logged.driverOwn;
        } else {
            logged.texts.push_back(std::move(message));
        }
    }
    return logged;
}

}  // namespace testkit
