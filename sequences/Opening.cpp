/*
 * Plays the opening as a table of 92 rows timed against one song. Many rows just load, draw and
 * fade in a picture, but the title, the captions, the pair and the sky are animated: a setup row
 * fills a state struct, then a frame row repeats until its method returns 1. A frame method waits
 * for nCue, shows the frame and works out the values for the next. The title, the captions and the
 * pair compose in m_E, which only _TitleSetup creates, so the title has to come before the other
 * two.
 */
#include "sequences/Opening.h"

#include "engine/core/TaskFactory.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"

namespace {

using namespace step;

constexpr int kA = COp::kA, kB = COp::kB, kE = COp::kE;

// The transitions the table uses.
constexpr STEPACTION Cut = Transition(1);
constexpr STEPACTION Fade5 = Transition(5, 62);
constexpr STEPACTION Fade5Slow = Transition(5, 60);
constexpr STEPACTION Fade6 = Transition(6, 62);
constexpr STEPACTION Fade6Fast = Transition(6, 56);
constexpr STEPACTION Fade7 = Transition(7, 62);
constexpr STEPACTION Fade7Slow = Transition(7, 100);
constexpr STEPACTION Dim48 = Transition(8, 60, 48);
constexpr STEPACTION WipeCredits = Transition(11, 31, 0, 20, 10, 16);
constexpr STEPACTION WipeSelvo = Transition(11, 31, 0, 19, 3, 16);

constexpr STEPACTION Black = Fill(0, 0, 0);
constexpr STEPACTION White = Fill(255, 255, 255);

// Shared by several indices.
constexpr STEPROW kNothing = AtOnce({});
// Used at 26, 28 and 30, after each leaves picture. It has no cue of its own and so follows the
// picture directly.
constexpr STEPROW kLeavesFlash = AtOnce({White, Fade7});

// 0 to 31: credits, prologue, song and poem, the falling leaves.
constexpr STEPROW kPrologue[] = {
    AtOnce({Black, Fade7}),
    AtOnce({Music(COp::kTrack)}),
    // 2 and 3: kNothing
    Cue(4000, {Load(kA, "prolog_credit1.cgf"), DrawCentred(kA), WipeCredits}),
    Cue(8000, {Black, WipeCredits}),
    Cue(10000, {Load(kA, "prolog_credit2.cgf"), DrawCentred(kA), WipeCredits}),
    Cue(14000, {Load(kA, "prolog_credit3.cgf"), DrawCentred(kA), Fade6}),
    Cue(17000, {Black, Fade6}),
    Cue(18000, {Load(kA, "prolog_bg1.cgf"), DrawCentred(kA), Fade6}),
    // The dialogue lines sit at the bottom; redrawing the background removes them.
    Cue(21000, {Load(kB, "prolog_serifu1.cgf"), Draw(kB, 0, 400), Cut}),
    Cue(25000, {Load(kB, "prolog_serifu2.cgf"), Draw(kB, 0, 400), Cut}),
    Cue(29000, {DrawCentred(kA), Cut}),
    Cue(30000, {Load(kB, "prolog_serifu3.cgf"), Draw(kB, 0, 400), Cut}),
    Cue(33000, {DrawCentred(kA), Cut}),
    Cue(35300, {Load(kA, "prolog_bg2.cgf"), DrawCentred(kA), Fade6Fast}),
    Cue(36200, {Load(kA, "intro_song.cgf"), DrawCentred(kA), Fade6}),
    Cue(39200, {Black, Fade6}),
    Cue(42700, {Load(kA, "intro_image.cgf"), DrawCentred(kA), Fade6}),
    // The poem columns add up over the picture until 23 draws it alone again.
    Cue(45700, {Load(kB, "intro_poem1.cgf"), DrawCentred(kA), Draw(kB, 490, -66), Fade6}),
    Cue(48700, {Load(kB, "intro_poem2.cgf"), Draw(kB, 370, -22), Fade6}),
    Cue(51700, {Load(kB, "intro_poem3.cgf"), Draw(kB, 250, -22), Fade6}),
    Cue(54700, {Load(kB, "intro_poem4.cgf"), Draw(kB, 130, 0), Fade6}),
    Cue(57700, {DrawCentred(kA), Fade6}),
    Cue(59700, {Black, Fade6}),
    Cue(61100, {Load(kA, "intro_momiji1.cgf"), DrawDirect(kA, 0, 0)}),
    // 26: kLeavesFlash
    Cue(63700, {Load(kA, "intro_momiji2.cgf"), DrawDirect(kA, 0, 0)}),
    // 28: kLeavesFlash
    Cue(66300, {Load(kA, "intro_momiji3.cgf"), DrawDirect(kA, 0, 0)}),
    // 30: kLeavesFlash
    Cue(68300, {Black, Fade6}),
};

// 32 to 54: the title, the song's land, the two heroines.
constexpr STEPROW kTitle[] = {
    AtOnce({Call<&COp::_TitleSetup>()}),
    AtOnce({Call<&COp::_TitleFrame>()}),
    AtOnce({White, Cut}),
    AtOnce({Load(kA, "intro_title2.cgf"), DrawCentred(kA), Fade6}),
    Cue(81700, {Black, Fade6}),
    Cue(82700, {Load(kA, "bg_selvo1.cgf"), DrawCentred(kA), Fade6}),
    Cue(85700, {Load(kB, "bg_selvo_poem1.cgf"), DrawCentred(kA), DrawCentred(kB), Fade6}),
    Cue(90700, {DrawCentred(kA), Fade6}),
    Cue(92700, {Load(kB, "bg_selvo_poem2.cgf"), DrawCentred(kA), DrawCentred(kB), Fade6}),
    Cue(97700, {DrawCentred(kA), Fade6}),
    Cue(98700, {Load(kA, "bg_selvo2.cgf"), DrawCentred(kA), WipeSelvo}),
    Cue(102500,
        {Load(kA, "char_yuzu1.cgf"), DrawDirect(kA, 0, 0), Load(kA, "char_yuzu2.cgf"), DrawCentred(kA), Fade6}),
    Cue(103500, {Load(kA, "char_yuzu3.cgf"), DrawCentred(kA), Fade6}),
    Cue(104500, {Load(kA, "char_yuzu4.cgf"), DrawCentred(kA), Fade6}),
    AtOnce({Call<&COp::_CaptionSetup>(0)}),
    AtOnce({Call<&COp::_CaptionFrame>(0)}),
    Cue(112700, {White, Fade5}),
    Cue(113200, {Load(kA, "char_mizuki1.cgf"), DrawDirect(kA, 0, 0), Load(kA, "char_mizuki2.cgf"),
                 DrawCentred(kA), Fade6}),
    Cue(114200, {Load(kA, "char_mizuki3.cgf"), DrawCentred(kA), Fade6}),
    Cue(115200, {Load(kA, "char_mizuki4.cgf"), DrawCentred(kA), Fade6}),
    AtOnce({Call<&COp::_CaptionSetup>(1)}),
    AtOnce({Call<&COp::_CaptionFrame>(1)}),
    Cue(123700, {Black, Fade6}),
};

// 55 to 91: scenes, portraits, flashes, the pair, the sky and the fade to black.
constexpr STEPROW kScenes[] = {
    Cue(126300, {ShowColour(255, 255, 255), Load(kA, "inter_yuzu1.cgf"), DrawCentred(kA), Fade6}),
    Cue(131700, {ShowColour(255, 255, 255), Load(kA, "inter_midu1.cgf"), DrawCentred(kA), Fade6}),
    Cue(139700, {Black, Fade6}),
    Cue(140700, {Load(kA, "inter_moji1.cgf"), DrawCentred(kA), Fade6}),
    Cue(143700, {Black, Fade5}),
    AtOnce({ShowColour(0, 0, 0), Load(kA, "inter_yuzu2.cgf"), DrawCentred(kA), Fade5}),
    Cue(147200, {ShowColour(0, 0, 0), Load(kA, "inter_midu2.cgf"), DrawCentred(kA), Fade5}),
    Cue(151000, {ShowColour(0, 0, 0), Load(kA, "inter_yuzu3.cgf"), DrawCentred(kA), Fade5}),
    Cue(152500, {ShowColour(0, 0, 0), Load(kA, "inter_midu3.cgf"), DrawCentred(kA), Fade5}),
    Cue(153500, {Load(kA, "inter_pair2.cgf"), DrawCentred(kA), ShowPicture("inter_pair1.cgf"), Fade6}),
    Cue(155000, {Load(kA, "inter_pair3.cgf"), DrawCentred(kA), ShowColour(255, 255, 255), Fade6}),
    Cue(157000, {Black, Fade5Slow}),
    Cue(157500, {ShowPicture("sub_suz1.cgf"), Load(kA, "sub_suz2.cgf"), DrawCentred(kA), Fade6}),
    Cue(158500, {Load(kA, "sub_suz3.cgf"), DrawCentred(kA), Fade6}),
    Cue(160000, {ShowPicture("sub_hag1.cgf"), Load(kA, "sub_hag2.cgf"), DrawCentred(kA), Fade6}),
    Cue(161000, {Load(kA, "sub_hag3.cgf"), DrawCentred(kA), Fade6}),
    Cue(162500, {ShowPicture("sub_fut1.cgf"), Load(kA, "sub_fut2.cgf"), DrawCentred(kA), Fade6}),
    Cue(163500, {Load(kA, "sub_fut3.cgf"), DrawCentred(kA), Fade6}),
    Cue(165000, {Black, Fade5}),
    Cue(166500, {Load(kA, "bg_blood.cgf"), DrawCentred(kA), Cut}),
    Cue(167000, {ShowPicture("sub_shin.cgf"), White, Fade5}),
    // Each portrait flashes in as its own negative.
    Cue(168000, {Load(kA, "bg_h1.cgf"), Negative(kA), DrawCentred(kA), Fade7}),
    Cue(170500, {Load(kA, "bg_h2.cgf"), Negative(kA), DrawCentred(kA), Fade7}),
    Cue(173000, {Load(kA, "bg_h3.cgf"), Negative(kA), DrawCentred(kA), Fade7}),
    Cue(175600, {Load(kA, "bg_h4.cgf"), Negative(kA), DrawCentred(kA), Fade7}),
    Cue(178500, {ShowColour(255, 255, 255), Load(kA, "yuzmid1.cgf"), DrawCentred(kA), Fade5}),
    Cue(179000, {Load(kA, "yuzmid2.cgf"), DrawCentred(kA), Fade5}),
    Cue(179500, {Load(kA, "yuzmid3.cgf"), DrawCentred(kA), Fade5}),
    Cue(180000, {White, Fade6}),
    AtOnce({Call<&COp::_PairSetup>()}),
    AtOnce({Call<&COp::_PairFrame>()}),
    AtOnce({ShowColour(0, 0, 0), Load(kA, "bg_scrsky1.cgf"), Call<&COp::_SkySetup>()}),
    AtOnce({Call<&COp::_SkyLine>()}),
    Cue(201500, {Load(kA, "bg_scrsky2.cgf"), DrawCentred(kA), ShowColour(255, 255, 255), Fade6}),
    Cue(207500, {White, Dim48}),
    Cue(215000, {Black, Fade7Slow}),
    // The end waits for its cue even after the song has ended.
    Cue(223000, {}, End),
};

// The opacity changes of the caption animations by frame: splash, first caption,
// second caption; the second animation holds still for frames 31 to 40.
struct CaptionChange {
    int32_t splash, first, second;
};
// The change is applied after frame k is drawn. The first caption falls from 240 to 0 in 12
// changes and goes on below; the second climbs from -20 to 240 in 13, the splash from -20 to 120
// in 7. In the last case the splash needs 20 changes back to 0 and the second caption 16.
CaptionChange CaptionChangeAt(int animation, int32_t k) {
    if (k <= 6) return {20, -20, 20};
    if (k <= 12) return {0, -20, 20};
    if (k <= 30) return {0, -20, 0};
    if (k <= 40 && animation == 1) return {0, 0, 0};
    return {-6, 0, -15};
}

struct CaptionPictures {
    const char* splash;
    const char* first;
    const char* second;
    int32_t x;      // the captions' x
    int32_t nCue;   // the first frame
    int32_t nStep;  // splash x per frame
    int32_t nPeriod;
    int32_t nLastK;  // the frame after which it advances
};
// nLastK has to match the ranges in CaptionChangeAt: the fade-out takes 20 changes, k = 31 to 50
// for the first entry and 41 to 60 for the second. The first entry's last frame, k = 51, is due at
// 105500 + 51 * 140 = 112640, just before the white at 112700.
constexpr CaptionPictures kCaptions[2] = {
    {"char_yuzu_spl.cgf", "char_yuzu_name1.cgf", "char_yuzu_name2.cgf", 30, 105500, -1, 140, 50},
    {"char_mizuki_spl.cgf", "char_mizuki_name1.cgf", "char_mizuki_name2.cgf", 450, 116200, 1, 147, 60},
};

// An argument other than 1 means the first entry, so the index cannot leave the array.
const CaptionPictures& CaptionOf(const STEPACTION& a) { return kCaptions[a.n[0] == 1 ? 1 : 0]; }

// Hands out the source rectangle the picture itself carries, so the helpers below can pass it on
// whole, whatever its size.
void Whole(CGDIGraphic& g, int32_t& l, int32_t& t, int32_t& r, int32_t& b) {
    l = g.m_rcSrc.left, t = g.m_rcSrc.top, r = g.m_rcSrc.right, b = g.m_rcSrc.bottom;
}

void AddOnto(CGDIGraphic& dst, CGDIGraphic& src, int32_t x, int32_t y, int32_t intensity) {
    int32_t l, t, r, b;
    Whole(src, l, t, r, b);
    dst.AddBlt(x, y, &src, l, t, r, b, intensity);
}

void BlendOnto(CGDIGraphic& dst, CGDIGraphic& src, int32_t x, int32_t y, int32_t opacity) {
    int32_t l, t, r, b;
    Whole(src, l, t, r, b);
    dst.AlphaBltOpacity(x, y, &src, l, t, r, b, opacity);
}

void CopyOnto(CGDIGraphic& dst, CGDIGraphic& src, int32_t x, int32_t y) {
    int32_t l, t, r, b;
    Whole(src, l, t, r, b);
    dst.BitBlt(x, y, &src, l, t, r, b, platform::gfx::kRopCopy);
}

}  // namespace

