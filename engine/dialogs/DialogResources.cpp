// Dialog templates of both games (the main game words a few controls differently)
// and the program's two small bitmaps, drawn here.
#include "engine/dialogs/DialogResources.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/config/dialogs.h"
#include "engine/config/game_variant.h"
#include "engine/config/titles.h"
#include "engine/graphics/TinyFont.h"
#include "platform/ui/dialog.h"

using namespace platform::ui;
using platform::CodePage;

namespace {

// A template refers to its control list and does not hold it. Moving this struct keeps the lists'
// heap buffers and so the spans, but a copy's templates would still point into the storage of the
// source.
struct BUILTTEMPLATES {
    std::vector<std::vector<ControlDef>> controls;  // storage the templates' spans point into
    std::vector<DialogTemplate> templates;
};

constexpr int kB = kStyleDefault, kC = kStyleCancel, kRO = kStyleReadOnly, kG = kStyleGroup;

// Builds the complete set of templates for one of the two games. Positions and sizes are the same
// for both; only the wording chosen through T differs.
BUILTTEMPLATES Build(bool bMain) {
    // The first argument is the extended edition's wording, the second the main game's.
    auto T = [bMain](const char* lpExtended, const char* lpMain) { return bMain ? lpMain : lpExtended; };
    BUILTTEMPLATES b;
    // Twelve templates are added below, so the outer vector does not grow past this reservation.
    b.controls.reserve(16);
    auto Add = [&b](uint32_t id, const char* caption, int w, int h, CodePage cp, std::vector<ControlDef> c) {
        // The list is moved into its final place first, because the template on the next line
        // takes its span from controls.back(); a span of the parameter c would dangle once Add
        // returns.
        b.controls.push_back(std::move(c));
        b.templates.push_back({id, caption, w, h, cp, b.controls.back()});
    };

    Add(KR_IDD_SYSTEM_SETTING, "系统设置", 300, 168, CodePage::CP936,
        {
            {ControlKind::CheckBox, KR_IDC_START_WINDOWED, T("总是以窗口模式启动", "始终以窗口模式启动"), 20, 14, 260, 20},
            {ControlKind::CheckBox, KR_IDC_SAVE_WINDOW_POS, "退出时保存窗口位置", 20, 40, 260, 20},
            {ControlKind::CheckBox, KR_IDC_EFFECT_NO_WAIT, T("画面特效无等待运行", "画面效果无等待运行"), 20, 66, 260, 20},
            {ControlKind::CheckBox, KR_IDC_USE_DIRECTDRAW, "使用DirectX更改画面模式", 20, 92, 260, 20},
            {ControlKind::PushButton, KR_IDC_OK, "确定", 56, 130, 84, 26, kB},
            {ControlKind::PushButton, KR_IDC_CANCEL, "取消", 160, 130, 84, 26, kC},
        });

    // Both ids get the same text settings layout, except that the copy has no check box for
    // dimming the window.
    for (uint32_t id : {KR_IDD_TEXT_SETTING, KR_IDD_TEXT_SETTING_COPY}) {
        std::vector<ControlDef> c = {
            {ControlKind::GroupBox, -1, "文字显示速度", 8, 6, 384, 60},
            {ControlKind::Trackbar, KR_IDC_TEXT_SPEED, nullptr, 20, 32, 240, 20},
            {ControlKind::Static, KR_IDC_SPEED_LABEL, "", 276, 33, 108, 18},
            {ControlKind::GroupBox, -1, "字体设置", 8, 74, 216, 180},
            {ControlKind::ListBox, KR_IDC_FONT_LIST, nullptr, 16, 98, 200, 148},
            {ControlKind::GroupBox, -1, T("文字绘制方式", "文字绘制方法"), 232, 74, 160, 180},
            {ControlKind::RadioButton, KR_IDC_STYLE_NORMAL, "标准", 244, 98, 140, 20, kG},
            {ControlKind::RadioButton, KR_IDC_STYLE_SHADOW, T("带阴影", "阴影"), 244, 122, 140, 20},
            {ControlKind::RadioButton, KR_IDC_STYLE_OUTLINE, "描边", 244, 146, 140, 20},
            {ControlKind::RadioButton, KR_IDC_STYLE_SMOOTH, "抗锯齿", 244, 170, 140, 20},
            {ControlKind::RadioButton, KR_IDC_STYLE_SMOOTH_SHADOW, "阴影抗锯齿", 244, 194, 140, 20},
            {ControlKind::RadioButton, KR_IDC_STYLE_SMOOTH_OUTLINE, "描边抗锯齿", 244, 218, 140, 20},
        };
        // Coordinates are absolute, so without this box the row from y = 262 to 282 simply stays
        // empty and the buttons keep their place at y = 292.
        if (id == KR_IDD_TEXT_SETTING)
            c.push_back({ControlKind::CheckBox, KR_IDC_DIM_WINDOW, T("降低对话框背景亮度", "降低对话框部分背景亮度"), 16, 262, 360, 20});
        c.push_back({ControlKind::PushButton, KR_IDC_OK, "确定", 104, 292, 84, 26, kB});
        c.push_back({ControlKind::PushButton, KR_IDC_CANCEL, "取消", 212, 292, 84, 26, kC});
        Add(id, "文字设置", 400, 328, CodePage::CP936, std::move(c));
    }

    // Two ids for one and the same layout; each pass builds its own control list because Add takes
    // the list over.
    for (uint32_t id : {KR_IDD_SOUND_SETTING, KR_IDD_SOUND_SETTING_COPY}) {
        std::vector<ControlDef> c;
        const char* kLabels[4] = {"播放背景音乐", "播放音效", "播放男性语音", "播放女性语音"};
        // Row i holds a switch with id KR_IDC_BGM_ON + i and a slider with id KR_IDC_BGM_VOLUME +
        // i. This needs both id runs to stay consecutive and in the order of kLabels: i = 2 gives
        // 1022 and 1072, the male voice. The rows start at y = 14, 48, 82 and 116, which leaves
        // the buttons at 156 clear.
        for (int i = 0; i < 4; ++i) {
            int y = 14 + i * 34;
            c.push_back({ControlKind::CheckBox, KR_IDC_BGM_ON + i, kLabels[i], 14, y, 150, 20});
            c.push_back({ControlKind::Static, -1, "静音", 170, y + 1, 36, 18});
            c.push_back({ControlKind::Trackbar, KR_IDC_BGM_VOLUME + i, nullptr, 210, y, 140, 20});
            c.push_back({ControlKind::Static, -1, "最大", 356, y + 1, 36, 18});
        }
        c.push_back({ControlKind::PushButton, KR_IDC_OK, "确定", 104, 156, 84, 26, kB});
        c.push_back({ControlKind::PushButton, KR_IDC_CANCEL, "取消", 212, 156, 84, 26, kC});
        Add(id, T("音效设置", "音频设置"), 400, 192, CodePage::CP936, std::move(c));
    }

    // The picture covers the whole client area, so its size must match the 360 x 180 image of
    // MakeVersion. There is no button in this template.
    Add(KR_IDD_VERSION, "版本信息", 360, 180, CodePage::CP936,
        {{ControlKind::Picture, KR_IDC_VERSION_PICTURE, nullptr, 0, 0, 360, 180}});

    // This template and the two after it are shown by one class, CMessageDlg, so they share the
    // ids KR_IDC_MESSAGE and KR_IDC_YES. The affirmative button keeps KR_IDC_YES even where its
    // caption reads OK, and therefore ends the dialog with KR_ID_YES.
    Add(KR_IDD_CONFIRM, "对话框", 320, 112, CodePage::CP936,
        {
            {ControlKind::Static, KR_IDC_MESSAGE, "", 16, 16, 288, 44, kStyleCentre},
            {ControlKind::PushButton, KR_IDC_YES, "是(&Y)", 60, 74, 84, 26, kB},
            {ControlKind::PushButton, KR_IDC_NO, "否(&N)", 176, 74, 84, 26, kC},
        });

    // KR_IDC_WEB_ADDRESS exists only in this template; CMessageDlg tests for that control to
    // decide whether to fill in the address.
    Add(KR_IDD_MESSAGE_URL, "", 460, 170, CodePage::CP936,
        {
            {ControlKind::Static, KR_IDC_MESSAGE, "", 16, 8, 428, 92},
            {ControlKind::Edit, KR_IDC_WEB_ADDRESS, "", 16, 102, 428, 22, kRO},
            {ControlKind::PushButton, KR_IDC_YES, "OK", 188, 134, 84, 26, kB},
        });
    Add(KR_IDD_MESSAGE_OK, "", 460, 140, CodePage::CP936,
        {
            {ControlKind::Static, KR_IDC_MESSAGE, "", 16, 8, 428, 92},
            {ControlKind::PushButton, KR_IDC_YES, "确定", 188, 104, 84, 26, kB},
        });

    // The read-only fields show the names in force and the editable ones take the new names, which
    // CNameSettingDlg reads back on OK.
    Add(KR_IDD_NAME_SETTING, "姓名设置", 372, 250, CodePage::CP936,
        {
            {ControlKind::Static, -1, T("姓", "姓氏"), 14, 19, 36, 18},
            {ControlKind::Static, -1, T("", "从"), 52, 19, 20, 18},
            {ControlKind::Edit, KR_IDC_FAMILY_NOW, "", 74, 16, 100, 22, kRO},
            {ControlKind::Static, -1, T("改为", "更改为"), 182, 19, 56, 18},
            {ControlKind::Edit, KR_IDC_FAMILY_NEW, "", 240, 16, 118, 22},
            {ControlKind::Static, -1, T("名", "名字"), 14, 51, 36, 18},
            {ControlKind::Static, -1, T("", "从"), 52, 51, 20, 18},
            {ControlKind::Edit, KR_IDC_GIVEN_NOW, "", 74, 48, 100, 22, kRO},
            {ControlKind::Static, -1, T("改为", "更改为"), 182, 51, 56, 18},
            {ControlKind::Edit, KR_IDC_GIVEN_NEW, "", 240, 48, 118, 22},
            {ControlKind::Static, -1,
             T("\n 姓、名最多可设置3个全角字符。\n\n 请不要使用半角字符、半角假名。",
               "\n 姓氏、名字都最多可设置全角3个字符。\n\n 请不要使用半角字符、半角片假名字符。"),
             14, 78, 344, 110},
            {ControlKind::PushButton, KR_IDC_DEFAULT_NAME, "默认姓名", 14, 208, 100, 26},
            {ControlKind::PushButton, KR_IDC_OK, "确定", 170, 208, 84, 26, kB},
            {ControlKind::PushButton, KR_IDC_CANCEL, "取消", 270, 208, 84, 26, kC},
        });

    // The only CP932 template: its fields deliver CP932 bytes, and the checks in CRankingEntryDlg
    // walk the text by that encoding.
    Add(KR_IDD_RANKING_ENTRY, "ランキングデータの登録", 400, 168, CodePage::CP932,
        {
            {ControlKind::GroupBox, -1, "ランキングに登録するユーザー名", 8, 6, 384, 56},
            {ControlKind::Edit, KR_IDC_RANK_NAME, "", 20, 30, 360, 22},
            {ControlKind::GroupBox, -1, "ランキングに登録する電子メールアドレス", 8, 68, 384, 56},
            {ControlKind::Edit, KR_IDC_RANK_MAIL, "", 20, 92, 360, 22},
            {ControlKind::PushButton, KR_IDC_OK, "送信開始", 96, 132, 96, 26, kB},
            {ControlKind::PushButton, KR_IDC_CANCEL, "送信中止", 208, 132, 96, 26, kC},
        });

    // No controls and no height here: CMenuBarDlg sets the real size when its dialog is
    // initialised, and the menu is attached later.
    Add(KR_IDD_MENU_BAR, "", 640, 0, CodePage::CP936, {});
    return b;
}

}  // namespace

