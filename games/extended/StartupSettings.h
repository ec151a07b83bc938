// The extended edition's start-up settings.
#pragma once

#include "engine/app/Startup.h"

const KRSTARTUP& KRExtendedStartup();