// A right click skips to the end here, not part by part as in the endings. Rows reach the pictures
// by slot number and the animation methods by member; both mean the same five objects.
COp::COp() : CStepSequence(kCapacity, Advance::Plain, Skip::ToEnd, SkipButton::Right) {
    _BindSlot(kA, &m_A);
    _BindSlot(kB, &m_B);
    _BindSlot(kC, &m_C);
    _BindSlot(kD, &m_D);
    _BindSlot(kE, &m_E);
}

COp::~COp() = default;

void COp::_ClearOwn() {
    m_Title = {};
    m_Caption = {};
    m_Pair = {};
    m_Sky = {};
}

// The 27 rows of kPrologue, kNothing twice and kLeavesFlash three times make up indices 0 to 31. A
// row added to kPrologue must also be entered in this list, or it is not played, and the numbers
// after it move up by one.
void COp::_FillTable() {
    // The prologue list leaves out the rows that stand at several indices.
    const STEPROW* prologue[] = {
        &kPrologue[0],  &kPrologue[1],  &kNothing,      &kNothing,      &kPrologue[2],  &kPrologue[3],
        &kPrologue[4],  &kPrologue[5],  &kPrologue[6],  &kPrologue[7],  &kPrologue[8],  &kPrologue[9],
        &kPrologue[10], &kPrologue[11], &kPrologue[12], &kPrologue[13], &kPrologue[14], &kPrologue[15],
        &kPrologue[16], &kPrologue[17], &kPrologue[18], &kPrologue[19], &kPrologue[20], &kPrologue[21],
        &kPrologue[22], &kPrologue[23], &kLeavesFlash,  &kPrologue[24], &kLeavesFlash,  &kPrologue[25],
        &kLeavesFlash,  &kPrologue[26],
    };
    for (const STEPROW* row : prologue) _AddStep(row);
    // These two lists go in whole: 23 rows at 32 to 54, then 37 rows at 55 to 91.
    _AddSteps(kTitle);
    _AddSteps(kScenes);
}

