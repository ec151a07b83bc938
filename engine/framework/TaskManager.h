// The root of the task tree: owns the one current screen and picks the next
// screen when a screen reports its result.
#pragma once

#include "engine/framework/KRTask.h"
#include "engine/framework/Random.h"

class CKRTaskManager : public CKRTaskRoot {
public:
    int OnCreate() override;
    void OnRelease() override;
    void OnReceiveEvent(KREVENT event) override;

    CRandom m_Random;
};
