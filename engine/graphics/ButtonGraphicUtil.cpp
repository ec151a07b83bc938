/*
 * Stateless helpers for buttons: probing the picture archives, baking a translucent picture onto
 * the screen beneath it, and handling text that may hold two-byte characters.
 */
#include "engine/graphics/ButtonGraphicUtil.h"

#include <cstring>
#include <string>

#include "engine/config/game_variant.h"
#include "engine/data/FileCtrl.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/codepage.h"
#include "platform/diag.h"

namespace buttonutil {

bool PictureExists(const char* lpszName) {
    if (!lpszName) return false;
    CGraphicLoader& loader = GetGraphicLoader();
    const int archives = krs::IsExtendedEdition() ? 2 : 1;
    for (int i = 0; i < archives; ++i) {
        CFileCtrlArc& arc = loader.Archive(i);
        // An archive that is not bound is skipped, so the loop moves on to the next one instead of
        // ending the search.
        if (arc.IsBound() && arc.Open(lpszName, CFileCtrl::MODE_EXIST)) return true;
    }
    return false;
}

void ComposeOverBackBuffer(CGDIGraphic& picture, CGDIGraphic& backBuffer, int32_t x, int32_t y) {
    if (!picture.m_lpBits || !picture.m_lpAlpha) return;
    const int32_t w = picture.m_nWidth, h = picture.m_nHeight;
    CGDIGraphic canvas;
    if (!canvas.Create(w, h)) return;
    // The screen pixels go in first because the alpha blend needs something to mix with. Corners
    // are inclusive, so x + w - 1 copies w columns.
    canvas.BitBlt(0, 0, &backBuffer, x, y, x + w - 1, y + h - 1, platform::gfx::kRopCopy);
    canvas.AlphaBlt(0, 0, &picture, 0, 0, w - 1, h - 1);
    picture.BitBlt(0, 0, &canvas, 0, 0, w - 1, h - 1, platform::gfx::kRopCopy);
    // With the plane gone, Blt takes its opaque path, and a second call returns at the first
    // check.
    picture.ReleaseAlpha();
}

void CopyCaption(char* lpszDest, size_t nSize, const char* lpszSrc) {
    if (!lpszDest || nSize == 0) return;
    size_t n = 0;
    if (lpszSrc) {
        while (lpszSrc[n] && n + 1 < nSize) {
            const bool lead = platform::IsLeadByte(static_cast<unsigned char>(lpszSrc[n]));
            // A lead byte just before the terminator counts as one byte, so n never steps past the
            // end.
            const size_t len = lead && lpszSrc[n + 1] ? 2 : 1;
            // With nSize 4 and two two-byte characters, the second needs 2 + 2 + 1 = 5 bytes, so
            // the copy stops after the first.
            if (n + len + 1 > nSize) break;
            n += len;
        }
        std::memcpy(lpszDest, lpszSrc, n);
    }
    lpszDest[n] = '\0';
}

void TraceCp932(const char* lpszWhere, const char* lpszUtf8Format, const char* lpszArg) {
    const std::string format = platform::FromUtf8(lpszUtf8Format, platform::CodePage::CP932);
    platform::TraceLog(lpszWhere, format.c_str(), lpszArg ? lpszArg : "");
}

}  // namespace buttonutil
