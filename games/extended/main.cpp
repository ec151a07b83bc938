#include "engine/scenario/Adv.h"
#include "engine/scenario/Backlog.h"
#include "games/extended/StartupSettings.h"
#include "screens/Logo.h"
#include "screens/Title.h"

int main() {
    CLogo::Register();
    CTitle::Register();
    CAdv::Register();
    CBacklog::Register();
    return KRWinMain(KRExtendedStartup(), nullptr, 0);
}
