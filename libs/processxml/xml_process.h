// XMLProcess: one process of the organisation in the process XML. The export files one object per
// process of the organisation's process list: it opens the process through the host (or selects it
// when it is open already), reads its diagram and the records of its shapes and connectors into the
// section lists of the diagram objects, closes it again when it opened it, and at the end makes the
// earlier current process current again. While the lists are built the object holds a read view of
// the process's diagram element array, from which it answers the geometry questions of its objects.
#pragma once

#include "libs/processxml/import_layout.h"
#include "libs/processxml/xml_obj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XMLOrg;
class XMLPConnector;
class ProcessTableFile;

class XMLProcess : public XMLObj {
    DECLARE_DYNAMIC(XMLProcess)
public:
    static constexpr size_t kRecordBytes = 734;
    static constexpr size_t kHeaderBytes = 421;

    XMLProcess();
    explicit XMLProcess(const uint8_t* record);
    ~XMLProcess() override;

    // Reads the process list and files one object per process with a file; 0 or the status of the
    // table-45 request. Processes whose open fails are named in FailedNames() and not filed.
    int Collect(XMLOrg& root) override;
    void ExportContent() override;
    // Fills the view texts from the diagram's reserved entries.
    void ComputeLayout() override;
    int GetLastId(int kind) override;
    void SetLastId(int kind, int id) override;
    int ListKindOf(const std::string&) override { return 20; }
    const DiagramContext* GetDiagramContext() const override { return diagram_.elements ? &diagram_ : nullptr; }

    // ---- Data flow ----
    // One initial value of a container: its container code (0 input, 1 output, 2 global), the
    // dotted path of its field and its value as the user reads it.
    struct InitialValue {
        uint8_t container;
        std::string qualifiedName;
        std::string value;
    };
    // One field pair of a data mapping. Source -1 the process's input; target -1 its output, -2 its
    // global container; direction -1 between different objects, else the record's direction byte.
    struct MappingEntry {
        int32_t source;
        int32_t target;
        std::string sourceField;
        std::string targetField;
        int32_t direction;
    };
    // Reads the current process's initial values (table 97); a chain without a value is left out.
    void BuildInitialValues();
    // Reads the current process's data mappings (tables 70 and 71): 1, or -1 when table 70 cannot
    // be read.
    int BuildDataMappings();
    const std::vector<InitialValue>& InitialValues() const { return initialValues_; }
    const std::vector<MappingEntry>& DataMappings() const { return mappings_; }
    void ExportDataFlow();
    // The name and type of a data field of the root's list 8: empty / 255 when it is not there.
    std::string FieldName(int32_t dataField) const;
    int FieldType(int32_t dataField) const;
    // The text of table 108 of that id, empty when none.
    static std::string ReadTextById(int32_t textId);
    // Times, dates and date-times in the host's display form; other types as stored.
    static std::string FormatInitialValue(const std::string& text, int type);

    // ---- Import ----
    // The next id of an expression in the new process file (table 69), from 1 in each process.
    int32_t NextExpressionId() { return ++expressionCount_; }
    // The record and header of a new process (kind 3, the default data structure as its containers,
    // valid from 08:00 of the import's day in UTC).
    void FillRecord(int recordKind) override;
    // Kind, unit, role and the diagram objects of the Process element.
    void ImportContent(const IXMLDOMNode& node) override;
    // The process's own notes element; the new notes id, 0 when none.
    int ImportProcessNotes(const IXMLDOMNode& node) override;
    int StoreRecord() override;
    // Reads the initial values and data mappings of the process's DataFlow element (after its
    // diagram objects, which the mappings name); StoreDataFlow writes them into the process file:
    // 0, or 1 when a record could not be stored.
    void ReadDataFlow(const IXMLDOMNode& node);
    int StoreDataFlow();
    // Stores the process record, writes its process file with the records of its objects and the
    // laid-out diagram. 0, or 1 when a record could not be stored or the layout ran out of memory.
    int WriteBack() override;
    ProcessTableFile* GetProcessTables() const override { return processFile_.get(); }
    // Files this object as a new, empty process of that name that a reference needs; its id, 0 when
    // the root has no Processes list.
    int CreateByName(const std::string& name);
    // The cells the document gave the process's shapes and the phi boxes on its connectors.
    ImportedCells DocumentCells() const;
    // Removes the phi objects that no connector carries.
    void DropUnconnectedPhis();
    // Gives the connectors that carry a phi from a source the state the document names for it.
    void ApplyPhiStates();

