// The structure model and the field type words.
#include "libs/umlbridges/struct_model.h"

#include <strings.h>

namespace {

// Keeps structures and the references between them as heap objects in untyped pointer arrays,
// which own them until the model is destroyed or a delete function runs. Structures are found by a
// linear search on the exact name. A reference stores each end's name together with the index
// found when it was added, so a structure has to be there before a reference can carry its index.
// The position of a word in the table below is its type number, which the two lookups at the end
// use in opposite directions.
constexpr const char* kTypeWords[] = {"char", "int", "float", "bool", "struct", "time",
                                      "datetime", "long", "VarBool", "date", "Cost"};

}  // namespace

CStructClass::~CStructClass() {
    // The array holds void pointers, so the cast is what makes the field's destructor run and
    // release its strings.
    for (INT_PTR i = 0; i < m_fields.GetSize(); ++i) delete static_cast<CStructField*>(m_fields.GetAt(i));
}

CStructField* CStructClass::AddField(CString name, CString type, CString count) {
    auto* field = new CStructField(name, type, count);
    m_fields.Add(field);
    return field;
}

void CStructClass::CopyFields(CPtrArray& target) const {
    for (int i = 0; i < GetFieldCount(); ++i) target.Add(new CStructField(*GetField(i)));
}

bool CStructAssociation::operator==(const CStructAssociation& o) const {
    return m_name == o.m_name && m_count == o.m_count && m_sourceIndex == o.m_sourceIndex &&
           m_sourceName == o.m_sourceName && m_targetIndex == o.m_targetIndex && m_targetName == o.m_targetName;
}

CStructModel::~CStructModel() {
    DeleteStructures(m_structures);
    DeleteAssociations(m_associations);
}

CStructClass* CStructModel::AddStructure(CString name) {
    // A taken name leaves the existing structure and its fields as they are; the caller has to
    // allow for null.
    if (GetStructure(name)) return nullptr;
    auto* structure = new CStructClass(name);
    m_structures.Add(structure);
    return structure;
}

CStructClass* CStructModel::GetStructure(const CString& name) const {
    const int i = FindStructure(name);
    return i < 0 ? nullptr : GetStructureAt(i);
}

int CStructModel::FindStructure(const CString& name) const {
    for (int i = 0; i < GetStructureCount(); ++i) {
        if (GetStructureAt(i)->m_name == name) return i;
    }
    return -1;
}

CStructAssociation* CStructModel::AddAssociation(CString name, CString count, int sourceIndex, CString sourceName,
                                                 int targetIndex, CString targetName) {
    // Nothing is compared here, so equal references can pile up; AddReferenceOnce is the way in
    // that prevents it.
    auto* a = new CStructAssociation{name, count, sourceIndex, sourceName, targetIndex, targetName};
    m_associations.Add(a);
    return a;
}

int CStructModel::FindAssociation(const CString& name, const CString& count, int sourceIndex, const CString& sourceName,
                                  int targetIndex, const CString& targetName) const {
    const CStructAssociation wanted{name, count, sourceIndex, sourceName, targetIndex, targetName};
    for (int i = 0; i < GetAssociationCount(); ++i) {
        if (*GetAssociationAt(i) == wanted) return i;
    }
    return -1;
}

void CStructModel::AddReferenceOnce(const CString& name, const CString& sourceName, const CString& targetName) {
    const int source = FindStructure(sourceName);
    const int target = FindStructure(targetName);
    // The indexes count in the comparison: a reference added while its target was unknown (-1)
    // differs from the same one added once the target has index 1, and both then stay.
    if (FindAssociation(name, "1", source, sourceName, target, targetName) < 0)
        AddAssociation(name, "1", source, sourceName, target, targetName);
}

void CStructModel::CopyStructures(CPtrArray& target) const {
    for (int i = 0; i < GetStructureCount(); ++i) {
        const CStructClass* source = GetStructureAt(i);
        // CStructClass cannot be copied, so the copy is built anew and its fields are added one by
        // one.
        auto* copy = new CStructClass(source->m_name);
        for (int f = 0; f < source->GetFieldCount(); ++f) {
            const CStructField* field = source->GetField(f);
            copy->AddField(field->m_name, field->m_type, field->m_count);
        }
        target.Add(copy);
    }
}

void CStructModel::CopyAssociations(CPtrArray& target) const {
    for (int i = 0; i < GetAssociationCount(); ++i) target.Add(new CStructAssociation(*GetAssociationAt(i)));
}

void DeleteStructures(CPtrArray& structures) {
    for (INT_PTR i = 0; i < structures.GetSize(); ++i) delete static_cast<CStructClass*>(structures.GetAt(i));
    // Emptying the array drops the dangling pointers, so a second call finds nothing to delete.
    structures.RemoveAll();
}

void DeleteAssociations(CPtrArray& associations) {
    for (INT_PTR i = 0; i < associations.GetSize(); ++i) delete static_cast<CStructAssociation*>(associations.GetAt(i));
    associations.RemoveAll();
}

CString GetFieldTypeName(int type) {
    // 10 is the last index of kTypeWords; the bound must move with the table.
    if (type < 0 || type > 10) return CString("int");
    return CString(kTypeWords[type]);
}

int GetFieldTypeCode(const CString& word) {
    for (int i = 0; i <= 10; ++i) {
        if (strcasecmp(word, kTypeWords[i]) == 0) return i;
    }
    // An unknown word gives the same 0 as "char", so the result alone does not tell the two apart.
    return 0;
}
