/*
 * The cuts and copies here step by CharBytes, so a two-byte character is taken whole or not at
 * all. FitBytes finds the cut and CopyText applies it; the ReplaceNameTags overloads end in the
 * one taking two names, which builds its result apart and hands it to CopyText.
 */
#include "engine/scenario/TextWalk.h"

#include <cstring>
#include <string>

#include "engine/data/GameData.h"

namespace krtext {

namespace {

// "。、」！？）っぁぃぅぇぉゃゅょ』，．】］゛゜〉》" in code page 936.
constexpr unsigned char kKinsoku[24][2] = {
    {0xA1, 0xA3}, {0xA1, 0xA2}, {0xA1, 0xB9}, {0xA3, 0xA1}, {0xA3, 0xBF}, {0xA3, 0xA9},
    {0xA4, 0xC3}, {0xA4, 0xA1}, {0xA4, 0xA3}, {0xA4, 0xA5}, {0xA4, 0xA7}, {0xA4, 0xA9},
    {0xA4, 0xE3}, {0xA4, 0xE5}, {0xA4, 0xE7}, {0xA1, 0xBB}, {0xA3, 0xAC}, {0xA3, 0xAE},
    {0xA1, 0xBF}, {0xA3, 0xDD}, {0xA9, 0x61}, {0xA9, 0x62}, {0xA1, 0xB5}, {0xA1, 0xB7},
};

// Appends src's whole characters, at most nMax bytes of them.
void AppendName(std::string& out, const char* src, size_t nMax) {
    if (src) out.append(src, FitBytes(src, nMax));
}

}  // namespace

int IsKinsoku(const char* p) {
    if (p[0] == 0) return 0;
    const auto b0 = static_cast<unsigned char>(p[0]);
    const auto b1 = static_cast<unsigned char>(p[1]);
    for (const auto& k : kKinsoku)
        if (k[0] == b0 && k[1] == b1) return 1;
    return 0;
}

size_t TagBytes(const char* p) {
    for (const char* tag : {kGivenNameTag, kFamilyNameTag}) {
        size_t i = 0;
        while (i < kTagBytes && p[i] == tag[i]) ++i;
        if (i == kTagBytes) return kTagBytes;
    }
    return 0;
}

size_t FitBytes(const char* src, size_t nMax) {
    if (!src) return 0;
    size_t n = 0;
    while (n < nMax) {
        const int len = CharBytes(src + n);
        // A character that would cross the limit is left out: three two-byte characters with nMax
        // 5 give 4.
        if (len == 0 || n + size_t(len) > nMax) break;
        n += size_t(len);
    }
    return n;
}

size_t CopyText(char* dest, size_t nSize, const char* src) {
    if (!dest || nSize == 0) return 0;
    const size_t n = FitBytes(src, nSize - 1);
    // memmove lets src lie inside dest, so a text can be cut in place.
    if (n) std::memmove(dest, src, n);
    dest[n] = '\0';
    return n;
}

size_t ReplaceNameTags(char* dest, size_t nSize, const char* src, const char* lpszGivenName,
                       const char* lpszFamilyName) {
    if (!dest || nSize == 0) return 0;
    std::string out;
    if (src) {
        // Stops as soon as the result is full; names are whole characters, so a cut
        // of the result on its own boundaries never splits one.
        for (size_t i = 0; out.size() < nSize;) {
            if (TagBytes(src + i)) {
                // The second byte, F or L, tells the tags apart; a null name makes the tag
                // disappear.
                AppendName(out, src[i + 1] == kGivenNameTag[1] ? lpszGivenName : lpszFamilyName, kNameBytes);
                i += kTagBytes;
                continue;
            }
            const int len = CharBytes(src + i);
            if (len == 0) break;
            out.append(src + i, size_t(len));
            i += size_t(len);
        }
    }
    // The last append may overshoot: with nSize 200, out can reach 199 + 16 = 215 bytes, and
    // CopyText keeps at most 199. Nothing is written to dest before this, so src may be the same
    // buffer.
    return CopyText(dest, nSize, out.c_str());
}

size_t ReplaceNameTags(char* dest, size_t nSize, const char* src, const SYSTEMDATA& settings) {
    return ReplaceNameTags(dest, nSize, src, settings.m_szGivenName, settings.m_szFamilyName);
}

size_t ReplaceNameTags(char* dest, size_t nSize, std::string_view src, const SYSTEMDATA& settings) {
    // The copy supplies the terminator that the pointer version needs; without a zero byte in src,
    // find gives npos and substr takes the whole view.
    const std::string text(src.substr(0, src.find('\0')));
    return ReplaceNameTags(dest, nSize, text.c_str(), settings);
}

}  // namespace krtext
