// The main game's start-up settings.
#pragma once

#include "engine/app/Startup.h"

const KRSTARTUP& KRMainStartup();
