/*
 * Drives a tree of tasks through frames, input and events. A frame runs the root's own hook, then
 * the current screen, then that screen's children; key and mouse messages go down the same way.
 * Answers go up through the parent's event ring: a screen drains its ring after its children have
 * run, and the root drains its own after the screen. A task must be created before it is attached,
 * because Create wipes parent, index and position. The root owns its screen, while a screen only
 * borrows its children.
 */
#include "engine/core/KRTask.h"

#include <cstring>

using platform::ui::MsgKind;

namespace {
// The mask wraps the ring indices because the size is a power of two: 15 + 1 gives 0, and 0 - 1
// gives 15.
constexpr uint8_t kRingMask = KR_EVENT_RING - 1;

// The task tree reads both coordinates unsigned.
int PointXOf(KRLPARAM lParam) { return static_cast<int>(static_cast<uint32_t>(lParam) & 0xFFFF); }
int PointYOf(KRLPARAM lParam) { return static_cast<int>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF); }
}  // namespace

// ---- CKRTask ----

CKRTask::CKRTask() { ResetTask(); }

CKRTask::~CKRTask() = default;

void CKRTask::ResetTask() {
    m_nIndex = 0;
    m_nWidth = m_nHeight = 0;
    m_nParam = 0;
    m_nX = m_nY = 0;
    m_nLastX = m_nLastY = -1;
    m_bStarted = 0;
    m_lpParent = nullptr;
    m_bPending = 0;
    std::memset(m_Events, 0, sizeof(m_Events));
    // Read names the slot consumed last and write the next free one, so an empty ring has read one
    // behind write.
    m_nRead = KR_EVENT_RING - 1;
    m_nWrite = 0;
}

int CKRTask::Create(int32_t nWidth, int32_t nHeight, int32_t nParam) {
    ResetTask();
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nParam = nParam;
    return OnCreate();
}

void CKRTask::Run() {
    if (!m_bStarted) {
        m_bStarted = 1;
        OnStart();
    } else {
        OnFrame();
    }
}

void CKRTask::Attach(CKRTask* lpParent, int32_t nIndex, int32_t nX, int32_t nY) {
    m_lpParent = lpParent;
    m_nIndex = nIndex;
    m_nX = nX;
    m_nY = nY;
    OnAttach();
}

void CKRTask::Detach() {
    m_lpParent = nullptr;
    // The started flag is left alone, so a task that is added again goes on with OnFrame.
    m_nIndex = m_nX = m_nY = 0;
    OnDetach();
}

void CKRTask::SendEvent(int32_t nCode, int32_t nParam1, int32_t nParam2) {
    if (m_lpParent) m_lpParent->PostEvent(KREVENT{m_nIndex, nCode, nParam1, nParam2});
}

void CKRTask::PostEvent(KREVENT event) {
    if (m_nWrite == m_nRead) return;  // full: 15 pending
    m_Events[m_nWrite] = event;
    m_bPending = 1;
    m_nWrite = (m_nWrite + 1) & kRingMask;
}

void CKRTask::DeliverEvents(bool (*stop)(const CKRTask*)) {
    if (!m_bPending) return;
    const uint8_t end = (m_nWrite - 1) & kRingMask;
    do {
        m_nRead = (m_nRead + 1) & kRingMask;
        OnReceiveEvent(m_Events[m_nRead]);
        // Tested after each handler, because a handler may have shut the tree down and the events
        // behind it must then stay undelivered.
        if (stop && stop(this)) break;
    } while (m_nRead != end);
    m_bPending = 0;
}

void CKRTask::DispatchKey(KRMSG message, KRWPARAM wParam, KRLPARAM lParam) {
    if (message == MsgKind::KeyDown)
        OnKeyDown(wParam, lParam);
    else if (message == MsgKind::KeyUp)
        OnKeyUp(wParam, lParam);
}

bool CKRTask::IsInside(int px, int py) const {
    // The far edges are inclusive: at x 10 with width 5, 10 to 14 are inside.
    return m_nX <= px && px <= m_nX + m_nWidth - 1 && m_nY <= py && py <= m_nY + m_nHeight - 1;
}

void CKRTask::DispatchMouse(KRMSG message, KRWPARAM wParam, KRLPARAM lParam) {
    const int x = PointXOf(lParam);
    const int y = PointYOf(lParam);
    switch (message) {
    case MsgKind::MouseMove: {
        const bool inside = IsInside(x, y);
        // After a reset the last point is (-1, -1), outside a task placed at 0 or beyond, so the
        // first move onto it counts as entering.
        const bool wasInside = IsInside(m_nLastX, m_nLastY);
        if (inside && !wasInside)
            OnMouseEnter();
        else if (!inside && wasInside)
            OnMouseLeave();
        OnMouseMove(wParam, x, y);
        break;
    }
    case MsgKind::LButtonDown:
        OnLButtonDown(wParam, x, y);
        break;
    case MsgKind::RButtonDown:
        OnRButtonDown(wParam, x, y);
        break;
    case MsgKind::LButtonUp:
        if (!IsInside(x, y)) OnLButtonUpOutside();
        OnLButtonUp(wParam, x, y);
        break;
    case MsgKind::RButtonUp:
        if (!IsInside(x, y)) OnRButtonUpOutside();
        OnRButtonUp(wParam, x, y);
        break;
    case MsgKind::MouseWheel:
        OnMouseWheel(wParam, x, y);
        break;
    default:
        return;  // other messages leave the last point alone
    }
    m_nLastX = x;
    m_nLastY = y;
}

