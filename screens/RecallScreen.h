// The recall screen of both games: one button per scene, open once every scenario
// that the scene lists has been read; the pointer over an open scene shows its
// preview at once, a click replays the scene in the story player. The scenes, their
// pictures and places come from a per-game layout.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/config/game_variant.h"
#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CGameData;

struct KRRECALLSCENE {
    int16_t wScenarios[4];  // the read marks that open the scene; 0 entries never count
    int32_t nMustRead;      // how many of them must be read
    int32_t nReplay;        // the scenario the scene replays
    int32_t x, y;           // its button
};

struct KRRECALLLAYOUT {
    std::span<const KRRECALLSCENE> scenes;  // scene n at index n - 1
    const char* lpszBackground;
    const char* lpszScenePrefix;    // an open scene's button: prefix + two digits + ".cgf"
    const char* lpszClosed;         // a closed scene's button
    const char* lpszPreviewPrefix;  // its preview: prefix + two digits + ".cgf"
    const char* lpszReturn;
    int32_t nReturnId, nReturnX, nReturnY;
    int32_t nPreviewX, nPreviewY;
    platform::gfx::Rect rcRestore;  // the background under the preview
    platform::gfx::Rect rcPanel;    // what is presented after a preview change
};

class CRecallScreen : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 10;
    static constexpr int kMaxScenes = 15;

    explicit CRecallScreen(const KRRECALLLAYOUT& layout);

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    // The extended edition's seven scenes.
    static const KRRECALLLAYOUT& ExtendedLayout();
    // Whether the read marks open a scene.
    static bool IsOpen(const KRRECALLSCENE& scene, CGameData* lpData);

    static void Register(krs::Game game, const KRRECALLLAYOUT& layout);
    // The extended edition's.
    static void Register();

    const KRRECALLLAYOUT& m_Layout;
    CGDIGraphic m_Background;
    CButtonGraphic m_Scene[kMaxScenes];  // scene n at index n - 1
    CButtonGraphic m_Return;
    CGDIGraphic m_Preview[kMaxScenes];
    int32_t m_bOpen[kMaxScenes] = {};
    int32_t m_nShown = 0;  // the scene whose preview shows, 0 for none

protected:
    // A layout longer than the screen holds is cut, never overrun.
    int32_t _SceneCount() const { return std::min(int32_t(m_Layout.scenes.size()), int32_t(kMaxScenes)); }
    bool _IsScene(int32_t id) const { return id >= 1 && id <= _SceneCount(); }
    void _PresentPanel();
};
