/*
 * Takes the program from its entry to the main loop and back to an exit code. KRWinMain sets the
 * game, the UI layer, the warning caption and the menus, then takes the instance guard and hands
 * over to RunGuarded. That step checks the environment, binds the archives, loads the tables and
 * creates the window, and leaves with a warning and an exit code at the first fatal failure. The
 * guard and the UI layer are let go in KRWinMain, so the early returns need no clean-up of their
 * own.
 */
#include "engine/app/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/audio/AudioManager.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/GameData.h"
#include "engine/app/GameApp.h"
#include "engine/app/MenuResource.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/files.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;
using platform::CodePage;

namespace {

int g_nTestDirectXVersion = 0;

constexpr int32_t kScreenWidth = 640, kScreenHeight = 480;

std::string Cp936(const char* utf8) { return platform::FromUtf8(utf8, CodePage::CP936); }

int BindArchive(const KRSTARTUPARCHIVE& arc) {
    switch (arc.owner) {
    case KRArchiveOwner::GameData:
        return GetGameData()->SetArchive(arc.nIndex, arc.lpszName);
    case KRArchiveOwner::GraphicLoader:
        return GetGraphicLoader().Archive(arc.nIndex).SetArchive(arc.lpszName);
    case KRArchiveOwner::AudioManager:
        return GetAudioManager()->SetArchive(arc.nIndex, arc.lpszName);
    }
    // An owner outside the three cases counts as a failed binding, since 0 is failure to the
    // caller.
    return 0;
}

// The DirectX warning: the extended edition's is Japanese (CP932) with the version found.
void WarnDirectX(int version, std::string_view title) {
    if (krs::IsExtendedEdition()) {
        const std::string format = platform::FromUtf8(
            "DirectX7 以降がインストールされていません。\nDirectX7 以上をインストールしてから再度実行してください。"
            "\n\n検出された DirectX バージョン = %ld.%ld",
            CodePage::CP932);
        char text[1024];
        // Version 0x601 prints as 6.1: bits 8-11 give 6, bits 0-3 give 1. The casts match the %ld
        // conversions.
        std::snprintf(text, sizeof(text), format.c_str(), static_cast<long>((version >> 8) & 15),
                      static_cast<long>(version & 15));
        // The box is filled in by hand because KRShowWarning converts to CP936, while this text is
        // CP932.
        ui::MsgBoxDesc box;
        box.owner = ui::MsgBoxOwner{};
        box.caption = std::string(title);
        box.text = text;
        box.codePage = CodePage::CP932;
        box.icon = ui::MsgBoxIcon::Warning;
        ui::MessageBox(box);
    } else {
        KRShowWarning("未安装DirectX7或更高版本。\n请安装DirectX7以上版本后重新运行。");
    }
}

// Start-up after the guard is held; the guard is released by the caller.
int RunGuarded(const KRSTARTUP& settings, KRHINSTANCE hInstance, int nCmdShow) {
    const int version = GetDirectXVersion();
    if (version < 0x700) {
        WarnDirectX(version, settings.title);
        return KR_EXIT_REFUSED;
    }
    // Common controls: the dialog layer has its trackbars built in.

    // The screen buffers' pages are readied while the data loads and the window is made
    // (not before the window layer starts: its start may fork a helper, which a thread
    // touching fresh memory slows down).
    CGDIScreenManager::PrepareBuffers(kScreenWidth, kScreenHeight);
    KRPrepareWorkingDirectory(settings.lpszSaveFolder);
    platform::StartupMark("folder");

    for (const KRSTARTUPARCHIVE& arc : settings.archives) {
        // BindArchive must stay the left operand: with the flag first, a game whose failures are
        // not fatal would never bind its archives.
        if (!BindArchive(arc) && settings.bArchiveFailureFatal) {
            KRShowWarning(arc.lpszWarning);
            return KR_EXIT_FAILED;
        }
    }

    platform::StartupMark("archives");
    CGameData* data = GetGameData();
    // The query is installed before Init, and m_nDesktopBpp is tested only after both loading
    // steps.
    CGameData::SetDesktopDepthQuery([] { return ui::GetScreenBitsPerPixel(); });
    data->Init();
    if (!data->LoadTables()) {
        KRShowWarning("表格数据读取失败");
        return KR_EXIT_FAILED;
    }
    platform::StartupMark("data");
    // A 15-bit desktop passes; an 8-bit one is refused.
    if (data->m_nDesktopBpp < 15) {
        KRShowWarning("请将画面颜色设置为高彩色（16位）以上\n然后再运行。");
        return KR_EXIT_REFUSED;
    }

    const std::string title(settings.title);
    KRHWND hWnd = g_GameApp.Create(hInstance, nCmdShow, -1, -1, kScreenWidth, kScreenHeight, title.c_str(), nullptr);
    data->m_hWnd = hWnd;
    if (!hWnd) {
        KRShowWarning("应用程序初始化失败");
        return KR_EXIT_FAILED;
    }
    data->SetWindowInfo(hWnd, hInstance, kScreenWidth, kScreenHeight);
    platform::StartupMark("created");
    return g_GameApp.AppMain();
}

}  // namespace