// ---- the title ---------------------------------------------------------------------

int COp::_TitleSetup(const STEPACTION&) {
    m_A.Load("intro_title.cgf");
    m_B.Load("intro_spl_s.cgf");
    m_C.Load("intro_spl_m.cgf");
    m_D.Load("intro_spl_l.cgf");
    // The captions and the pair go on using this canvas without creating it again.
    m_E.Create(m_nWidth, m_nHeight);
    for (int i = 0; i < 4; ++i) _LoadFormatted(&m_Noise[i], "intro_noise%d.cgf", i + 1);
    // The splashes start at intensity 144, which 24 steps of 6 bring to 0, and the title starts at
    // 0. The first frame is due at 71600.
    m_Title = {{361, 15}, {135, 106}, {7, -61}, 144, 0, 0, 0, 71600, 0};
    return 1;
}

int COp::_TitleFrame(const STEPACTION&) {
    TitleState& s = m_Title;
    if (!_WaitCue(s.nCue)) return 0;
    CGDIGraphic& noise = m_Noise[s.nNoiseIndex];
    // Every frame uses the first frame's rectangle.
    int32_t l, t, r, b;
    Whole(m_Noise[0], l, t, r, b);
    // The noise fades in over black for 26 frames (10, 20, up to 260) and is then copied as it is.
    // Either way it comes first in the frame: the splashes and the title are added to what m_E
    // holds and would otherwise build up from frame to frame.
    if (s.nNoise < 255) {
        s.nNoise += 10;
        m_E.Fill(0, 0, 0);
        m_E.AddBlt(0, 0, &noise, l, t, r, b, s.nNoise);
    } else {
        m_E.BitBlt(0, 0, &noise, l, t, r, b, platform::gfx::kRopCopy);
    }
    AddOnto(m_E, m_B, s.small.x, s.small.y, s.nSplash);
    AddOnto(m_E, m_C, s.medium.x, s.medium.y, s.nSplash);
    AddOnto(m_E, m_D, s.large.x, s.large.y, s.nSplash);
    AddOnto(m_E, m_A, 146, 42, s.nTitle);
    _DrawDirect(&m_E, 0, 0);
    // The first change follows the frame with k = 51, so the title begins to show at k = 52 with
    // intensity 5, and the splashes are at 0 from k = 75.
    if (s.k > 50) {
        s.nSplash -= 6;
        s.nTitle += 5;
    }
    // Ends by the clock, not by the frame count.
    const bool done = platform::TimeGetTime() - m_dwMusicStart > 80550u;
    s.small.x += 1, s.small.y -= 1;
    s.medium.y += 2;
    s.large.x -= 3, s.large.y -= 2;
    // Added to the due time, so a late frame does not push back the later ones. On time, the frame
    // due at 80600 (k = 90) is the first past 80550 and therefore the last.
    s.nCue += 100;
    s.k += 1;
    s.nNoiseIndex = (s.nNoiseIndex + 1) % 4;
    return done ? 1 : 0;
}

