// The player's command set: one handler per opcode 0 to 75.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/AudioManager.h"
#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/Adv.h"
#include "engine/scenario/MessageLog.h"
#include "engine/scenario/TextWalk.h"
#include "platform/clock.h"
#include "platform/diag.h"

namespace {

// Text-choice rows by count: first y and step (1 choice uses the row of 2).
struct ChoiceRows {
    int32_t y, step;
};
constexpr ChoiceRows kChoiceRows[3] = {{80, 100}, {50, 80}, {40, 70}};
constexpr int32_t kChoiceSize = 28;
constexpr int32_t kChoiceStyle = 5;
constexpr uint32_t kChoiceColour = 0xFFFFFF;
constexpr uint32_t kChoiceHover = 0x0069FF;
constexpr int32_t kChoiceEffect = 2;
constexpr int32_t kQuakeEffect = 10;
constexpr size_t kEntryName = 23;  // archive entry names

// The music commands' operand lives in one byte of the scene.
bool TrackFits(uint16_t a) {
    // A track over 255 is refused altogether. Cut to a byte, 300 would be kept as 44, and a
    // restored scene would play a different track.
    if (a <= 255) return true;
    platform::TraceLog("CAdv::_Script_Music", "track %u out of range", unsigned(a));
    return false;
}

}  // namespace

// Parses "x,y,name" of a picture choice into a button name; false when malformed.
static bool ParseImageChoice(const char* s, int32_t& x, int32_t& y, std::string& name) {
    // "120,80,door" gives x 120, y 80 and the name "door.cgf". Everything after the second comma
    // belongs to the name.
    const char* c1 = std::strchr(s, ',');
    if (!c1) return false;
    const char* c2 = std::strchr(c1 + 1, ',');
    if (!c2 || c2[1] == '\0') return false;
    char* end = nullptr;
    const long lx = std::strtol(s, &end, 10);
    // The number must end exactly at the comma and have at least one digit, so "12a,5,door" and
    // ",5,door" are both refused.
    if (end != c1 || end == s) return false;
    const long ly = std::strtol(c1 + 1, &end, 10);
    if (end != c2 || end == c1 + 1) return false;
    if (lx < -32768 || lx > 32767 || ly < -32768 || ly > 32767) return false;
    name = std::string(c2 + 1) + ".cgf";
    // The extension counts towards the limit, which leaves 19 characters for the name in the
    // script.
    if (name.size() > kEntryName) return false;
    x = int32_t(lx);
    y = int32_t(ly);
    return true;
}

