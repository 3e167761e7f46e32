// What the bench prints: a line per mode as it goes, and one last line of
// key=value figures.
#pragma once

#include <string>

#include "Figures.h"

namespace bench {

// The figures of one mode at one size; after is the tables' rows in the end.
void PrintMode(const std::string& mode, const ModeFigures& f, const std::string& after);

// The last line: the figures at N, the growth from N/10 and whether the
// targets are met.
void PrintSummary(const SizeFigures& big, const SizeFigures& small, const std::string& platform,
                  int rounds);

}  // namespace bench
