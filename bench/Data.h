// The generated data: three business events with their documents in all
// seven tables.
#pragma once

#include <string>
#include <vector>

#include "testkit/RawOdbc.h"

namespace bench {

inline constexpr const char* kSourcePrefix = "LL01";
inline constexpr const char* kTargetPrefix = "LL02";
inline constexpr int kFirstSourceNumber = 10001;
inline constexpr int kLargestDocs = 80000;  // the source numbers stay below 99999

struct Sizes {
    int source = 0;  // documents in the source event LL01, numbered from 10001
    int target = 0;  // documents the target event LL02 holds already, from 00001
    int other = 0;   // documents of a third event LL03, from 00001
};

Sizes SizesFor(int docs);

// The rows of Promet after a transfer of the source event.
long PrometAfterTransfer(const Sizes& sizes);

// The statements that fill an empty database; linkIndex adds the index on
// Veza's other end (VKljuc).
std::string GenerationSql(const Sizes& sizes, bool linkIndex);

// Rows per table, in the order of the seven tables.
std::vector<long> TableCounts(testkit::RawConnection& c);

// "Promet=… PrometPoz=… …"
std::string CountsText(const std::vector<long>& counts);

}  // namespace bench
