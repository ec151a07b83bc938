/*
 * Writes a numbered picture of the game data out as two bitmap files. The number does double duty:
 * added to a base id it finds the picture record, and as an index it gives the name part of the
 * file. The folder is made before the two exports, and a failed export is not reported to the
 * caller.
 */
#include "engine/app/Wallpaper.h"

#include <cstdio>

#include "engine/config/wallpaper.h"
#include "engine/data/GameData.h"
#include "engine/app/TaskManager.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDISaveBMP.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

bool ExportPicture(CGameData* data, int32_t id, const std::string& path) {
    const char* name = data ? data->GamGetCgRecord(id) : nullptr;
    if (!name) return false;
    CGDIGraphic picture;
    if (!GetGraphicLoader().GDILoad(name, &picture)) return false;
    // The writer replaces the file in one step: a failed export keeps the old one.
    const bool written = GetGraphicSaver().GDISaveBMP(path.c_str(), &picture) == 1;
    picture.Release();
    return written;
}

}  // namespace

const std::string& KRWallpaperFolder() {
    static const std::string folder = platform::FromUtf8("赠送壁纸", platform::CodePage::CP936);
    return folder;
}

std::string KRWallpaperPath(int32_t n, bool b1024) {
    if (n < 0 || n >= KR_WALLPAPER_COUNT) return {};
    // The formats are ASCII: their CP932 bytes are these.
    const char* format = b1024 ? "%s\\Selvanor_%s1024.bmp" : "%s\\Selvanor_%s_640.bmp";
    char path[260];
    const int len = std::snprintf(path, sizeof(path), format, KRWallpaperFolder().c_str(),
                                  krs::wallpaper::kNameParts[n]);
    // snprintf returns the length it needed, so 260 or more means a cut path, which would name
    // another file.
    if (len < 0 || static_cast<size_t>(len) >= sizeof(path)) return {};
    return path;
}

void CKRTaskManager::_ExportWallpaper(int32_t n) {
    // The last number, n = 7, reads the records 7237 and 7817.
    if (n < 0 || n >= KR_WALLPAPER_COUNT) return;
    platform::fs::CreateDirectory(KRWallpaperFolder());
    ExportPicture(m_lpData, KR_WALLPAPER_CG_640 + n, KRWallpaperPath(n, false));
    ExportPicture(m_lpData, KR_WALLPAPER_CG_1024 + n, KRWallpaperPath(n, true));
}