// The position in this table is the opcode, so an entry may not be moved, inserted or removed.
// Some numbers are also written out elsewhere: 13 to 17 in Arith, 19 and 20 in _RedrawPage.
const CAdv::CommandHandler CAdv::s_CommandTable[kCommands] = {
    &CAdv::_Script_End,
    &CAdv::_Script_SetTitle,
    &CAdv::_Script_SetChainScenario,
    &CAdv::_Script_ClearNext,
    &CAdv::_Script_SetNextScenario,
    &CAdv::_Script_SetNextEvent,
    &CAdv::_Script_IfFlag,
    &CAdv::_Script_IfVar,
    &CAdv::_Script_SelectText,
    &CAdv::_Script_SelectImage,
    &CAdv::_Script_FlagOn,
    &CAdv::_Script_FlagOff,
    &CAdv::_Script_FlagRandom,
    &CAdv::_Script_VarSet,
    &CAdv::_Script_VarAdd,
    &CAdv::_Script_VarSub,
    &CAdv::_Script_VarMul,
    &CAdv::_Script_VarDiv,
    &CAdv::_Script_VarRandom,
    &CAdv::_Script_Message,
    &CAdv::_Script_MessageContinue,
    &CAdv::_Script_SetName,
    &CAdv::_Script_SetTextArea,
    &CAdv::_Script_SetTextColor,
    &CAdv::_Script_Update,
    &CAdv::_Script_CharaL,
    &CAdv::_Script_CharaC,
    &CAdv::_Script_CharaR,
    &CAdv::_Script_CharaClearL,
    &CAdv::_Script_CharaClearC,
    &CAdv::_Script_CharaClearR,
    &CAdv::_Script_CharaClearAll,
    &CAdv::_Script_CharaSlideInLeftL,
    &CAdv::_Script_CharaSlideInLeftC,
    &CAdv::_Script_CharaSlideInLeftR,
    &CAdv::_Script_CharaSlideInRightL,
    &CAdv::_Script_CharaSlideInRightC,
    &CAdv::_Script_CharaSlideInRightR,
    &CAdv::_Script_CharaSlideOutLeftL,
    &CAdv::_Script_CharaSlideOutLeftC,
    &CAdv::_Script_CharaSlideOutLeftR,
    &CAdv::_Script_CharaSlideOutRightL,
    &CAdv::_Script_CharaSlideOutRightC,
    &CAdv::_Script_CharaSlideOutRightR,
    &CAdv::_Script_Bg,
    &CAdv::_Script_BgClear,
    &CAdv::_Script_Day,
    &CAdv::_Script_DayClear,
    &CAdv::_Script_BgScrollRight,
    &CAdv::_Script_BgScrollLeft,
    &CAdv::_Script_BgScrollDown,
    &CAdv::_Script_BgScrollUp,
    &CAdv::_Script_SetScroll,
    &CAdv::_Script_Quake,
    &CAdv::_Script_QuakeHorizontal,
    &CAdv::_Script_QuakeVertical,
    &CAdv::_Script_SetMediaCD,
    &CAdv::_Script_SetMediaWave,
    &CAdv::_Script_PlayBGM,
    &CAdv::_Script_PlayBGMSub,
    &CAdv::_Script_PlayBGMNonLoop,
    &CAdv::_Script_PlayBGMNonLoopSub,
    &CAdv::_Script_StopBGM,
    &CAdv::_Script_StopBGMSub,
    &CAdv::_Script_PlayFadeInBGM,
    &CAdv::_Script_PlayFadeInBGMSub,
    &CAdv::_Script_StopFadeOutBGM,
    &CAdv::_Script_StopFadeOutBGMSub,
    &CAdv::_Script_PlaySE,
    &CAdv::_Script_PlaySE2,
    &CAdv::_Script_PlaySELoop,
    &CAdv::_Script_PlaySE2Loop,
    &CAdv::_Script_StopSE,
    &CAdv::_Script_StopSE2,
    &CAdv::_Script_SetVoice,
    &CAdv::_Script_SetVoice2,
};

// ---- pure rules ----

bool CAdv::Compare(int8_t chCompare, int32_t v, int32_t value) {
    switch (chCompare) {
    case 1: return v == value;
    case 2: return v != value;
    case 3: return v <= value;
    case 4: return v >= value;
    case 5: return v < value;
    case 6: return v > value;
    // In _Script_IfVar an unknown comparison therefore counts as failed and takes the jump.
    default: return false;
    }
}

int32_t CAdv::Arith(int nOpcode, int32_t nVariable, int32_t nValue) {
    // Wrapping 32-bit arithmetic, done unsigned so that overflow is defined.
    const uint32_t v = uint32_t(nVariable), w = uint32_t(nValue);
    switch (nOpcode) {
    case 13: return nValue;
    // 2147483647 + 1 wraps to -2147483648.
    case 14: return int32_t(v + w);
    case 15: return int32_t(v - w);
    case 16: return int32_t(v * w);
    case 17:
        if (nValue == 0) return nVariable;
        // Handled apart, because this quotient does not fit in 32 bits and the signed division
        // would be undefined.
        if (nVariable == INT32_MIN && nValue == -1) return INT32_MIN;  // the wrapped quotient
        // Rounds towards zero: -7 / 2 gives -3.
        return nVariable / nValue;
    default: return nVariable;
    }
}

