// The task tree: a root holds one current screen, a screen (task group) holds up
// to 256 children. Tasks talk upward by posting fixed-size events into their
// parent's ring, which the parent drains during its own next frame.
#pragma once

#include <cstdint>

#include "engine/config/game_variant.h"
#include "engine/core/SystemObject.h"
#include "platform/ui/events.h"

// Window message and parameters as the task tree receives them (client coordinates).
using KRMSG = platform::ui::MsgKind;
using KRWPARAM = uintptr_t;
using KRLPARAM = intptr_t;

struct KREVENT {
    int32_t nSender;  // the sender's index in its parent (a screen: its task id)
    int32_t nCode;
    int32_t nParam1;  // for KRE_RESULT: the result
    int32_t nParam2;
};
static_assert(sizeof(KREVENT) == 16);

// Codes shared by both games.
enum : int32_t {
    KRE_QUIT = 1,
    KRE_RESULT = 2,
    KRE_UPDATE_MENU = 3,
    KRE_TITLE = 4,
    KRE_DEACTIVATE = 5,
    KRE_SCREEN_MODE = 6,  // extended edition only (the main game's 6 is a button code)
};

// Button codes differ between the games; each converts to the current game's value.
struct KREButtonCode {
    int32_t nExtended;
    int32_t nMain;
    operator int32_t() const { return krs::IsExtendedEdition() ? nExtended : nMain; }
};
inline constexpr KREButtonCode KRE_BUTTON_ENTER{7, 6};
inline constexpr KREButtonCode KRE_BUTTON_LEAVE{8, 7};
inline constexpr KREButtonCode KRE_BUTTON_DOWN{9, 8};
inline constexpr KREButtonCode KRE_BUTTON_CLICK{10, 9};

inline constexpr int KR_EVENT_RING = 16;  // holds at most 15 pending events
inline constexpr int KR_MAX_CHILDREN = 256;

class CKRTask : public CSystemObject {
public:
    CKRTask();
    // Virtual operations, in slot order.
    ~CKRTask() override;
    virtual int OnCreate() { return 1; }
    virtual void OnRelease() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnReserved() {}
    virtual void OnMouseMove(KRWPARAM wParam, int x, int y) {}
    virtual void OnLButtonUp(KRWPARAM wParam, int x, int y) {}
    virtual void OnRButtonUp(KRWPARAM wParam, int x, int y) {}
    virtual void OnLButtonDown(KRWPARAM wParam, int x, int y) {}
    virtual void OnRButtonDown(KRWPARAM wParam, int x, int y) {}
    virtual void OnMouseWheel(KRWPARAM wParam, int x, int y) {}
    virtual void OnLButtonUpOutside() {}
    virtual void OnRButtonUpOutside() {}
    virtual void OnKeyUp(KRWPARAM wParam, KRLPARAM lParam) {}
    virtual void OnKeyDown(KRWPARAM wParam, KRLPARAM lParam) {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnReceiveEvent(KREVENT event) {}
    virtual void OnAttach() {}
    virtual void OnDetach() {}

    // Resets the task, stores size and parameter and returns OnCreate's result.
    int Create(int32_t nWidth, int32_t nHeight, int32_t nParam);
    void Release() { OnRelease(); }
    // First call: OnStart only; every later call: OnFrame.
    void Run();
    void Attach(CKRTask* lpParent, int32_t nIndex, int32_t nX, int32_t nY);
    void Detach();
    // Posts {m_nIndex, code, p1, p2} into the parent's ring; nothing without a parent.
    void SendEvent(int32_t nCode, int32_t nParam1, int32_t nParam2);
    // Puts an event into this task's own ring; dropped when the ring is full.
    void PostEvent(KREVENT event);
    void DispatchKey(KRMSG message, KRWPARAM wParam, KRLPARAM lParam);
    void DispatchMouse(KRMSG message, KRWPARAM wParam, KRLPARAM lParam);
    bool IsInside(int px, int py) const;

    int32_t m_nIndex = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_nParam = 0;
    int32_t m_nX = 0, m_nY = 0;
    int32_t m_nLastX = -1, m_nLastY = -1;
    int32_t m_bStarted = 0;
    CKRTask* m_lpParent = nullptr;
    int32_t m_bPending = 0;
    KREVENT m_Events[KR_EVENT_RING] = {};
    uint8_t m_nRead = KR_EVENT_RING - 1;
    uint8_t m_nWrite = 0;

protected:
    void ResetTask();
    // Delivers the pending events of the own ring; stops early once `stop` reports true.
    void DeliverEvents(bool (*stop)(const CKRTask*) = nullptr);
};

// Base of every screen: up to 256 non-owned children, run and given input after the group.
class CKRTaskGroup : public CKRTask {
public:
    void OnStart() override;  // clears the child table

    void Run();
    void DispatchKey(KRMSG message, KRWPARAM wParam, KRLPARAM lParam);
    void DispatchMouse(KRMSG message, KRWPARAM wParam, KRLPARAM lParam);
    void AddTask(CKRTask* lpChild, int32_t nIndex, int32_t nX, int32_t nY);
    void RemoveTask(int32_t nIndex);

    CKRTask* m_lpChild[KR_MAX_CHILDREN] = {};
    int32_t m_nHighest = -1;
};

// Direct base of the task manager: owns the one current screen.
class CKRTaskRoot : public CKRTask {
public:
    ~CKRTaskRoot() override;

    // Creating the root again (a new run of the tree) undoes an earlier Exit.
    int Create(int32_t nWidth, int32_t nHeight, int32_t nParam) {
        m_bExited = 0;
        return CKRTask::Create(nWidth, nHeight, nParam);
    }
    void SetTask(CKRTaskGroup* lpTask, int32_t nId);
    // Releases and deletes the current screen, then the root's own OnRelease. After
    // this the tree is shut down: Run, event delivery and SetTask do nothing more.
    void Exit();
    void Run();
    void DispatchKey(KRMSG message, KRWPARAM wParam, KRLPARAM lParam);
    void DispatchMouse(KRMSG message, KRWPARAM wParam, KRLPARAM lParam);
    bool IsExited() const { return m_bExited != 0; }

    CKRTaskGroup* m_lpTask = nullptr;
    int32_t m_bTaskChanged = 0;

private:
    int32_t m_bExited = 0;
};