// ---- the captions ------------------------------------------------------------------

int COp::_CaptionSetup(const STEPACTION& a) {
    const CaptionPictures& c = CaptionOf(a);
    m_B.Load(c.splash);
    m_C.Load(c.first);
    m_D.Load(c.second);
    // Both captions start at the same place and rise together by one pixel a frame, so the second
    // fades in exactly over the first.
    m_Caption = {{0, 0}, {c.x, 60}, {c.x, 60}, -20, 240, -20, 0, c.nCue};
    return 1;
}

int COp::_CaptionFrame(const STEPACTION& a) {
    const CaptionPictures& c = CaptionOf(a);
    CaptionState& s = m_Caption;
    if (!_WaitCue(s.nCue)) return 0;
    // m_A still holds the portrait of the row before the setup, char_yuzu4 or char_mizuki4.
    // Copying it anew each time removes the blends of the last frame.
    CopyOnto(m_E, m_A, 0, 0);
    BlendOnto(m_E, m_B, s.splash.x, s.splash.y, s.nSplash);
    BlendOnto(m_E, m_C, s.first.x, s.first.y, s.nFirst);
    BlendOnto(m_E, m_D, s.second.x, s.second.y, s.nSecond);
    _DrawDirect(&m_E, 0, 0);
    // Uses the k of the frame just drawn, and the same test as CaptionOf, so that opacities and
    // pictures belong to the same caption.
    const CaptionChange d = CaptionChangeAt(a.n[0] == 1 ? 1 : 0, s.k);
    s.nSplash += d.splash;
    s.nFirst += d.first;
    s.nSecond += d.second;
    // True at k = 51 for the first caption and k = 61 for the second, the frame in which the
    // splash has just come down to 0.
    const bool done = s.k > c.nLastK;
    s.splash.x += c.nStep;
    s.first.y -= 1;
    s.second.y -= 1;
    s.k += 1;
    s.nCue += c.nPeriod;
    return done ? 1 : 0;
}

