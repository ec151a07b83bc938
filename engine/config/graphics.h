// Limits of the picture code that the file formats leave open.
#pragma once
#include <cstdint>

namespace krs::gfxcfg {
// Largest picture side accepted from a file: far beyond any screen the games use,
// small enough that width * height * 4 stays well inside memory.
inline constexpr int32_t kMaxPictureSide = 8192;
// Wipe maps cover the screen; anything larger is refused.
inline constexpr int32_t kMaxWipeMapSide = 4096;
// Working memory the picture loader keeps between loads (packed file bytes and
// decoded planes); more than this is given back after the load that needed it.
// Enough for full-screen pictures, so a run of loads reuses the same pages.
inline constexpr uint32_t kLoaderKeepBytes = 4u << 20;
}  // namespace krs::gfxcfg
