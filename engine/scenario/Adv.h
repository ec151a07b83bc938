// The story player: a screen that loads the scenario of the play state's scene,
// runs its command records one a frame, types messages out, offers choices,
// composes the scene from background, characters and day picture, and tells the
// task manager by events when the story ends, moves on or wants the backlog.
//
// It is a machine of 17 run states driven once a frame. The windowed player of the
// mini-game stories is this class with another message window: the places where the
// two differ are the virtual hooks in the protected part below.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/KRTask.h"
#include "engine/core/Random.h"
#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/ButtonText.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/PanelAnimation.h"
#include "engine/scenario/AdvSource.h"
#include "engine/scenario/MessageText.h"

struct SCENEBLOCK;

class CAdv : public CKRTaskGroup {
public:
    static constexpr int kRunStates = 17;
    static constexpr int kCommands = 76;
    static constexpr int kTextChoices = 4;
    static constexpr int kImageChoices = 8;
    static constexpr int kSlideSteps = 30;
    static constexpr int32_t kKeyWaitIndex = 9;
    static constexpr int32_t kLogButtonIndex = 10;
    static constexpr int32_t kLogButtonX = 602, kLogButtonY = 442;
    static constexpr uint32_t kSlideInterval = 40;

    enum RunState : int32_t {
        RS_ERROR = 0,
        RS_SCRIPT,
        RS_MESSAGE,
        RS_KEYWAIT,
        RS_SELECT_TEXT,
        RS_SELECT_IMAGE,
        RS_RESTORE,
        RS_DRAW,
        RS_HIDDEN,
        RS_SLIDE_IN_LEFT,
        RS_SLIDE_IN_RIGHT,
        RS_SLIDE_OUT_LEFT,
        RS_SLIDE_OUT_RIGHT,
        RS_SCROLL_RIGHT,
        RS_SCROLL_LEFT,
        RS_SCROLL_DOWN,
        RS_SCROLL_UP,
    };

    // The source defaults to the game's compiled scenarios.
    explicit CAdv(std::unique_ptr<CAdvSource> lpSource = nullptr);
    ~CAdv() override;

    int OnCreate() override;
    void OnRelease() override;
    void OnStart() override;
    void OnFrame() override;
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnMouseWheel(KRWPARAM wParam, int x, int y) override;
    void OnKeyUp(KRWPARAM wParam, KRLPARAM lParam) override;
    void OnKeyDown(KRWPARAM wParam, KRLPARAM lParam) override;
    void OnReceiveEvent(KREVENT event) override;

    // Registers the player under the story ids of both games (story, recall replay,
    // appreciation replay; the main game has no appreciation replay).
    static void Register();

    // Slide offset i: (i + 2) squared pixels.
    static constexpr int32_t SlideOffset(int i) { return (i + 2) * (i + 2); }
    // The first slide index at which a picture of width w at home x still reaches into
    // a screen nScreenWidth wide, coming from the left or the right; -1 when none does.
    static int32_t SlideStartIndex(bool bFromLeft, int32_t nHome, int32_t w, int32_t nScreenWidth);
    // VarRandom: the integer part of r x c, c read unsigned.
    static uint32_t RandomBelow(double r, uint32_t c);
    // IfVar: the comparison byte applied to (variable, value); false outside 1 to 6.
    static bool Compare(int8_t chCompare, int32_t nVariable, int32_t nValue);
    // The variable commands' arithmetic, wrapping; division by 0 keeps the variable.
    static int32_t Arith(int nOpcode, int32_t nVariable, int32_t nValue);

    // ---- state (public for the tests) ----
    CGDIGraphic m_Background;
    CGDIGraphic m_Chara[3];  // left, centre, right
    CGDIGraphic m_Day;
    CGDIGraphic m_MessageFrame;  // the windowed player's
    CGDIGraphic m_NameFrame;     // the windowed player's
    CGDIGraphic m_Scene;
    CGDIGraphic m_Message;
    CMessageText m_MessageText;
    CButtonText m_SelectText[kTextChoices];
    CButtonGraphic m_SelectImage[kImageChoices];
    CPanelAnimation m_KeyWait;
    CButtonGraphicManual m_LogButton;
    std::unique_ptr<CAdvSource> m_lpSource;
    CRandom m_Random;