uint32_t CAdv::RandomBelow(double r, uint32_t c) {
    // Written as a negated test so that a NaN also ends here.
    if (!(r > 0.0)) return 0;
    if (r >= 1.0) return c;
    // For r below 1 the result lies in 0 to c - 1: r 0.5 and c 5 give 2. A c of 0 gives 0.
    const double v = std::floor(r * double(c));
    return v >= double(c) ? c : uint32_t(v);
}

// ---- flow ----

void CAdv::_Script_End() {
    // Looks for a successor in a fixed order: ending, next scenario, chained scenario, none. All
    // of them report KRE_RESULT and set m_bEnded except a chain that loads, which carries on
    // inside this player.
    SCENEBLOCK& s = _Scene();
    // Marked before the branches below put another number into m_wScenarioNo.
    m_lpData->GamSetScenarioSeen(s.m_wScenarioNo);
    if (const uint16_t e = s.m_wEndingNo) {
        // Only endings 1 to 31 have a bit; the replays' larger codes must not mark one.
        if (e >= 1 && e <= 31) m_lpData->GamSetEndingSeen(e);
        // Cleared once used, so that it cannot take effect again at a later end.
        s.m_wEndingNo = 0;
        m_bEnded = 1;
        // The first argument tells how the story ended: 3 with an ending, 2 with a next scenario,
        // 1 without a successor.
        SendEvent(KRE_RESULT, 3, e);
        return;
    }
    if (const uint16_t n = s.m_wNextScenario) {
        // The play state already names the next scenario when the event goes out.
        s.m_wScenarioNo = n;
        s.m_wNextScenario = 0;
        m_bEnded = 1;
        SendEvent(KRE_RESULT, 2, n);
        return;
    }
    if (const uint16_t k = s.m_wChainScenario) {
        s.m_wChainScenario = 0;
        if (!m_lpSource->Load(k)) {
            // Nothing to go on with: the story ends as one without a successor.
            platform::TraceLog("CAdv::_Script_End", "chained scenario %u cannot be loaded", unsigned(k));
            m_bEnded = 1;
            SendEvent(KRE_RESULT, 1, s.m_wScenarioNo);
            return;
        }
        // Only after a successful load; on failure the event above still reports the scenario that
        // was played.
        s.m_wScenarioNo = k;
        // Skipping goes on through scenarios already seen and stops at the first unseen one.
        if (!m_lpData->GamIsScenarioSeen(k)) m_bSkip = 0;
        SendEvent(KRE_UPDATE_MENU, 0, 0);
        return;
    }
    m_bEnded = 1;
    SendEvent(KRE_RESULT, 1, s.m_wScenarioNo);
}

void CAdv::_Script_SetTitle() { krtext::CopyText(_Scene().m_szTitle, sizeof(_Scene().m_szTitle), m_Record.String(0)); }

// Choosing one kind of successor drops the others, so _Script_End finds only the latest choice.
void CAdv::_Script_SetChainScenario() {
    SCENEBLOCK& s = _Scene();
    s.m_wChainScenario = m_Record.a;
    s.m_wNextScenario = 0;
    s.m_wEndingNo = 0;
}

// An ending number that has been set stays in force.
void CAdv::_Script_ClearNext() {
    _Scene().m_wChainScenario = 0;
    _Scene().m_wNextScenario = 0;
}

void CAdv::_Script_SetNextScenario() {
    SCENEBLOCK& s = _Scene();
    s.m_wChainScenario = 0;
    s.m_wNextScenario = m_Record.a;
    s.m_wEndingNo = 0;
}

// A next scenario set earlier is not cleared, but _Script_End tests the ending first.
void CAdv::_Script_SetNextEvent() {
    _Scene().m_wChainScenario = 0;
    _Scene().m_wEndingNo = m_Record.a;
}

void CAdv::_Script_IfFlag() {
    // The jump is taken when the flag is not set; with the flag set the records that follow run.
    if (!m_lpData->GamIsGameFlag(m_Record.a)) m_lpSource->SeekOffset(m_Record.dwJump);
}

