// The player's task side: start and release, the run states that are not scene
// work, typing, the key wait, choices and input.
#include "engine/scenario/Adv.h"

#include <cstring>

#include "engine/audio/AudioManager.h"
#include "engine/config/game_variant.h"
#include "engine/core/CursorReset.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/MessageLog.h"
#include "engine/scenario/TextWalk.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/ui/events.h"

namespace {
// Start frame of the message text, handed to SetFrame in this order by _SetStartFrame: position,
// columns and rows, glyph size, row pitch.
constexpr int32_t kFrameX = 22, kFrameY = 372, kFrameColumns = 44, kFrameRows = 3, kFrameSize = 26,
                  kFramePitch = 30;
constexpr uint32_t kKeyWaitInterval = 150;
constexpr int32_t kKeyWaitFrame = 24;
constexpr int32_t kStartEffect = 3;
constexpr int32_t kRecallTask = 10;
}  // namespace

// Indexed by m_nRunState, so the order of the entries must follow the RS_ constants. OnFrame calls
// one entry per frame, and a handler does one step and returns instead of waiting. A page goes
// from RS_MESSAGE to RS_KEYWAIT and back to RS_SCRIPT, which fetches the next command; with skip
// on, the key wait is left out.
const CAdv::RunHandler CAdv::s_RunTable[kRunStates] = {
    &CAdv::_Run_Error,
    &CAdv::_Run_Script,
    &CAdv::_Run_Message,
    &CAdv::_Run_KeyWait,
    &CAdv::_Run_SelectText,
    &CAdv::_Run_SelectImage,
    &CAdv::_Run_Restore,
    &CAdv::_Run_Draw,
    nullptr,  // the message window is hidden: input alone goes on
    &CAdv::_Run_CharaSlideInLeft,
    &CAdv::_Run_CharaSlideInRight,
    &CAdv::_Run_CharaSlideOutLeft,
    &CAdv::_Run_CharaSlideOutRight,
    &CAdv::_Run_ScrollRight,
    &CAdv::_Run_ScrollLeft,
    &CAdv::_Run_ScrollDown,
    &CAdv::_Run_ScrollUp,
};

CAdv::CAdv(std::unique_ptr<CAdvSource> lpSource) : m_lpSource(std::move(lpSource)) {
    if (!m_lpSource) m_lpSource = MakeScenarioFileSource();
    _ResetState();
}

CAdv::~CAdv() = default;

// A reference into the game data, not a copy: what is written through it is what a later start
// reads. m_lpData must be set before the first call.
SCENEBLOCK& CAdv::_Scene() { return m_lpData->m_Play.m_Scene; }

// Runs from the constructor and again from OnCreate, so it touches only the task's own members and
// never m_lpData. The state stays RS_ERROR until OnStart picks a real one.
void CAdv::_ResetState() {
    m_nRunState = RS_ERROR;
    m_szName[0] = m_szFormatName[0] = '\0';
    m_bCompose = m_bPageContinue = m_bRedraw = m_bFrameChanged = 0;
    // Due at once, so the first character of a page has no delay to wait out.
    m_dwTypeTimer = platform::GetTickCount();
    m_szVoice[0][0] = m_szVoice[1][0] = '\0';
    m_bSkip = 0;
    m_nKeyWaitX = m_nKeyWaitY = 0;
    m_bSelectArmed = m_nSelected = m_bKeyWaitShown = 0;
    m_nSelectCount = m_nSelectVariable = 0;
    m_dwSlideNext = 0;
    m_nSlideSlot = m_nSlideIndex = m_nSlideEnd = m_nSlideHome = -1;
    m_bScrollStarted = 0;
    std::memset(m_rcScroll, 0, sizeof(m_rcScroll));
    m_dwScrollNext = 0;
    m_nScrollStep = m_nScrollCount = m_nScrollLimit = 0;
    m_Record = ADVRECORD{};
    m_nDrawEffect = 1;
    std::memset(m_bySlotOrder, 0, sizeof(m_bySlotOrder));
    std::memset(m_nSlotX, 0, sizeof(m_nSlotX));
    m_bEnded = 0;
}

