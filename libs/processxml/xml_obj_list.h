// Section lists of the process XML's element objects: a kind number, the name of the element written
// for the list, its export and write-back flags, the last id given to its objects and, for six kinds,
// the enumeration that maps a record field's codes to the names the document uses. SectionChoices
// carries the user's choice of sections from the export options dialog to the document root.
#pragma once

#include "platform/mfc/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class XMLObj;

class XMLEnumEntry : public CObject {
    DECLARE_DYNAMIC(XMLEnumEntry)
public:
    XMLEnumEntry(int value, std::string name) : value(value), name(std::move(name)) {}
    int value;
    std::string name;
};

class XMLObjList : public CObject {
    DECLARE_DYNAMIC(XMLObjList)
public:
    XMLObjList(int kind, std::string name);
    ~XMLObjList() override;

    const std::string& GetName() const { return name_; }
    int GetKind() const { return kind_; }
    int GetExportFlag() const { return exportFlag_; }
    void SetExportFlag(int flag) { exportFlag_ = flag; }
    int GetImportFlag() const { return importFlag_; }
    void SetImportFlag(int flag) { importFlag_ = flag; }
    int GetLastId() const { return lastId_; }
    void SetLastId(int id) { lastId_ = id; }

    // The name of the first entry with that value; empty when none.
    std::string GetEnumName(int value) const;
    // The value of the first entry whose name equals `name` without regard to case; -1 when none.
    int GetEnumValue(const std::string& name) const;
    const std::vector<std::unique_ptr<XMLEnumEntry>>& Enumeration() const { return enumeration_; }

    // The objects of the list in filing order. They belong to the object that owns the list.
    // Objects are filed at the end; whoever takes one out (or puts one elsewhere) calls ForgetLookups.
    std::vector<XMLObj*>& Elements() { return elements_; }
    const std::vector<XMLObj*>& Elements() const { return elements_; }

    // The first object of the list with that name; with that name and record number (an empty
    // number standing for "00"); that gives that lookup key (XMLObj::AddLookupKeys). Null when none.
    // An import files tens of thousands of objects in a list and looks each up as often, so these
    // answer from an index of the objects filed so far: caught up with the objects filed since,
    // and built again when one it holds was renamed or the list was changed other than at its end.
    XMLObj* FirstNamed(const std::string& name) const;
    XMLObj* FirstNamedAndNumbered(const std::string& name, const std::string& number) const;
    XMLObj* FirstWithKey(const std::string& key) const;
    void ForgetLookups() const;

private:
    // The first position of each key among the objects [0, indexed) of the list, as they were named
    // when the index was built or caught up (stamp: XMLObj::IndexedRenames then).
    struct Lookups {
        size_t indexed = 0;
        uint64_t stamp = 0;
        std::unordered_map<std::string, size_t> byName, byNameAndNumber, byKey;
    };
    Lookups& CaughtUpLookups() const;
    mutable std::unique_ptr<Lookups> lookups_;

    std::string name_;
    int kind_;
    int exportFlag_ = 0;
    int importFlag_ = 0;
    int lastId_ = 0;
    std::vector<std::unique_ptr<XMLEnumEntry>> enumeration_;
    std::vector<XMLObj*> elements_;
};

class SectionChoices : public CObject {
    DECLARE_DYNAMIC(SectionChoices)
public:
    // One node, flag 0, for each section kind that the export options dialog offers.
    SectionChoices();
    // 1 when the kind's flag is not 0, 0 when it is; 1 for a kind that has no node.
    int IsChosen(int kind) const;
    // Stores the value in the kind's node; a kind without a node is ignored.
    void SetChoice(int kind, int value);

private:
    struct Node {
        int kind;
        int flag;
    };
    std::vector<Node> nodes_;  // in search order
};
