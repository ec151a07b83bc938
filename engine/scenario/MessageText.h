// The text of one page of the message window: laid out into lines by byte count
// (kinsoku characters hang, quoted speech is indented) and handed out one character
// at a time with its pixel position, for typing the text out or drawing it at once.
#pragma once

#include <cstdint>

#include "engine/scenario/TextWalk.h"

// The nine values of a text frame, in the order the page lines store them.
struct KRTEXTFRAME {
    int32_t nX, nY;
    int32_t nColumns;  // line width in half-width units (bytes)
    int32_t nRows;
    int32_t nSize;  // advance and height of a two-byte character
    int32_t nHalf;  // advance of a single-byte character
    int32_t nPitch;
    uint32_t crText, crShadow;
};

class CMessageText {
public:
    static constexpr int kMaxLines = 25;
    static constexpr int kLineBytes = 82;
    // A line holds at most max(columns, 4) + 2 bytes (an indent and a hanging
    // character): 79 columns keep every line and its terminator inside 82 bytes, and
    // below 2 a two-byte character would never fit.
    static constexpr int32_t kMinColumns = 2;
    static constexpr int32_t kMaxColumns = 79;

    CMessageText();
    virtual ~CMessageText() = default;

    // Resets the page and sets the frame; half width = size / 2, pitch <= 0 means size.
    void SetFrame(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nPitch);
    // Resets the page and sets all nine values as given.
    void SetFrameEx(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nHalf,
                    int32_t nPitch, uint32_t crText, uint32_t crShadow);
    void SetFrameEx(const KRTEXTFRAME& frame);
    // Sets the nine values and keeps the page; clears the bracket flag.
    void UpdateFrame(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nHalf,
                     int32_t nPitch, uint32_t crText, uint32_t crShadow);
    void UpdateFrame(const KRTEXTFRAME& frame);
    KRTEXTFRAME GetFrame() const;

    // A new page: the text laid out from line 0, handed out from its start.
    void SetText(const char* lpszText);
    // The page goes on: the text laid out from the first free line.
    void AddText(const char* lpszText);
    // The next laid-out character ("" when all were handed out); its position is in
    // m_nCharX, m_nCharY. After the last one the position stays just past it.
    const char* NextChar();

    static int IsKinsoku(const char* lpszChar) { return krtext::IsKinsoku(lpszChar); }

    // Frame.
    int32_t m_nX = 0, m_nY = 0, m_nColumns = kMinColumns, m_nRows = 0;
    int32_t m_nSize = 0, m_nHalf = 0, m_nPitch = 0;
    // The box the player darkens behind the text.
    struct { int32_t left, top, right, bottom; } m_rcBox = {0, 0, 0, 0};
    uint32_t m_crText = 0xFFFFFF, m_crShadow = 0;
    char m_szText[krtext::kTextBytes] = {};
    char m_szLine[kMaxLines][kLineBytes] = {};
    int32_t m_nLines = 0;
    int32_t m_nOutLine = 0, m_nOutByte = 0;
    int32_t m_bBracket = 0;
    int32_t m_nCharX = 0, m_nCharY = 0;
    char m_szChar[3] = {};

private:
    void _ResetPage();
    void _SetValues(int32_t x, int32_t y, int32_t nColumns, int32_t nRows, int32_t nSize, int32_t nHalf,
                    int32_t nPitch, uint32_t crText, uint32_t crShadow);
    void _Layout(int32_t nLine);
};
