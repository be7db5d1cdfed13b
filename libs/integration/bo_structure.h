// The business-object structure model: a structure per data structure with its fields and verbs,
// built from the repository's data fields (table 58), structure members (59) and verbs (117), and
// the schema codec that owns the schema element prefix, holds the repository table locks for its
// life, builds structures and writes them as schema files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBoStructure;

class CBoVerb {
public:
    virtual ~CBoVerb() = default;
    std::string Name;
    std::string AppSpecificInfo;
};

class CBoVerbList {
public:
    std::string AppSpecificInfo;
    std::vector<std::unique_ptr<CBoVerb>> Verbs;
};

class CBoField {
public:
    virtual ~CBoField() = default;
    int32_t Order = 0;
    std::string Name;
    int32_t ArraySize = 0;
    int32_t SchemaTypeCode = 4;
    std::string ChildName;
    CBoStructure* ChildStructure = nullptr;  // not owned
    uint8_t IsKey = 0;
    uint8_t IsForeignKey = 0;
    uint8_t Required = 0;
    int32_t ArrayFlag = 2;  // 1 array, 0 single, 2 not set
    int32_t Length = 0;
    std::string DefaultValue;
    std::string AppSpecificInfo;
    std::string MessageName;
    std::string FieldName;
    std::string Description;
};

class CBoStructure {
public:
    virtual ~CBoStructure() = default;
    // The fields in ascending position order (ties keep list order).
    std::vector<CBoField*> FieldsInOrder() const;
    int32_t OverwriteState = 0;
    int32_t StructureKey = 0;
    std::string BoName;
    std::string SchemaName;
    std::string MessageName;
    std::string StructureName;
    CBoVerbList VerbList;
    std::vector<std::unique_ptr<CBoField>> Fields;
};

using CBoStructureList = std::vector<std::unique_ptr<CBoStructure>>;

// A row of the structures tree and the input of BuildStructure.
struct CStructureEntry {
    int32_t Key = 0;
    int32_t ParentKey = 0;
    int32_t DefinitionKey = 0;
    std::string StructureName;
    std::string MessageName;
    std::string SmName;
    std::vector<std::unique_ptr<CStructureEntry>> children;
    int32_t OverwriteState = 0;
    int32_t CheckState = 0;
};

// A row of the business-object tree of the import and the input of the schema reader.
struct CBoTreeItem {
    std::string Name;
    std::string Text1;
    std::string Text2;
    std::string Path;           // the business object's schema file
    int32_t OverwriteState = 0;  // 0 exists and stays, 1 exists and is replaced, 2 new
    int32_t StructureKey = 0;
    int32_t CheckState = 0;      // 0 not chosen, 1 chosen, 2 disabled, 3 like 1
    std::string WorkflowFlag;
};

// The schema type codes: 0 boolean, 1 int, 2 float, 3 double, 4 string, 5 Date, 6 LongText,
// 7 businessObject, 8 dateTime, 9 time.
int32_t MapDataFieldType(uint8_t dataFieldType);
std::string FormatAppInfo(const std::string& text, int32_t mode);
std::string MessageNameFromAppInfo(const std::string& text);
bool FirstFieldIsKey(const CBoStructure* structure);
CBoStructure* FindStructureByBoName(const CBoStructureList& list, const std::string& name);

class CBoSchemaCodec {
public:
    // Takes the five table locks; the destructor releases them in the same order.
    CBoSchemaCodec();
    virtual ~CBoSchemaCodec();
    CBoSchemaCodec(const CBoSchemaCodec&) = delete;
    CBoSchemaCodec& operator=(const CBoSchemaCodec&) = delete;

    std::string SchemaTypeName(int32_t code) const;

    std::string GetDataFieldDisplayName(int32_t key) const;
    std::unique_ptr<CBoField> BuildFieldFromDataField(int32_t key) const;
    void LoadStructureFields(int32_t structureKey, CBoStructure& structure) const;
    void LoadStructureVerbs(int32_t structureKey, CBoStructure& structure) const;
    std::unique_ptr<CBoStructure> BuildStructure(const CStructureEntry& entry) const;
    bool AddStructureUnique(const CStructureEntry& entry, CBoStructureList& list) const;
    bool AddStructureByKey(int32_t key, int32_t overwriteState, CBoStructureList& list) const;
    // The general note (n 0) or note n - 1 (n 1 to 3) of a long text, trimmed; empty without one.
    std::string ReadNoteText(int32_t id, int32_t n) const;

    // Writes the business-object schema (mode 0) or message schema (mode 1) of a structure into the
    // folder (the server's schema folder when empty); true when the file was saved. Names that would
    // make an invalid schema or a path outside the folder are refused with a box.
    bool WriteBoSchema(CBoStructure* structure, const std::string& folder, int32_t mode);

    // The schema reader: one business-object schema file into a new structure of the list. False,
    // after "Import xsd failed", when the file is missing, not XML, holds no element in either
    // prefix, repeats a business object of the list, or carries a name or length that cannot be
    // used (the list then gains nothing).
    bool ImportBoSchemaFile(const CBoTreeItem* item, CBoStructureList& list);
    // The reading itself, from the schema's text, without boxes; true when a structure was added.
    bool ReadBoSchemaXml(const std::string& text, CBoStructureList& list, const CBoTreeItem& item);
    int32_t ParseSchemaTypeName(const std::string& text) const;

    std::string prefix = "xsd:";

private:
    int32_t locks_[5] = {};
};
