// Gift wallpapers: the extended edition writes each one, in a 640-pixel and a
// 1024-pixel version, as a bitmap file into a folder of the current directory
// (CKRTaskManager::_ExportWallpaper).
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t KR_WALLPAPER_COUNT = 8;
inline constexpr int32_t KR_WALLPAPER_CG_640 = 7230;
inline constexpr int32_t KR_WALLPAPER_CG_1024 = 7810;

// The folder (CP936 bytes).
const std::string& KRWallpaperFolder();
// The engine path (CP936 bytes) of wallpaper n's file: the 640-pixel one, or the
// 1024-pixel one. Empty for a number outside 0 to 7.
std::string KRWallpaperPath(int32_t n, bool b1024);
