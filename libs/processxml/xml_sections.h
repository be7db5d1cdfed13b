// The element classes of the organisation sections of the process XML: organisation information and
// currencies, organisation units and external entities, employees, resources (roles, applications),
// task and external process definitions, data fields and data structures, decisions with their
// choices, phis with their states, and phi types with their bitmap files. Each holds a copy of the
// repository record it stands for; the export collects the organisation's records into the root's
// lists, the import reads the elements into new records of the organisation being built.
#pragma once

#include "libs/processxml/xml_obj.h"
#include "shared/recordfiles/table_file_desc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// An element object that keeps one fixed-size record.
class XMLRecordObj : public XMLObj {
    DECLARE_DYNAMIC(XMLRecordObj)
public:
    explicit XMLRecordObj(size_t recordBytes = 0) : record_(recordBytes, 0) {}
    std::vector<uint8_t>& Record() { return record_; }
    const std::vector<uint8_t>& Record() const { return record_; }
    // Appends the record, cut or zero-padded to the table's record size; 0 or 1.
    int StoreRecord() override;
    void CopyRecord(const uint8_t* source, size_t bytes);

protected:
    std::vector<uint8_t> record_;
};

class XMLOrgInfo : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLOrgInfo)
public:
    XMLOrgInfo();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void SetTagName() override { SetTag("OrganizationInfo"); }
    int ListKindOf(const std::string&) override { return 12; }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override { SetTagName(); }
    // The organisation's name and currency reach the new organisation's settings record.
    int StoreRecord() override;
    const std::string& CurrencyName() const { return currencyName_; }

private:
    std::string currencyName_;
};

class XMLCurrency : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLCurrency)
public:
    XMLCurrency();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void SetTagName() override { SetTag("Currency"); }
    int ListKindOf(const std::string&) override { return 11; }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override;
    // A currency the new organisation holds already by name keeps that record (and its id); another
    // gets the next id of the table. The id, fixed at the first call.
    int ResolveId(TableFileDesc* table);
    int StoreRecord() override;

private:
    bool resolved_ = false;
    bool existing_ = false;
};

class XMLOrgUnit : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLOrgUnit)
public:
    XMLOrgUnit();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void SetTagName() override;
    int ListKindOf(const std::string& name) override;
    int RecordKindOf(const std::string& name) override;
    void RaiseLastId(int) override {}
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int type) override;
    // A unit (list kind 1) or external entity (2) that a document names but does not define; its id.
    static int CreateByName(XMLOrg& root, const std::string& name, int listKind);
};

class XMLEmp : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLEmp)
public:
    XMLEmp();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void SetTagName() override { SetTag("Employee"); }
    int ListKindOf(const std::string&) override { return 7; }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override;
    int StoreRecord() override { return 0; }
};

class XMLEmpRole : public XMLObj {
    DECLARE_DYNAMIC(XMLEmpRole)
public:
    explicit XMLEmpRole(XMLObj* role) : role(role) {}
    XMLObj* role;
};

class XMLResource : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLResource)
public:
    XMLResource();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void SetTagName() override;
    int ListKindOf(const std::string& name) override;
    int RecordKindOf(const std::string& name) override;
    void RaiseLastId(int) override {}
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int type) override;
    void FinishImport() override;
    int StoreRecord() override;
    void SetImportKind(int kind) { importKind_ = kind; }
    // A role (type 2) or application (type 3) a document names but does not define; its id.
    static int CreateByName(XMLOrg& root, const std::string& name, int type);

private:
    std::string resourceType_;
    std::string currencyName_;
    int importKind_ = 0;
};

class XMLTask : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLTask)
public:
    XMLTask();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    int ListKindOf(const std::string&) override { return GetTag() == "ExternalProcess" ? 14 : 13; }
    int RecordKindOf(const std::string&) override;
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int kind) override;
    // A task (list 13) or external process definition a process names; its id.
    static int CreateByName(XMLOrg& root, const std::string& name, int listKind, int notesNumber);
};

class XMLDataField : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLDataField)
public:
    XMLDataField();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void SetTagName() override { SetTag("DataField"); }
    int ListKindOf(const std::string&) override { return 8; }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override;
    int StoreRecord() override;
    int GetDataType() const override { return type_; }
    void SetDataType(int type);
    static XMLDataField* CreateByName(XMLOrg& root, const std::string& name);

