// Writes and reads a game's system file for the Xvfb runs of the extra screens:
//   gallery_profile write ext|main GAMEDIR ITEM...   the default settings, and per item
//       ending=N (ending N seen), pflag=N (persistent flag N), cg=ID (picture ID seen),
//       read=N (scenario N read)
//   gallery_profile seen ext|main GAMEDIR ID...      prints "ID 1" or "ID 0" per picture,
//       as the game reads the file
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "engine/data/GameDataMain.h"
#include "platform/files.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/system_writer.h"

namespace {

// Accepts a whole decimal number within lo and hi. An empty text or trailing characters such as
// "12x" fail, and a number too large for long is clamped by strtol and then fails the range check.
// On failure *out keeps its old value.
bool ParseNumber(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: gallery_profile write|seen ext|main GAMEDIR ITEM...\n");
    return 2;
}

// Marks in the extended edition's record: bytes; the main game keeps bits.
struct Record {
    bool main;
    SYSTEMDATA ext;
    MAINSYSTEMDATA packed;
};

// Sets one mark in the form the chosen game stores: a byte in ext or a bit in packed. A known key
// with a number out of range ends in false like an unknown key, and the range checks also keep the
// array indices in bounds.
bool Apply(Record& r, const std::string& item) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = item.substr(0, eq);
    long n = 0;
    // The range 1 to 31 keeps the shift within the 32 bits; ending 3 sets 0x8.
    if (key == "ending" && ParseNumber(item.c_str() + eq + 1, 1, 31, &n)) {
        r.ext.m_dwEndingBits |= 1u << n;  // with the settings, in both games
        return true;
    }
    if (key == "pflag" && ParseNumber(item.c_str() + eq + 1, 0, 199, &n)) {
        if (r.main)
            KRPutBit(r.packed.byPersistentFlag, int(n), true);
        else
            r.ext.m_byPersistentFlag[n] = 1;
        return true;
    }
    if (key == "cg") {
        if (r.main && ParseNumber(item.c_str() + eq + 1, 0, 3999, &n)) {
            KRPutBit(r.packed.byCgSeen, int(n), true);
            return true;
        }
        // The extended edition's marks start at id 5000, so cg=7011 sets entry 2011.
        if (!r.main && ParseNumber(item.c_str() + eq + 1, 5000, 8999, &n)) {
            r.ext.m_byCg2Seen[n - 5000] = 1;
            return true;
        }
        return false;
    }
    if (key == "read" && ParseNumber(item.c_str() + eq + 1, 0, r.main ? 1023 : 999, &n)) {
        if (r.main)
            KRPutBit(r.packed.byScenarioSeen, int(n), true);
        else
            r.ext.m_byScenarioSeen[n] = 1;
        return true;
    }
    return false;
}

}  // namespace

// Returns 0 on success, 1 when a file cannot be read or written and 2 for wrong arguments. In
// write mode the items may be left out, which gives the default record.
int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string mode = argv[1], game = argv[2];
    if ((mode != "write" && mode != "seen") || (game != "ext" && game != "main")) return Usage();
    const bool main = game == "main";
    const std::filesystem::path dir = argv[3];
    const std::filesystem::path file = main ? dir / "Save" / "Selvanor.sav" : dir / "Save2" / "Selv_fun.sav";

    if (mode == "write") {
        Record r{main, krw::DefaultSystemRecord(), {}};
        for (int i = 4; i < argc; ++i)
            if (!Apply(r, argv[i])) {
                std::fprintf(stderr, "gallery_profile: not an item of this game: %s\n", argv[i]);
                return 2;
            }
        // The settings are the leading bytes of the ext record. They are copied after the items
        // have been applied, because ending=N changes them; copied earlier, the main game's file
        // would lack those bits.
        std::memcpy(r.packed.bySettings, &r.ext, sizeof r.packed.bySettings);
        std::filesystem::create_directories(file.parent_path());
        const auto bytes = main ? krw::BuildMainSystemFile(r.packed) : krw::BuildSystemFile(r.ext);
        if (!krw::WriteBytes(file.string(), bytes)) {
            std::fprintf(stderr, "gallery_profile: cannot write %s\n", file.string().c_str());
            return 1;
        }
        return 0;
    }

    krs::SetCurrentGame(main ? krs::Game::Main : krs::Game::Extended);
    // LoadSystemFile takes no path, so the game folder has to become the current directory. The
    // file is tested before that change, since a relative GAMEDIR would afterwards be looked up
    // from inside itself.
    if (!std::filesystem::is_regular_file(file) || !platform::fs::SetCurrentDirectory(dir.string())) {
        std::fprintf(stderr, "gallery_profile: no system file in %s\n", dir.string().c_str());
        return 1;
    }
    CGameData* data = GetGameData();
    if (!data->LoadSystemFile()) {
        std::fprintf(stderr, "gallery_profile: the system file does not read\n");
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        long id = 0;
        // Ids are checked one at a time, so lines for earlier ids have already been printed when a
        // bad one ends the run with the usage text.
        if (!ParseNumber(argv[i], main ? 0 : 5000, main ? 3999 : 8999, &id)) return Usage();
        const bool seen = main ? data->m_System.m_byCgSeen[id] != 0 : data->m_System.m_byCg2Seen[id - 5000] != 0;
        std::printf("%ld %d\n", id, seen ? 1 : 0);
    }
    return 0;
}
