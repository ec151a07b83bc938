// The player's scene: composition of background, characters and day picture, the
// message window, slides and scrolls, and the rebuild of a scene and its page from
// the play state after a load or the backlog.
#include <algorithm>
#include <cstring>

#include "engine/audio/AudioManager.h"
#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/Adv.h"
#include "engine/scenario/TextWalk.h"
#include "platform/clock.h"
#include "platform/diag.h"

namespace {
// The values take part in arithmetic: _StartScroll adds one to RS_SCROLL_RIGHT to get the run
// state, and "<= kLeft" is the test for a horizontal scroll. The order must therefore stay that of
// the RS_SCROLL states, and of the bare 0 to 3 the script commands pass.
enum ScrollDirection { kRight = 0, kLeft = 1, kDown = 2, kUp = 3 };
constexpr int32_t kRestoreEffect = 3;
constexpr int32_t kScrollEffect = 3;

// Blends a picture with an alpha plane, copies any other.
void Put(CGDIGraphic& onto, int32_t x, int32_t y, CGDIGraphic& pic, int32_t l, int32_t t, int32_t r, int32_t b) {
    // A picture without bits draws nothing, so an empty slot or day picture can be passed in
    // unchecked. The corners l, t, r, b are inclusive.
    if (pic.m_lpBits) onto.Blt(x, y, &pic, l, t, r, b, 0);
}
void PutWhole(CGDIGraphic& onto, int32_t x, int32_t y, CGDIGraphic& pic) {
    // Inclusive corners: a picture 300 wide runs from 0 to 299.
    Put(onto, x, y, pic, 0, 0, pic.m_nWidth - 1, pic.m_nHeight - 1);
}
}  // namespace

// ---- pictures ----

void CAdv::_LoadCg(CGDIGraphic& picture, int32_t nId) {
    // An id without a name leaves the picture as it is. Callers release it first, so the slot then
    // stays empty instead of showing the previous picture.
    const char* name = m_lpData->GamGetCgRecord(nId);
    if (name && *name) {
        picture.Load(name);
    } else if (!krs::IsExtendedEdition()) {
        // The main game counts an id without a picture as seen.
        m_lpData->GamSetCgSeen(nId);
    }
}

void CAdv::_LoadDay(int32_t nId) {
    const char* name = m_lpData->GamGetDayRecord(nId);
    if (name && *name) m_Day.Load(name);
}

// Loads the pictures for the ids kept in the scene. The background view is left alone, so a
// background that had scrolled comes back at its scrolled place. Nothing is drawn and m_bCompose
// is not set: the caller has to compose afterwards.
void CAdv::_ReloadPictures() {
    const SCENEBLOCK& s = _Scene();
    m_Background.Release();
    if (s.m_wBgId) _LoadCg(m_Background, s.m_wBgId);
    for (int i = 0; i < 3; ++i) {
        m_Chara[i].Release();
        if (s.m_wCharaId[i]) _LoadCg(m_Chara[i], s.m_wCharaId[i]);
    }
    m_Day.Release();
    if (s.m_wDayId) _LoadDay(s.m_wDayId);
}

// ---- composition ----

void CAdv::_ComposeScene() {
    _RemoveLogButton();
    const SCENEBLOCK& s = _Scene();
    if (m_Background.m_lpBits)
        Put(m_Scene, 0, 0, m_Background, s.m_rcBgView[0], s.m_rcBgView[1], s.m_rcBgView[2], s.m_rcBgView[3]);
    else
        m_Scene.Fill(0, 0, 0);
    // The order comes from the play state (a save file): a slot is drawn at most once
    // and values outside the three slots are passed over.
    bool drawn[3] = {false, false, false};
    // Later entries are drawn over earlier ones. With the order {2, 2, 0} the right character is
    // drawn, the repeat is passed over, and the left one goes on top; the centre is not drawn.
    for (uint8_t slot : m_bySlotOrder) {
        if (slot > 2 || drawn[slot]) continue;
        drawn[slot] = true;
        CGDIGraphic& pic = m_Chara[slot];
        if (!pic.m_lpBits) continue;
        // m_nSlotX is the middle of the picture, and its feet stand on the lower edge. A 300 x 400
        // picture at slot x 320 in a scene 480 high goes to (170, 80).
        PutWhole(m_Scene, m_nSlotX[slot] - pic.m_nWidth / 2, m_Scene.m_nHeight - pic.m_nHeight, pic);
    }
    // Last, so that the day picture lies over the characters.
    PutWhole(m_Scene, 0, 0, m_Day);
    // The picture now matches the play state, so the next Update need not compose again.
    m_bCompose = 0;
}