// ---- CKRTaskGroup ----

void CKRTaskGroup::OnStart() {
    // The first Run gets here, so children added before it are forgotten.
    for (auto& child : m_lpChild) child = nullptr;
    m_nHighest = -1;
}

void CKRTaskGroup::Run() {
    CKRTask::Run();
    // Run is not virtual: a child runs as a plain task here, even if it is itself a group.
    for (int i = 0; i <= m_nHighest; ++i)
        if (m_lpChild[i]) m_lpChild[i]->Run();
    DeliverEvents();
}

void CKRTaskGroup::DispatchKey(KRMSG message, KRWPARAM wParam, KRLPARAM lParam) {
    CKRTask::DispatchKey(message, wParam, lParam);
    for (int i = 0; i <= m_nHighest; ++i)
        if (m_lpChild[i]) m_lpChild[i]->DispatchKey(message, wParam, lParam);
}

void CKRTaskGroup::DispatchMouse(KRMSG message, KRWPARAM wParam, KRLPARAM lParam) {
    CKRTask::DispatchMouse(message, wParam, lParam);
    for (int i = 0; i <= m_nHighest; ++i)
        if (m_lpChild[i]) m_lpChild[i]->DispatchMouse(message, wParam, lParam);
}

void CKRTaskGroup::AddTask(CKRTask* lpChild, int32_t nIndex, int32_t nX, int32_t nY) {
    // An occupied slot keeps its task and the new one is ignored. nIndex must lie in 0 ... 255.
    if (m_lpChild[nIndex]) return;
    m_lpChild[nIndex] = lpChild;
    lpChild->Attach(this, nIndex, nX, nY);
    if (m_nHighest < nIndex) m_nHighest = nIndex;
}

void CKRTaskGroup::RemoveTask(int32_t nIndex) {
    CKRTask* child = m_lpChild[nIndex];
    if (!child) return;
    child->Detach();
    m_lpChild[nIndex] = nullptr;
    if (nIndex == m_nHighest) {
        // With children at 0, 3 and 7, removing 7 walks down to 3; removing the last child leaves
        // -1, so the loops do nothing.
        int highest = nIndex - 1;
        while (highest >= 0 && !m_lpChild[highest]) --highest;
        m_nHighest = highest;
    }
}

// ---- CKRTaskRoot ----

CKRTaskRoot::~CKRTaskRoot() {
    delete m_lpTask;
    m_lpTask = nullptr;
}

// Takes ownership of lpTask; null only removes the current screen. The old screen is deleted here,
// so this must not be called from inside that screen's own methods; the root handles its events
// after the screen's Run has returned.
void CKRTaskRoot::SetTask(CKRTaskGroup* lpTask, int32_t nId) {
    if (m_lpTask) {
        m_lpTask->OnRelease();
        if (m_lpTask) delete m_lpTask;
        m_lpTask = nullptr;
    }
    if (!lpTask) return;
    if (m_bExited) {
        // The services are shut down: a screen must not be created against them.
        delete lpTask;
        return;
    }
    m_lpTask = lpTask;
    lpTask->Create(m_nWidth, m_nHeight, 0);
    lpTask->Attach(this, nId, 0, 0);
    // The root becomes its own parent, so its SendEvent posts into its own ring under the screen's
    // id.
    Attach(this, nId, 0, 0);
    m_bTaskChanged = 1;
}

void CKRTaskRoot::Exit() {
    if (m_lpTask) {
        m_lpTask->OnRelease();
        delete m_lpTask;
        m_lpTask = nullptr;
    }
    OnRelease();
    m_bExited = 1;
}

void CKRTaskRoot::Run() {
    if (m_bExited) return;
    CKRTask::Run();
    if (m_lpTask && !m_bExited) m_lpTask->Run();
    if (m_bExited) return;
    DeliverEvents([](const CKRTask* self) { return static_cast<const CKRTaskRoot*>(self)->IsExited(); });
}

void CKRTaskRoot::DispatchKey(KRMSG message, KRWPARAM wParam, KRLPARAM lParam) {
    if (m_bExited) return;
    CKRTask::DispatchKey(message, wParam, lParam);
    if (m_lpTask) m_lpTask->DispatchKey(message, wParam, lParam);
}

void CKRTaskRoot::DispatchMouse(KRMSG message, KRWPARAM wParam, KRLPARAM lParam) {
    if (m_bExited) return;
    CKRTask::DispatchMouse(message, wParam, lParam);
    if (m_lpTask) m_lpTask->DispatchMouse(message, wParam, lParam);
}
