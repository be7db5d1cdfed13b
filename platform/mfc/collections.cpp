// The list and map classes (positions are their nodes) and the serialisation of the collections.
#include "platform/mfc/collections.h"

#include "platform/mfc/archive.h"

// IMPLEMENT_SERIAL lets the archive create a class by name; IMPLEMENT_DYNAMIC gives type
// information alone, which suits the two classes of raw pointers. The 0 is the schema written with
// the class: reading demands an equal number, so changing it makes existing data fail with
// badSchema.
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

// ---- Arrays ----------------------------------------------------------------------------------------

void CStringArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(items_.size()));
        for (const CString& text : items_) ar << text;
        return;
    }
    // Reading replaces the old contents. Elements are added one by one without reserving for the
    // count, so a damaged count costs no more than the data present. After a failure, the texts
    // read before it remain.
    RemoveAll();
    DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
        CString text;
        ar >> text;
        if (!ar.HasFailed()) items_.push_back(text);
    }
}

void CObArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(items_.size()));
        for (const CObject* object : items_) ar << object;
        return;
    }
    RemoveAll();
    DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
        CObject* object = ar.ReadObject(nullptr);
        // A stored null is kept as an element, so indexes match those at writing; the null that
        // comes with a failure is not added.
        if (!ar.HasFailed() || object) items_.push_back(object);
    }
}

// ---- CPtrList --------------------------------------------------------------------------------------

struct CPtrList::Node {
    Node* next;
    Node* prev;
    void* value;
};

CPtrList::CPtrList(INT_PTR) {}

CPtrList::~CPtrList() { RemoveAll(); }

// A POSITION is the address of a node. It stays valid while other nodes come and go, until its own
// node is removed, and it is not checked here.
CPtrList::Node* CPtrList::node(POSITION position) const { return reinterpret_cast<Node*>(position); }

void*& CPtrList::GetHead() {
    if (head_) return head_->value;
    // With no node to refer to, the caller gets a reference to a spare slot. It is cleared each
    // time, since an earlier caller may have written to it.
    scratch_ = nullptr;
    return scratch_;
}
void* CPtrList::GetHead() const { return head_ ? head_->value : nullptr; }
void*& CPtrList::GetTail() {
    if (tail_) return tail_->value;
    scratch_ = nullptr;
    return scratch_;
}
void* CPtrList::GetTail() const { return tail_ ? tail_->value : nullptr; }

void* CPtrList::RemoveHead() {
    if (!head_) return nullptr;
    // Taken out before RemoveAt, which frees the node.
    void* value = head_->value;
    RemoveAt(reinterpret_cast<POSITION>(head_));
    return value;
}

void* CPtrList::RemoveTail() {
    if (!tail_) return nullptr;
    void* value = tail_->value;
    RemoveAt(reinterpret_cast<POSITION>(tail_));
    return value;
}

POSITION CPtrList::AddHead(void* value) {
    // The new node points to the old head before head_ changes. In an empty list it becomes the
    // tail as well.
    Node* n = new Node{head_, nullptr, value};
    if (head_) head_->prev = n; else tail_ = n;
    head_ = n;
    ++count_;
    return reinterpret_cast<POSITION>(n);
}

POSITION CPtrList::AddTail(void* value) {
    Node* n = new Node{nullptr, tail_, value};
    if (tail_) tail_->next = n; else head_ = n;
    tail_ = n;
    ++count_;
    return reinterpret_cast<POSITION>(n);
}

void CPtrList::AddHead(CPtrList* other) {
    if (!other) return;
    std::vector<void*> values;
    for (Node* n = other->head_; n; n = n->next) values.push_back(n->value);
    // Added from last to first, because each AddHead goes in front of the one before: putting a, b
    // before c adds b, then a, and gives a, b, c.
    for (auto it = values.rbegin(); it != values.rend(); ++it) AddHead(*it);
}

void CPtrList::AddTail(CPtrList* other) {
    if (!other) return;
    // The values are copied first so that a list can be appended to itself; walking the live list
    // would keep meeting the nodes just added.
    std::vector<void*> values;
    for (Node* n = other->head_; n; n = n->next) values.push_back(n->value);
    for (void* value : values) AddTail(value);
}

// Frees the nodes but not what their values point to, which stays with the caller. Positions held
// from before become invalid.
void CPtrList::RemoveAll() {
    Node* n = head_;
    while (n) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
}

POSITION CPtrList::GetHeadPosition() const { return reinterpret_cast<POSITION>(head_); }
POSITION CPtrList::GetTailPosition() const { return reinterpret_cast<POSITION>(tail_); }