// Starts a page by copying the scene over the message picture, which wipes the old text. While
// m_bResume is set the shading is left to _RedrawPage, which shades once for each frame it meets;
// doing it here too would darken the first box twice.
void CAdv::_DrawMessageWindow() {
    _RemoveLogButton();
    m_Message.BitBlt(0, 0, &m_Scene, 0, 0, m_Scene.m_nWidth - 1, m_Scene.m_nHeight - 1, platform::gfx::kRopCopy);
    if (!m_lpData->m_bResume) _ShadeMessageBox();
    _ShowLogButton();
}

void CAdv::_ShadeMessageBox() {
    if (!m_lpData->m_System.m_byDimWindow) return;
    const auto& box = m_MessageText.m_rcBox;
    // Clipped: a frame near an edge still has its part inside the picture darkened.
    const int32_t l = std::max(box.left - 8, 0), t = std::max(box.top - 8, 0);
    // With a picture 640 wide, a box ending at 636 would reach 643 and is cut to 639.
    const int32_t r = std::min(box.right + 7, m_Message.m_nWidth - 1);
    const int32_t b = std::min(box.bottom + 3, m_Message.m_nHeight - 1);
    // A box wholly outside the picture leaves l > r or t > b, and nothing is darkened.
    if (l <= r && t <= b) m_Message.DarkenRect(l, t, r, b);
    m_bRedraw = 1;
}

// AddTask has to come before _DrawLogButton, which draws only while the button sits in its child
// slot. Callers shade and draw first, so the button is created over the finished message picture.
void CAdv::_ShowLogButton() {
    if (!_HasBacklog()) return;
    m_LogButton.Create("adv_btn_log.cgf", &m_Message);
    AddTask(&m_LogButton, kLogButtonIndex, kLogButtonX, kLogButtonY);
    m_LogButton.m_bEnable = 1;
    m_LogButton.m_nLastX = m_LogButton.m_nLastY = -1;
    _ResetCursor();
    _DrawLogButton(false);
}

void CAdv::_RemoveLogButton() {
    // The slot is compared first, so the call does nothing when the button is not shown;
    // _ComposeScene relies on this.
    if (m_lpChild[kLogButtonIndex] == &m_LogButton) RemoveTask(kLogButtonIndex);
}

void CAdv::_DrawLogButton(bool bHover) {
    if (m_lpChild[kLogButtonIndex] != &m_LogButton) return;
    const auto& rc = m_LogButton.m_rcButton;
    CGDIGraphic& under = m_LogButton.m_Background;
    // The saved ground goes back before the look is drawn. A look with an alpha plane is blended,
    // and would otherwise mix with the look drawn before it.
    if (under.m_lpBits)
        m_Message.BitBlt(rc.left, rc.top, &under, 0, 0, under.m_nWidth - 1, under.m_nHeight - 1,
                         platform::gfx::kRopCopy);
    // Without a loaded hover picture the normal look is used for both cases.
    CGDIGraphic& look = m_LogButton.m_Graphic[bHover && m_LogButton.m_Graphic[1].m_lpBits ? 1 : 0];
    PutWhole(m_Message, rc.left, rc.top, look);
    if (m_lpScreenManager) m_lpScreenManager->Draw(rc.left, rc.top, &m_Message, rc.left, rc.top, rc.right, rc.bottom);
}

// Presents the composed scene and hands control back to the script. _Script_Update and _Quake call
// it directly after setting RS_DRAW, so the picture appears in the same frame. Fast screen or
// skipping replaces any effect by 1, a quake included.
void CAdv::_Run_Draw() {
    _DrawScene();
    const bool plain = m_lpData->m_System.m_byFastScreen || m_bSkip;
    const int32_t effect = plain ? 1 : _Transition(m_nDrawEffect);
    _Present(effect);
    _SetRunState(RS_SCRIPT);
}

