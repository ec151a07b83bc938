/*
 * Builds the extended edition's settings on the first call and returns a reference to that one
 * object, which stays valid until the program ends.
 */
#include "games/extended/StartupSettings.h"

#include "engine/config/titles.h"

const KRSTARTUP& KRExtendedStartup() {
    // Values are matched to KRSTARTUP's fields by position, so their order must follow the
    // struct's.
    static const KRSTARTUP settings{
        krs::Game::Extended,
        "KRSYSTEM",
        "Save2",
        {
            {KRArchiveOwner::GameData, 0, "System", "找不到Selvanor的系统档案文件"},
            {KRArchiveOwner::GraphicLoader, 0, "Graphic", "找不到Selvanor的图像档案文件"},
            {KRArchiveOwner::AudioManager, 0, "Voice", "找不到Selvanor的语音档案文件"},
            {KRArchiveOwner::GameData, 1, "System2", "找不到Selvanor~Ostrelin~的系统档案文件"},
            {KRArchiveOwner::GraphicLoader, 1, "Graphic2", "找不到Selvanor~Ostrelin~的图像档案文件"},
            {KRArchiveOwner::AudioManager, 1, "Voice2", "找不到Selvanor~Ostrelin~的语音档案文件"},
        },
        true,
        krs::titles::kExtended,
    };
    return settings;
}
