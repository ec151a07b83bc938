// The extended edition's start-up settings.
#pragma once

#include "engine/framework/Startup.h"

const KRSTARTUP& KRExtendedStartup();
