// The statements the server logged (log_statement = all, CSV log), read back
// as they were sent: one text per execution call, a text of several
// statements as the one text it was. Where the sessions' database also logs
// durations (log_duration = on), the time the server spent on them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/RawOdbc.h"

namespace testkit {

struct LoggedTexts {
    std::vector<std::string> texts;  // the client's statements (UTF-8), in order
    std::size_t driverOwn = 0;       // statements the driver sent on its own account
    // The sum of the sessions' "duration" records, the driver's statements
    // included: one a simple query, one each for parse, bind and execute.
    double serverSeconds = 0;
};

class ServerLog {
  public:
    // The tag tells the marks of this process from those of others that
    // write to the same log.
    ServerLog(std::filesystem::path file, std::string markTag)
        : file_(std::move(file)), markTag_(std::move(markTag)) {}

    // Where the next record will begin.
    std::size_t End() const;

    // Sends a mark through the connection and waits until the log, read from
    // the offset on, holds its whole record; returns where the record after
    // it begins. Everything logged before the mark was sent lies before it.
    std::size_t Mark(std::size_t from, RawConnection& marker);

    // The statements of the connections with this application name on this
    // database, and the durations logged for them, from the offset on up to
    // a mark sent through the given connection now.
    LoggedTexts Statements(std::size_t from, const std::string& database,
                           const std::string& application, RawConnection& marker);

  private:
    // The log from the offset up to the record of a new mark; next is set to
    // where the record after the mark begins.
    std::string ReadToMark(std::size_t from, RawConnection& marker, std::size_t& next);

    std::filesystem::path file_;
    std::string markTag_;
    int marks_ = 0;
};

}  // namespace testkit
