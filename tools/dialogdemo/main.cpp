// dialogdemo: the game window with menu 112 over a drawn frame; keys open the
// program's dialogs (the menu's own commands do too). One line per event:
//   READY <client x> <client y>   after the first paint
//   OPEN <template> <x> <y> <w> <h>   a dialog is up (outer rectangle, client coordinates)
//   END <template> <code>         it ended
//   COMMAND <id>                  a menu command reached the window
//   MENUBAR 1 / MENUBAR 0         the menu bar dialog came up / went
// Keys: 1 system, 2 text, 3 sound, 4 version, 5 confirmation, 6/7/8 message 125/127/128,
// 9 name, 0 ranking entry, B menu bar on and off. "--main" runs as the main game.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/config/titles.h"
#include "engine/data/GameData.h"
#include "engine/dialogs/DialogResources.h"
#include "engine/dialogs/MenuBarDialog.h"
#include "engine/dialogs/MessageDialogs.h"
#include "engine/dialogs/SettingDialogs.h"
#include "engine/app/MenuResource.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "tools/common/demo_window.h"

using namespace platform::ui;
using platform::CodePage;

namespace {

// A dialog that reports when it is up and how it ended.
template <class D>
class Logged : public D {
public:
    intptr_t DlgProc(DialogHandle h, const Message& m) override {
        intptr_t r = D::DlgProc(h, m);
        if (m.kind == MsgKind::InitDialog) {
            Rect rc = GetDialogRect(h);
            std::printf("OPEN %u %d %d %d %d\n", unsigned(GetDialogTemplateId(h)), rc.left, rc.top, rc.Width(), rc.Height());
            std::fflush(stdout);
        }
        return r;
    }
};

template <class D>
void Open(D& dlg) {
    int code = dlg.DoModal(nullptr, nullptr);
    std::printf("END %u %d\n", unsigned(dlg.GetTemplateID()), code);
}

std::vector<uint32_t> g_frame(640 * 480);
bool g_quit = false;
std::unique_ptr<Menu> g_menu;
CMenuBarDlg g_bar;
bool g_barShown = false;

void DrawFrame() {
    // A dim evening sky with a horizon, so that the dialogs stand out over "the game".
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t r = uint32_t(40 + y * 120 / 480), g = uint32_t(30 + y * 60 / 480), b = uint32_t(90 - y * 40 / 480);
            if (y > 380) r = g = b = uint32_t(30 + (x / 16 + y / 16) % 2 * 10);
            g_frame[size_t(y) * 640 + size_t(x)] = r << 16 | g << 8 | b;
        }
}

void ShowMessage(uint16_t tmpl, const char* utf8, CodePage cp) {
    Logged<CMessageDlg> dlg;
    dlg.SetMessage(tmpl, platform::FromUtf8(utf8, cp).c_str(), cp);
    Open(dlg);
}

void Confirm(const char* utf8) {
    Logged<CConfirmDlg> dlg;
    dlg.SetText(platform::FromUtf8(utf8, CodePage::CP936).c_str());
    Open(dlg);
}

void RunKey(uint32_t key) {
    switch (key) {
        case '1': { Logged<CSystemSettingDlg> d; Open(d); break; }
        case '2': { Logged<CTextSettingDlg> d; Open(d); break; }
        case '3': { Logged<CSoundSettingDlg> d; Open(d); break; }
        case '4': { Logged<CVersionDlg> d; Open(d); break; }
        case '5': Confirm("确定要返回标题画面吗？"); break;
        case '6': ShowMessage(KR_IDD_CONFIRM, "排行榜活动已结束。", CodePage::CP936); break;
        case '7':
            ShowMessage(KR_IDD_MESSAGE_URL, "\nランキングデータの送信を完了しました。\n\nランキングは下記ホームページで発表しています。",
                    CodePage::CP932);
            break;
        case '8': ShowMessage(KR_IDD_MESSAGE_OK, "\nただいまランキングデータ送信中です。\n\nしばらくお待ちください。", CodePage::CP932); break;
        case '9': { Logged<CNameSettingDlg> d; Open(d); break; }
        case '0': { Logged<CRankingEntryDlg> d; Open(d); break; }
        case 'B':
            if (!g_barShown) {
                if (g_bar.Create(nullptr, nullptr)) {
                    g_bar.AttachMenu(g_menu.get());
                    g_barShown = true;
                    std::printf("MENUBAR 1\n");
                }
            } else if (g_bar.Destroy()) {
                g_barShown = false;
                std::printf("MENUBAR 0\n");
            }
            break;
        default: break;
    }
}

intptr_t WndProc(const Message& m) {
    switch (m.kind) {
        case MsgKind::Paint: {
            demo::PresentFrame(g_frame, m.paint);
            demo::ReportReadyOnce();
            break;
        }
        case MsgKind::KeyUp: RunKey(uint32_t(m.wParam)); break;
        case MsgKind::Command: {
            uint32_t id = LoWord(m.wParam);
            std::printf("COMMAND %u\n", id);
            if (id == IDM_TITLE) Confirm("确定要返回标题画面吗？");
            if (id == IDM_QUIT) Confirm("确定要退出游戏吗？");
            if (id == IDM_SYSTEM_SETTING) RunKey('1');
            if (id == IDM_TEXT_SETTING) RunKey('2');
            if (id == IDM_SOUND_SETTING) RunKey('3');
            if (id == IDM_VERSION) RunKey('4');
            break;
        }
        case MsgKind::Destroy: g_quit = true; break;
        default: break;
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool bMain = argc > 1 && std::strcmp(argv[1], "--main") == 0;
    krs::SetCurrentGame(bMain ? krs::Game::Main : krs::Game::Extended);
    if (!InitUi()) return 1;
    CGameData* data = GetGameData();
    data->_SetDefaultSystem();
    data->m_System.m_byFullScreen = 0;
    data->m_nWidth = 640;
    data->m_nHeight = 480;

    KRRegisterMenuResources();
    g_menu = Menu::LoadResource(112);
    if (!g_menu) return 1;
    for (uint32_t id : {IDM_WINDOW, IDM_FULLSCREEN, IDM_FAST_TEXT, IDM_FAST_SCREEN})
        g_menu->SetItemCheckImage(id, MenuBy::Command, KRGetBitmapResource(KR_IDB_CHECK));
    g_menu->CheckRadioItem(IDM_WINDOW, IDM_FULLSCREEN, IDM_WINDOW, MenuBy::Command);
    g_menu->CheckItem(IDM_FAST_SCREEN, MenuBy::Command, true);
    g_menu->EnableItem(IDM_SAVE, MenuBy::Command, false);
    g_menu->EnableItem(IDM_SKIP, MenuBy::Command, false);

    DrawFrame();
    WindowDesc desc;
    desc.title = std::string(bMain ? krs::titles::kMain : krs::titles::kExtended);
    desc.menu = g_menu.get();
    if (!CreateMainWindow(desc, WndProc)) {
        std::fprintf(stderr, "dialogdemo: no window\n");
        return 1;
    }
    demo::PresentFrame(g_frame, {0, 0, 640, 480});
    ShowMainWindow();
    UpdateMainWindow();
    demo::RunMessageLoop(g_quit);
    if (g_barShown) g_bar.Destroy();
    ShutdownUi();
    return 0;
}