// Both sets are built once, on the first call, and live until the program ends, so the spans in
// registered templates stay valid. Each call registers the set of the current edition anew, which
// is how a change of game reaches dialogs opened afterwards.
void KRRegisterDialogResources() {
    static const BUILTTEMPLATES kExtended = Build(false);
    static const BUILTTEMPLATES kMain = Build(true);
    const BUILTTEMPLATES& b = krs::IsExtendedEdition() ? kExtended : kMain;
    for (const DialogTemplate& t : b.templates) RegisterDialogTemplate(t);
}

// ---- bitmaps ----

namespace {

// Pixels outside the image are dropped, so callers may draw past an edge without checking. Rows
// are stored one after another: in a 360 wide image (2, 1) is element 362.
void Put(platform::ui::Image& img, int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = colour;
}

// One line of text centred at row y, each glyph pixel a scale x scale block, with a
// one-pixel shadow.
void DrawLine(platform::ui::Image& img, std::string_view text, int y, int scale, uint32_t colour) {
    // A glyph is five columns wide plus one blank column, hence six. The last character's blank
    // column is left out of the centring by adding scale back: ten characters at scale 2 in a 360
    // wide image take 118 pixels and start at x = 121.
    int advance = 6 * scale;
    int x0 = (img.width - int(text.size()) * advance + scale) / 2;
    // The whole line is drawn as shadow first and then in colour. Doing both per character would
    // let the shadow of one glyph fall on the finished pixels of its neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        int off = pass == 0 ? 1 : 0;
        uint32_t col = pass == 0 ? 0x00101028 : colour;
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* rows = tinyfont::GlyphRows(text[i]);
            // A character without a glyph still takes up its advance, because positions come from
            // the index i; it shows as a gap.
            if (!rows) continue;
            // Seven rows of five pixels; bit 0x10 of a row is the leftmost column and bit 0x01 the
            // rightmost.
            for (int r = 0; r < 7; ++r)
                for (int cx = 0; cx < 5; ++cx)
                    if (rows[r] & (0x10 >> cx))
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                Put(img, x0 + int(i) * advance + cx * scale + dx + off, y + r * scale + dy + off, col);
        }
    }
}