int CAdv::OnCreate() {
    _ResetState();
    return 1;
}

void CAdv::_SetStartFrame() {
    m_MessageText.SetFrame(kFrameX, kFrameY, kFrameColumns, kFrameRows, kFrameSize, kFramePitch);
    m_MessageText.m_crText = 0xFFFFFF;
    m_MessageText.m_crShadow = 0x000000;
}

void CAdv::OnStart() {
    CKRTaskGroup::OnStart();
    SCENEBLOCK& s = _Scene();
    // Brings back the three character slots that _ResetState cleared, from the scene as it was
    // stored.
    for (int i = 0; i < 3; ++i) {
        m_bySlotOrder[i] = s.m_bySlotOrder[i];
        m_nSlotX[i] = s.m_wSlotX[i];
    }
    // The archive has to be chosen before Reload looks for the scenario in it.
    m_lpSource->SetArchive(krs::IsExtendedEdition() ? "Scenari2" : "Scenario");
    if (!m_lpSource->Reload(s.m_wScenarioNo)) {
        // With m_bEnded set, OnRelease stops all sound and leaves the stored command index as it
        // is.
        m_bEnded = 1;
        SendEvent(KRE_RESULT, 0, 0);
        return;
    }
    m_lpSource->SeekRecord(s.m_dwCommandIndex);
    m_Scene.Create(m_nWidth, m_nHeight);
    m_Message.Create(m_nWidth, m_nHeight);
    _SetStartFrame();
    // A resumed game has a picture to rebuild, which RS_RESTORE does before the script goes on. A
    // fresh start fades in from a black back buffer instead; its dirty rectangle is inclusive,
    // hence the - 1.
    if (m_lpData->m_bResume) {
        _SetRunState(RS_RESTORE);
    } else {
        if (m_lpScreenManager) {
            m_lpScreenManager->m_BackBuffer.Fill(0, 0, 0);
            m_lpScreenManager->_AddDirtyRect(0, 0, m_nWidth - 1, m_nHeight - 1);
            m_lpScreenManager->StartEffect(kStartEffect);
        }
        _SetRunState(RS_SCRIPT);
    }
    SendEvent(KRE_UPDATE_MENU, 0, 0);
}

// A null entry is a valid state in which nothing runs per frame and only input can lead out.
void CAdv::OnFrame() {
    if (m_nRunState < 0 || m_nRunState >= kRunStates) return;
    const RunHandler run = s_RunTable[m_nRunState];
    if (run) (this->*run)();
}

// _Run_Script stores a command's index before stepping past it. If command 7 is still typing its
// page, the stored index stays 7 and a load shows the page again; if it finished and the state is
// back at RS_SCRIPT, the source stands on 8 and 8 is stored here.
void CAdv::OnRelease() {
    // Between commands the next one is the resume point: a command that completed in
    // this frame must not run a second time after a load.
    if (m_nRunState == RS_SCRIPT && !m_bEnded && m_lpData) _Scene().m_dwCommandIndex = m_lpSource->Index();

    m_Background.Release();
    for (CGDIGraphic& g : m_Chara) g.Release();
    m_Day.Release();
    m_MessageFrame.Release();
    m_NameFrame.Release();
    m_Scene.Release();
    m_Message.Release();
    for (CButtonText& b : m_SelectText) b.OnRelease();
    for (CButtonGraphic& b : m_SelectImage) b.OnRelease();
    m_KeyWait.OnRelease();
    m_LogButton.OnRelease();

    if (!m_lpAudioManager) return;
    if (m_bEnded) {
        m_lpAudioManager->StopAll();
    } else {
        // The main music goes on under the load, save and backlog screens.
        m_lpAudioManager->StopBGMSub();
        m_lpAudioManager->StopSE();
        m_lpAudioManager->StopSE2();
        m_lpAudioManager->StopVoice();
        m_lpAudioManager->StopVoice2();
    }
}

// ---- run states ----

