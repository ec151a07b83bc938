/*
 * Registers the task classes the extended edition runs, from logo and title to the story,
 * minigames, galleries and save screens, then hands control to KRWinMain with that edition's
 * start-up settings. The value KRWinMain returns becomes the exit code of the process.
 */
#include "engine/scenario/Adv.h"
#include "engine/scenario/AdvWnd.h"
#include "engine/scenario/Backlog.h"
#include "games/extended/StartupSettings.h"
#include "minigame/MiniGame.h"
#include "minigame/MiniGameMenu.h"
#include "minigame/Ranking.h"
#include "screens/Appre.h"
#include "screens/Fashion.h"
#include "screens/Gallery.h"
#include "screens/GalleryViewer.h"
#include "screens/Logo.h"
#include "screens/MusicRoom.h"
#include "screens/RecallScreen.h"
#include "screens/SaveLoad.h"
#include "screens/Title.h"
#include "sequences/ExtEndings.h"
#include "sequences/Opening.h"
#include "sequences/PictureEndings.h"
#include "sequences/StaffRoll.h"

int main() {
    CLogo::Register();
    COp::Register();
    CStaffRoll::Register();
    CPictureEnding::Register();
    CExtEnding::Register();
    CTitle::Register();
    CAdv::Register();
    CAdvWnd::Register();
    CBacklog::Register();
    CMiniGameMenu::Register();
    CMiniGame::Register();
    CRanking::Register();
    CCgChara::Register();
    CCgViewer::Register();
    CMusicRoom::Register();
    CRecallScreen::Register();
    CAppre::Register();
    CFashionSelect::Register();
    CFashion::Register();
    CLoadScreen::Register();
    CSaveScreen::Register();
    // Registrations belong above this call: anything placed after it would wait until KRWinMain
    // has returned.
    return KRWinMain(KRExtendedStartup(), nullptr, 0);
}
