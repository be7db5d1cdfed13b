// The structure model that sits between the main program's data structures and a UML model: named
// structures with their fields, and references (associations) from one structure to another.
// Structure names are unique (exact compare); everything the model holds is deleted with it.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

class CStructField {
public:
    CStructField(CString name, CString type, CString count) : m_name(name), m_type(type), m_count(count) {}
    CString m_name;
    CString m_type;   // a type word, or the referenced structure's name for a reference
    CString m_count;  // the repetition count in decimal, or empty
};

// An attribute's name for a field: the name, and "[count]" when the count is neither empty nor "0".
CString StructAttributeName(const CStructField& field);

class CStructClass {
public:
    explicit CStructClass(CString name) : m_name(name) {}
    ~CStructClass();
    CStructClass(const CStructClass&) = delete;
    CStructClass& operator=(const CStructClass&) = delete;

    CStructField* AddField(CString name, CString type, CString count);
    // Appends copies of the fields, which the caller deletes.
    void CopyFields(CPtrArray& target) const;
    int GetFieldCount() const { return static_cast<int>(m_fields.GetSize()); }
    CStructField* GetField(int i) const { return static_cast<CStructField*>(m_fields.GetAt(i)); }

    CString m_name;

private:
    CPtrArray m_fields;
};

class CStructAssociation {
public:
    CString m_name;  // the member's name in the owning structure
    CString m_count;
    int m_sourceIndex = -1;
    CString m_sourceName;
    int m_targetIndex = -1;
    CString m_targetName;

    bool operator==(const CStructAssociation& other) const;
};

class CStructModel {
public:
    CStructModel() : m_name("Struct Model") {}
    ~CStructModel();
    CStructModel(const CStructModel&) = delete;
    CStructModel& operator=(const CStructModel&) = delete;

    // A new empty structure; null when one of that name exists.
    CStructClass* AddStructure(CString name);
    CStructClass* GetStructure(const CString& name) const;
    int FindStructure(const CString& name) const;
    CStructAssociation* AddAssociation(CString name, CString count, int sourceIndex, CString sourceName, int targetIndex,
                                       CString targetName);
    // The index of an association equal in all six values, or -1.
    int FindAssociation(const CString& name, const CString& count, int sourceIndex, const CString& sourceName,
                        int targetIndex, const CString& targetName) const;
    // A reference of count "1" from the source structure to the target (by name), unless an equal
    // one exists; a name that is no structure gives index -1.
    void AddReferenceOnce(const CString& name, const CString& sourceName, const CString& targetName);
    // Deep copies appended to the target, which the caller deletes (DeleteStructures, DeleteAssociations).
    void CopyStructures(CPtrArray& target) const;
    void CopyAssociations(CPtrArray& target) const;

    int GetStructureCount() const { return static_cast<int>(m_structures.GetSize()); }
    CStructClass* GetStructureAt(int i) const { return static_cast<CStructClass*>(m_structures.GetAt(i)); }
    int GetAssociationCount() const { return static_cast<int>(m_associations.GetSize()); }
    CStructAssociation* GetAssociationAt(int i) const { return static_cast<CStructAssociation*>(m_associations.GetAt(i)); }

    CString m_name;

private:
    CPtrArray m_structures;
    CPtrArray m_associations;
};

void DeleteStructures(CPtrArray& structures);
void DeleteAssociations(CPtrArray& associations);

// Copies of a model's structures or associations for one run, deleted with the holder (also when
// the run ends early).
class CStructCopies {
public:
    explicit CStructCopies(const CStructModel& model) {
        model.CopyStructures(structures);
        model.CopyAssociations(associations);
    }
    ~CStructCopies() {
        DeleteStructures(structures);
        DeleteAssociations(associations);
    }
    CStructCopies(const CStructCopies&) = delete;
    CStructCopies& operator=(const CStructCopies&) = delete;

    CPtrArray structures;
    CPtrArray associations;
};

// The type word of a data field's type number (0 "char" ... 10 "Cost"; "int" for any other), and
// the number of a word (compared without regard to case; 0 for a text that is none of them).
CString GetFieldTypeName(int type);
int GetFieldTypeCode(const CString& word);
constexpr int kStructFieldType = 4;  // a member that is itself a structure
