// The named lists of the workflow-definition model: each owner keeps its elements in insertion
// order under their names (compared byte for byte, so case and blanks count), refuses a second
// element of a name, and destroys what it removes and what it still holds when it goes.
#pragma once

#include "platform/mfc/cstring.h"

#include <cstddef>
#include <vector>

template <class T>
class KvlNamedList {
public:
    KvlNamedList() = default;
    ~KvlNamedList() { clear(); }
    KvlNamedList(const KvlNamedList&) = delete;
    KvlNamedList& operator=(const KvlNamedList&) = delete;

    // The element `make` creates, appended; null (and nothing made) when the name is taken.
    template <class Make>
    T* add(const CString& name, Make make) {
        if (find(name) != nullptr) return nullptr;
        T* element = make();
        items_.push_back(element);
        return element;
    }
    T* find(const CString& name) const {
        for (T* element : items_)
            if (element->getName() == name) return element;
        return nullptr;
    }
    bool remove(const CString& name) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]->getName() == name) {
                T* element = items_[i];
                items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
                delete element;
                return true;
            }
        }
        return false;
    }
    int count() const { return static_cast<int>(items_.size()); }
    // The caller keeps the index within 0 to count - 1.
    T* at(int index) const { return items_[static_cast<size_t>(index)]; }
    void clear() {
        while (!items_.empty()) {
            T* element = items_.back();
            items_.pop_back();
            delete element;
        }
    }

private:
    std::vector<T*> items_;
};