// ---- slides ----

int32_t CAdv::SlideStartIndex(bool bFromLeft, int32_t nHome, int32_t w, int32_t nScreenWidth) {
    // Searches from the largest offset inwards, so the first hit is the outermost visible place.
    // With home 160 and width 200 from the left, index 15 gives 160 - 289 + 100 = -29, and index
    // 14 gives 160 - 256 + 100 = 4, so 14 is returned.
    for (int i = kSlideSteps - 1; i >= 0; --i) {
        if (bFromLeft ? nHome - SlideOffset(i) + w / 2 >= 1 : nHome + SlideOffset(i) - w / 2 < nScreenWidth)
            return i;
    }
    // With -1 the slide is over at its first step: coming in, -1 is already below the end 0; going
    // out, 0 is already above the end -1.
    return -1;
}

void CAdv::_StartSlide(int32_t nSlot, bool bIn, bool bFromLeft, int32_t nId) {
    SCENEBLOCK& s = _Scene();
    if (bIn) {
        // The picture must be loaded before the start index is worked out, since that depends on
        // its width.
        _SetChara(nSlot, uint16_t(nId));
    } else if (s.m_wCharaId[nSlot] == 0) {
        return;  // nothing to take away: the next command follows
    }
    const int32_t w = std::max(m_Chara[nSlot].m_nWidth, 0);
    const int32_t home = m_nSlotX[nSlot];
    const int32_t outer = SlideStartIndex(bFromLeft, home, w, m_nWidth);
    m_nSlideSlot = nSlot;
    m_nSlideHome = home;
    // Coming in, the index falls from the outer place to 0; going out, it climbs from 0 to the
    // outer place. The offsets are squares, so the picture moves faster the farther it is from
    // home.
    m_nSlideIndex = bIn ? outer : 0;
    m_nSlideEnd = bIn ? 0 : outer;
    // Due at once, so the _SlideStep call below acts in this same frame.
    m_dwSlideNext = platform::GetTickCount();
    _SetRunState(bIn ? (bFromLeft ? RS_SLIDE_IN_LEFT : RS_SLIDE_IN_RIGHT)
                     : (bFromLeft ? RS_SLIDE_OUT_LEFT : RS_SLIDE_OUT_RIGHT));
    _SlideStep(bIn, bFromLeft);
}

// Makes at most one move per kSlideInterval; frames in between return at once. Coming in from the
// left to home 160 with start index 14, the character stands at -96, -65 and so on to 156, and one
// more step puts it at 160 and ends the slide.
void CAdv::_SlideStep(bool bIn, bool bLeft) {
    const uint32_t now = platform::GetTickCount();
    if (!platform::TickReached(now, m_dwSlideNext)) return;
    const int32_t slot = m_nSlideSlot;
    const bool done = bIn ? m_nSlideIndex < m_nSlideEnd : m_nSlideIndex > m_nSlideEnd;
    if (done || m_bSkip) {
        // The character leaves the play state only when the slide is over. Its picture must be
        // gone before _ComposeScene, or it would reappear at home.
        if (!bIn) {
            _Scene().m_wCharaId[slot] = 0;
            m_Chara[slot].Release();
        }
        // Restored after a slide out as well: the next picture in this slot, and the next slide's
        // home, are taken from m_nSlotX.
        m_nSlotX[slot] = m_nSlideHome;
        _ComposeScene();
        _DrawScene();
        _PlainPresent();
        _SetRunState(RS_SCRIPT);
        return;
    }
    const int32_t offset = SlideOffset(m_nSlideIndex);
    m_nSlotX[slot] = bLeft ? m_nSlideHome - offset : m_nSlideHome + offset;
    m_nSlideIndex += bIn ? -1 : 1;
    _ComposeScene();
    // Straight to the window: the movement is not kept as a dirty rectangle.
    if (m_lpScreenManager) m_lpScreenManager->DrawDirect(0, 0, &m_Scene, 0, 0, m_Scene.m_nWidth - 1, m_Scene.m_nHeight - 1);
    // Counted from now, not from the missed due time, so a late frame delays the slide instead of
    // causing a burst of steps.
    m_dwSlideNext = now + kSlideInterval;
}

