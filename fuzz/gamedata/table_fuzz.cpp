// The table loader on arbitrary table entries, in archives built by the writer.
#include <cstring>

#include "engine/data/GameData.h"
#include "fuzz/gamedata/fuzz_common.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/table_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgd::EnterScratchDir();
    fuzzgd::Input in = fuzzgd::Split(data, size);
    krs::ScopedGame game(in.game);
    std::vector<uint8_t> table = in.body;
    if (in.wrap) {
        // The input as the records, with a plain size that mostly matches.
        uint32_t plain = static_cast<uint32_t>(in.body.size());
        // An odd first byte adds its upper seven bits to the stated size: 0x07 makes it 3 too
        // large, while 0x01 adds 0 and still matches.
        if (!in.body.empty() && (in.body[0] & 1)) plain += in.body[0] >> 1;
        table = krw::BuildTableRaw(in.body, plain);
    }
    const bool main = in.game == krs::Game::Main;
    krw::ArchiveWriter writer;
    writer.Add("cg.tbl", table);
    // Only cg.tbl carries fuzz input. The other two tables are built by the writer from fixed
    // strings, under the names that go with the chosen game.
    std::vector<uint8_t> other;
    krw::BuildTable({"", "s"}, other);
    writer.Add(main ? "scenario.tbl" : "scenari2.tbl", other);
    writer.Add(main ? "day.tbl" : "cg2.tbl", other);
    if (!writer.WriteFile("System.arc")) abort();

    CGameData gameData;
    if (gameData.SetArchive(0, "System") != 1) abort();
    // The result is not checked, so the lookups below also run on what a failed load leaves
    // behind.
    gameData.LoadTables();
    for (int id = 0; id < gameData.m_nCgCount && id < 64; ++id) {
        const char* name = gameData.GamGetCgRecord(id);
        // A null name is accepted, but a returned one must end within 24 bytes.
        if (name && strnlen(name, 24) == 24) abort();
    }
    // This is the last valid id, or -1 when the table has no records.
    gameData.GamSetCgSeen(gameData.m_nCgCount - 1);
    return 0;
}