void CAdv::_SetRunState(int32_t n) {
    // The marker is a child task, so it must go whenever the key wait is left, whichever handler
    // or input causes that. Clearing the flag on entry makes _Run_KeyWait show a new marker;
    // change the state through this method or a marker stays behind.
    if (m_nRunState == RS_KEYWAIT && m_bKeyWaitShown) _RemoveKeyWait();
    m_nRunState = n;
    if (n == RS_KEYWAIT) m_bKeyWaitShown = 0;
}

void CAdv::_Run_Error() {
    const std::string text = platform::FromUtf8("事件执行状态异常\n强制结束", platform::CodePage::CP936);
    platform::TraceLog("CAdv::_Run_Error", "%s", text.c_str());
    m_bEnded = 1;
    SendEvent(KRE_QUIT, 0, 0);
}

// Runs at most one command per frame. Without a current record it returns with nothing changed and
// asks again next frame.
void CAdv::_Run_Script() {
    if (!m_lpSource->Current(m_Record)) return;
    _Scene().m_dwCommandIndex = m_lpSource->Index();
    // Steps on before the command runs, so a handler that moves the source itself is not pushed
    // one record further afterwards.
    m_lpSource->NextRecord();
    if (m_Record.wOpcode >= kCommands) return;  // does nothing
    const CommandHandler command = s_CommandTable[m_Record.wOpcode];
    (this->*command)();
}

// Three speeds: skip completes the page, drops its voices and goes straight on; fast text
// completes it but still plays the voices and waits for a key; otherwise one character is typed
// whenever the timer is due.
void CAdv::_Run_Message() {
    if (m_bSkip) {
        _FinishPage();
        m_szVoice[0][0] = m_szVoice[1][0] = '\0';
        _SetRunState(RS_SCRIPT);
        return;
    }
    if (m_lpData->m_System.m_byFastText && m_lpData->GamIsScenarioSeen(_Scene().m_wScenarioNo)) {
        _FinishPage();
        _PlayMessageVoice();
        _SetRunState(RS_KEYWAIT);
        return;
    }
    const uint32_t now = platform::GetTickCount();
    if (!platform::TickReached(now, m_dwTypeTimer)) return;
    // Counted from now, not from the missed due time, so a late frame delays the text rather than
    // causing a burst. A speed of 0 gives one character per frame.
    m_dwTypeTimer = now + m_lpData->m_System.m_wTextSpeed;
    if (_TypeChar()) {
        const auto& f = m_MessageText;
        // Read after _TypeChar, when they still hold the place of the character just drawn. Only
        // its cell is copied, with 2 pixels around it: at x = 100 and size 26 that is columns 98
        // to 128.
        const int32_t x = f.m_nCharX, y = f.m_nCharY;
        if (m_lpScreenManager) {
            // The first character after a change of the whole window needs the full message
            // picture on the screen; later ones only their cell.
            if (m_bRedraw) {
                _DrawMessage();
                m_bRedraw = 0;
            } else {
                m_lpScreenManager->Draw(x - 2, y - 2, &m_Message, x - 2, y - 2, x + f.m_nSize + 2, y + f.m_nSize + 2);
            }
        }
        _PlainPresent();
        // Called for each character, but the names are emptied once played, so the voice starts
        // with the first one only.
        _PlayMessageVoice();
    } else {
        _SetRunState(RS_KEYWAIT);
    }
}

// Draws the next character into m_Message alone; showing it is left to the caller. At the end of
// the text it returns false and keeps the end position, where the key-wait marker will stand.
bool CAdv::_TypeChar() {
    const char* ch = m_MessageText.NextChar();
    KRCopyField(m_Message.m_szFace, m_lpData->m_System.m_szFontName);
    if (!ch || !*ch) {
        m_nKeyWaitX = m_MessageText.m_nCharX;
        m_nKeyWaitY = m_MessageText.m_nCharY;
        return false;
    }
    // The remainder keeps the style within 0..5: a stored 7 draws as 1.
    m_Message.TextOutStyle(m_lpData->m_System.m_byTextStyle % 6, m_MessageText.m_nCharX, m_MessageText.m_nCharY, ch,
                           m_MessageText.m_nSize, m_MessageText.m_crText, m_MessageText.m_crShadow);
    return true;
}