private:
    int type_ = 4;
    int arrayCount_ = 0;
};

class XMLDataStructure : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLDataStructure)
public:
    XMLDataStructure();
    int Collect(XMLOrg& root) override;
    void Export() override;
    int ListKindOf(const std::string&) override { return 9; }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override;
    int StoreRecord() override { return 0; }
};

class XMLDataStructureElement : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLDataStructureElement)
public:
    XMLDataStructureElement();
    void Export() override;
    int StoreRecord() override;
};

class XMLChoice : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLChoice)
public:
    explicit XMLChoice(int listKind = 19);
    // Names and numbers the new choice or phi state and files it in the owner's list of that kind.
    void AddToDecision(XMLObj& owner, const std::string& name, int listKind);
    void SetDecisionType(int type);
    void ExportContent() override;
    void ImportContent(const IXMLDOMNode& node) override;
    int WriteBack() override;
    int TruthValue() const { return record_[49]; }
    void SetTruthValue(int value) { record_[49] = static_cast<uint8_t>(value); }

private:
    int listKind_;
    int decisionType_ = 0;
};

class XMLDecision : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLDecision)
public:
    XMLDecision();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void SetTagName() override { SetTag("Decision"); }
    int ListKindOf(const std::string&) override { return 18; }
    int GetLastId(int kind) override;
    void SetLastId(int kind, int id) override;
    void SelectListParent(int) override { SetListParentElement(GetOwnElement()); }
    IXMLDOMElement GetElement() override { return GetListParentElement(); }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override;
    int GetDecisionType() const override { return record_[48]; }
    void NormaliseBooleanChoices();
    static int CreateByName(XMLOrg& root, const std::string& name);
};

class XMLPhiType : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLPhiType)
public:
    XMLPhiType();
    ~XMLPhiType() override;
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    void ExportCategory(const IXMLDOMElement& element);
    int ListKindOf(const std::string&) override { return 16; }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override;
    int StoreRecord() override;
    std::string GetBitmapFileName() const override { return bitmapName_; }
    std::string GetBitmapTempPath() const override { return bitmapTemp_; }
    // Writes the bitmap of the bitmap library's record to a temporary file; false when none.
    bool WriteBitmapFile(int bitmapId);
    static int CreateByName(XMLOrg& root, const std::string& name);
    // The bitmap's file name beside the document: the name with the characters files cannot hold
    // replaced by "_", and ".bmp".
    static std::string BitmapFileNameOf(const std::string& name);

private:
    int storeFlag_ = 0;
    std::string bitmapName_;
    std::string bitmapTemp_;
};

class XMLPhi : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLPhi)
public:
    XMLPhi();
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    int ListKindOf(const std::string&) override { return 15; }
    int GetLastId(int kind) override;
    void SetLastId(int kind, int id) override;
    void RaiseLastId(int kind) override;
    void SelectListParent(int) override { SetListParentElement(GetOwnElement()); }
    IXMLDOMElement GetElement() override { return GetListParentElement(); }
    void ImportContent(const IXMLDOMNode& node) override;
    void FillRecord(int) override;
    int StatesDecision() const { return statesDecision_; }
    static int CreateByName(XMLOrg& root, const std::string& name);

private:
    void LoadStates();
    int statesDecision_ = 0;
    bool statesDecisionWritten_ = false;
    friend class XMLChoice;
};

// The import factories the root calls per element name; each files the object or deletes it.
void ImportOrgInfoElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportCurrencyElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportOrgUnitElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportResourceElement(XMLOrg& root, const IXMLDOMNode& node, int listKind);
void ImportEmpElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportTaskElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportPhiTypeElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportPhiElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportDecisionElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportDataFieldElement(XMLOrg& root, const IXMLDOMNode& node);
void ImportDataStructureElement(XMLOrg& root, const IXMLDOMNode& node);

// The records of a repository table in the order of an index, read under the host's table lock; the
// request's status.
int32_t WalkSectionTable(int32_t table, int32_t field, size_t recordBytes, const std::function<void(const uint8_t*)>& visit);
// The records whose index field holds the key, read under the host's table lock.
struct FoundHostRecords;
FoundHostRecords FindSectionRecords(int32_t table, int32_t field, int32_t key);

// One collecting object per section class, in the order they fill the root's lists.
std::vector<std::unique_ptr<XMLObj>> SectionCollectors();