    int32_t m_nRunState = RS_ERROR;
    char m_szName[17] = {};
    char m_szFormatName[35] = {};
    int32_t m_bCompose = 0;
    int32_t m_bPageContinue = 0;
    int32_t m_bRedraw = 0;
    int32_t m_bFrameChanged = 0;
    uint32_t m_dwTypeTimer = 0;
    char m_szVoice[2][32] = {};
    int32_t m_bSkip = 0;
    int32_t m_nKeyWaitX = 0, m_nKeyWaitY = 0;
    int32_t m_bSelectArmed = 0;
    int32_t m_nSelected = 0;
    int32_t m_bKeyWaitShown = 0;
    int32_t m_nSelectCount = 0;     // buttons of the choice on offer
    int32_t m_nSelectVariable = 0;  // where the choice is written
    // Slides.
    uint32_t m_dwSlideNext = 0;
    int32_t m_nSlideSlot = -1;
    int32_t m_nSlideIndex = -1;
    int32_t m_nSlideEnd = -1;
    int32_t m_nSlideHome = -1;
    // Scrolls.
    int32_t m_bScrollStarted = 0;
    int32_t m_rcScroll[4] = {};
    uint32_t m_dwScrollNext = 0;
    int32_t m_nScrollStep = 0;
    int32_t m_nScrollCount = 0;
    int32_t m_nScrollLimit = 0;
    // The command being executed.
    ADVRECORD m_Record;
    int32_t m_nDrawEffect = 1;  // the transition of the Update being presented
    uint8_t m_bySlotOrder[3] = {};
    int32_t m_nSlotX[3] = {};
    int32_t m_bEnded = 0;

protected:
    using RunHandler = void (CAdv::*)();
    using CommandHandler = void (CAdv::*)();

    // ---- the places where the windowed player differs ----
    // The text frame at start.
    virtual void _SetStartFrame();
    // The scene into the message picture with the window for a new page.
    virtual void _DrawMessageWindow();
    virtual void _ShadeMessageBox();
    // The key-wait cursor at the end of the text.
    virtual void _ShowKeyWait();
    virtual const char* _TextChoicePicture() const { return "adv_select.cgf"; }
    // Whether the backlog (button, wheel) is offered.
    virtual bool _HasBacklog() const { return true; }
    // Called whenever the speaker name was set or restored.
    virtual void _FormatName() {}

    // ---- run states ----
    void _SetRunState(int32_t n);
    void _Run_Error();
    void _Run_Script();
    void _Run_Message();
    void _Run_KeyWait();
    void _Run_SelectText();
    void _Run_SelectImage();
    void _Run_Restore();
    void _Run_Draw();
    void _Run_CharaSlideInLeft();
    void _Run_CharaSlideInRight();
    void _Run_CharaSlideOutLeft();
    void _Run_CharaSlideOutRight();
    void _Run_ScrollRight();
    void _Run_ScrollLeft();
    void _Run_ScrollDown();
    void _Run_ScrollUp();

    // ---- input and text ----
    void _Advance();
    void _ToggleWindow();
    void _SkipOn();
    void _StopVoices();
    void _PlainPresent();
    void _Present(int32_t nEffect);
    // Draws one handed-out character; false when the page has no more.
    bool _TypeChar();
    void _FinishPage();
    void _PlayMessageVoice();
    // The key-wait strip (24 x 24 frames, 150 ms) started at a place.
    void _StartKeyWait(const char* lpszName, int32_t x, int32_t y);
    void _RemoveKeyWait();
    void _DrawScene();            // the scene picture into the back buffer
    void _DrawMessage();          // the message picture into the back buffer
    void _OpenBacklog(bool bDirect);
    void _ResetCursor();
    // Name tags replaced, cut to fit nSize bytes.
    void _ReplaceNameTag(const char* lpszSrc, char* lpszDest, size_t nSize) const;

