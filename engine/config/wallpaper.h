// The gift wallpapers' file-name parts: one short text per wallpaper number, naming
// the wallpaper's artist (ASCII, so the same bytes in every code page).
#pragma once

namespace krs::wallpaper {

inline constexpr const char* kNameParts[8] = {
    "Amane", "Kiriko", "Nanase", "Tsugumi", "Hotaru", "Sayoko", "Minori", "Yukiha",
};

}  // namespace krs::wallpaper
