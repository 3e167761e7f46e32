/*
 * Joins the list's entries into one text, each followed by a line feed.
 */
#include "rtl/Classes.h"

namespace rtl {

String TStringList::Text() const {
    String out;
    for (const auto& s : items_) out += s + u"\n";
    return out;
}

}  // namespace rtl