    void SetKind(uint8_t kind);
    void SetRole(int32_t role);
    void SetOrgUnit(int32_t unit);
    uint8_t GetKind() const { return kind_; }
    std::vector<uint8_t>& Record() { return record_; }
    std::vector<uint8_t>& Header() { return header_; }

    // 0 for process id 0, else 1; the open result is kept (0 opened here, 10 open already, other
    // values failed).
    int OpenForExport();
    int CloseAfterExport();
    int GetOpenResult() const { return openResult_; }
    // Creates the ten diagram-object lists and lets each class collect its objects.
    void BuildDiagramLists();
    void CreateDiagramLists();
    // Installs a diagram without asking the host (the collection's own view, and the tests').
    void SetDiagram(const uint8_t* elements, int32_t lastConnector, int32_t elementCount);

    // ---- Diagram context ----
    const std::vector<std::string>& UpperTexts() const { return upperTexts_; }
    const std::vector<std::string>& LowerTexts() const { return lowerTexts_; }
    void ExportViewOptions();
    // The display codes the ViewOptions element names (import), and their entries in a diagram's
    // reserved records; kinds the element does not name keep what the layout wrote.
    void ReadViewOptions(const IXMLDOMNode& node);
    void StoreViewOptions(uint8_t* entries, int32_t count) const;
    // Connector indices ending / starting in the shape, in index order. Mode 0: connectors with an
    // object id only; 1 every connector; 2 without a repeat of one with the same coordinates and level.
    std::vector<int32_t> ConnectorsEndingIn(int32_t shape, int mode) const;
    std::vector<int32_t> ConnectorsStartingIn(int32_t shape, int mode) const;
    int32_t ElementOfObject(int32_t objectId) const;
    int32_t ShapeAtConnectorEnd(int32_t connector) const;
    int32_t ShapeAtConnectorStart(int32_t connector) const;
    int32_t ConnectorBetween(int32_t a, int32_t b) const;
    void LocateConnectorPhi(XMLPConnector& connector) const;
    void ComputeLineBreaks(XMLPConnector& connector) const;
    void SetPhiColour(XMLPConnector& connector) const;
    XMLObj* FindExternalEntityObject(int32_t elementId) const;
    XMLObj* FindGoToObject(int32_t elementId) const;
    int ListKindOfTag(const std::string& tag) const;
    int CreateConnectorEndObject(int listKind, const std::string& name, const std::string& recordNumber);

private:
    const uint8_t* Entry(int32_t index) const;
    int32_t FirstElement() const { return 35; }

    std::vector<std::string> upperTexts_;
    std::vector<std::string> lowerTexts_;
    std::vector<uint8_t> record_;
    int32_t openResult_ = 0;
    int32_t role_ = 0;
    uint8_t kind_ = 0;
    int32_t orgUnit_ = 0;
    std::vector<uint8_t> header_;
    DiagramContext diagram_;
    std::unique_ptr<ProcessTableFile> processFile_;
    int32_t expressionCount_ = 0;
    std::vector<InitialValue> initialValues_;
    std::vector<MappingEntry> mappings_;
    struct ViewCodes {
        int entry;
        uint8_t upper, lower;
    };
    std::vector<ViewCodes> viewCodes_;
    void AddMappingEntries(int32_t mapping, int32_t source, int32_t target, int32_t direction);
    void ExportInitialValues(uint8_t container, const IXMLDOMElement& element) const;
    void ExportDataMapping(const IXMLDOMElement& dataFlow) const;
};

// The import factory of a Process element: files a new process under the root, or deletes it.
void ImportProcessElement(XMLOrg& root, const IXMLDOMNode& node);
// The number with which the connector import names the next default choice of the process being
// read: 0 gives "Default Choice", n "Default Choice n". Reset per process.
int& DefaultChoiceCounter();

// The names of the processes of the last export that could not be opened, in process-list order.
std::vector<std::string>& FailedProcessNames();
