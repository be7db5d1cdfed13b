// XMLOrg: the root of the object tree of one export or import of the process XML. It owns the
// seventeen section lists of the document, writes the root element "BRVL" with "RepositoryData"
// ("OrganizationData", "ProcessData") and the "Processes" list, prepares an export (the notes and
// export options dialogs and the collection of the organisation's records), keeps the highest ids of
// ten tables and the object kind names, and hands the imported records to the new organisation's
// files. XMLGoToEntry is the organisation's entry of a go-to label met on import.
#pragma once

#include "libs/processxml/xml_obj.h"
#include "shared/recordfiles/process_table_file.h"
#include "shared/recordfiles/table_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XMLOrg : public XMLObj {
    DECLARE_DYNAMIC(XMLOrg)
public:
    explicit XMLOrg(int umlMode = 0);
    ~XMLOrg() override;

    // The seventeen section lists, in the order they are written.
    void CreateLists();
    // Dialogs and collection for an export: 0 to go on, 1 when the user cancelled.
    int PrepareExport(HWND owner);
    // Writes the root element and everything under it, in place of the loaded root.
    void ExportRoot(IXMLDOMDocument& document);
    // Kinds 8, 9, 13, 14, 15, 16 and 18 under "ProcessData", 20 under the root, the others under
    // "OrganizationData".
    void SelectListParent(int kind) override;

    // The highest id given in tables 2, 3, 5, 10, 15, 18, 21, 41, 47 and 59; -1 (and nothing set)
    // for another table.
    int GetMaxId(int table) const;
    void SetMaxId(int table, int id);
    std::string GetObjectKindName(int value) const;
    int GetObjectKindValue(const std::string& name) const;
    static bool IsShapeKind(int kind);

    // After a successful save: each phi type's bitmap file moves into the document's folder.
    void MoveBitmapFiles(const std::string& folder);
    // After a cancelled or failed export: each phi type's temporary bitmap file is deleted.
    void DeleteBitmapFiles();

    SectionChoices& Choices() { return choices_; }
    int GetUmlMode() const { return umlMode_; }
    int GetUmlKind() const { return umlKind_; }
    void SetUmlKind(int kind) { umlKind_ = kind; }
    int GetCodePage() const { return codePage_; }
    void SetCodePage(int codePage) { codePage_ = codePage; }

    // The files of the organisation an import builds, for the code page of the document: the system
    // data file beside the program, the default classifications named by the main program, the
    // layer's messages owned by the run's host window. Null on export.
    void CreateTableFile(int32_t codePage);
    CTableFile* GetTableFile() const { return tableFile_.get(); }
    // The process-file names given out by this import.
    ProcessFileNameRun& ProcessFileNames() { return processFileNames_; }
    // The conditions of this import that could not be read back ("process, shape: text"), named to
    // the user when the import is done.
    std::vector<std::string>& UnreadConditions() { return unreadConditions_; }
    // The names, as the document writes them, of the Process elements this import did not read (their
    // name was taken already, or they have none), named to the user when the import is done.
    std::vector<std::string>& LeftOutProcesses() { return leftOutProcesses_; }
    void SetTableFile(std::unique_ptr<CTableFile> tables) { tableFile_ = std::move(tables); }
    // Reads the document into a new organisation at the path (in a new folder named as the file): 0
    // when it was written, 1 when not (the user was told why, or cancelled the notes dialog).
    int Import(IXMLDOMDocument& document, const std::string& orgPath);
    // Hands every element below the node whose name names a section element to its class.
    void ReadSections(const IXMLDOMNode& node);
    // Files the data field "Default Data Structure" when the document has none.
    void EnsureDefaultDataStructure();
    // The id of that data field, filed first when missing; 0 without a DataFields list.
    int DefaultDataStructureId();
    // The id of the data field a container element names through its DataFieldName child; 0 when the
    // element names none or a field the document does not define.
    int NamedDataFieldId(const IXMLDOMNode& container);
    // Appends every imported record to the organisation tables and the process files, then writes
    // the organisation file. 0; 1 when a record could not be stored (the user is told that the
    // import was aborted, and no organisation file is written) or the file could not be written.
    int WriteOrganisation(HWND owner);

private:
    int umlMode_;
    int umlKind_ = 0;
    std::vector<std::unique_ptr<XMLEnumEntry>> objectKinds_;
    std::unique_ptr<CTableFile> tableFile_;
    ProcessFileNameRun processFileNames_;
    std::vector<std::string> unreadConditions_;
    std::vector<std::string> leftOutProcesses_;
    int codePage_ = -1;
    IXMLDOMElement organizationData_;
    IXMLDOMElement processData_;
    SectionChoices choices_;
    std::array<int, 10> highestIds_{};
};

class XMLGoToEntry : public XMLObj {
public:
    // Files the entry under the root's Processes list as a placeholder with a new table-10 id: the id,
    // 0 when the root has no such list.
    int Register(XMLOrg& root, const std::string& label);
    int ListKindOf(const std::string&) override { return 20; }
    int RecordKindOf(const std::string&) override { return 10; }
    void FillRecord(int recordKind) override;
    int StoreRecord() override;
    const std::vector<uint8_t>& Record() const { return record_; }

private:
    std::vector<uint8_t> record_;
};
