// The programs' entry: the single-instance guard, the environment checks, the
// working directory, the archives, the game data and the window; then the loop.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/app/AppBase.h"
#include "platform/instance_lock.h"

// Exit codes of start-up: the environment does not qualify, or data or a service failed.
inline constexpr int KR_EXIT_REFUSED = 0;
inline constexpr int KR_EXIT_FAILED = -1;

// The service an archive is bound to at start-up.
enum class KRArchiveOwner { GameData, GraphicLoader, AudioManager };

struct KRSTARTUPARCHIVE {
    KRArchiveOwner owner;
    int nIndex;           // the owner's reader: 0 first, 1 second
    const char* lpszName; // base name, ".arc" appended
    const char* lpszWarning;  // UTF-8; shown (in CP936) when binding fails and failure is fatal
};

// Per-game start-up settings.
struct KRSTARTUP {
    krs::Game game;
    const char* lpszMutexName;  // both games share one, so only one of the family runs
    const char* lpszSaveFolder;
    std::vector<KRSTARTUPARCHIVE> archives;  // bound in this order
    bool bArchiveFailureFatal;
    std::string_view title;  // window title (CP936 bytes, at most 23)
};

// The single-instance guard.
class CAppMutex {
public:
    // 1 when this is the only instance, 0 when another holds the guard.
    int Create(const char* lpszName);
    void Release();

private:
    platform::InstanceLock m_hMutex;
};

// The installed DirectX version: major in bits 8-11, minor in bits 0-3. Our layer
// offers everything the program needs of 7.0.
int GetDirectXVersion();
// Tests: report this version instead (0 restores the real answer).
void SetDirectXVersionForTest(int nVersion);

// ShowWarning with a fixed text given in UTF-8 and shown in CP936.
void KRShowWarning(const char* lpszUtf8);

// Runs the program; returns its exit code.
int KRWinMain(const KRSTARTUP& settings, KRHINSTANCE hInstance, int nCmdShow);

// The working-directory step: the lower-cased current directory becomes the game
// data's start directory; the process changes into it only when it names the same
// existing directory. Then the save folder is created. Returns the start directory.
std::string KRPrepareWorkingDirectory(const char* lpszSaveFolder);
