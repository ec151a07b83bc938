// The page layout, the message log and the name tags on arbitrary text bytes: the
// first three bytes pick the window's columns, the log's width and the names' bytes;
// the rest is split at zero bytes into a page's texts (the first starts the page).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scenario/MessageLog.h"
#include "engine/scenario/MessageText.h"
#include "engine/scenario/TextWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int columns = data[0];
    const int width = data[1];
    // Names as the settings hold them: 17 bytes, not always terminated.
    char given[17], family[17];
    std::memset(given, data[2], sizeof given);
    std::memset(family, 0xA4, sizeof family);
    family[data[2] % 17] = 0;

    std::vector<std::string> texts(1);
    for (size_t i = 3; i < size; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back().push_back(char(data[i]));
    }

    static CMessageText text;
    static CMessageLog log;
    text.SetFrame(22, 372, columns, 3, 26, 30);
    log.Create(5, 10, width, 20, 20, 22);
    char replaced[krtext::kTextBytes];
    for (size_t i = 0; i < texts.size(); ++i) {
        const size_t n = krtext::ReplaceNameTags(replaced, sizeof replaced, texts[i].c_str(), given, family);
        if (n >= sizeof replaced || std::strlen(replaced) != n) abort();
        if (i == 0)
            text.SetText(replaced);
        else
            text.AddText(replaced);
        log.AddText(texts[i].c_str());
        log.AddSpeaker(texts[i].c_str());
    }
    if (text.m_nLines < 1 || text.m_nLines > CMessageText::kMaxLines) abort();
    for (int i = 0; i < text.m_nLines; ++i)
        if (std::strlen(text.m_szLine[i]) >= size_t(CMessageText::kLineBytes)) abort();
    // Every character comes out once; the walk ends.
    size_t handed = 0;
    for (const char* c = text.NextChar(); *c; c = text.NextChar())
        if (++handed > size_t(CMessageText::kMaxLines * CMessageText::kLineBytes)) abort();
    for (int32_t m = 0; m < log.m_nLineNo && m < CMessageLog::kRingLines; ++m)
        if (std::strlen(log.GetLine(m)) >= size_t(CMessageLog::kLineBytes)) abort();
    return 0;
}
