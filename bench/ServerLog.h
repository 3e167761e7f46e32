// The statements the server logged (log_statement = all, CSV log), read back
// as they were sent: one text per execution call, a text of several
// statements as the one text it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "RawOdbc.h"

namespace bench {

struct LoggedTexts {
    std::vector<std::u16string> texts;  // the client's statements, in order
    std::size_t driverOwn = 0;          // statements the driver sent on its own account
};

class ServerLog {
  public:
    explicit ServerLog(std::filesystem::path file) : file_(std::move(file)) {}

    // Where the next record will begin.
    std::size_t End() const;

    // The statements of the connections with this application name on this
    // database, logged from the offset on. A mark sent through the given
    // connection shows where the log holds everything logged before it.
    LoggedTexts Statements(std::size_t from, const std::string& database,
                           const std::string& application, RawConnection& marker);

  private:
    std::filesystem::path file_;
    int marks_ = 0;
};

}  // namespace bench
