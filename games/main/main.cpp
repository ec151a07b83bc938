#include "games/main/StartupSettings.h"

int main() { return KRWinMain(KRMainStartup(), nullptr, 0); }