// Types the rest of the page off screen and presents it once. On a page that is already complete
// it only draws it again.
void CAdv::_FinishPage() {
    while (_TypeChar()) {
    }
    m_bRedraw = 0;
    _DrawMessage();
    _PlainPresent();
}

void CAdv::_PlayMessageVoice() {
    if (!m_lpAudioManager) return;
    if (m_szVoice[0][0]) {
        m_lpAudioManager->PlayVoice(m_szVoice[0]);
        m_szVoice[0][0] = '\0';
    }
    if (m_szVoice[1][0]) {
        m_lpAudioManager->PlayVoice2(m_szVoice[1]);
        m_szVoice[1][0] = '\0';
    }
}

// The first frame shows the marker and later ones look at the skip flag, so even with skip on the
// marker is up for a frame. Without skip, _Advance leaves this state.
void CAdv::_Run_KeyWait() {
    if (!m_bKeyWaitShown) {
        _ShowKeyWait();
        m_bKeyWaitShown = 1;
    } else if (m_bSkip) {
        _SetRunState(RS_SCRIPT);
    }
}

void CAdv::_ShowKeyWait() { _StartKeyWait("adv_key_wait.cgf", m_nKeyWaitX, m_nKeyWaitY); }

void CAdv::_StartKeyWait(const char* lpszName, int32_t x, int32_t y) {
    m_KeyWait.Create(lpszName, kKeyWaitFrame, kKeyWaitFrame);
    AddTask(&m_KeyWait, kKeyWaitIndex, x, y);
    m_KeyWait.SetInterval(kKeyWaitInterval);
    m_KeyWait.Start();
}

void CAdv::_RemoveKeyWait() {
    RemoveTask(kKeyWaitIndex);
    m_KeyWait.Stop();
    m_KeyWait.OnRelease();
}

// The first call arms the buttons and returns; later calls wait for m_nSelected, which
// OnReceiveEvent sets from the clicked button. Resetting it while arming drops a click that came
// before the choice was ready.
void CAdv::_Run_SelectText() {
    if (!m_bSelectArmed) {
        for (int i = 0; i < m_nSelectCount; ++i) {
            m_SelectText[i].m_bEnable = 1;
            m_SelectText[i].m_nLastX = m_SelectText[i].m_nLastY = -1;
        }
        _ResetCursor();
        m_nSelected = 0;
        m_bSelectArmed = 1;
        return;
    }
    // Choices count from 1, since button i is child i + 1. With three choices a click on the
    // second stores 2 in the variable; a number above the count is ignored and the wait goes on.
    if (m_nSelected < 1 || m_nSelected > m_nSelectCount) return;
    for (int i = 0; i < m_nSelectCount; ++i) {
        RemoveTask(i + 1);
        m_SelectText[i].OnRelease();
    }
    m_lpData->GamSetVariable(m_nSelectVariable, m_nSelected);
    _DrawMessageWindow();
    _SetRunState(RS_SCRIPT);
}

void CAdv::_Run_SelectImage() {
    if (!m_bSelectArmed) {
        for (int i = 0; i < m_nSelectCount; ++i) {
            m_SelectImage[i].m_bEnable = 1;
            m_SelectImage[i].m_nLastX = m_SelectImage[i].m_nLastY = -1;
        }
        _ResetCursor();
        m_nSelected = 0;
        m_bSelectArmed = 1;
        return;
    }
    // Only a button that was made can be chosen (a malformed string makes none).
    if (m_nSelected < 1 || m_nSelected > m_nSelectCount || m_lpChild[m_nSelected] != &m_SelectImage[m_nSelected - 1])
        return;
    for (int i = 0; i < m_nSelectCount; ++i) {
        // A button that was never made has no child entry, so the slot is checked before it is
        // emptied.
        if (m_lpChild[i + 1] == &m_SelectImage[i]) RemoveTask(i + 1);
        m_SelectImage[i].OnRelease();
    }
    m_lpData->GamSetVariable(m_nSelectVariable, m_nSelected);
    _DrawMessageWindow();
    _SetRunState(RS_SCRIPT);
}

// ---- presentation ----