void CAdv::_Run_CharaSlideInLeft() { _SlideStep(true, true); }
void CAdv::_Run_CharaSlideInRight() { _SlideStep(true, false); }
void CAdv::_Run_CharaSlideOutLeft() { _SlideStep(false, true); }
void CAdv::_Run_CharaSlideOutRight() { _SlideStep(false, false); }

// ---- scrolls ----

void CAdv::_StartScroll(int nDirection, int32_t nId) {
    SCENEBLOCK& s = _Scene();
    s.m_wBgId = uint16_t(nId);
    m_Background.Release();
    if (nId) _LoadCg(m_Background, nId);
    const int32_t W = m_nWidth, H = m_nHeight;
    // Without a picture the screen size stands in, so there is no distance to cover and the first
    // movement ends the scroll.
    const int32_t w = m_Background.m_lpBits ? m_Background.m_nWidth : W;
    const int32_t h = m_Background.m_lpBits ? m_Background.m_nHeight : H;
    int32_t* v = m_rcScroll;
    switch (nDirection) {
    case kRight: v[0] = 0, v[1] = 0, v[2] = W - 1, v[3] = h - 1; break;
    // Starts at the far right: a picture 1280 wide on a screen 640 wide begins with columns 640 to
    // 1279.
    case kLeft: v[0] = w - W, v[1] = 0, v[2] = w - 1, v[3] = h - 1; break;
    case kDown: v[0] = 0, v[1] = 0, v[2] = w - 1, v[3] = H - 1; break;
    default: v[0] = 0, v[1] = h - H, v[2] = w - 1, v[3] = h - 1; break;
    }
    // The scene holds the starting view until the scroll ends; the moving view lives only in
    // m_rcScroll.
    std::memcpy(s.m_rcBgView, v, sizeof(s.m_rcBgView));
    m_bCompose = 1;
    m_bScrollStarted = 0;
    m_nScrollCount = 0;
    // The step comes from the play state: at least one pixel, at most the picture's
    // extent; a step of 0 completes the scroll at its first movement.
    const int32_t extent = std::max(nDirection <= kLeft ? w : h, 1);
    // Limited while still unsigned, so a huge stored step cannot turn negative in the cast below.
    const uint32_t step = std::min<uint32_t>(uint32_t{s.m_nScrollStep}, uint32_t(extent));
    m_nScrollStep = step == 0 ? 1 : int32_t(step);
    // An upper bound on the moves, counted over the whole extent. For width 1280 and step 8 it is
    // 160, while on a screen 640 wide the edge test already stops after 80.
    m_nScrollLimit = step == 0 ? 0 : extent / int32_t(step);
    if (nDirection == kLeft || nDirection == kUp) m_nScrollStep = -m_nScrollStep;
    _SetRunState(RS_SCROLL_RIGHT + nDirection);
    // This first call only presents the starting view; movement begins with a later frame.
    _ScrollStep(nDirection);
}

