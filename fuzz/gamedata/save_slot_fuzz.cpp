// The slot reader and the slot peek on arbitrary files of both games.
#include <cstring>

#include "engine/data/GameData.h"
#include "fuzz/gamedata/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgd::EnterScratchDir();
    fuzzgd::Input in = fuzzgd::Split(data, size);
    krs::ScopedGame game(in.game);
    const bool main = in.game == krs::Game::Main;
    const std::string path = main ? "Save/save_001.sav" : "Save2/save_001.sav";
    if (in.wrap) {
        size_t record = main ? 8672 : sizeof(PLAYDATA);
        // An odd first byte cuts the body or pads it with zeros to the record size; otherwise its
        // length stays, so wrapped records of a wrong size are tried too.
        if (!in.body.empty() && (in.body[0] & 1)) in.body.resize(record);
        in.body = krw::BuildRecordFile(KR_SAVE_MAGIC, in.body.data(), in.body.size());
    }
    // One object serves all inputs, so a slot is loaded over whatever an earlier input left in it.
    static CGameData gameData;
    fuzzgd::WriteFile(path, in.body);
    char title[36], date[36];
    memset(title, 0, sizeof(title));
    memset(date, 0, sizeof(date));
    if (gameData.PeekSaveSlot(1, title, date) == 1 && (!memchr(title, 0, 36) || !memchr(date, 0, 36))) abort();
    // Written again so that the load starts from the same bytes, whatever the peek did to the
    // file.
    fuzzgd::WriteFile(path, in.body);
    if (gameData.LoadSaveSlot(1) == 1) {
        const SCENEBLOCK& scene = gameData.m_Play.m_Scene;
        if (scene.m_byPageLines > KR_PAGE_LINES) abort();
        // Every line must be terminated, including those beyond m_byPageLines.
        for (const PAGELINE& line : scene.m_PageLine)
            if (!memchr(line.szText, 0, sizeof(line.szText))) abort();
    }
    return 0;
}
