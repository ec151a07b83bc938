/*
 * Text goes in through SetText or AddText, is broken into the line table by _Layout, and comes out
 * of NextChar by way of an output cursor (m_nOutLine, m_nOutByte). Layout reads the column count,
 * so the frame has to be set before the text; a later UpdateFrame moves the characters still to
 * come but leaves the line breaks as they are. SetText rewinds the output cursor, AddText leaves
 * it where it stands.
 */
#include "engine/scenario/MessageText.h"

#include <algorithm>
#include <cstring>

#include "platform/diag.h"

using namespace krtext;

CMessageText::CMessageText() = default;

void CMessageText::_ResetPage() {
    std::memset(m_szText, 0, sizeof m_szText);
    std::memset(m_szLine, 0, sizeof m_szLine);
    m_nLines = 0;
    m_nOutLine = m_nOutByte = 0;
    m_bBracket = 0;
}

void CMessageText::_SetValues(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nHalf,
                              int32_t nPitch, uint32_t crText, uint32_t crShadow) {
    m_nX = x;
    m_nY = y;
    m_nColumns = std::clamp(nColumns, kMinColumns, kMaxColumns);
    m_nRows = nRows;
    m_nSize = nSize;
    m_nHalf = nHalf;
    m_nPitch = nPitch;
    m_crText = crText;
    m_crShadow = crShadow;
    m_rcBox.left = x;
    m_rcBox.top = y;
    // Two columns beyond the line width leave room for a hanging character: with size 24 and half
    // 12, 40 columns give 21 * 24 = 504 pixels and 41 columns give 504 + 12 = 516.
    m_rcBox.right = x + nSize * ((m_nColumns + 2) / 2) + (m_nColumns % 2 ? nHalf : 0);
    m_rcBox.bottom = y + nRows * nPitch;
}

void CMessageText::SetFrame(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nPitch) {
    _ResetPage();
    _SetValues(x, y, nColumns, nRows, nSize, nSize / 2, nPitch <= 0 ? nSize : nPitch, m_crText, m_crShadow);
}

void CMessageText::SetFrameEx(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nHalf,
                              int32_t nPitch, uint32_t crText, uint32_t crShadow) {
    _ResetPage();
    _SetValues(x, y, nColumns, nRows, nSize, nHalf, nPitch, crText, crShadow);
}

void CMessageText::SetFrameEx(const KRTEXTFRAME& f) {
    SetFrameEx(f.nX, f.nY, f.nColumns, f.nRows, f.nSize, f.nHalf, f.nPitch, f.crText, f.crShadow);
}

void CMessageText::UpdateFrame(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nHalf,
                               int32_t nPitch, uint32_t crText, uint32_t crShadow) {
    _SetValues(x, y, nColumns, nRows, nSize, nHalf, nPitch, crText, crShadow);
    m_bBracket = 0;
}

void CMessageText::UpdateFrame(const KRTEXTFRAME& f) {
    UpdateFrame(f.nX, f.nY, f.nColumns, f.nRows, f.nSize, f.nHalf, f.nPitch, f.crText, f.crShadow);
}

KRTEXTFRAME CMessageText::GetFrame() const {
    return {m_nX, m_nY, m_nColumns, m_nRows, m_nSize, m_nHalf, m_nPitch, m_crText, m_crShadow};
}

void CMessageText::SetText(const char* lpszText) {
    // _Layout copies characters without terminators and NextChar finds a line's end by its zero
    // byte, so the used lines are cleared first. Lines from m_nLines on are still zero.
    for (int32_t i = 0; i < std::min<int32_t>(m_nLines, kMaxLines); ++i) std::memset(m_szLine[i], 0, kLineBytes);
    CopyText(m_szText, sizeof m_szText, lpszText);
    m_nOutLine = m_nOutByte = 0;
    m_bBracket = 0;
    _Layout(0);
}

void CMessageText::AddText(const char* lpszText) {
    CopyText(m_szText, sizeof m_szText, lpszText);
    // m_bBracket carries over, so speech opened by an earlier text stays indented. If NextChar had
    // reached the end, m_nOutLine equals m_nLines and it goes on with the first new line.
    _Layout(m_nLines);
}

void CMessageText::_Layout(int32_t nLine) {
    const char* s = m_szText;
    if (IsPair(s, kOpenBracket)) m_bBracket = 1;
    // The line table holds a page of 25 lines; what lies beyond is dropped.
    if (nLine >= kMaxLines) {
        platform::TraceLog("CMessageText::_Layout", "page full, text dropped");
        m_nLines = kMaxLines;
        return;
    }
    const int32_t columns = std::clamp(m_nColumns, kMinColumns, kMaxColumns);
    int32_t L = nLine;
    int32_t e = 0;
    for (size_t i = 0;;) {
        const char* c = s + i;
        const int n = CharBytes(c);
        if (n == 0) break;
        // One kinsoku character may hang past the edge, but not when another follows: at e = 40 of
        // 40 columns, a lone 。 goes to bytes 40 and 41, while 。」 moves to the next line together.
        const bool fits = n == 2 ? e + 2 <= columns || (IsKinsoku(c) && !IsKinsoku(c + 2)) : e + 1 <= columns;
        if (!fits) {
            if (L + 1 >= kMaxLines) {
                platform::TraceLog("CMessageText::_Layout", "page full, text cut");
                break;
            }
            ++L;
            e = 0;
            // i has not moved, so the same character is tried again on the new line, where it fits
            // because columns is at least 2.
            continue;
        }
        char* line = m_szLine[L];
        const bool opensOrSpaces = n == 2 && (IsPair(c, kOpenBracket) || IsPair(c, kFullSpace));
        if (m_bBracket && e == 0 && L != 0 && !opensOrSpaces) {
            std::memcpy(line, kFullSpace, 2);
            e = 2;
        }
        // Wherever the closing bracket lands, even at the start of an indented line.
        if (n == 2 && IsPair(c, kCloseBracket)) m_bBracket = 0;
        std::memcpy(line + e, c, size_t(n));
        e += n;
        i += size_t(n);
    }
    m_nLines = L + 1;
}

const char* CMessageText::NextChar() {
    while (m_nOutLine < std::min<int32_t>(m_nLines, kMaxLines)) {
        const int32_t e = m_nOutByte, n = m_nOutLine;
        m_nCharX = m_nX + (e / 2) * m_nSize + (e % 2) * m_nHalf;
        m_nCharY = m_nY + n * m_nPitch;
        // CharBytes may read two bytes, so e stops at 80, the last offset with both inside the
        // 82-byte line.
        const int len = e >= 0 && e < kLineBytes - 1 ? CharBytes(m_szLine[n] + e) : 0;
        if (len) {
            std::memcpy(m_szChar, m_szLine[n] + e, size_t(len));
            m_szChar[len] = '\0';
            m_nOutByte = e + len;
            return m_szChar;
        }
        m_nOutByte = 0;
        m_nOutLine = n + 1;
    }
    m_szChar[0] = '\0';
    return m_szChar;
}