int32_t CAdv::_Value() const {
    // With b equal to 1, c is the number of a variable to read; otherwise c is the value itself.
    // The cast makes 0xFFFFFFFF mean -1.
    return m_Record.b == 1 ? m_lpData->GamGetVariable(int32_t(m_Record.c)) : int32_t(m_Record.c);
}

void CAdv::_Script_IfVar() {
    // As with _Script_IfFlag, a failed test jumps. Comparison 4 with a variable of 5 and a value
    // of 3 holds, so the next record runs.
    if (!Compare(m_Record.chCompare, m_lpData->GamGetVariable(m_Record.a), _Value()))
        m_lpSource->SeekOffset(m_Record.dwJump);
}

// ---- choices ----

void CAdv::_Script_SelectText() {
    // The smallest of the record's count, the strings it really has and the buttons available.
    const int n = std::min<int>({m_Record.a, int(m_Record.strings.size()), kTextChoices});
    if (n <= 0) {
        platform::TraceLog("CAdv::_Script_SelectText", "no captions");
        // The run state is left alone, so no choice is waited for.
        return;
    }
    // Three captions use the second row, at y 50, 130 and 210. A single caption uses the first, at
    // y 80.
    const ChoiceRows rows = kChoiceRows[n < 2 ? 0 : n - 2];
    for (int i = 0; i < n; ++i) {
        CButtonText& b = m_SelectText[i];
        b.Create(_TextChoicePicture(), m_Record.String(size_t(i)), kChoiceSize, kChoiceStyle, kChoiceColour,
                 kChoiceHover);
        // Child indices start at 1. The picture choices reach at most 8, which keeps both kinds
        // clear of the key-wait cursor at 9 and the log button at 10. Each caption is centred by
        // its own width.
        AddTask(&b, i + 1, (m_nWidth - b.m_nWidth) / 2, rows.y + rows.step * i);
    }
    m_nSelectCount = n;
    _StartChoice(RS_SELECT_TEXT);
}

void CAdv::_Script_SelectImage() {
    const int n = std::min<int>({m_Record.a, int(m_Record.strings.size()), kImageChoices});
    int made = 0;
    for (int i = 0; i < n; ++i) {
        int32_t x = 0, y = 0;
        std::string name;
        if (!ParseImageChoice(m_Record.String(size_t(i)), x, y, name)) {
            platform::TraceLog("CAdv::_Script_SelectImage", "choice %d malformed", i + 1);
            // The index is left empty, so the later buttons keep the numbers they have in the
            // record.
            continue;
        }
        m_SelectImage[i].Create(name.c_str());
        AddTask(&m_SelectImage[i], i + 1, x, y);
        ++made;
    }
    if (made == 0) {
        platform::TraceLog("CAdv::_Script_SelectImage", "no buttons");
        return;
    }
    // The record's count, not the number made: when the second of three is malformed, the last
    // button still sits at index 3.
    m_nSelectCount = n;
    _StartChoice(RS_SELECT_IMAGE);
}

// Common end of both choice commands; the buttons must already be child tasks. Operand b names the
// variable for the answer, and the selection left from an earlier choice is cleared. Skipping is
// switched off, so it does not carry on past the choice.
void CAdv::_StartChoice(int32_t nState) {
    m_nSelectVariable = m_Record.b;
    m_nSelected = 0;
    m_bSelectArmed = 0;
    m_bSkip = 0;
    _Present(kChoiceEffect);
    _SetRunState(nState);
}

// ---- flags and variables ----

void CAdv::_Script_FlagOn() { m_lpData->GamSetGameFlag(m_Record.a); }
void CAdv::_Script_FlagOff() { m_lpData->GamResetGameFlag(m_Record.a); }

void CAdv::_Script_FlagRandom() {
    const double v = m_Random.NextDouble() * 2147483647.0;
    // The low bit of the scaled number decides: 0.5 gives 1073741823, which is odd, so the flag is
    // set. An even number resets it, so the flag is written in both cases.
    if (uint32_t(v) & 1)
        m_lpData->GamSetGameFlag(m_Record.a);
    else
        m_lpData->GamResetGameFlag(m_Record.a);
}

