// Two small key-ordered linked lists of fixed capacity (the mini-game's moving
// objects and its drawing order). Both walk with a cursor and skip nodes
// without data; the ends are sentinels with keys 0 and 0x0FFFFFFF.
#pragma once

#include <cstdint>

inline constexpr int32_t KR_LIST_HEAD_KEY = 0;
inline constexpr int32_t KR_LIST_TAIL_KEY = 0x0FFFFFFF;
inline constexpr int KR_LIST_STACK = 256;

struct SORTEDNODE {
    SORTEDNODE* lpNext;
    SORTEDNODE* lpPrev;
    int32_t nKey;
    void* lpData;
};

struct PRIORITYNODE {
    PRIORITYNODE* lpNext;
    int32_t nKey;
    void* lpData;
};

class CSortedList {
public:
    CSortedList() = default;
    ~CSortedList() { Free(); }
    CSortedList(const CSortedList&) = delete;
    CSortedList& operator=(const CSortedList&) = delete;

    void Init(int32_t nCapacity);
    // Null when the list is full (or not initialised).
    SORTEDNODE* Insert(int32_t nKey, void* lpData);
    // 1 when the node was in the list and is gone; the cursor moves to its predecessor.
    int Remove(SORTEDNODE* lpNode);
    // 1 with the cursor on the next node that has data; 0 with the cursor on the tail.
    int Next();
    void Free();

    void Rewind() { m_lpCursor = m_lpHead; }
    void* GetData() const { return m_lpCursor ? m_lpCursor->lpData : nullptr; }
    void PushCursor();
    void PopCursor();

    SORTEDNODE* m_lpHead = nullptr;
    SORTEDNODE* m_lpTail = nullptr;
    int32_t m_nCapacity = 0;
    SORTEDNODE* m_lpCursor = nullptr;
    int32_t m_nCount = 0;
    SORTEDNODE* m_lpStack[KR_LIST_STACK] = {};
    int32_t m_nDepth = 0;
};

class CPriorityList {
public:
    CPriorityList() = default;
    ~CPriorityList() { Free(); }
    CPriorityList(const CPriorityList&) = delete;
    CPriorityList& operator=(const CPriorityList&) = delete;

    void Init(int32_t nCapacity);
    // Null when full or when the key lies outside 1 ... 0x0FFFFFFE.
    PRIORITYNODE* Insert(int32_t nKey, void* lpData);
    int Next();
    void Free();

    void Rewind() { m_lpCursor = m_lpHead; }
    void* GetData() const { return m_lpCursor ? m_lpCursor->lpData : nullptr; }

    PRIORITYNODE* m_lpHead = nullptr;
    PRIORITYNODE* m_lpTail = nullptr;
    int32_t m_nCapacity = 0;
    PRIORITYNODE* m_lpCursor = nullptr;
    int32_t m_nCount = 0;
    PRIORITYNODE* m_lpStack[KR_LIST_STACK] = {};  // kept for layout; not used
    int32_t m_nDepth = 0;
};
