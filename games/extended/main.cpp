#include "games/extended/StartupSettings.h"

int main() { return KRWinMain(KRExtendedStartup(), nullptr, 0); }
