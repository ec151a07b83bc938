/*
 * Keeps screen makers in a map keyed by game and task id; Make looks one up, calls it with the
 * variant and hands the new screen to its caller.
 */
#include "engine/core/TaskFactory.h"

CKRTaskFactory& GetTaskFactory() {
    static CKRTaskFactory factory;
    return factory;
}

void CKRTaskFactory::Register(krs::Game game, int32_t nTaskId, KRSCREENMAKER maker) {
    // An empty function is never stored, because calling it in Make would throw.
    if (!maker) {
        Unregister(game, nTaskId);
        return;
    }
    m_makers[{game, nTaskId}] = std::move(maker);
}

void CKRTaskFactory::Unregister(krs::Game game, int32_t nTaskId) { m_makers.erase({game, nTaskId}); }

void CKRTaskFactory::Clear() { m_makers.clear(); }

bool CKRTaskFactory::Has(krs::Game game, int32_t nTaskId) const { return m_makers.count({game, nTaskId}) != 0; }

CKRTaskGroup* CKRTaskFactory::Make(krs::Game game, int32_t nTaskId, int32_t nVariant) const {
    const auto it = m_makers.find({game, nTaskId});
    if (it == m_makers.end()) return nullptr;
    CKRTaskGroup* screen = it->second(nVariant);
    if (screen && m_observer) m_observer(nTaskId, nVariant, screen);
    return screen;
}
