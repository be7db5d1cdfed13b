// Canonix's rule objects: the base CRuleObject with its value semantics (Clone, Copy, Equals), its
// debug dump and its XML form, the owned-child and owned-list patterns every concrete class uses,
// and the factory that makes objects by element name.
//
// Ownership: an object owns what its fields hold except its parent link and the two rules a rules
// priority refers to. Setters and adders store clones; the caller keeps its own object. Getters
// hand out the stored object, which stays owned by its holder.
#pragma once

#include "platform/mfc/cstring.h"

#include <vector>

class CXMLElement;
class CRuleObject;

// The members every concrete class declares besides its own. Copy, Equals and the XML steps of a
// class cover its own fields and chain to its direct base class.
#define CANONIX_RULE_CLASS(X)                                              \
public:                                                                    \
    X();                                                                   \
    X(const X& other);                                                     \
    ~X() override;                                                         \
    X& operator=(const X& other);                                          \
    CRuleObject* Clone() const override;                                   \
    bool Copy(const CRuleObject* source) override;                         \
    bool Equals(const CRuleObject* other) const override;                  \
    CString toString() const override;                                     \
    /* Deletes what X owns, resets X's own fields, clears the parent. */  \
    void setEmpty();                                                       \
                                                                           \
protected:                                                                 \
    void SetXMLElementName(CXMLElement* element) const override;           \
    void ExportBase(CXMLElement* element) const override;                  \
    void ExportChildren(CXMLElement* element) const override;              \
    void ExportAttributes(CXMLElement* element) const override;            \
    void ImportChildren(CXMLElement* element) override;                    \
    void ImportAttributes(CXMLElement* element) override;                  \
    void ImportBase(CXMLElement* element) override;                        \
    void EmptyForImport() override;                                        \
                                                                           \
public:

class CRuleObject {
public:
    CRuleObject();
    CRuleObject(const CRuleObject& other);
    virtual ~CRuleObject();

    // Always true: the adders keep the model consistent.
    virtual bool Verify();
    // A deep copy of the same class, owned by the caller; null for the abstract CAndOrCondition
    // and CExpression.
    virtual CRuleObject* Clone() const;
    // Makes this object a deep copy of `source`; false (nothing changed) when `source` is not of
    // this object's class or one derived from it. The parent link ends null, the document type stays.
    virtual bool Copy(const CRuleObject* source);
    // Deep comparison with `other`, which must be of this object's class or derived from it.
    virtual bool Equals(const CRuleObject* other) const;
    // A dump of the object and what it owns, for diagnostics.
    virtual CString toString() const;

protected:
    virtual void SetXMLElementName(CXMLElement* element) const;
    virtual void ExportBase(CXMLElement* element) const;
    virtual void ExportChildren(CXMLElement* element) const;
    virtual void ExportAttributes(CXMLElement* element) const;
    virtual void ImportChildren(CXMLElement* element);
    virtual void ImportAttributes(CXMLElement* element);
    virtual void ImportBase(CXMLElement* element);
    // Empties every level of the object before an import reads it.
    virtual void EmptyForImport();

public:
    CRuleObject* getParent() const { return parent_; }
    void setParent(CRuleObject* parent) { parent_ = parent; }
    void setEmpty() {}

    bool operator==(const CRuleObject& other) const { return Equals(&other); }
    bool operator!=(const CRuleObject& other) const { return !Equals(&other); }
    CRuleObject& operator=(const CRuleObject& other);
    operator CString() const { return toString(); }  // NOLINT: the dump, as callers rely on

    // The document type becomes "<!DOCTYPE RuleSet SYSTEM \"" followed by the text; the caller
    // completes the declaration.
    void SetDocType(CString text);
    CString GetDocType() const { return docType_; }

    // The object as a new element tree (the caller owns it), and that tree's text.
    CXMLElement* toXMLElement() const;
    CString toXMLString() const;
    // Writes the object as the root of a rule set XML file whose declaration names the code page's
    // encoding (-1: the ANSI code page); false when the file could not be written.
    bool toXMLFile(CString fileName, int codePage) const;
    // Empties the object and reads it from the element.
    void importXML(CXMLElement* element);
    // Reads the object from the root element of a rule set XML file; false (the object unchanged)
    // when the file cannot be read or parsed, or its root is not this object's element.
    bool importXML(CString fileName);

private:
    CRuleObject* parent_ = nullptr;
    CString docType_;
};

// A list of owned rule objects in insertion order, without null entries or two equal elements.
template <class T>
class RuleList {
public:
    RuleList() = default;
    ~RuleList() { clear(); }
    RuleList(const RuleList&) = delete;
    RuleList& operator=(const RuleList&) = delete;

    int count() const { return static_cast<int>(items_.size()); }
    // Null outside 0 to count - 1.
    T* at(int index) const { return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr; }
    // False for null or when a stored element Equals `item`; otherwise stores its clone under
    // `parent` and answers the clone.
    T* add(const T* item, CRuleObject* parent) {
        if (!item) return nullptr;
        for (T* stored : items_) {
            if (stored->Equals(item)) return nullptr;
        }
        return append(item, parent);
    }
    // Stores a clone of `item` under `parent` without the equality test; null when it cannot be
    // cloned.
    T* append(const T* item, CRuleObject* parent) {
        CRuleObject* raw = item->Clone();
        T* clone = dynamic_cast<T*>(raw);
        if (!clone) {
            delete raw;
            return nullptr;
        }
        clone->setParent(parent);
        items_.push_back(clone);
        return clone;
    }
    // Deletes the first stored element that Equals `item`; false when none does.
    bool remove(const T* item) {
        if (!item) return false;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]->Equals(item)) return erase(i);
        }
        return false;
    }
    bool erase(size_t index) {
        delete items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    void clear() {
        for (T* item : items_) delete item;
        items_.clear();
    }
    // Same count, and each element Equals the other's at its index.
    bool equals(const RuleList& other) const {
        if (items_.size() != other.items_.size()) return false;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]->Equals(other.items_[i])) return false;
        }
        return true;
    }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
};

// Stores a clone of `item` in `slot` (deleting what it held) under `parent`; null empties the slot.
// An object that cannot be cloned (an abstract class's) leaves the slot as it was.
template <class T>
void StoreRuleClone(T*& slot, const T* item, CRuleObject* parent) {
    if (!item) {
        delete slot;
        slot = nullptr;
        return;
    }
    CRuleObject* raw = item->Clone();
    T* clone = dynamic_cast<T*>(raw);
    if (!clone) {
        delete raw;
        return;
    }
    delete slot;
    slot = clone;
    clone->setParent(parent);
}

// Both null, or the first Equals the second.
bool RuleChildrenEqual(const CRuleObject* a, const CRuleObject* b);

// Makes rule objects by their element names ("RuleSet", "Rule", ... "Mutex"); a process-wide
// object without state.
class CRuleObjectFactory {
public:
    static CRuleObjectFactory* GetInstance();
    static void DeleteInstance();
    virtual ~CRuleObjectFactory();
    CRuleObjectFactory(const CRuleObjectFactory&) {}
    CRuleObjectFactory& operator=(const CRuleObjectFactory&) { return *this; }

    // A new default object of the class with that element name (exact case), owned by the caller;
    // null for any other name, also "Expression" and "AndOrCondition".
    CRuleObject* CreateRuleObject(CString name);

private:
    CRuleObjectFactory();
    static CRuleObjectFactory* pInstance;
};

// Tests: deletes the factory, the type and operator tables and the two rule languages.
void ResetRulesForTests();
