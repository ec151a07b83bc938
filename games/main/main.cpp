/*
 * Registers the logo screen, then returns KRWinMain's result as the exit code.
 */
#include "games/main/StartupSettings.h"
#include "screens/Logo.h"

int main() {
    CLogo::Register();
    return KRWinMain(KRMainStartup(), nullptr, 0);
}
