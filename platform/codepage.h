// Code-page strings. Game text and names are CP936, font faces and some literals
// CP932; a byte of 0x80 or more starts a two-byte character in both.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class CodePage { CP932, CP936 };

// Converts code-page bytes to UTF-8. Undecodable bytes become U+FFFD; never throws.
std::string ToUtf8(std::string_view bytes, CodePage cp);
// Converts UTF-8 to code-page bytes. Characters the code page lacks become '?'.
std::string FromUtf8(std::string_view utf8, CodePage cp);

// The engine's two-byte rule: a byte of 0x80 or more is a lead byte.
inline bool IsLeadByte(unsigned char c) { return c >= 0x80; }

// Lower-cases ASCII letters, leaving both bytes of every two-byte character alone
// (a trail byte in 0x41..0x5A is not a letter).
void LowerInPlace(std::string& s);
std::string ToLower(std::string_view s);

}  // namespace platform
