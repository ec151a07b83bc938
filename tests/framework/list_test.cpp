/*
 * Exercises CSortedList and CPriorityList with a few nodes whose payloads are pointers to local
 * ints. Insert() links a node by key and hands back its address, which Remove() later takes.
 * Rewind() and Next() move the list's single cursor, and PushCursor() and PopCursor() save and
 * restore it around nested walks. The tests also read the list's own fields, to see that refused
 * calls left them alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SortedList.h"

namespace {

// Collects the payloads in list order for either list class. It moves the list's own cursor, so a
// test that cares where the cursor stands must look before calling it.
template <class List>
std::vector<int> Walk(List& list) {
    std::vector<int> out;
    list.Rewind();
    while (list.Next()) out.push_back(*static_cast<int*>(list.GetData()));
    return out;
}

}  // namespace

TEST(SortedList, OrdersByKeyKeepingInsertionOrderForEqualKeys) {
    int a = 1, b = 2, c = 3;
    CSortedList list;
    list.Init(8);
    // Keys 5, 3, 5 carry 1, 2, 3. Key 3 goes to the front, and the second 5 lands behind the
    // first, which gives 2, 1, 3.
    list.Insert(5, &a);
    list.Insert(3, &b);
    list.Insert(5, &c);
    EXPECT_EQ(Walk(list), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list.m_lpCursor, list.m_lpTail);
    EXPECT_EQ(list.Next(), 0) << "no step past the tail";
    EXPECT_EQ(list.m_lpCursor, list.m_lpTail);
}

TEST(SortedList, FullListAndOutOfRangeKeys) {
    int v[4] = {10, 11, 12, 13};
    CSortedList list;
    list.Init(3);
    EXPECT_NE(list.Insert(-5, &v[0]), nullptr);          // below the head's key: still after the head
    EXPECT_NE(list.Insert(0x7FFFFFFF, &v[1]), nullptr);  // above the tail's: still before the tail
    EXPECT_NE(list.Insert(7, &v[2]), nullptr);
    // The three earlier inserts used up the capacity given to Init(), so this one returns null
    // although key 1 would fit between -5 and 7.
    EXPECT_EQ(list.Insert(1, &v[3]), nullptr);
    EXPECT_EQ(list.m_nCount, 3);
    EXPECT_EQ(Walk(list), (std::vector<int>{10, 12, 11}));
    EXPECT_EQ(list.m_lpHead->lpPrev, nullptr);
    EXPECT_EQ(list.m_lpTail->lpNext, nullptr);
}

TEST(SortedList, WalksSkipNodesWithoutData) {
    CSortedList list;
    list.Init(4);
    list.Insert(1, nullptr);
    list.Insert(2, nullptr);
    list.Rewind();
    // Both nodes are linked, yet Next() passes them and reports the end. Walk() depends on this,
    // because it dereferences GetData() without a null check.
    EXPECT_EQ(list.Next(), 0);
    CSortedList empty;
    EXPECT_EQ(empty.Next(), 0) << "an uninitialised list walks nothing";
    EXPECT_EQ(empty.Insert(1, nullptr), nullptr);
}

TEST(SortedList, RemovingTheCurrentNodeContinuesWithItsSuccessor) {
    int v[3] = {1, 2, 3};
    CSortedList list;
    list.Init(8);
    SORTEDNODE* n[3];
    for (int i = 0; i < 3; ++i) n[i] = list.Insert(i + 1, &v[i]);
    std::vector<int> seen;
    list.Rewind();
    while (list.Next()) {
        const int value = *static_cast<int*>(list.GetData());
        seen.push_back(value);
        if (value == 2) {
            // The removed node is the one under the cursor. The following Next() must arrive at 3,
            // so the value is neither skipped nor seen twice.
            EXPECT_EQ(list.Remove(n[1]), 1);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.m_nCount, 2);
}

TEST(SortedList, RemoveRefusesStrangersAndSentinels) {
    int v = 1;
    CSortedList list, other;
    list.Init(4);
    other.Init(4);
    list.Insert(1, &v);
    // This node has the same key and data as the one in the list, so Remove() can't tell it apart
    // by content, only by the list it belongs to.
    SORTEDNODE* stranger = other.Insert(1, &v);
    list.Rewind();
    list.Next();
    SORTEDNODE* cursor = list.m_lpCursor;
    for (SORTEDNODE* node : {stranger, list.m_lpHead, list.m_lpTail, static_cast<SORTEDNODE*>(nullptr)}) {
        EXPECT_EQ(list.Remove(node), 0);
        EXPECT_EQ(list.m_lpCursor, cursor);
        EXPECT_EQ(list.m_nCount, 1);
    }
    EXPECT_EQ(Walk(list), (std::vector<int>{1}));
}

TEST(SortedList, CursorStackBoundsAndRemovedSavedCursor) {
    int v[2] = {1, 2};
    CSortedList list;
    list.Init(4);
    SORTEDNODE* first = list.Insert(1, &v[0]);
    list.Insert(2, &v[1]);
    list.PopCursor();  // depth 0: nothing
    EXPECT_EQ(list.m_lpCursor, list.m_lpHead);
    for (int i = 0; i < KR_LIST_STACK; ++i) list.PushCursor();
    list.Next();
    // The cursor has left the head by now. If this push replaced the top entry, the last stack
    // slot would hold the first node instead of the head.
    list.PushCursor();  // the 257th push changes nothing
    EXPECT_EQ(list.m_nDepth, KR_LIST_STACK);
    EXPECT_EQ(list.m_lpStack[KR_LIST_STACK - 1], list.m_lpHead);
    for (int i = 0; i < KR_LIST_STACK; ++i) list.PopCursor();
    EXPECT_EQ(list.m_nDepth, 0);
    EXPECT_EQ(list.m_lpCursor, list.m_lpHead);

    // A nested walk removes the node an outer walk saved: the saved cursor moves back.
    list.Rewind();
    list.Next();  // on the first node
    list.PushCursor();
    // The saved cursor points at the node being removed. It falls back to the predecessor, here
    // the head, so the Next() after the pop reaches the node holding 2.
    ASSERT_EQ(list.Remove(first), 1);
    list.PopCursor();
    EXPECT_EQ(list.m_lpCursor, list.m_lpHead);
    ASSERT_EQ(list.Next(), 1);
    EXPECT_EQ(*static_cast<int*>(list.GetData()), 2);
}

TEST(PriorityList, InsertsAfterEqualKeysAndRefusesOutOfRange) {
    int v[4] = {1, 2, 3, 4};
    CPriorityList list;
    list.Init(3);
    // Keys 0, 0x0FFFFFFF and -1 are refused, while 0x0FFFFFFE is accepted below. The refusals use
    // no capacity: three inserts still succeed afterwards.
    EXPECT_EQ(list.Insert(0, &v[0]), nullptr);
    EXPECT_EQ(list.Insert(0x0FFFFFFF, &v[0]), nullptr);
    EXPECT_EQ(list.Insert(-1, &v[0]), nullptr);
    EXPECT_NE(list.Insert(5, &v[0]), nullptr);
    EXPECT_NE(list.Insert(0x0FFFFFFE, &v[1]), nullptr);
    EXPECT_NE(list.Insert(5, &v[2]), nullptr);
    EXPECT_EQ(list.Insert(1, &v[3]), nullptr);  // full
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(list.Next(), 0);
    list.Free();
    EXPECT_EQ(list.m_lpHead, nullptr);
    EXPECT_EQ(list.Next(), 0);
}