// Each stroke is made two pixels thick by painting every point again one row lower.
std::shared_ptr<const platform::ui::Image> MakeCheck() {
    auto img = std::make_shared<platform::ui::Image>();
    img->width = img->height = 13;
    img->pixels.assign(13 * 13, 0x00FFFFFF);
    // A two-pixel stroke down to (5, 9), then up to (10, 3).
    for (int i = 0; i <= 3; ++i) {
        Put(*img, 2 + i, 6 + i, 0x00202020);
        Put(*img, 2 + i, 7 + i, 0x00202020);
    }
    // Starts on the last point of the downward stroke, (5, 9), so that the two strokes join
    // without a gap; the last step paints (10, 4) and (10, 5).
    for (int i = 0; i <= 5; ++i) {
        Put(*img, 5 + i, 9 - i, 0x00202020);
        Put(*img, 5 + i, 10 - i, 0x00202020);
    }
    return img;
}

// Paints in layers, background, frame and then text, since each Put overwrites what is below it.
std::shared_ptr<const platform::ui::Image> MakeVersion(bool bMain) {
    auto img = std::make_shared<platform::ui::Image>();
    img->width = 360;
    img->height = 180;
    img->pixels.resize(size_t(img->width) * size_t(img->height));
    // Night-blue to violet, with a thin gold frame.
    for (int y = 0; y < img->height; ++y) {
        // Multiplying before dividing keeps the ramp smooth in integer arithmetic. Red runs from
        // 20 in the top row to 69 in the bottom one (20 + 179 * 70 / 180), green from 24 to 33,
        // blue from 70 to 129; all fit in eight bits, so the packed channels below cannot overlap.
        uint32_t r = uint32_t(20 + y * 70 / img->height), g = uint32_t(24 + y * 10 / img->height),
                 b = uint32_t(70 + y * 60 / img->height);
        for (int x = 0; x < img->width; ++x) img->pixels[size_t(y) * size_t(img->width) + size_t(x)] = r << 16 | g << 8 | b;
    }
    // Two-pixel lines at rows 4, 5, 174 and 175. They run the full width, so they cross the
    // vertical lines and reach the image's edges.
    for (int i = 0; i < img->width; ++i)
        for (int t : {4, 5, img->height - 6, img->height - 5}) Put(*img, i, t, 0x00D8B040);
    for (int i = 0; i < img->height; ++i)
        for (int t : {4, 5, img->width - 6, img->width - 5}) Put(*img, t, i, 0x00D8B040);
    std::string_view title = bMain ? krs::titles::kMain : krs::titles::kExtended;
    // The title is split at its first space: the first word is set large and the rest goes on a
    // smaller second line. Without a space substr(0, npos) yields the whole title and the second
    // line is skipped.
    size_t space = title.find(' ');
    std::string_view first = title.substr(0, space);
    // At scale 4 a line holds 15 characters (356 pixels); with more, x0 turns negative and Put
    // cuts both ends. The glyphs cover rows 26 to 53, clear of the second line at 66.
    DrawLine(*img, first, 26, 4, 0x00FFF0C0);
    if (space != std::string_view::npos) DrawLine(*img, title.substr(space + 1), 66, 2, 0x00F0D8FF);
    DrawLine(*img, krs::dialogs::kVersionLine, 104, 2, 0x00FFFFFF);
    DrawLine(*img, krs::dialogs::kCopyrightLine, 144, 1, 0x00C8C8E0);
    return img;
}

}  // namespace

// Images are drawn on first request and then shared: later calls return a pointer to the same
// constant image.
std::shared_ptr<const platform::ui::Image> KRGetBitmapResource(uint32_t id) {
    if (id == KR_IDB_CHECK) {
        static const auto kCheck = MakeCheck();
        return kCheck;
    }
    if (id == KR_IDB_VERSION) {
        // Both editions' pictures are made at the first request, so after a change of game only
        // the choice in the return differs.
        static const auto kExtended = MakeVersion(false);
        static const auto kMain = MakeVersion(true);
        return krs::IsExtendedEdition() ? kExtended : kMain;
    }
    return nullptr;
}
