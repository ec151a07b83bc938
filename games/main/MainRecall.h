// The main game's recall screen: its fifteen scenes in one column.
#pragma once

#include "screens/RecallScreen.h"

const KRRECALLLAYOUT& KRMainRecallLayout();
// Registers the recall screen with the main game's layout.
void KRRegisterMainRecall();
