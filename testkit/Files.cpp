/*
 * Loads shell-style assignments into a map of names to values and replaces whole files with a
 * given text.
 */
#include "testkit/Files.h"

#include <fstream>
#include <stdexcept>

namespace testkit {

std::map<std::string, std::string> ReadEnvFile(const std::filesystem::path& file) {
    std::map<std::string, std::string> vars;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("export ", 0) == 0) line.erase(0, 7);
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        // Both ends must be quotes and the value at least two characters long, so a lone quote
        // stays as it is; 'a b' loses its quotes.
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        vars[line.substr(0, eq)] = value;
    }
    return vars;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace testkit
