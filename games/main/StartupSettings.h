// The main game's start-up settings.
#pragma once

#include "engine/framework/Startup.h"

const KRSTARTUP& KRMainStartup();