void CAdv::_ScrollStep(int nDirection) {
    const uint32_t now = platform::GetTickCount();
    int32_t* v = m_rcScroll;
    if (!m_bScrollStarted) {
        // Only the background is shown while it moves.
        if (m_lpScreenManager) m_lpScreenManager->Draw(0, 0, &m_Background, v[0], v[1], v[2], v[3]);
        _Present(m_bSkip ? 1 : kScrollEffect);
        m_bScrollStarted = 1;
        // The time was read before _Present, so time spent presenting counts towards the first
        // delay.
        m_dwScrollNext = now + _Scene().m_nScrollDelay;
        return;
    }
    if (!platform::TickReached(now, m_dwScrollNext)) return;
    const int32_t W = m_nWidth, H = m_nHeight;
    const int32_t w = m_Background.m_lpBits ? m_Background.m_nWidth : W;
    const int32_t h = m_Background.m_lpBits ? m_Background.m_nHeight : H;
    bool shortOfEnd;
    if (nDirection <= kLeft) {
        v[0] += m_nScrollStep;
        v[2] += m_nScrollStep;
        // Tested after the move. With width 1280, screen 640 and step 300 the left edge goes 300,
        // 600, 900; 900 is past 640, so the scroll finishes. A picture no wider than the screen
        // finishes at its first move.
        shortOfEnd = nDirection == kRight ? v[0] < w - W : v[0] > 0;
    } else {
        v[1] += m_nScrollStep;
        v[3] += m_nScrollStep;
        shortOfEnd = nDirection == kDown ? v[1] < h - H : v[1] > 0;
    }
    if (m_nScrollCount < m_nScrollLimit && shortOfEnd && !m_bSkip) {
        if (m_lpScreenManager) m_lpScreenManager->DrawDirect(0, 0, &m_Background, v[0], v[1], v[2], v[3]);
        ++m_nScrollCount;
        m_dwScrollNext = now + _Scene().m_nScrollDelay;
        return;
    }
    // Sets the exact end position, whether the last step overshot it or skipping cut the scroll
    // short.
    switch (nDirection) {
    case kRight: v[0] = w - W, v[2] = w - 1; break;
    case kLeft: v[0] = 0, v[2] = W - 1; break;
    case kDown: v[1] = h - H, v[3] = h - 1; break;
    default: v[1] = 0, v[3] = H - 1; break;
    }
    // Must precede _ComposeScene, which cuts the background by this view. The characters and the
    // day picture come back with that composition.
    std::memcpy(_Scene().m_rcBgView, v, sizeof(_Scene().m_rcBgView));
    _ComposeScene();
    _DrawScene();
    _PlainPresent();
    _SetRunState(RS_SCRIPT);
}

void CAdv::_Run_ScrollRight() { _ScrollStep(kRight); }
void CAdv::_Run_ScrollLeft() { _ScrollStep(kLeft); }
void CAdv::_Run_ScrollDown() { _ScrollStep(kDown); }
void CAdv::_Run_ScrollUp() { _ScrollStep(kUp); }

// ---- the page in the play state ----

void CAdv::_StorePageLine(bool bFirst, const char* lpszText) {
    SCENEBLOCK& s = _Scene();
    // A first line restarts the page at index 0, and the count written at the end drops the older
    // lines. The limit guards against a larger count in the play state.
    const int n = bFirst ? 0 : std::min<int>(s.m_byPageLines, KR_PAGE_LINES);
    if (n >= KR_PAGE_LINES) {
        // Shown, but a page keeps 25 lines.
        platform::TraceLog("CAdv::_StorePageLine", "page full, line not kept");
        return;
    }
    PAGELINE& line = s.m_PageLine[n];
    const KRTEXTFRAME f = m_MessageText.GetFrame();
    // Opcode 19 or 20, from which _RedrawPage learns whether the page goes on after this line.
    line.wKind = m_Record.wOpcode;
    line.nX = f.nX;
    line.nY = f.nY;
    line.nColumns = f.nColumns;
    line.nRows = f.nRows;
    line.nSize = f.nSize;
    line.nHalf = f.nHalf;
    line.nPitch = f.nPitch;
    line.crText = int32_t(f.crText);
    line.crShadow = int32_t(f.crShadow);
    krtext::CopyText(line.szName, sizeof(line.szName), m_szName);
    // The text is kept with its name tags, cut to the field; _RedrawPage replaces the tags again.
    krtext::CopyText(line.szText, sizeof(line.szText), lpszText);
    s.m_byPageLines = uint8_t(n + 1);
}

bool CAdv::_IsStoredText(const char* lpszRecord, const char* lpszStored) {
    // The record's text is cut the way _StorePageLine cuts it; otherwise a message longer than the
    // field would never match.
    char kept[sizeof(PAGELINE::szText)];
    krtext::CopyText(kept, sizeof(kept), lpszRecord);
    return std::strcmp(kept, lpszStored) == 0;
}

