// The collection classes of the libraries: arrays of texts, pointers and objects, a list of
// pointers, the maps text-to-text and word-to-object, and the typed wrappers over them.
// An index or position outside the collection never reaches outside its memory: readers give an
// empty value, writers change nothing, and the reference accessors give a scratch element.
// Maps enumerate in the order their keys were first entered, so a map written to an archive and
// read back is written again in the same order.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"
#include "platform/win32/types.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

// A place in a list or a map; null past the end.
struct CPosition;
using POSITION = CPosition*;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1))

// ---- Arrays ----------------------------------------------------------------------------------------
namespace mfc_detail {

template <class T, class Arg>
class ArrayOf {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return items_.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        items_.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
    }
    void FreeExtra() { items_.shrink_to_fit(); }
    void RemoveAll() { items_.clear(); }
    T GetAt(INT_PTR index) const { return inside(index) ? items_[static_cast<size_t>(index)] : T(); }
    void SetAt(INT_PTR index, Arg value) {
        if (inside(index)) items_[static_cast<size_t>(index)] = value;
    }
    T& ElementAt(INT_PTR index) {
        if (inside(index)) return items_[static_cast<size_t>(index)];
        scratch_ = T();
        return scratch_;
    }
    T operator[](INT_PTR index) const { return GetAt(index); }
    T& operator[](INT_PTR index) { return ElementAt(index); }
    const T* GetData() const { return items_.data(); }
    T* GetData() { return items_.data(); }
    // Grows the array when the index lies beyond its end; negative indexes change nothing.
    void SetAtGrow(INT_PTR index, Arg value) {
        if (index < 0) return;
        T copy = value;  // the value may be an element that the growth moves
        if (static_cast<size_t>(index) >= items_.size()) items_.resize(static_cast<size_t>(index) + 1);
        items_[static_cast<size_t>(index)] = copy;
    }
    INT_PTR Add(Arg value) {
        items_.push_back(value);
        return GetUpperBound();
    }
    // Index of the first element appended.
    INT_PTR Append(const ArrayOf& other) {
        INT_PTR first = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return first;
    }
    void Copy(const ArrayOf& other) {
        if (this != &other) items_ = other.items_;
    }
    // Inserting beyond the end grows the array to the index first; negative indexes change nothing.
    void InsertAt(INT_PTR index, Arg value, INT_PTR count = 1) {
        if (index < 0 || count <= 0) return;
        T copy = value;
        if (static_cast<size_t>(index) > items_.size()) items_.resize(static_cast<size_t>(index));
        items_.insert(items_.begin() + index, static_cast<size_t>(count), copy);
    }
    void InsertAt(INT_PTR start, const ArrayOf* other) {
        if (!other || start < 0) return;
        std::vector<T> copy = other->items_;
        if (static_cast<size_t>(start) > items_.size()) items_.resize(static_cast<size_t>(start));
        items_.insert(items_.begin() + start, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (!inside(index) || count <= 0) return;
        size_t end = std::min(items_.size(), static_cast<size_t>(index) + static_cast<size_t>(count));
        items_.erase(items_.begin() + index, items_.begin() + static_cast<std::ptrdiff_t>(end));
    }

protected:
    bool inside(INT_PTR index) const { return index >= 0 && static_cast<size_t>(index) < items_.size(); }
    std::vector<T> items_;
    T scratch_{};
};

}  // namespace mfc_detail

class CStringArray : public CObject, public mfc_detail::ArrayOf<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray() = default;
    // A count, then each text.
    void Serialize(CArchive& ar) override;
};

// An array of unsigned numbers (column numbers and spans of the report sheets).
class CUIntArray : public CObject, public mfc_detail::ArrayOf<UINT, UINT> {
public:
    CUIntArray() = default;
};

class CPtrArray : public CObject, public mfc_detail::ArrayOf<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray() = default;
};

// The array does not own its objects.
class CObArray : public CObject, public mfc_detail::ArrayOf<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    CObArray() = default;
    // A count, then each object through the archive's object tags.
    void Serialize(CArchive& ar) override;
};

// ---- List of pointers ------------------------------------------------------------------------------
class CPtrList : public CObject {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR blockSize = 10);
    ~CPtrList() override;

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    // On an empty list: a scratch element (the reference forms) or null.
    void*& GetHead();
    void* GetHead() const;
    void*& GetTail();
    void* GetTail() const;
    void* RemoveHead();
    void* RemoveTail();
    POSITION AddHead(void* value);
    POSITION AddTail(void* value);
    void AddHead(CPtrList* other);
    void AddTail(CPtrList* other);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // The element at the position; the position moves to the next (previous) one, null at the end.
    void*& GetNext(POSITION& position);
    void* GetNext(POSITION& position) const;
    void*& GetPrev(POSITION& position);
    void* GetPrev(POSITION& position) const;
    void*& GetAt(POSITION position);
    void* GetAt(POSITION position) const;
    void SetAt(POSITION position, void* value);
    void RemoveAt(POSITION position);
    POSITION InsertBefore(POSITION position, void* value);
    POSITION InsertAfter(POSITION position, void* value);
    // The first position holding the value after startAfter (from the head when null); null if none.
    POSITION Find(void* value, POSITION startAfter = nullptr) const;
    POSITION FindIndex(INT_PTR index) const;

