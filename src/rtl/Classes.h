// The string list: an ordered list of texts, kept in the order they were
// added (never sorted).
#pragma once

#include <vector>

#include "rtl/SysUtils.h"

namespace rtl {

class TStringList {
  public:
    void Add(const String& s) { items_.push_back(s); }
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    // The string at a 0-based index.
    const String& Strings(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    const String& operator[](int index) const { return Strings(index); }

  private:
    std::vector<String> items_;
};

}  // namespace rtl
