// Screens are made by task id through one registry, so that the task manager never
// names a screen class: each screen registers its maker for its game and id, and a
// test can register its own makers and see what is made.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "engine/config/game_variant.h"

class CKRTaskGroup;

// Which screen an id stands for when one id has several: the endings of ids 3, 4
// and 21 (0 for every other id).
enum KRENDING : int32_t {
    KREND_NONE = 0,
    KREND_YUZ1,
    KREND_YUZ2,
    KREND_YUZ3,
    KREND_YUZ4,
    KREND_MID1,
    KREND_MID2,
    KREND_MID3,
    KREND_MID4,
    KREND_SUZ1,
    KREND_HAG1,
    KREND_HAG2,
    KREND_FUT1,
    KREND_SZ_TRUE,
    KREND_SZ_GOOD,
    KREND_FT,
    KREND_NJ,
};

// Makes a new, not yet created screen (the manager creates and attaches it); the
// argument is the variant. nullptr when it cannot be made.
using KRSCREENMAKER = std::function<CKRTaskGroup*(int32_t nVariant)>;

class CKRTaskFactory {
public:
    // Replaces any maker registered before for that game and id.
    void Register(krs::Game game, int32_t nTaskId, KRSCREENMAKER maker);
    void Unregister(krs::Game game, int32_t nTaskId);
    void Clear();
    bool Has(krs::Game game, int32_t nTaskId) const;
    // nullptr when no maker is registered or it made nothing.
    CKRTaskGroup* Make(krs::Game game, int32_t nTaskId, int32_t nVariant) const;

    // Told about every screen made (id, variant, the screen), for tests.
    using Observer = std::function<void(int32_t nTaskId, int32_t nVariant, CKRTaskGroup* lpScreen)>;
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

private:
    std::map<std::pair<krs::Game, int32_t>, KRSCREENMAKER> m_makers;
    Observer m_observer;
};

// The program's one registry.
CKRTaskFactory& GetTaskFactory();
