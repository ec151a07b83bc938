#include "engine/graphics/WipeMap.h"

#include "engine/config/game_variant.h"
#include "engine/data/FileCtrl.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GraphicLoader.h"

namespace {

// The map's stored width and height (bytes 4 to 7 of its header), from the first
// archive that holds the name, as the loader searches them.
bool ReadMapSize(const char* lpszName, uint32_t* lpWidth, uint32_t* lpHeight) {
    CGraphicLoader& loader = GetGraphicLoader();
    const int archives = krs::IsExtendedEdition() ? 2 : 1;
    for (int i = 0; i < archives; ++i) {
        CFileCtrlArc& arc = loader.Archive(i);
        if (!arc.IsBound() || !arc.Open(lpszName, CFileCtrl::MODE_READ)) continue;
        uint8_t header[8] = {};
        const bool ok = arc.GetFileSize() >= long(sizeof(header)) && arc.Read(header, sizeof(header)) == 1;
        arc.Seek(0, 0);
        if (!ok) return false;
        *lpWidth = uint32_t(header[4]) | uint32_t(header[5]) << 8;
        *lpHeight = uint32_t(header[6]) | uint32_t(header[7]) << 8;
        return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<uint8_t[]> LoadWipeMap(const char* lpszName, int32_t nWidth, int32_t nHeight) {
    if (!lpszName || nWidth <= 0 || nHeight <= 0) return nullptr;
    uint32_t width = 0, height = 0;
    if (!ReadMapSize(lpszName, &width, &height)) return nullptr;
    if (width != uint32_t(nWidth) || height < uint32_t(nHeight)) return nullptr;
    // Rows beyond the screen's are read and never used.
    const uint32_t size = width * height;
    std::unique_ptr<uint8_t[]> map(new uint8_t[size]);
    if (!GetGraphicLoader().LoadReplaceMap(lpszName, map.get(), size)) return nullptr;
    return map;
}