void CAdv::_VarOp() {
    // The opcode itself selects the operation in Arith, which is why the five commands below can
    // share this body.
    m_lpData->GamSetVariable(m_Record.a, Arith(m_Record.wOpcode, m_lpData->GamGetVariable(m_Record.a), _Value()));
}

void CAdv::_Script_VarSet() { _VarOp(); }
void CAdv::_Script_VarAdd() { _VarOp(); }
void CAdv::_Script_VarSub() { _VarOp(); }
void CAdv::_Script_VarMul() { _VarOp(); }
void CAdv::_Script_VarDiv() { _VarOp(); }

void CAdv::_Script_VarRandom() {
    // Operand c is the bound: 6 gives 0 to 5 for a random number below 1.
    m_lpData->GamSetVariable(m_Record.a, int32_t(RandomBelow(m_Random.NextDouble(), m_Record.c)));
}

// ---- text ----

void CAdv::_Message(bool bContinue) {
    // The raw text, name tags included, goes to the log and the page line; only the copy for the
    // screen has the tags replaced.
    const char* raw = m_Record.String(0);
    if (m_lpMessageLog) m_lpMessageLog->AddText(raw);
    char text[krtext::kTextBytes];
    _ReplaceNameTag(raw, text, sizeof(text));
    // The flag was set by an earlier MessageContinue: the text is added to the page on show, and
    // the message picture is not wiped.
    if (m_bPageContinue) {
        if (m_bFrameChanged) {
            // The text area moved in the middle of the page. The new box is darkened here, as no
            // new window is drawn for it.
            _ShadeMessageBox();
            m_bFrameChanged = 0;
        }
        m_MessageText.AddText(text);
        _StorePageLine(false, raw);
        // An ordinary message closes the page, so the message after it starts a new one.
        if (!bContinue) m_bPageContinue = 0;
    } else {
        // Wipes the old page and shades the current frame, so m_bFrameChanged can be cleared
        // below.
        _DrawMessageWindow();
        m_MessageText.SetText(text);
        _StorePageLine(true, raw);
        m_bRedraw = 1;
        m_bFrameChanged = 0;
        if (bContinue) m_bPageContinue = 1;
    }
    _SetRunState(RS_MESSAGE);
    // Called directly, so the message state starts in this frame and not in the next one.
    _Run_Message();
}

void CAdv::_Script_Message() { _Message(false); }
void CAdv::_Script_MessageContinue() { _Message(true); }

void CAdv::_Script_SetName() {
    const char* raw = m_Record.String(0);
    // An empty name takes the speaker away without leaving an entry in the log.
    if (*raw && m_lpMessageLog) m_lpMessageLog->AddSpeaker(raw);
    _ReplaceNameTag(raw, m_szName, sizeof(m_szName));
    _FormatName();
}

void CAdv::_Script_SetTextArea() {
    const uint16_t a = m_Record.a, b = m_Record.b;
    const uint32_t c = m_Record.c;
    // Unpacks two 16-bit values from c and two bytes each from a and b. For example, c 0x00200150
    // gives 32 and 336, and a 0x1A04 gives 26 and 4.
    m_MessageText.SetFrame(int32_t(c >> 16), int32_t(c & 0xFFFF), a >> 8, a & 0xFF, b >> 8, b & 0xFF);
    // Tells a message that continues the page to shade the new box.
    m_bFrameChanged = 1;
}

void CAdv::_Script_SetTextColor() {
    // The colour is split over two operands, low half in a and high half in b: 0xFFFF and 0x00FF
    // give 0x00FFFFFF.
    m_MessageText.m_crText = uint32_t(m_Record.a) | (uint32_t(m_Record.b) << 16);
    m_MessageText.m_crShadow = m_Record.c;
}

// ---- pictures ----