void CAdv::_Present(int32_t nEffect) {
    if (m_lpScreenManager) m_lpScreenManager->StartEffect(nEffect);
}

void CAdv::_PlainPresent() { _Present(1); }

// With a table of 10, effect 20 becomes 1 and 13 stays 13. Without a screen manager the size
// counts as 1 and every effect becomes 1. The size test comes first to keep a zero out of the
// modulo.
int32_t CAdv::_Transition(int32_t nEffect) const {
    // A number that is 0 modulo the table would end the transition without showing anything.
    const int32_t size = m_lpScreenManager ? m_lpScreenManager->EffectTableSize() : 1;
    return size > 0 && nEffect % size == 0 ? 1 : nEffect;
}

void CAdv::_DrawScene() {
    if (m_lpScreenManager) m_lpScreenManager->Draw(0, 0, &m_Scene, 0, 0, m_Scene.m_nWidth - 1, m_Scene.m_nHeight - 1);
}

void CAdv::_DrawMessage() {
    if (m_lpScreenManager)
        m_lpScreenManager->Draw(0, 0, &m_Message, 0, 0, m_Message.m_nWidth - 1, m_Message.m_nHeight - 1);
}

void CAdv::_ResetCursor() { KRResetCursor(); }

void CAdv::_ReplaceNameTag(const char* lpszSrc, char* lpszDest, size_t nSize) const {
    krtext::ReplaceNameTags(lpszDest, nSize, lpszSrc ? lpszSrc : "", m_lpData->m_System);
}

// ---- input ----

void CAdv::_StopVoices() {
    if (!m_lpAudioManager) return;
    m_lpAudioManager->StopVoice();
    m_lpAudioManager->StopVoice2();
}

void CAdv::_SkipOn() {
    m_bSkip = 1;
    if (!m_lpAudioManager) return;
    // Looping effects are part of the scene; one-shots would only pile up.
    if (!m_lpAudioManager->GetChannel(CAudioManager::CH_SE).loop) m_lpAudioManager->StopSE();
    if (!m_lpAudioManager->GetChannel(CAudioManager::CH_SE2).loop) m_lpAudioManager->StopSE2();
    _StopVoices();
}

// Any advance ends skip mode. During typing the first press completes the page and the next one
// goes on. The choice states fall to the default, so a choice cannot be passed over this way.
void CAdv::_Advance() {
    m_bSkip = 0;
    _StopVoices();
    switch (m_nRunState) {
    case RS_MESSAGE:
        _FinishPage();
        _SetRunState(RS_KEYWAIT);
        break;
    case RS_KEYWAIT:
        _SetRunState(RS_SCRIPT);
        break;
    case RS_HIDDEN:
        _DrawMessage();
        _PlainPresent();
        _SetRunState(RS_KEYWAIT);
        break;
    case RS_SCROLL_RIGHT:
    case RS_SCROLL_LEFT:
    case RS_SCROLL_DOWN:
    case RS_SCROLL_UP:
        // Lowers the limit to the steps already made, leaving the scroll none to go.
        m_nScrollLimit = m_nScrollCount;
        break;
    default:
        break;
    }
}

// The window can be hidden only from the key wait; during typing the first press just completes
// the page.
void CAdv::_ToggleWindow() {
    m_bSkip = 0;
    _StopVoices();
    switch (m_nRunState) {
    case RS_MESSAGE:
        _FinishPage();
        _SetRunState(RS_KEYWAIT);
        break;
    case RS_KEYWAIT:
        // The state changes before the scene is drawn, because leaving RS_KEYWAIT takes the marker
        // away. Coming back enters RS_KEYWAIT anew, which shows it again.
        _SetRunState(RS_HIDDEN);
        _DrawScene();
        _PlainPresent();
        break;
    case RS_HIDDEN:
        _DrawMessage();
        _PlainPresent();
        _SetRunState(RS_KEYWAIT);
        break;
    case RS_SCROLL_RIGHT:
    case RS_SCROLL_LEFT:
    case RS_SCROLL_DOWN:
    case RS_SCROLL_UP:
        m_nScrollLimit = m_nScrollCount;
        break;
    default:
        break;
    }
}