void KRShowWarning(const char* lpszUtf8) { platform::ShowWarning("%s", Cp936(lpszUtf8).c_str()); }

int CAppMutex::Create(const char* lpszName) { return m_hMutex.Acquire(lpszName) ? 1 : 0; }

void CAppMutex::Release() { m_hMutex.Release(); }

// The default 0x700 just meets the minimum tested in RunGuarded, so only a test override can lead
// to the DirectX warning.
int GetDirectXVersion() { return g_nTestDirectXVersion ? g_nTestDirectXVersion : 0x700; }

void SetDirectXVersionForTest(int nVersion) { g_nTestDirectXVersion = nVersion; }

std::string KRPrepareWorkingDirectory(const char* lpszSaveFolder) {
    const std::string native = platform::fs::GetCurrentDirectory();
    std::string start = platform::FromUtf8(native, CodePage::CP936);
    platform::LowerInPlace(start);
    GetGameData()->SetStartDirectory(start.c_str());

    // On a case-sensitive file system the lower-cased name may be another directory or none.
    const std::string lowered = platform::ToUtf8(start, CodePage::CP936);
    std::error_code ec;
    // For /Games/Kr the candidate is /games/kr. Where case is ignored both name one directory and
    // the process moves; where it counts, a missing or different directory leaves the process
    // where it was. The error_code overload keeps a missing path from throwing.
    if (lowered != native && std::filesystem::equivalent(lowered, native, ec) && !ec)
        platform::fs::SetCurrentDirectory(lowered);

    // Created after the possible change, so a relative folder name lands in the directory the
    // process ends up in.
    platform::fs::CreateDirectory(lpszSaveFolder);
    return start;
}

int KRWinMain(const KRSTARTUP& settings, KRHINSTANCE hInstance, int nCmdShow) {
    platform::StartupMark("main");
    // Set before the menus are registered, because their texts depend on the current game.
    krs::SetCurrentGame(settings.game);
    // Lets test runs of the programs keep clear of a game the user is running.
    if (const char* prefix = std::getenv("KRS_LOCK_PREFIX")) platform::InstanceLock::SetNamePrefix(prefix);
    ui::InitUi(ui::Backend::Auto);
    platform::StartupMark("ui");
    platform::SetWarningCaption(std::string(settings.title));
    KRRegisterMenuResources();

    CAppMutex mutex;
    int code;
    if (!mutex.Create(settings.lpszMutexName)) {
        KRShowWarning("检测到重复启动，程序结束。");
        code = KR_EXIT_REFUSED;
    } else {
        platform::StartupMark("guard");
        code = RunGuarded(settings, hInstance, nCmdShow);
        // Released here once for every return of RunGuarded; the branch that never got the guard
        // does not release it.
        mutex.Release();
    }
    ui::ShutdownUi();
    return code;
}
