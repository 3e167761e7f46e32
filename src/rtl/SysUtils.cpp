/*
 * Moves texts between UTF-16 and UTF-8, and builds error messages, string operations and integer
 * conversions on them. Exception encodes its message once, when constructed, while
 * ExceptionMessage decodes only the messages of other standard exceptions. Copy, Pos and
 * ReplaceAll answer out-of-range or empty input with an ordinary result, whereas StrToInt throws.
 * The functions keep no state between calls.
 */
#include "rtl/SysUtils.h"

#include <limits>

namespace rtl {

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 10000 + F400 + 200 =
            // 1F600 (hex). The extra step of i skips the second unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

String FromUtf8(std::string_view s) {
    String out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // Stays U+FFFD for a byte that cannot start a sequence, such as a stray continuation byte.
        char32_t c = 0xFFFD;
        std::size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b >> 5) == 0x6) {
            n = 2;
        } else if ((b >> 4) == 0xE) {
            n = 3;
        } else if ((b >> 3) == 0x1E) {
            n = 4;
        }
        if (n > 1) {
            if (i + n > s.size()) {
                // A sequence cut off by the end of the text yields one U+FFFD for its lead byte;
                // the bytes after it are then decoded on their own.
                n = 1;
            } else {
                // Keeps the lead byte's payload bits, then appends six bits per following byte: C4
                // 8D gives 4, then 4 * 64 + 13 = 10D (hex).
                c = b & (0xFF >> (n + 1));
                for (std::size_t k = 1; k < n; ++k) {
                    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
                }
            }
        }
        i += n;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// utf8_ is built from message_, so message_ must stay declared first in the class.
Exception::Exception(String message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

String ExceptionMessage(std::exception_ptr e) {
    try {
        // Needs a non-null e. The Exception handler must precede the std::exception one, which
        // would otherwise catch it as its base.
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        return x.Message();
    } catch (const std::exception& x) {
        return FromUtf8(x.what());
    } catch (...) {
        return u"Neznana napaka";
    }
}

int Length(const String& s) { return static_cast<int>(s.size()); }

String UpperCase(const String& s) {
    String out = s;
    for (auto& c : out) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
}

String Copy(const String& s, int index, int count) {
    if (index < 1) index = 1;
    // Past this check the start lies inside s, so substr cannot throw, and it trims a count that
    // is too long.
    if (count <= 0 || index > Length(s)) return {};
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

int Pos(const String& sub, const String& s) {
    if (sub.empty()) return 0;
    auto p = s.find(sub);
    return p == String::npos ? 0 : static_cast<int>(p) + 1;
}

String ReplaceAll(const String& s, const String& from, const String& to) {
    // An empty pattern would match at start forever without advancing.
    if (from.empty()) return s;
    String out;
    std::size_t start = 0;
    // The search resumes after the match in s, so inserted text is never searched: "aa" to "b"
    // turns "aaa" into "ba".
    for (auto p = s.find(from); p != String::npos; p = s.find(from, start)) {
        out.append(s, start, p - start).append(to);
        start = p + from.size();
    }
    return out.append(s, start, String::npos);
}

String IntToStr(std::int32_t value) {
    // Through 64 bits, so that the smallest value negates safely.
    std::int64_t v = value;
    bool negative = v < 0;
    if (negative) v = -v;
    String digits;
    // The body runs at least once, so 0 yields "0".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    return negative ? u"-" + digits : digits;
}

namespace {

// Gives -1 for a character that is no digit in the base.
int DigitValue(char16_t c, int base) {
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    return d;
}

}  // namespace

std::int32_t StrToInt(const String& s) {
    auto fail = [&s]() -> EConvertError {
        return EConvertError(u"'" + s + u"' is not a valid integer value");
    };
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Blanks, a sign or a prefix without digits fail here.
    if (i >= s.size()) throw fail();
    // The magnitude may reach 2147483648 after "-", otherwise 2147483647; this holds for
    // hexadecimal too, so "$FFFFFFFF" fails.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        int d = DigitValue(s[i], base);
        if (d < 0) throw fail();
        value = value * base + d;
        // Checking after each digit keeps value far below the 64-bit range, however long the text.
        if (value > limit) throw fail();
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace rtl
