// The story's message history: every message and speaker name the players show,
// broken into lines of the backlog's width, the last 1024 lines kept in a ring.
// One static object for the whole run, reached through GetMessageLog.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/scenario/TextWalk.h"

struct LOGLINE {
    char szText[82];
};

class CMessageLog {
public:
    static constexpr int32_t kRingLines = 1024;
    static constexpr int32_t kLineBytes = 82;
    // An indented line holds at most max(bytes, 8) + 2 bytes (two indents, a name tag
    // and a hanging character): 79 keeps each line inside its 82 bytes.
    static constexpr int32_t kMinLineBytes = 2;
    static constexpr int32_t kMaxLineBytes = 79;

    CMessageLog();
    virtual ~CMessageLog() = default;

    // Resets everything and sets the layout; half size = size / 2, pitch <= 0 means size.
    void Create(int32_t x, int32_t y, int32_t nLineBytes, int32_t nPageLines, int32_t nSize, int32_t nPitch);
    // Empties the text and every line; the line number and the bracket flag to 0.
    void Clear();
    // Lays a message (name tags kept) out from the running line number on.
    void AddText(const char* lpszText);
    // A text that need not be terminated (a view into a scenario record).
    void AddText(std::string_view text);
    // The line for a speaker: "＜" name "＞"; nothing for an empty name.
    void AddSpeaker(const char* lpszName);
    void AddSpeaker(std::string_view name);
    // Line number m (running): ring slot m mod 1024.
    const char* GetLine(int32_t nLine) const;

    int32_t m_nX = 0, m_nY = 0;
    int32_t m_nLineBytes = 0;
    int32_t m_nPageLines = 0;
    int32_t m_nSize = 0, m_nHalf = 0, m_nPitch = 0;
    uint32_t m_crText = 0xFFFFFF, m_crShadow = 0x404040;
    char m_szText[krtext::kTextBytes] = {};
    LOGLINE m_Line[kRingLines] = {};
    int32_t m_nLineNo = 0;  // the next line to be written; counts on past 1024
    int32_t m_bBracket = 0;

private:
    char* _StartLine(int32_t nLine);
};

CMessageLog* GetMessageLog();
