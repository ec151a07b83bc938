// Writes and reads the extended edition's system file for the Xvfb run of the
// gallery and the music room:
//   gallery_profile write GAMEDIR ID...   every ending seen, the pictures ID... seen
//   gallery_profile seen GAMEDIR ID...    prints "ID 1" or "ID 0" per picture, as the
//                                         game reads the file it wrote
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/data/GameData.h"
#include "platform/files.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/system_writer.h"

namespace {

constexpr int kCg2Base = 5000;

bool ParseId(const char* text, int* id) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < kCg2Base || v >= kCg2Base + int(sizeof(SYSTEMDATA::m_byCg2Seen))) return false;
    *id = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "seen") != 0)) {
        std::fprintf(stderr, "usage: gallery_profile write|seen GAMEDIR ID...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[2];
    if (std::strcmp(argv[1], "write") == 0) {
        SYSTEMDATA s = krw::DefaultSystemRecord();
        for (int n = 1; n <= 5; ++n) s.m_dwEndingBits |= 1u << n;
        for (int i = 3; i < argc; ++i) {
            int id = 0;
            if (!ParseId(argv[i], &id)) {
                std::fprintf(stderr, "gallery_profile: not a picture id of the second table: %s\n", argv[i]);
                return 2;
            }
            s.m_byCg2Seen[id - kCg2Base] = 1;
        }
        std::filesystem::create_directories(dir / "Save2");
        if (!krw::WriteBytes((dir / "Save2" / "Selv_fun.sav").string(), krw::BuildSystemFile(s))) {
            std::fprintf(stderr, "gallery_profile: cannot write the system file\n");
            return 1;
        }
        return 0;
    }
    if (!platform::fs::SetCurrentDirectory(dir.string())) return 1;
    CGameData* data = GetGameData();
    if (!data->LoadSystemFile()) {
        std::fprintf(stderr, "gallery_profile: the system file does not read\n");
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        int id = 0;
        if (!ParseId(argv[i], &id)) return 2;
        std::printf("%d %d\n", id, data->m_System.m_byCg2Seen[id - kCg2Base] ? 1 : 0);
    }
    return 0;
}
