// Window titles: each is the window class name, the caption of the window, of every
// warning box and of every dialog message. At most 23 bytes in CP936.
#pragma once

#include <string_view>

namespace krs::titles {

inline constexpr std::string_view kExtended = "Selvanor ~Ostrelin~";  // Selv_fun
inline constexpr std::string_view kMain = "Selvanor";                 // Selvanor

// Both titles are plain ASCII, so their UTF-8 and CP936 bytes are the same.
inline constexpr size_t kMaxBytes = 23;
static_assert(kExtended.size() <= kMaxBytes && kMain.size() <= kMaxBytes);

}  // namespace krs::titles