// ---- the pair ----------------------------------------------------------------------

int COp::_PairSetup(const STEPACTION&) {
    m_A.Load("yuzmid4.cgf");
    m_B.Load("yuzmid5.cgf");
    m_Pair = {{-160, 0}, {0, 0}, 0, 0, 0, 255, 181000};
    return 1;
}

int COp::_PairFrame(const STEPACTION&) {
    PairState& s = m_Pair;
    if (!_WaitCue(s.nCue)) return 0;
    // Filled anew each frame, since both pictures are blended over it and the last frame would
    // show through.
    m_E.Fill(s.byGrey, s.byGrey, s.byGrey);
    BlendOnto(m_E, m_A, s.a.x, s.a.y, s.nA);
    BlendOnto(m_E, m_B, s.b.x, s.b.y, s.nB);
    _DrawDirect(&m_E, 0, 0);
    // The first picture gains 20 in 13 frames, up to 260. In the next 12 it gives up 20 a frame
    // while the second gains as much, which leaves them at 20 and 240.
    if (s.k <= 12) {
        s.nA += 20;
        s.a.x += 1;
    } else if (s.k <= 24) {
        s.nA -= 20;
        s.nB += 20;
        s.a.x += 1;
        s.b.x -= 1;
    } else if (s.k <= 30) {
        s.nA -= 20;
        s.a.x += 1;
        s.b.x -= 1;
        // The same frame takes the first picture to 0 and leaves the second at 240, nearly opaque,
        // so the switch from white to black hardly shows. The second picture then fades out into
        // black.
        if (s.k == 25) s.byGrey = 0;
    } else {
        s.nB -= 20;
        s.b.x -= 1;
    }
    // The second picture falls from 240 to 0 in the 12 changes from k = 31 to 42, so k = 43 is the
    // empty last frame. It is due at 181000 + 43 * 174 = 188482, just before the sky's first cue
    // at 188500.
    const bool done = s.k > 42;
    s.k += 1;
    s.nCue += 174;
    return done ? 1 : 0;
}

