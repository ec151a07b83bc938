#include "engine/scenario/Backlog.h"
#include "games/main/StartupSettings.h"
#include "screens/Logo.h"

int main() {
    CLogo::Register();
    CBacklog::Register();
    return KRWinMain(KRMainStartup(), nullptr, 0);
}
