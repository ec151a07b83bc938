// The system-file reader on arbitrary files of both games.
#include <cstring>

#include "engine/data/GameData.h"
#include "fuzz/gamedata/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgd::EnterScratchDir();
    fuzzgd::Input in = fuzzgd::Split(data, size);
    krs::ScopedGame game(in.game);
    const bool main = in.game == krs::Game::Main;
    const std::string path = main ? "Save/Selvanor.sav" : "Save2/Selv_fun.sav";
    if (in.wrap) {
        // Pad or cut to the record size now and then, so intact records are reached.
        size_t record = main ? 1204 : sizeof(SYSTEMDATA);
        if (!in.body.empty() && (in.body[0] & 1)) in.body.resize(record);
        in.body = krw::BuildRecordFile(KR_SYSTEM_MAGIC, in.body.data(), in.body.size());
    }
    fuzzgd::WriteFile(path, in.body);
    static CGameData gameData;
    if (gameData.LoadSystemFile() == 1) {
        // Strings must end inside their fields.
        if (!memchr(gameData.m_System.m_szFontName, 0, sizeof(gameData.m_System.m_szFontName))) abort();
        if (!memchr(gameData.m_System.m_szRankId, 0, sizeof(gameData.m_System.m_szRankId))) abort();
    }
    return 0;
}
