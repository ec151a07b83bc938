/*
 * Keeps two linked lists ordered by key between a head and a tail sentinel, so that linking a node
 * needs no special case for an empty list. A walk starts with the cursor on the head and steps to
 * the nodes with data. The lists own their nodes but not the data these point to. Init must come
 * before Insert.
 */
#include "engine/core/SortedList.h"

namespace {

// Moves the cursor to the next node that holds data; 0 at the tail. Both lists walk so.
template <class NODE>
int StepToData(NODE*& lpCursor, NODE* lpTail) {
    if (!lpCursor) return 0;
    while (lpCursor != lpTail) {
        lpCursor = lpCursor->lpNext;
        if (lpCursor != lpTail && lpCursor->lpData) return 1;
    }
    return 0;
}

}  // namespace

// ---- CSortedList ----

void CSortedList::Init(int32_t nCapacity) {
    Free();
    m_lpHead = new SORTEDNODE{nullptr, nullptr, KR_LIST_HEAD_KEY, nullptr};
    m_lpTail = new SORTEDNODE{nullptr, m_lpHead, KR_LIST_TAIL_KEY, nullptr};
    m_lpHead->lpNext = m_lpTail;
    m_nCapacity = nCapacity;
    m_lpCursor = m_lpHead;
}

// Equal keys keep their insertion order, because the search goes past them: after 3 and 5, another
// 3 lands between the two.
SORTEDNODE* CSortedList::Insert(int32_t nKey, void* lpData) {
    if (!m_lpHead || m_nCount >= m_nCapacity) return nullptr;
    // The search starts behind the head and never passes the tail, so a key
    // outside the documented range still lands between the sentinels.
    SORTEDNODE* at = m_lpHead->lpNext;
    while (at != m_lpTail && at->nKey <= nKey) at = at->lpNext;
    SORTEDNODE* node = new SORTEDNODE{at, at->lpPrev, nKey, lpData};
    at->lpPrev->lpNext = node;
    at->lpPrev = node;
    ++m_nCount;
    return node;
}

int CSortedList::Remove(SORTEDNODE* lpNode) {
    if (!m_lpHead || !lpNode || lpNode == m_lpHead || lpNode == m_lpTail) return 0;
    // The node is looked up by address before it is read, so a pointer that is not in this list
    // gives 0.
    SORTEDNODE* at = m_lpHead->lpNext;
    while (at != m_lpTail && at != lpNode) at = at->lpNext;
    if (at == m_lpTail) return 0;
    SORTEDNODE* prev = lpNode->lpPrev;
    prev->lpNext = lpNode->lpNext;
    lpNode->lpNext->lpPrev = prev;
    // Saved cursors of nested walks must not keep pointing at the freed node.
    for (int i = 0; i < m_nDepth; ++i)
        if (m_lpStack[i] == lpNode) m_lpStack[i] = prev;
    delete lpNode;
    // Stepping back lets a walk go on: with keys 1, 2, 3 and 2 removed, the next step from 1
    // reaches 3.
    m_lpCursor = prev;
    --m_nCount;
    return 1;
}

int CSortedList::Next() {
    return StepToData(m_lpCursor, m_lpTail);
}

void CSortedList::PushCursor() {
    if (m_nDepth < KR_LIST_STACK) m_lpStack[m_nDepth++] = m_lpCursor;
}

void CSortedList::PopCursor() {
    if (m_nDepth <= 0) return;
    --m_nDepth;
    m_lpCursor = m_lpStack[m_nDepth];
    m_lpStack[m_nDepth] = nullptr;
}

void CSortedList::Free() {
    SORTEDNODE* node = m_lpHead;
    while (node) {
        // The link must be read before the node is deleted.
        SORTEDNODE* next = node == m_lpTail ? nullptr : node->lpNext;
        delete node;
        node = next;
    }
    m_lpHead = m_lpTail = m_lpCursor = nullptr;
    m_nCapacity = m_nCount = m_nDepth = 0;
    for (auto& entry : m_lpStack) entry = nullptr;
}

// ---- CPriorityList ----

void CPriorityList::Init(int32_t nCapacity) {
    Free();
    // The tail is made first because the head's link is set from it.
    m_lpTail = new PRIORITYNODE{nullptr, KR_LIST_TAIL_KEY, nullptr};
    m_lpHead = new PRIORITYNODE{m_lpTail, KR_LIST_HEAD_KEY, nullptr};
    m_nCapacity = nCapacity;
    m_lpCursor = m_lpHead;
}

PRIORITYNODE* CPriorityList::Insert(int32_t nKey, void* lpData) {
    if (!m_lpHead || m_nCount >= m_nCapacity) return nullptr;
    if (nKey <= KR_LIST_HEAD_KEY || nKey >= KR_LIST_TAIL_KEY) return nullptr;
    // Nodes have no back link, so the search stops on the node before the gap; equal keys go
    // behind the earlier ones.
    PRIORITYNODE* prev = m_lpHead;
    while (prev->lpNext != m_lpTail && prev->lpNext->nKey <= nKey) prev = prev->lpNext;
    PRIORITYNODE* node = new PRIORITYNODE{prev->lpNext, nKey, lpData};
    prev->lpNext = node;
    ++m_nCount;
    return node;
}

int CPriorityList::Next() {
    return StepToData(m_lpCursor, m_lpTail);
}

void CPriorityList::Free() {
    PRIORITYNODE* node = m_lpHead;
    while (node) {
        PRIORITYNODE* next = node == m_lpTail ? nullptr : node->lpNext;
        delete node;
        node = next;
    }
    m_lpHead = m_lpTail = m_lpCursor = nullptr;
    m_nCapacity = m_nCount = m_nDepth = 0;
}