private:
    struct Node;
    Node* node(POSITION position) const;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    INT_PTR count_ = 0;
    void* scratch_ = nullptr;
};

// ---- Maps ------------------------------------------------------------------------------------------
class CMapStringToString : public CObject {
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR blockSize = 10);
    ~CMapStringToString() override;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(index_.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return index_.empty(); }
    BOOL Lookup(const char* key, CString& value) const;
    // The value of the key, entered empty when the key is new.
    CString& operator[](const char* key);
    void SetAt(const char* key, const char* value);
    BOOL RemoveKey(const char* key);
    void RemoveAll();
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& position, CString& key, CString& value) const;
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE);
    // A count, then each key and value.
    void Serialize(CArchive& ar) override;

private:
    struct Node;
    Node* find(const char* key) const;
    Node* enter(const char* key);
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    std::unordered_map<std::string, Node*> index_;
};

// The map does not own its objects.
class CMapWordToOb : public CObject {
    DECLARE_SERIAL(CMapWordToOb)
public:
    explicit CMapWordToOb(INT_PTR blockSize = 10);
    ~CMapWordToOb() override;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(index_.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return index_.empty(); }
    BOOL Lookup(WORD key, CObject*& value) const;
    CObject*& operator[](WORD key);
    void SetAt(WORD key, CObject* value);
    BOOL RemoveKey(WORD key);
    void RemoveAll();
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& position, WORD& key, CObject*& value) const;
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE);
    // A count, then each key as a 16-bit value and its object through the archive's object tags.
    // Loading enters every entry read, replacing an entry of the same key (the object it held is
    // not deleted), and stops at the archive's first failure.
    void Serialize(CArchive& ar) override;

private:
    struct Node;
    Node* enter(WORD key);
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    std::unordered_map<WORD, Node*> index_;
};

// ---- Typed wrappers --------------------------------------------------------------------------------
template <class Base, class Type>
class CTypedPtrArray : public Base {
public:
    Type GetAt(INT_PTR index) const { return static_cast<Type>(Base::GetAt(index)); }
    Type& ElementAt(INT_PTR index) { return reinterpret_cast<Type&>(Base::ElementAt(index)); }
    void SetAt(INT_PTR index, Type value) { Base::SetAt(index, value); }
    void SetAtGrow(INT_PTR index, Type value) { Base::SetAtGrow(index, value); }
    INT_PTR Add(Type value) { return Base::Add(value); }
    void InsertAt(INT_PTR index, Type value, INT_PTR count = 1) { Base::InsertAt(index, value, count); }
    Type operator[](INT_PTR index) const { return GetAt(index); }
    Type& operator[](INT_PTR index) { return ElementAt(index); }
};

template <class Base, class Type>
class CTypedPtrList : public Base {
public:
    explicit CTypedPtrList(INT_PTR blockSize = 10) : Base(blockSize) {}
    Type GetHead() const { return static_cast<Type>(Base::GetHead()); }
    Type GetTail() const { return static_cast<Type>(Base::GetTail()); }
    Type RemoveHead() { return static_cast<Type>(Base::RemoveHead()); }
    Type RemoveTail() { return static_cast<Type>(Base::RemoveTail()); }
    POSITION AddHead(Type value) { return Base::AddHead(value); }
    POSITION AddTail(Type value) { return Base::AddTail(value); }
    Type GetNext(POSITION& position) const { return static_cast<Type>(Base::GetNext(position)); }
    Type GetPrev(POSITION& position) const { return static_cast<Type>(Base::GetPrev(position)); }
    Type GetAt(POSITION position) const { return static_cast<Type>(Base::GetAt(position)); }
    void SetAt(POSITION position, Type value) { Base::SetAt(position, value); }
};

template <class Base, class Key, class Value>
class CTypedPtrMap : public Base {
public:
    explicit CTypedPtrMap(INT_PTR blockSize = 10) : Base(blockSize) {}
    BOOL Lookup(Key key, Value& value) const {
        CObject* found = nullptr;
        BOOL hit = Base::Lookup(key, found);
        value = static_cast<Value>(found);
        return hit;
    }
    Value& operator[](Key key) { return reinterpret_cast<Value&>(Base::operator[](key)); }
    void SetAt(Key key, Value value) { Base::SetAt(key, value); }
    BOOL RemoveKey(Key key) { return Base::RemoveKey(key); }
    void GetNextAssoc(POSITION& position, Key& key, Value& value) const {
        WORD k = 0;
        CObject* v = nullptr;
        Base::GetNextAssoc(position, k, v);
        key = static_cast<Key>(k);
        value = static_cast<Value>(v);
    }
};
