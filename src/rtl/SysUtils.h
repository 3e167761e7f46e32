// Text routines of the run-time library: the text type, the exception
// hierarchy and the handful of string operations the program is built on.
// Texts are sequences of characters (UTF-16 code units, which cover every
// letter of the Central European code page), so every length, position and
// count below is in characters.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace rtl {

using String = std::u16string;

// Conversions at the edges of the program (terminal, test output, files).
std::string ToUtf8(std::u16string_view s);
String FromUtf8(std::string_view s);

// Base of every error the program raises; Message is what the operator sees.
class Exception : public std::exception {
  public:
    explicit Exception(String message);
    const String& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    String message_;
    std::string utf8_;
};

// The message of any error: an Exception's Message, another standard
// exception's what(), or a generic text for anything else.
String ExceptionMessage(std::exception_ptr e);

// Raised when a text does not convert to a number.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

int Length(const String& s);

// Upper-cases the letters a-z and leaves every other character as it is.
String UpperCase(const String& s);

// The substring of s from the 1-based position index, at most count
// characters long. A start below 1 counts as 1; a start past the end or a
// negative count gives the empty text; a count past the end stops there.
String Copy(const String& s, int index, int count);

// The 1-based position of the first occurrence of sub in s, 0 when none.
int Pos(const String& sub, const String& s);

// Every occurrence of from in s replaced by to.
String ReplaceAll(const String& s, const String& from, const String& to);

// Decimal text of a signed 32-bit integer: "-" before a negative value's
// digits, no leading zeros, no sign or blank otherwise.
String IntToStr(std::int32_t value);

// Converts a text to a signed 32-bit integer. Accepts leading blanks, then
// an optional "+" or "-" and decimal digits, or a hexadecimal number
// introduced by "$", "x" or "0x" (either case of x); nothing may follow and
// the value must fit. Anything else raises EConvertError with the message
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(const String& s);

}  // namespace rtl