// Replays the kept lines as _Message would have shown them, but finishes each at once without
// typing. Frame, shading and the page-continue flag are rebuilt on the way, so the script can go
// on in the middle of a page.
void CAdv::_RedrawPage() {
    SCENEBLOCK& s = _Scene();
    ADVRECORD current;
    const bool message =
        m_lpSource->Current(current) && (current.wOpcode == 19 || current.wOpcode == 20);
    int32_t prev[6] = {0, 0, 0, 0, 0, 0};
    m_bPageContinue = 0;
    const int lines = std::min<int>(s.m_byPageLines, KR_PAGE_LINES);
    for (int i = 0; i < lines; ++i) {
        const PAGELINE& line = s.m_PageLine[i];
        // Colours and nHalf are not compared: a line that only changes colour keeps the frame and
        // does not shade the box again.
        const int32_t geometry[6] = {line.nX, line.nY, line.nColumns, line.nRows, line.nSize, line.nPitch};
        if (std::equal(geometry, geometry + 6, prev)) {
            // The same frame: a quoted speech that goes on keeps its indent, as it did
            // when it was shown.
            const int32_t bracket = m_MessageText.m_bBracket;
            m_MessageText.UpdateFrame(line.nX, line.nY, line.nColumns, line.nRows, line.nSize, line.nHalf,
                                      line.nPitch, uint32_t(line.crText), uint32_t(line.crShadow));
            m_MessageText.m_bBracket = bracket;
        } else {
            m_MessageText.SetFrameEx(line.nX, line.nY, line.nColumns, line.nRows, line.nSize, line.nHalf,
                                     line.nPitch, uint32_t(line.crText), uint32_t(line.crShadow));
            std::copy(geometry, geometry + 6, prev);
            _ShadeMessageBox();
        }
        char text[krtext::kTextBytes];
        _ReplaceNameTag(line.szText, text, sizeof(text));
        // Follows _Message: kinds 20, 20, 19 become SetText, AddText, AddText, and leave
        // m_bPageContinue clear.
        if (line.wKind == 20) {
            if (m_bPageContinue) {
                m_MessageText.AddText(text);
            } else {
                m_MessageText.SetText(text);
                m_bPageContinue = 1;
            }
        } else {
            if (m_bPageContinue) {
                m_MessageText.AddText(text);
                m_bPageContinue = 0;
            } else {
                m_MessageText.SetText(text);
            }
        }
        _FinishPage();
        // The saved command is the message on show when it is this page's last line;
        // a save made between commands already points past it.
        if (message && i == lines - 1 && _IsStoredText(current.String(0), line.szText)) {
            // Steps past the message so that the script does not show and store it a second time,
            // then waits for a key as before.
            m_lpSource->NextRecord();
            _SetRunState(RS_KEYWAIT);
            return;
        }
    }
}

void CAdv::_Run_Restore() {
    SCENEBLOCK& s = _Scene();
    const int lines = std::min<int>(s.m_byPageLines, KR_PAGE_LINES);
    for (int i = 0; i < lines; ++i) {
        // Lines without a speaker are skipped, so _FormatName is given the names in page order.
        // The name that finally stands is set from the last line further down, and may be empty.
        if (!s.m_PageLine[i].szName[0]) continue;
        krtext::CopyText(m_szName, sizeof(m_szName), s.m_PageLine[i].szName);
        _FormatName();
    }
    // Has to come before _RedrawPage, which may change the state to RS_KEYWAIT.
    _SetRunState(RS_SCRIPT);
    _ReloadPictures();
    _ComposeScene();
    _DrawMessageWindow();
    // _DrawMessageWindow has just put the button up. It is taken off while the page is rebuilt and
    // created again over the finished text.
    _RemoveLogButton();
    _RedrawPage();
    _ShowLogButton();
    krtext::CopyText(m_szName, sizeof(m_szName), lines > 0 ? s.m_PageLine[lines - 1].szName : "");
    _FormatName();
    _DrawMessage();
    _Present(kRestoreEffect);
    if (m_lpAudioManager) {
        // Track 0 and an empty effect name mean that nothing was playing.
        if (s.m_byBgm) m_lpAudioManager->PlayBGM(s.m_byBgm);
        if (s.m_bySubBgm) m_lpAudioManager->PlayBGMSub(s.m_bySubBgm);
        if (s.m_szSeLoop[0]) m_lpAudioManager->PlaySELoop(s.m_szSeLoop);
        if (s.m_szSe2Loop[0]) m_lpAudioManager->PlaySE2Loop(s.m_szSe2Loop);
    }
    // Cleared last, because _DrawMessageWindow above depends on it.
    m_lpData->m_bResume = 0;
}