// ---- the sky -----------------------------------------------------------------------

int COp::_SkySetup(const STEPACTION&) {
    // The picture starts 170 rows above its final place, and the line count starts at 1. The table
    // row has already loaded it into m_A, so that load must stay ahead of this call.
    m_Sky = {0, -170, 1, 188500};
    return 1;
}

int COp::_SkyLine(const STEPACTION&) {
    SkyState& s = m_Sky;
    if (!_WaitCue(s.nCue)) return 0;
    if (CGDIScreenManager* sm = m_lpScreenManager) {
        // Goes straight into the front copy and is repainted, without m_E or a transition. The
        // whole picture is copied again one row lower each time. With no screen manager the lines
        // still count, so the step comes to its end.
        CopyOnto(sm->m_FrontCopy, m_A, s.x, s.y);
        sm->Repaint();
    }
    const bool done = s.nLine > 170;
    s.y += 1;
    s.nLine += 1;
    s.nCue += 76;
    return done ? 1 : 0;
}

void COp::Register() {
    // Both games get the same opening under the same task id, with KREND_NONE as the variant
    // because it belongs to no ending.
    for (krs::Game game : {krs::Game::Extended, krs::Game::Main})
        KRRegisterSequence(game, kTaskId, KREND_NONE, []() -> CKRTaskGroup* { return new COp; });
}
