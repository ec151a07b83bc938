// Wipe maps for the screen transitions: one threshold byte per screen pixel.
#pragma once

#include <cstdint>
#include <memory>

// Loads a wipe map made for a screen of nWidth x nHeight pixels into a new buffer of
// nWidth * nHeight bytes. A map of another width, or with fewer rows, is refused as a
// missing one is (nullptr): the wipe indexes it with the screen's row length.
std::unique_ptr<uint8_t[]> LoadWipeMap(const char* lpszName, int32_t nWidth, int32_t nHeight);