    // ---- composition (scene) ----
    void _ComposeScene();
    void _DrawLogButton(bool bHover);
    void _ShowLogButton();
    void _RemoveLogButton();
    void _LoadCg(CGDIGraphic& picture, int32_t nId);
    void _LoadDay(int32_t nId);
    void _ReloadPictures();
    void _RedrawPage();
    // True when a message record's text is the one a page line keeps.
    static bool _IsStoredText(const char* lpszRecord, const char* lpszStored);
    void _StorePageLine(bool bFirst, const char* lpszText);
    void _StartSlide(int32_t nSlot, bool bIn, bool bFromLeft, int32_t nId);
    void _SlideStep(bool bIn, bool bLeft);
    void _StartScroll(int nDirection, int32_t nId);
    void _ScrollStep(int nDirection);
    int32_t _Transition(int32_t nEffect) const;  // 0 modulo the table: plain
    SCENEBLOCK& _Scene();

    // ---- commands (the table's order) ----
    void _Script_End();
    void _Script_SetTitle();
    void _Script_SetChainScenario();
    void _Script_ClearNext();
    void _Script_SetNextScenario();
    void _Script_SetNextEvent();
    void _Script_IfFlag();
    void _Script_IfVar();
    void _Script_SelectText();
    void _Script_SelectImage();
    void _Script_FlagOn();
    void _Script_FlagOff();
    void _Script_FlagRandom();
    void _Script_VarSet();
    void _Script_VarAdd();
    void _Script_VarSub();
    void _Script_VarMul();
    void _Script_VarDiv();
    void _Script_VarRandom();
    void _Script_Message();
    void _Script_MessageContinue();
    void _Script_SetName();
    void _Script_SetTextArea();
    void _Script_SetTextColor();
    void _Script_Update();
    void _Script_CharaL();
    void _Script_CharaC();
    void _Script_CharaR();
    void _Script_CharaClearL();
    void _Script_CharaClearC();
    void _Script_CharaClearR();
    void _Script_CharaClearAll();
    void _Script_CharaSlideInLeftL();
    void _Script_CharaSlideInLeftC();
    void _Script_CharaSlideInLeftR();
    void _Script_CharaSlideInRightL();
    void _Script_CharaSlideInRightC();
    void _Script_CharaSlideInRightR();
    void _Script_CharaSlideOutLeftL();
    void _Script_CharaSlideOutLeftC();
    void _Script_CharaSlideOutLeftR();
    void _Script_CharaSlideOutRightL();
    void _Script_CharaSlideOutRightC();
    void _Script_CharaSlideOutRightR();
    void _Script_Bg();
    void _Script_BgClear();
    void _Script_Day();
    void _Script_DayClear();
    void _Script_BgScrollRight();
    void _Script_BgScrollLeft();
    void _Script_BgScrollDown();
    void _Script_BgScrollUp();
    void _Script_SetScroll();
    void _Script_Quake();
    void _Script_QuakeHorizontal();
    void _Script_QuakeVertical();
    void _Script_SetMediaCD();
    void _Script_SetMediaWave();
    void _Script_PlayBGM();
    void _Script_PlayBGMSub();
    void _Script_PlayBGMNonLoop();
    void _Script_PlayBGMNonLoopSub();
    void _Script_StopBGM();
    void _Script_StopBGMSub();
    void _Script_PlayFadeInBGM();
    void _Script_PlayFadeInBGMSub();
    void _Script_StopFadeOutBGM();
    void _Script_StopFadeOutBGMSub();
    void _Script_PlaySE();
    void _Script_PlaySE2();
    void _Script_PlaySELoop();
    void _Script_PlaySE2Loop();
    void _Script_StopSE();
    void _Script_StopSE2();
    void _Script_SetVoice();
    void _Script_SetVoice2();
    // Shared pieces of the commands.
    int32_t _Value() const;  // the variable commands' value operand
    void _VarOp();
    void _Message(bool bContinue);
    void _SetChara(int nSlot, uint16_t nId);
    void _Quake(int32_t nAmpX, int32_t nAmpY);
    void _StartChoice(int32_t nState);

    static const RunHandler s_RunTable[kRunStates];
    static const CommandHandler s_CommandTable[kCommands];

private:
    void _ResetState();
};