void CAdv::_Script_Update() {
    // The picture commands only load and set m_bCompose, so all changes since the last composition
    // appear together here.
    if (m_bCompose) _ComposeScene();
    m_nDrawEffect = m_Record.a;
    _SetRunState(RS_DRAW);
    _Run_Draw();
}

// An id of 0 empties the slot. The old picture is released first, because _LoadCg leaves the
// picture untouched when the id has no name. Nothing is drawn until the scene is composed.
void CAdv::_SetChara(int nSlot, uint16_t nId) {
    _Scene().m_wCharaId[nSlot] = nId;
    m_Chara[nSlot].Release();
    if (nId) _LoadCg(m_Chara[nSlot], nId);
    m_bCompose = 1;
}

void CAdv::_Script_CharaL() { _SetChara(0, m_Record.a); }
void CAdv::_Script_CharaC() { _SetChara(1, m_Record.a); }
void CAdv::_Script_CharaR() { _SetChara(2, m_Record.a); }
void CAdv::_Script_CharaClearL() { _SetChara(0, 0); }
void CAdv::_Script_CharaClearC() { _SetChara(1, 0); }
void CAdv::_Script_CharaClearR() { _SetChara(2, 0); }

void CAdv::_Script_CharaClearAll() {
    for (int i = 0; i < 3; ++i) _SetChara(i, 0);
}

// The arguments are slot (0 left, 1 centre, 2 right), whether the character comes in, whether it
// uses the left side, and the picture id.
void CAdv::_Script_CharaSlideInLeftL() { _StartSlide(0, true, true, m_Record.a); }
void CAdv::_Script_CharaSlideInLeftC() { _StartSlide(1, true, true, m_Record.a); }
void CAdv::_Script_CharaSlideInLeftR() { _StartSlide(2, true, true, m_Record.a); }
void CAdv::_Script_CharaSlideInRightL() { _StartSlide(0, true, false, m_Record.a); }
void CAdv::_Script_CharaSlideInRightC() { _StartSlide(1, true, false, m_Record.a); }
void CAdv::_Script_CharaSlideInRightR() { _StartSlide(2, true, false, m_Record.a); }
// The id is not used on the way out: _StartSlide takes the character already in the slot, and
// skips the slide when there is none.
void CAdv::_Script_CharaSlideOutLeftL() { _StartSlide(0, false, true, 0); }
void CAdv::_Script_CharaSlideOutLeftC() { _StartSlide(1, false, true, 0); }
void CAdv::_Script_CharaSlideOutLeftR() { _StartSlide(2, false, true, 0); }
void CAdv::_Script_CharaSlideOutRightL() { _StartSlide(0, false, false, 0); }
void CAdv::_Script_CharaSlideOutRightC() { _StartSlide(1, false, false, 0); }
void CAdv::_Script_CharaSlideOutRightR() { _StartSlide(2, false, false, 0); }

void CAdv::_Script_Bg() {
    SCENEBLOCK& s = _Scene();
    s.m_wBgId = m_Record.a;
    m_Background.Release();
    if (m_Record.a) {
        _LoadCg(m_Background, m_Record.a);
        // The view is reset to the whole picture only when one was loaded. Without bits the old
        // view stays but has no effect, as _ComposeScene then fills with black.
        if (m_Background.m_lpBits) {
            s.m_rcBgView[0] = 0;
            s.m_rcBgView[1] = 0;
            s.m_rcBgView[2] = m_Background.m_nWidth - 1;
            s.m_rcBgView[3] = m_Background.m_nHeight - 1;
        }
    }
    m_bCompose = 1;
}

void CAdv::_Script_BgClear() {
    SCENEBLOCK& s = _Scene();
    s.m_wBgId = 0;
    m_Background.Release();
    // Leaves a view of exactly the screen in the play state, although no background uses it now.
    s.m_rcBgView[0] = 0;
    s.m_rcBgView[1] = 0;
    s.m_rcBgView[2] = m_nWidth - 1;
    s.m_rcBgView[3] = m_nHeight - 1;
    m_bCompose = 1;
}

