// The one walk over story text (code page 936 bytes) that the message layout, the
// message log, the players and the backlog share, and the name tags "<FN>" and "<LN>".
// A byte of 0x80 or more starts a two-byte character; a lead byte whose trail would be
// the terminator ends the text, so no walk ever steps over a terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SYSTEMDATA;

namespace krtext {

// Source text buffers of the layout and the log: 199 bytes and the terminator.
inline constexpr size_t kTextBytes = 200;
// A name as the settings keep it: 16 bytes and the terminator.
inline constexpr size_t kNameBytes = 16;

// Special characters, compared as byte pairs.
inline constexpr char kOpenBracket[] = "\xA1\xB8";   // 「
inline constexpr char kCloseBracket[] = "\xA1\xB9";  // 」
inline constexpr char kFullSpace[] = "\xA1\xA1";     // full-width space
inline constexpr char kNameOpen[] = "\xA3\xBC";      // ＜ before a speaker's name in the log
inline constexpr char kNameClose[] = "\xA3\xBE";     // ＞

inline constexpr char kGivenNameTag[] = "<FN>";
inline constexpr char kFamilyNameTag[] = "<LN>";
inline constexpr size_t kTagBytes = 4;

inline bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Bytes of the character at p: 2 for a lead byte and its trail, 1 for any other byte,
// 0 at the end (the terminator, or a lead byte right before it). Reads p[1] only when
// p[0] is a lead byte.
inline int CharBytes(const char* p) {
    if (p[0] == 0) return 0;
    if (!IsLead(p[0])) return 1;
    return p[1] != 0 ? 2 : 0;
}

// True when the two-byte character at p is `pair`. Reads p[1] only when p[0] matches.
inline bool IsPair(const char* p, const char* pair) { return p[0] == pair[0] && p[1] == pair[1]; }

// 1 when the character at p is one that may not begin a line (reads p[1] only when
// p[0] is not the terminator), else 0.
int IsKinsoku(const char* p);

// kTagBytes when p starts "<FN>" or "<LN>", else 0 (stops at the terminator).
size_t TagBytes(const char* p);

// The longest start of src, at most nMax bytes, that ends on a character boundary
// (never reading past src[nMax]).
size_t FitBytes(const char* src, size_t nMax);

// Copies src into dest (nSize bytes with the terminator), cut on a character
// boundary; returns the bytes copied. nullptr copies as empty.
size_t CopyText(char* dest, size_t nSize, const char* src);

// Replaces every "<FN>" with the given name and every "<LN>" with the family name
// (inserted text is not searched again). Names are read up to 16 bytes, whole
// characters only; the result is cut to nSize - 1 bytes on a character boundary.
// Returns the bytes written.
size_t ReplaceNameTags(char* dest, size_t nSize, const char* src, const char* lpszGivenName,
                       const char* lpszFamilyName);
// With the names the settings hold at this moment.
size_t ReplaceNameTags(char* dest, size_t nSize, const char* src, const SYSTEMDATA& settings);
// A text that need not be terminated (a view into a scenario record): read up to its
// end or its first zero byte.
size_t ReplaceNameTags(char* dest, size_t nSize, std::string_view src, const SYSTEMDATA& settings);

}  // namespace krtext
