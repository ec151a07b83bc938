/*
 * Entry point of the main game: it installs the flow table, registers the screens and sequences as
 * tasks, and hands control to KRWinMain with the start-up settings.
 */
#include "engine/scenario/Adv.h"
#include "engine/scenario/Backlog.h"
#include "games/main/ItemViewer.h"
#include "games/main/MainFlow.h"
#include "games/main/MainGallery.h"
#include "games/main/MainMusicRoom.h"
#include "games/main/MainRecall.h"
#include "games/main/MainTitle.h"
#include "games/main/StartupSettings.h"
#include "screens/GalleryViewer.h"
#include "screens/Logo.h"
#include "screens/SaveLoad.h"
#include "sequences/Opening.h"
#include "sequences/PictureEndings.h"
#include "sequences/StaffRoll.h"

int main() {
    KRInstallMainFlow();
    CLogo::Register();
    CAdv::Register();
    CBacklog::Register();
    CMainTitle::Register();
    CCgViewer::Register();
    COp::Register();
    CItemViewer::Register();
    CMainCgCategory::Register();
    CMainCgPage::Register();
    CMainMusicRoom::Register();
    KRRegisterMainRecall();
    CLoadScreen::Register();
    CSaveScreen::Register();
    CStaffRoll::Register();
    CPictureEnding::Register();
    // Comes last, so that the flow table and the registrations are in place before the program
    // runs; its return value becomes the exit code.
    return KRWinMain(KRMainStartup(), nullptr, 0);
}