void CAdv::_Script_Day() {
    _Scene().m_wDayId = m_Record.a;
    m_Day.Release();
    if (m_Record.a) _LoadDay(m_Record.a);
    m_bCompose = 1;
}

void CAdv::_Script_DayClear() {
    _Scene().m_wDayId = 0;
    m_Day.Release();
    m_bCompose = 1;
}

// The first argument is a ScrollDirection value of AdvScene.cpp: 0 right, 1 left, 2 down, 3 up.
void CAdv::_Script_BgScrollRight() { _StartScroll(0, m_Record.a); }
void CAdv::_Script_BgScrollLeft() { _StartScroll(1, m_Record.a); }
void CAdv::_Script_BgScrollDown() { _StartScroll(2, m_Record.a); }
void CAdv::_Script_BgScrollUp() { _StartScroll(3, m_Record.a); }

void CAdv::_Script_SetScroll() {
    // Kept in the scene for the scrolls that follow. The step is read once when a scroll starts,
    // the delay again for each movement.
    _Scene().m_nScrollStep = m_Record.a;
    _Scene().m_nScrollDelay = m_Record.c;
}

// The amplitudes, step count and interval must reach the screen manager before _Run_Draw presents
// with the quake effect. Pending picture changes are composed first, so they become visible with
// the quake.
void CAdv::_Quake(int32_t nAmpX, int32_t nAmpY) {
    if (m_lpScreenManager) {
        m_lpScreenManager->m_nQuakeX = nAmpX;
        m_lpScreenManager->m_nQuakeY = nAmpY;
        m_lpScreenManager->m_nEffectSteps = m_Record.b;
        m_lpScreenManager->m_nEffectInterval = int32_t(m_Record.c);
    }
    if (m_bCompose) _ComposeScene();
    m_nDrawEffect = kQuakeEffect;
    _SetRunState(RS_DRAW);
    _Run_Draw();
}

void CAdv::_Script_Quake() { _Quake(m_Record.a, m_Record.a); }
void CAdv::_Script_QuakeHorizontal() { _Quake(m_Record.a, 0); }
void CAdv::_Script_QuakeVertical() { _Quake(0, m_Record.a); }

// Does nothing but log, yet keeps its place in the table so that the later opcodes keep their
// numbers.
void CAdv::_Script_SetMediaCD() { platform::TraceLog("CAdv::_Script_SetMediaCD", "obsolete command discarded"); }
void CAdv::_Script_SetMediaWave() { platform::TraceLog("CAdv::_Script_SetMediaWave", "obsolete command discarded"); }

// ---- music ----

void CAdv::_Script_PlayBGM() {
    if (!TrackFits(m_Record.a)) return;
    // Noted in the scene even without an audio manager, as _Run_Restore starts the music from this
    // number.
    _Scene().m_byBgm = uint8_t(m_Record.a);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGM(m_Record.a);
}

void CAdv::_Script_PlayBGMSub() {
    if (!TrackFits(m_Record.a)) return;
    _Scene().m_bySubBgm = uint8_t(m_Record.a);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGMSub(m_Record.a);
}

void CAdv::_Script_PlayBGMNonLoop() {
    if (!TrackFits(m_Record.a)) return;
    // The scene keeps the number but not the way of playing: after a restore the track is started
    // with PlayBGM.
    _Scene().m_byBgm = uint8_t(m_Record.a);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGMNonLoop(m_Record.a);
}

void CAdv::_Script_PlayBGMNonLoopSub() {
    if (!TrackFits(m_Record.a)) return;
    _Scene().m_bySubBgm = uint8_t(m_Record.a);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGMNonLoopSub(m_Record.a);
}

void CAdv::_Script_StopBGM() {
    // 0 tells _Run_Restore that no track is to be started.
    _Scene().m_byBgm = 0;
    if (m_lpAudioManager) m_lpAudioManager->StopBGM();
}

void CAdv::_Script_StopBGMSub() {
    _Scene().m_bySubBgm = 0;
    if (m_lpAudioManager) m_lpAudioManager->StopBGMSub();
}

