#include "games/main/StartupSettings.h"

#include "engine/config/titles.h"

const KRSTARTUP& KRMainStartup() {
    // One set of archives, and a missing one does not stop the game.
    static const KRSTARTUP settings{
        krs::Game::Main,
        "KRSYSTEM",
        "Save",
        {
            {KRArchiveOwner::GameData, 0, "System", ""},
            {KRArchiveOwner::GraphicLoader, 0, "Graphic", ""},
            {KRArchiveOwner::AudioManager, 0, "Voice", ""},
        },
        false,
        krs::titles::kMain,
    };
    return settings;
}