// Returns the value at the position and moves the position on, to null after the last node, so a
// loop runs while the position is not null. As it has already moved, the node just visited can be
// removed without upsetting the walk.
void*& CPtrList::GetNext(POSITION& position) {
    Node* n = node(position);
    if (!n) {
        scratch_ = nullptr;
        return scratch_;
    }
    position = reinterpret_cast<POSITION>(n->next);
    return n->value;
}
void* CPtrList::GetNext(POSITION& position) const {
    Node* n = node(position);
    if (!n) return nullptr;
    position = reinterpret_cast<POSITION>(n->next);
    return n->value;
}
// The mirror of GetNext: it walks towards the head, and the position becomes null after the first
// node.
void*& CPtrList::GetPrev(POSITION& position) {
    Node* n = node(position);
    if (!n) {
        scratch_ = nullptr;
        return scratch_;
    }
    position = reinterpret_cast<POSITION>(n->prev);
    return n->value;
}
void* CPtrList::GetPrev(POSITION& position) const {
    Node* n = node(position);
    if (!n) return nullptr;
    position = reinterpret_cast<POSITION>(n->prev);
    return n->value;
}
void*& CPtrList::GetAt(POSITION position) {
    Node* n = node(position);
    if (n) return n->value;
    scratch_ = nullptr;
    return scratch_;
}
void* CPtrList::GetAt(POSITION position) const {
    Node* n = node(position);
    return n ? n->value : nullptr;
}
void CPtrList::SetAt(POSITION position, void* value) {
    if (Node* n = node(position)) n->value = value;
}

// A missing neighbour means the node is at an end, so head_ or tail_ moves instead; removing the
// sole node sets both to null. A null position does nothing.
void CPtrList::RemoveAt(POSITION position) {
    Node* n = node(position);
    if (!n) return;
    if (n->prev) n->prev->next = n->next; else head_ = n->next;
    if (n->next) n->next->prev = n->prev; else tail_ = n->prev;
    delete n;
    --count_;
}

// A null position inserts at the front; InsertAfter with null appends at the end.
POSITION CPtrList::InsertBefore(POSITION position, void* value) {
    Node* at = node(position);
    if (!at) return AddHead(value);
    Node* n = new Node{at, at->prev, value};
    if (at->prev) at->prev->next = n; else head_ = n;
    // Changed last, because the lines above still need the old predecessor. Inserting n before B
    // in A, B links A to n first and then B back to n.
    at->prev = n;
    ++count_;
    return reinterpret_cast<POSITION>(n);
}

POSITION CPtrList::InsertAfter(POSITION position, void* value) {
    Node* at = node(position);
    if (!at) return AddTail(value);
    Node* n = new Node{at->next, at, value};
    if (at->next) at->next->prev = n; else tail_ = n;
    at->next = n;
    ++count_;
    return reinterpret_cast<POSITION>(n);
}

// The search begins behind startAfter, so passing in the last result finds the next equal pointer.
// Null starts at the head. Addresses are compared, not contents.
POSITION CPtrList::Find(void* value, POSITION startAfter) const {
    Node* n = startAfter ? node(startAfter)->next : head_;
    for (; n; n = n->next) {
        if (n->value == value) return reinterpret_cast<POSITION>(n);
    }
    return nullptr;
}

POSITION CPtrList::FindIndex(INT_PTR index) const {
    // This range check keeps the walk below from running off the end. The cost grows with the
    // index, as each step follows one link.
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return reinterpret_cast<POSITION>(n);
}

// ---- CMapStringToString ----------------------------------------------------------------------------

struct CMapStringToString::Node {
    Node* next;
    Node* prev;
    CString key;
    CString value;
};

CMapStringToString::CMapStringToString(INT_PTR) {}

CMapStringToString::~CMapStringToString() { RemoveAll(); }

CMapStringToString::Node* CMapStringToString::find(const char* key) const {
    // A null key is looked up as an empty one.
    auto it = index_.find(key ? key : "");
    return it == index_.end() ? nullptr : it->second;
}

// Finds the node of a key or appends a new one with an empty value. An existing key keeps its
// place in the order.
CMapStringToString::Node* CMapStringToString::enter(const char* key) {
    if (Node* n = find(key)) return n;
    Node* n = new Node{nullptr, last_, CString(key), CString()};
    if (last_) last_->next = n; else first_ = n;
    last_ = n;
    index_.emplace(n->key.str(), n);
    return n;
}

// A missing key leaves the caller's value untouched and adds nothing, unlike operator[].
BOOL CMapStringToString::Lookup(const char* key, CString& value) const {
    Node* n = find(key);
    if (!n) return FALSE;
    value = n->value;
    return TRUE;
}

// Reading an unknown key through this adds it. The reference stays good until the entry is
// removed, because nodes do not move.
CString& CMapStringToString::operator[](const char* key) { return enter(key)->value; }