void CAdv::_Script_PlayFadeInBGM() {
    if (!TrackFits(m_Record.a)) return;
    _Scene().m_byBgm = uint8_t(m_Record.a);
    if (!m_lpAudioManager) return;
    // While skipping, the track starts at once without a fade. The scene is updated the same way
    // in both cases.
    if (m_bSkip)
        m_lpAudioManager->PlayBGM(m_Record.a);
    else
        m_lpAudioManager->PlayFadeInBGM(m_Record.a);
}

void CAdv::_Script_PlayFadeInBGMSub() {
    if (!TrackFits(m_Record.a)) return;
    _Scene().m_bySubBgm = uint8_t(m_Record.a);
    if (!m_lpAudioManager) return;
    if (m_bSkip)
        m_lpAudioManager->PlayBGMSub(m_Record.a);
    else
        m_lpAudioManager->PlayFadeInBGMSub(m_Record.a);
}

void CAdv::_Script_StopFadeOutBGM() {
    _Scene().m_byBgm = 0;
    if (!m_lpAudioManager) return;
    // While skipping, the music is cut off instead of fading out.
    if (m_bSkip)
        m_lpAudioManager->StopBGM();
    else
        m_lpAudioManager->StopFadeOutBGM();
}

void CAdv::_Script_StopFadeOutBGMSub() {
    _Scene().m_bySubBgm = 0;
    if (!m_lpAudioManager) return;
    if (m_bSkip)
        m_lpAudioManager->StopBGMSub();
    else
        m_lpAudioManager->StopFadeOutBGMSub();
}

// ---- effects and voices ----

void CAdv::_Script_PlaySE() {
    // Also clears the name of a running loop, so a restored scene will not start it again. This
    // happens while skipping too, when the new effect itself is not played.
    _Script_StopSE();
    if (!m_bSkip && m_lpAudioManager) m_lpAudioManager->PlaySE(m_Record.String(0));
}

void CAdv::_Script_PlaySE2() {
    _Script_StopSE2();
    if (!m_bSkip && m_lpAudioManager) m_lpAudioManager->PlaySE2(m_Record.String(0));
}

void CAdv::_Script_PlaySELoop() {
    // Must come before the copy, because _Script_StopSE empties the name field.
    _Script_StopSE();
    krtext::CopyText(_Scene().m_szSeLoop, sizeof(_Scene().m_szSeLoop), m_Record.String(0));
    // Unlike a single effect, a loop starts even while skipping, since it belongs to the scene and
    // has to be heard once skipping ends. The stored copy is played, so a restore uses the same
    // name.
    if (m_lpAudioManager) m_lpAudioManager->PlaySELoop(_Scene().m_szSeLoop);
}

void CAdv::_Script_PlaySE2Loop() {
    _Script_StopSE2();
    krtext::CopyText(_Scene().m_szSe2Loop, sizeof(_Scene().m_szSe2Loop), m_Record.String(0));
    if (m_lpAudioManager) m_lpAudioManager->PlaySE2Loop(_Scene().m_szSe2Loop);
}

void CAdv::_Script_StopSE() {
    // An empty name tells _Run_Restore that no loop was running.
    _Scene().m_szSeLoop[0] = '\0';
    if (m_lpAudioManager) m_lpAudioManager->StopSE();
}

void CAdv::_Script_StopSE2() {
    _Scene().m_szSe2Loop[0] = '\0';
    if (m_lpAudioManager) m_lpAudioManager->StopSE2();
}

// Only stores the name, cut to the buffer; no sound starts here. It lives in the player and not in
// the scene, so _Run_Restore does not bring it back.
void CAdv::_Script_SetVoice() { krtext::CopyText(m_szVoice[0], sizeof(m_szVoice[0]), m_Record.String(0)); }
void CAdv::_Script_SetVoice2() { krtext::CopyText(m_szVoice[1], sizeof(m_szVoice[1]), m_Record.String(0)); }