void CAdv::_OpenBacklog(bool bDirect) {
    // As this is not RS_SCRIPT, OnRelease keeps the stored index on the command that put up the
    // page.
    _SetRunState(RS_HIDDEN);
    // The window keeps the page while the back buffer gets the scene alone, which the
    // backlog darkens and shows behind the log.
    if (bDirect && m_lpScreenManager)
        m_lpScreenManager->DrawDirect(0, 0, &m_Message, 0, 0, m_Message.m_nWidth - 1, m_Message.m_nHeight - 1);
    _DrawScene();
    SendEvent(KRE_RESULT, 4, 0);
}

void CAdv::OnKeyDown(KRWPARAM wParam, KRLPARAM) {
    if (wParam == platform::ui::kVkControl) _SkipOn();
}

void CAdv::OnKeyUp(KRWPARAM wParam, KRLPARAM) {
    switch (wParam) {
    case platform::ui::kVkControl:
        m_bSkip = 0;
        break;
    case platform::ui::kVkReturn:
    case platform::ui::kVkSpace:
        _Advance();
        break;
    case platform::ui::kVkEscape:
        _ToggleWindow();
        break;
    case platform::ui::kVkF6:
        // F6 needs no holding: skip then lasts until an advance, a window toggle, a Ctrl release
        // or deactivation ends it. It works only in a scenario already seen.
        if (m_lpData->GamIsScenarioSeen(m_lpData->m_nLoadedScenario)) _SkipOn();
        break;
    default:
        break;
    }
}

void CAdv::OnLButtonUp(KRWPARAM, int x, int y) {
    // The log button reports its own click as an event; without this test the same click would
    // also advance the text. The edges belong to the button.
    if (m_lpChild[kLogButtonIndex] == &m_LogButton) {
        const auto& rc = m_LogButton.m_rcButton;
        if (x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom) return;
    }
    _Advance();
}

void CAdv::OnRButtonUp(KRWPARAM, int, int) { _ToggleWindow(); }

void CAdv::OnMouseWheel(KRWPARAM wParam, int, int) {
    if (!_HasBacklog()) return;
    if (m_lpData->m_nLastSender == kRecallTask) return;
    // Relies on RS_MESSAGE, RS_KEYWAIT and RS_SELECT_TEXT being consecutive, as in the run table;
    // image choices lie just outside the range.
    if (m_nRunState < RS_MESSAGE || m_nRunState > RS_SELECT_TEXT) return;
    if (platform::ui::WheelDelta(wParam) < 0) return;
    _OpenBacklog(true);
}

void CAdv::OnReceiveEvent(KREVENT event) {
    // A Ctrl released while another window has the focus may never reach OnKeyUp, which would
    // leave skip on.
    if (event.nCode == KRE_DEACTIVATE) {
        m_bSkip = 0;
        return;
    }
    const bool backlogState = m_nRunState >= RS_MESSAGE && m_nRunState <= RS_SELECT_TEXT;
    if (event.nCode == KRE_BUTTON_CLICK) {
        // Taken in any state, as only the armed choice states read it. kLogButtonIndex has to lie
        // outside 1..kImageChoices, or its click would count as a choice.
        if (event.nSender >= 1 && event.nSender <= kImageChoices)
            m_nSelected = event.nSender;
        else if (event.nSender == kLogButtonIndex && backlogState && _HasBacklog())
            _OpenBacklog(false);
    } else if (event.nSender == kLogButtonIndex && backlogState) {
        if (event.nCode == KRE_BUTTON_ENTER)
            _DrawLogButton(true);
        else if (event.nCode == KRE_BUTTON_LEAVE)
            _DrawLogButton(false);
    }
}

// Several task ids per game lead to the same class; the creator ignores the id it is given and
// returns a new object that the receiver has to own.
void CAdv::Register() {
    CKRTaskFactory& factory = GetTaskFactory();
    auto make = [](int32_t) -> CKRTaskGroup* { return new CAdv; };
    for (int32_t id : {16, 17, 18}) factory.Register(krs::Game::Extended, id, make);
    for (int32_t id : {13, 14}) factory.Register(krs::Game::Main, id, make);
}
