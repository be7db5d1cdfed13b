// The list work every class of the model repeats: index access that answers null outside the
// list, lookups by OID and by name, taking an entry out, destroying what an owning list holds,
// observer lists, and the 0/1 flags of the records.
#pragma once

#include "libs/umlmodel/model_element.h"
#include "libs/umlmodel/model_internal.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace umlmodel_detail {

// The entry at the index; null outside 0 to count - 1.
template <class T>
T* ElementAt(const std::vector<T*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

template <class T>
int CountOf(const std::vector<T*>& list) {
    return static_cast<int>(list.size());
}

template <class T>
T* FindByOid(const std::vector<T*>& list, LONG oid) {
    for (T* element : list) {
        if (element->getOID() == oid) return element;
    }
    return nullptr;
}

// Names compare byte for byte, untrimmed.
template <class T>
T* FindByName(const std::vector<T*>& list, const CString& name) {
    for (T* element : list) {
        if (element->getName() == name) return element;
    }
    return nullptr;
}

// Index of the first entry with the element's OID, -1 when there is none.
template <class T>
int IndexByOid(const std::vector<T*>& list, const CMModelElement* element) {
    if (!element) return -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->getOID() == element->getOID()) return static_cast<int>(i);
    }
    return -1;
}

// The element's OID, 0 for none (as records store a missing reference).
inline LONG OidOrZero(const CMModelElement* element) { return element ? element->getOID() : 0; }

// Position of the element itself, -1 when the list does not hold it.
template <class T>
int PositionOf(const std::vector<T*>& list, const T* element) {
    auto it = std::find(list.begin(), list.end(), element);
    return element && it != list.end() ? static_cast<int>(it - list.begin()) : -1;
}

// Takes the first entry identical to the element out of the list; false when there is none.
template <class T>
bool TakeOut(std::vector<T*>& list, const T* element) {
    auto it = std::find(list.begin(), list.end(), element);
    if (!element || it == list.end()) return false;
    list.erase(it);
    return true;
}

// Takes every entry that is about to go (compared by address) out of the list.
template <class T>
void EraseDoomed(std::vector<T*>& list, const std::unordered_set<const void*>& doomed) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](T* e) { return doomed.count(e) != 0; }), list.end());
}

template <class T>
void AppendOnce(std::vector<T*>& list, T* element) {
    if (element && std::find(list.begin(), list.end(), element) == list.end()) list.push_back(element);
}

// Destroys what an owning list held, after emptying it, so that nothing reached during the
// destructions finds the list's old entries.
template <class T>
void DestroyElements(std::vector<T*>& list) {
    std::vector<T*> doomed;
    doomed.swap(list);
    for (T* element : doomed) delete element;
}

inline void AddObserverOnce(std::vector<CModelObserver*>& observers, CModelObserver* observer) {
    AppendOnce(observers, observer);
}

// In registration order; an observer registered while they are told hears the next change.
inline void TellObservers(const std::vector<CModelObserver*>& observers, char kind, char operation, void* element) {
    const size_t count = observers.size();
    for (size_t i = 0; i < count && i < observers.size(); ++i) observers[i]->modelChanged(kind, operation, element);
}

// An owning list in a record: its count, then each element's record.
template <class T>
void WriteOwned(CArchive& ar, const std::vector<T*>& list) {
    ar << CountOf(list);
    for (T* element : list) element->Serialize(ar);
}

// Reads a count and that many records, each into an element that `make` constructs and that is
// appended before it reads (a damaged record leaves it in the list, to be destroyed with it).
template <class T, class Make>
void ReadOwned(CArchive& ar, std::vector<T*>& list, const Make& make) {
    const int count = ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        T* element = make();
        list.push_back(element);
        element->Serialize(ar);
    }
}

// The first non-null answer of `visit` for the package (of classes or of components) and the
// packages below it, each package
// before those below it and these in list order. A file may nest packages many thousands deep, so
// the walk keeps its own stack rather than recursing.
template <class Package, class Visit>
auto FirstInPackageTree(Package* root, const Visit& visit) -> decltype(visit(root)) {
    std::vector<Package*> pending{root};
    while (!pending.empty()) {
        Package* package = pending.back();
        pending.pop_back();
        if (auto found = visit(package)) return found;
        const auto& subs = UmlModelAccess::subPackages(package);
        for (size_t i = subs.size(); i > 0; --i) pending.push_back(subs[i - 1]);
    }
    return nullptr;
}

// `visit` for the package and every package below it, in the order of FirstInPackageTree.
template <class Package, class Visit>
void ForEachInPackageTree(Package* root, const Visit& visit) {
    FirstInPackageTree(root, [&visit](Package* package) -> Package* {
        visit(package);
        return nullptr;
    });
}

// A flag stored as 0 or 1 in a field of type Stored (BYTE or int); any non-zero value reads as 1.
template <class Stored>
void SerializeFlag(CArchive& ar, bool& flag) {
    if (ar.IsStoring()) {
        ar << static_cast<Stored>(flag ? 1 : 0);
    } else {
        Stored value = 0;
        ar >> value;
        flag = value != 0;
    }
}

// A list of references in a record: its count, then each element's OID.
template <class T>
void WriteOids(CArchive& ar, const std::vector<T*>& list) {
    ar << CountOf(list);
    for (const T* element : list) ar << element->getOID();
}

// Reads a count and that many OIDs, appending what `resolve` finds for each; an OID that finds
// nothing is skipped.
template <class T, class Resolve>
void ReadOids(CArchive& ar, std::vector<T*>& list, const Resolve& resolve) {
    const int count = ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        LONG oid = 0;
        ar >> oid;
        if (ar.HasFailed()) break;
        if (T* element = resolve(oid)) list.push_back(element);
    }
}

}  // namespace umlmodel_detail
