/*
 * Breaks story text into lines of limited byte width and keeps the latest ones in a ring. Line
 * numbers only grow until Clear, and Slot maps each to its place, so a new line overwrites the one
 * kRingLines before it. Speaker names are wrapped in marks and take the same path through AddText.
 * Create sets the layout and empties the log, so it belongs before the first text.
 */
#include "engine/scenario/MessageLog.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace krtext;

CMessageLog* GetMessageLog() {
    // Built on the first call, so other static initialisers can ask for the log in any order.
    static CMessageLog log;
    return &log;
}

namespace {
// Constructed before the program's entry runs, as every task's pointer expects.
[[maybe_unused]] CMessageLog* const g_lpMessageLogAtStart = GetMessageLog();

// The second remainder handles negative numbers: -1 % kRingLines is -1 in C++, which becomes the
// last slot.
int32_t Slot(int32_t nLine) { return ((nLine % CMessageLog::kRingLines) + CMessageLog::kRingLines) % CMessageLog::kRingLines; }
}  // namespace

CMessageLog::CMessageLog() = default;

void CMessageLog::Create(int32_t x, int32_t y, int32_t nLineBytes, int32_t nPageLines, int32_t nSize,
                         int32_t nPitch) {
    Clear();
    m_crText = 0xFFFFFF;
    m_crShadow = 0x404040;
    m_nX = x;
    m_nY = y;
    m_nLineBytes = std::clamp(nLineBytes, kMinLineBytes, kMaxLineBytes);
    m_nPageLines = nPageLines;
    m_nSize = nSize;
    m_nHalf = nSize / 2;
    m_nPitch = nPitch <= 0 ? nSize : nPitch;
}

void CMessageLog::Clear() {
    std::memset(m_szText, 0, sizeof m_szText);
    std::memset(m_Line, 0, sizeof m_Line);
    m_nLineNo = 0;
    m_bBracket = 0;
}

const char* CMessageLog::GetLine(int32_t nLine) const { return m_Line[Slot(nLine)].szText; }

char* CMessageLog::_StartLine(int32_t nLine) {
    char* line = m_Line[Slot(nLine)].szText;
    std::memset(line, 0, kLineBytes);
    return line;
}

void CMessageLog::AddSpeaker(const char* lpszName) {
    if (!lpszName || !*lpszName) return;
    char text[kTextBytes];
    size_t n = 0;
    std::memcpy(text, kNameOpen, 2);
    // The 4 bytes held back are for the two marks. The closing one is copied with 3 bytes so that
    // its terminator ends the text.
    n = 2 + CopyText(text + 2, sizeof text - 4, lpszName);
    std::memcpy(text + n, kNameClose, 3);
    AddText(text);
}

// A view need not end in a zero, so it is cut at the first one and copied into a string that does.
void CMessageLog::AddText(std::string_view text) { AddText(std::string(text.substr(0, text.find('\0'))).c_str()); }

void CMessageLog::AddSpeaker(std::string_view name) {
    AddSpeaker(std::string(name.substr(0, name.find('\0'))).c_str());
}

void CMessageLog::AddText(const char* lpszText) {
    CopyText(m_szText, sizeof m_szText, lpszText);
    const char* s = m_szText;
    // The flag outlives the call: a quotation spread over several texts stays indented until its
    // closing bracket arrives.
    if (IsPair(s, kOpenBracket)) m_bBracket = 1;
    const int32_t width = std::clamp(m_nLineBytes, kMinLineBytes, kMaxLineBytes);
    int32_t n = m_nLineNo;
    char* line = _StartLine(n);
    int32_t e = 0;
    auto indent = [&](int count) {
        for (int k = 0; k < count; ++k) std::memcpy(line + 2 * k, kFullSpace, 2);
        e = 2 * count;
    };
    for (size_t i = 0;;) {
        const char* c = s + i;
        const int len = CharBytes(c);
        if (len == 0) break;
        // A name tag moves as one piece, so the backlog can still replace it; at a
        // line's start it is placed whatever the width.
        const size_t tag = TagBytes(c);
        bool fits;
        if (tag)
            fits = e == 0 || e + int32_t(tag) <= width;
        else if (len == 2)
            fits = e + 2 <= width || (IsKinsoku(c) && !IsKinsoku(c + 2));
        else
            fits = e + 1 <= width;
        // i is not advanced, so the same character is tried again on the new line.
        if (!fits) {
            line = _StartLine(++n);
            e = 0;
            continue;
        }
        const size_t bytes = tag ? tag : size_t(len);
        if (m_bBracket && e == 0) {
            // An opening bracket gets one full space and other text two, so the bracket stands at
            // byte 2 and both its text and the lines after it start at byte 4. A single-byte space
            // at the line's start is swallowed by the indent.
            if (len == 2) {
                indent(IsPair(c, kOpenBracket) || IsPair(c, kFullSpace) ? 1 : 2);
            } else {
                indent(2);
                if (*c == ' ') {
                    ++i;
                    continue;
                }
            }
        }
        // Wherever the closing bracket lands, even at the start of an indented line.
        if (len == 2 && IsPair(c, kCloseBracket)) m_bBracket = 0;
        std::memcpy(line + e, c, bytes);
        e += int32_t(bytes);
        i += bytes;
    }
    // The next text starts on a fresh line; an empty text still uses up one blank line.
    m_nLineNo = n + 1;
}