void CMapStringToString::SetAt(const char* key, const char* value) { enter(key)->value = value; }

BOOL CMapStringToString::RemoveKey(const char* key) {
    Node* n = find(key);
    if (!n) return FALSE;
    // Done before the node is deleted, since the key is read from it.
    index_.erase(n->key.str());
    if (n->prev) n->prev->next = n->next; else first_ = n->next;
    if (n->next) n->next->prev = n->prev; else last_ = n->prev;
    delete n;
    return TRUE;
}

void CMapStringToString::RemoveAll() {
    for (Node* n = first_; n;) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    first_ = last_ = nullptr;
    index_.clear();
}

POSITION CMapStringToString::GetStartPosition() const { return reinterpret_cast<POSITION>(first_); }

// Gives the entry at the position and moves on, in order of insertion. A null position changes
// none of the three arguments.
void CMapStringToString::GetNextAssoc(POSITION& position, CString& key, CString& value) const {
    Node* n = reinterpret_cast<Node*>(position);
    if (!n) return;
    key = n->key;
    value = n->value;
    position = reinterpret_cast<POSITION>(n->next);
}

// Makes room in the index ahead of time; entries are kept and the second argument is ignored.
void CMapStringToString::InitHashTable(UINT hashSize, BOOL) { index_.reserve(hashSize); }

void CMapStringToString::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(index_.size()));
        for (Node* n = first_; n; n = n->next) ar << n->key << n->value;
        return;
    }
    // The map is not emptied first, unlike the arrays: entries read are added to those present,
    // and a key already there takes the value read.
    DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
        CString key;
        CString value;
        ar >> key >> value;
        // An entry counts when both texts arrived, so a cut-off pair is not entered.
        if (!ar.HasFailed()) SetAt(key, value);
    }
}

// ---- CMapWordToOb ----------------------------------------------------------------------------------

struct CMapWordToOb::Node {
    Node* next;
    Node* prev;
    WORD key;
    CObject* value;
};

CMapWordToOb::CMapWordToOb(INT_PTR) {}

CMapWordToOb::~CMapWordToOb() { RemoveAll(); }

// A new key starts with a null object, which is also what operator[] shows for a key not seen
// before.
CMapWordToOb::Node* CMapWordToOb::enter(WORD key) {
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    Node* n = new Node{nullptr, last_, key, nullptr};
    if (last_) last_->next = n; else first_ = n;
    last_ = n;
    index_.emplace(key, n);
    return n;
}

BOOL CMapWordToOb::Lookup(WORD key, CObject*& value) const {
    auto it = index_.find(key);
    if (it == index_.end()) return FALSE;
    value = it->second->value;
    return TRUE;
}

CObject*& CMapWordToOb::operator[](WORD key) { return enter(key)->value; }

// Replacing a value does not delete the object held before.
void CMapWordToOb::SetAt(WORD key, CObject* value) { enter(key)->value = value; }

BOOL CMapWordToOb::RemoveKey(WORD key) {
    auto it = index_.find(key);
    if (it == index_.end()) return FALSE;
    Node* n = it->second;
    // The iterator is used up here, so the node pointer was taken from it first. Deleting the node
    // below leaves the object it pointed to alive.
    index_.erase(it);
    if (n->prev) n->prev->next = n->next; else first_ = n->next;
    if (n->next) n->next->prev = n->prev; else last_ = n->prev;
    delete n;
    return TRUE;
}

// Frees the nodes alone; the objects remain and their owner must delete them.
void CMapWordToOb::RemoveAll() {
    for (Node* n = first_; n;) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    first_ = last_ = nullptr;
    index_.clear();
}

POSITION CMapWordToOb::GetStartPosition() const { return reinterpret_cast<POSITION>(first_); }

void CMapWordToOb::GetNextAssoc(POSITION& position, WORD& key, CObject*& value) const {
    Node* n = reinterpret_cast<Node*>(position);
    if (!n) return;
    key = n->key;
    value = n->value;
    position = reinterpret_cast<POSITION>(n->next);
}

void CMapWordToOb::InitHashTable(UINT hashSize, BOOL) { index_.reserve(hashSize); }

void CMapWordToOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(index_.size()));
        // Values go through WriteObject, so an object held under two keys is stored once and both
        // keys share it again after reading.
        for (Node* n = first_; n; n = n->next) ar << n->key << static_cast<const CObject*>(n->value);
        return;
    }
    DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
        WORD key = 0;
        ar >> key;
        CObject* value = ar.ReadObject(nullptr);
        // A null without a failure is a stored null and is entered under its key. If the key
        // itself could not be read, ReadObject also returns null and the loop ends here.
        if (ar.HasFailed() && !value) break;
        SetAt(key, value);
    }
}
