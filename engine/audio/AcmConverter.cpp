/*
 * Turns compressed WAVE data into a newly allocated PCM block. Both methods first limit the format
 * block to the bytes the caller holds, then leave the work to platform::audio; ConvertToPcm asks
 * GetConvertedSize first, and that answer fixes the size of the block.
 */
#include "engine/audio/AcmConverter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/convert.h"

namespace {

// With 32 extra bytes announced, 50 held bytes give 50 and 20 held bytes give 20.
size_t FormatBytes(const platform::audio::WaveFormat* lpFormat, size_t held) {
    // The 18-byte block plus the extra bytes it announces, as far as they are held.
    return std::min(sizeof(platform::audio::WaveFormat) + lpFormat->extraSize,
                    std::max(held, sizeof(platform::audio::WaveFormat)));
}

}  // namespace

int64_t CAcmConverter::GetConvertedSize(const platform::audio::WaveFormat* lpFormat, uint32_t dwSrcLength,
                                        size_t nFormatBytes) {
    if (!lpFormat) return -1;
    return platform::audio::ConvertedSize(reinterpret_cast<const uint8_t*>(lpFormat),
                                          FormatBytes(lpFormat, nFormatBytes), dwSrcLength);
}

uint8_t* CAcmConverter::ConvertToPcm(const platform::audio::WaveFormat* lpFormat, uint32_t dwSrcLength,
                                     const uint8_t* lpSrc, uint32_t* lpdwSize, size_t nFormatBytes) {
    if (lpdwSize) *lpdwSize = 0;
    if (!lpFormat || !lpSrc) return nullptr;
    int64_t n = GetConvertedSize(lpFormat, dwSrcLength, nFormatBytes);
    if (n < 0) return nullptr;
    std::vector<uint8_t> out;
    if (!platform::audio::ConvertToPcm(reinterpret_cast<const uint8_t*>(lpFormat),
                                       FormatBytes(lpFormat, nFormatBytes), lpSrc, dwSrcLength, out))
        return nullptr;
    auto* block = new uint8_t[n > 0 ? n : 1]();
    // The converter's output may differ in length from the size worked out before: a surplus is
    // cut off, and a shortfall leaves the zeros from the allocation.
    std::memcpy(block, out.data(), std::min<size_t>(out.size(), static_cast<size_t>(n)));
    if (lpdwSize) *lpdwSize = static_cast<uint32_t>(n);
    return block;
}
