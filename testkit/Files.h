// The files a test or a benchmark shares with the sandbox cluster.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testkit {

// The variables of a shell file of assignments (sandbox.env): "NAME=value"
// lines, "export " and single quotes around the value allowed.
std::map<std::string, std::string> ReadEnvFile(const std::filesystem::path& file);

// Writes the text as the whole file; throws std::runtime_error when it cannot.
void WriteFile(const std::filesystem::path& file, const std::string& text);

}  // namespace testkit
