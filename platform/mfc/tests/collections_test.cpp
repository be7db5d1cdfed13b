// Arrays, the pointer list and the maps: their members, their order, and the out-of-range accesses
// that must stay inside the collection.
#include "platform/mfc/collections.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks from the head. GetNext both returns the value at pos and moves pos on, so the loop ends
// when pos turns null after the last node; an empty list gives an empty vector.
std::vector<void*> listValues(const CPtrList& list) {
    std::vector<void*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
    return out;
}

void* ptr(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(Arrays, InsertRemoveAndGrow) {
    CStringArray a;
    EXPECT_EQ(a.Add("b"), 0);
    a.InsertAt(0, "a");
    // Two elements exist, so index 5 forces the size to 6: "z" lands at 5, and 2 to 4 are filled
    // with empty strings.
    a.InsertAt(5, "z");  // beyond the end: grows first
    ASSERT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[0], "a");
    EXPECT_EQ(a[1], "b");
    EXPECT_TRUE(a[3].IsEmpty());
    EXPECT_EQ(a[5], "z");
    // Drops exactly the three filler elements, so "z" moves from 5 to 2.
    a.RemoveAt(2, 3);
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetUpperBound(), 2);
    EXPECT_EQ(a[2], "z");
    a.SetAtGrow(4, a[0]);
    EXPECT_EQ(a[4], "a");
    // The value comes from the array being edited, so it must survive the shifting of elements.
    // The array goes from a, b, z, empty, a to a, a, a, b, z, empty, a.
    a.InsertAt(1, a[0], 2);
    EXPECT_EQ(a[2], "a");
}

TEST(Arrays, OutOfRange_StaysInside) {
    CPtrArray p;
    p.Add(ptr(1));
    // Reads on either side of the single element give null, and the writes and the removal below
    // must leave both size and contents as they were.
    EXPECT_EQ(p.GetAt(-1), nullptr);
    EXPECT_EQ(p.GetAt(1), nullptr);
    p.SetAt(7, ptr(2));
    p.RemoveAt(3);
    p.ElementAt(9) = ptr(3);  // a scratch element
    EXPECT_EQ(p.GetSize(), 1);
    EXPECT_EQ(p[0], ptr(1));
    CTypedPtrArray<CPtrArray, int*> typed;
    int x = 5;
    typed.Add(&x);
    EXPECT_EQ(*typed[0], 5);
    EXPECT_EQ(typed.GetAt(4), nullptr);
}

TEST(PtrList, PositionsWalkAndEdit) {
    CPtrList list;
    POSITION two = list.AddTail(ptr(2));
    list.AddHead(ptr(1));
    list.AddTail(ptr(4));
    list.InsertAfter(two, ptr(3));
    EXPECT_EQ(listValues(list), (std::vector<void*>{ptr(1), ptr(2), ptr(3), ptr(4)}));
    EXPECT_EQ(list.Find(ptr(3)), list.FindIndex(2));
    // The search begins after the given position, so the node at two is not itself a candidate and
    // 2 is not found.
    EXPECT_EQ(list.Find(ptr(2), two), nullptr);
    list.RemoveAt(two);
    EXPECT_EQ(list.RemoveHead(), ptr(1));
    EXPECT_EQ(list.RemoveTail(), ptr(4));
    EXPECT_EQ(list.GetCount(), 1);
    POSITION tail = list.GetTailPosition();
    // GetPrev returns the value at the position and then steps back; with 3 as the only node left,
    // the position becomes null.
    EXPECT_EQ(list.GetPrev(tail), ptr(3));
    EXPECT_EQ(tail, nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.FindIndex(0), nullptr);
    CTypedPtrList<CPtrList, int*> typed;
    int y = 8;
    typed.AddTail(&y);
    EXPECT_EQ(*typed.GetHead(), 8);
}

TEST(Maps, StringToString_LooksUpReplacesAndRemoves) {
    CMapStringToString map(10);
    map.SetAt("12", "100");
    map.SetAt("7", "200");
    map.SetAt("12", "300");
    CString v;
    EXPECT_TRUE(map.Lookup("12", v));
    EXPECT_EQ(v, "300");
    EXPECT_FALSE(map.Lookup("13", v));
    EXPECT_EQ(map.GetCount(), 2);
    // Indexing a missing key inserts it with an empty value, which raises the count from 2 to 3;
    // Lookup of "13" above added nothing.
    EXPECT_TRUE(map["99"].IsEmpty());
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.RemoveKey("7"));
    EXPECT_FALSE(map.RemoveKey("7"));
    std::vector<std::string> keys;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key, value;
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key.str());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"12", "99"}));
}

TEST(Maps, WordToObject_RemovalDuringAWalkIsSafe) {
    CMapWordToOb map;
    for (WORD k = 1; k <= 5; ++k) map.SetAt(k, nullptr);
    for (POSITION pos = map.GetStartPosition(); pos;) {
        WORD key = 0;
        CObject* value = nullptr;
        // The position moves on before the key is removed, so it no longer depends on the entry
        // being deleted. Keys 2 and 4 go; 1, 3 and 5 remain.
        map.GetNextAssoc(pos, key, value);
        if (key % 2 == 0) map.RemoveKey(key);
    }
    EXPECT_EQ(map.GetCount(), 3);
    CObject* value = nullptr;
    EXPECT_FALSE(map.Lookup(2, value));
    // The stored value is null, so only the return value tells a present key from an absent one.
    EXPECT_TRUE(map.Lookup(5, value));
}

}  // namespace
