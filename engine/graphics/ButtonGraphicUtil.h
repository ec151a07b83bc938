// Helpers the buttons and the frame-strip animation share.
#pragma once

#include <cstddef>
#include <cstdint>

class CGDIGraphic;

namespace buttonutil {

// True when a picture of that name is in the picture archives (the primary, then the
// secondary in the extended edition).
bool PictureExists(const char* lpszName);

// Composes the picture once over what the back buffer holds at (x, y): the result,
// opaque, replaces the picture. A picture without an alpha plane is opaque already
// and stays as it is (replacing it by the screen under it would draw nothing).
void ComposeOverBackBuffer(CGDIGraphic& picture, CGDIGraphic& backBuffer, int32_t x, int32_t y);

// Copies at most size - 1 bytes and the terminator, never ending on half of a
// two-byte character.
void CopyCaption(char* lpszDest, size_t nSize, const char* lpszSrc);

// TraceLog with a message written in UTF-8 and reported in code page 932.
void TraceCp932(const char* lpszWhere, const char* lpszUtf8Format, const char* lpszArg);

}  // namespace buttonutil
