// The element classes of the shapes and connectors of a process diagram in the process XML: decision
// shapes with their choices, external-entity and go-to shapes (told apart by an occurrence number per
// name), phi uses with their states and sources, annotations, and the connectors, whose decisions are
// flattened through their choice shapes into one connector per final target. Each collector reads the
// current process's records through the host while its process object holds the diagram.
#pragma once

#include "libs/processxml/import_layout.h"
#include "libs/processxml/xml_notes.h"
#include "libs/processxml/xml_sections.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XMLProcess;

// An element object of a process diagram that keeps one 667-byte element record.
class XMLPElement : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLPElement)
public:
    static constexpr size_t kElementBytes = 667;
    XMLPElement() : XMLRecordObj(kElementBytes) {}
    int32_t ElementId() const;
    void SetConditionText(const std::string& text) { conditionText_ = text; }

protected:
    // The colour mode (offset 12) of a reserved entry of the process's diagram: 0 the kind's colour,
    // 1 that of the shape's organisation unit or external entity, 2 that of its function; 0 without
    // a diagram.
    int DiagramColourMode(int entry) const;
    // The colour of the organisation unit (list 1) or external entity (list 2) of that id, when the
    // document has it; the colour stays as it is otherwise.
    void TakeOrganisationColour(int list, int32_t id);
    // By a colour mode of 1 or 2: the colour of the shape's organisation unit (field 251) or of its
    // function (field 259, when it has one).
    void TakeUnitOrFunctionColour(int mode);
    // The shape's condition text (an end condition, a choice's condition): on export as the
    // collection read it, on import as the document gives it, read into the new process file's
    // expressions when the shape stores its record.
    std::string conditionText_;
};

class XMLPDecision : public XMLPElement {
    DECLARE_DYNAMIC(XMLPDecision)
public:
    XMLPDecision() { SetTag("DecisionObject"); }
    void ExportContent() override;
    int ListKindOf(const std::string&) override { return 26; }
    void FillRecord(int) override;
    void ImportContent(const IXMLDOMNode& node) override;
    int StoreRecord() override;
    int GetDecisionType() const override { return decisionType_; }
    void SetDecisionType(int type) { decisionType_ = static_cast<uint8_t>(type); }
    int CollectChoices();
    int CollectLinkChoices();
    int RegisterByName(const std::string& name);
    // The shape's own notes, a process text (its definition has none): the chosen note is exported.
    void LoadShapeNotes(int notesNumber);

private:
    uint8_t decisionType_ = 255;
    std::unique_ptr<XMLNotes> shapeNotes_;
};

class XMLPChoice : public XMLPElement {
    DECLARE_DYNAMIC(XMLPChoice)
public:
    XMLPChoice() { SetTag("ChoiceObject"); }
    void ExportContent() override;
    int ListKindOf(const std::string&) override { return 29; }
    void FillRecord(int) override;
    int StoreRecord() override;
    // The decision's type; a Boolean decision's choice takes true or false from its definition.
    void SetDecisionType(int type);
    void SetChoiceType(int type);
    int ChoiceType() const { return choiceType_; }
    // The choice of the decision definition that this one stands for, added to the definition when
    // it lacks one of this name (`created` says so); none without a definition.
    XMLObj* FindDefinitionChoice(bool* created = nullptr);
    int32_t GetDefinitionChoiceId();
    void LoadExpression();
    const std::string& Expression() const { return expression_; }
    // The name and notes of the link's choice record (table 47).
    std::string ReadChoiceName() const;
    int ReadChoiceNotesNumber() const;
    int RegisterByName(const std::string& name);

private:
    uint8_t decisionType_ = 255;
    uint8_t choiceType_ = 255;
    std::string expression_;
};

class XMLPExternalEntity : public XMLPElement {
    DECLARE_DYNAMIC(XMLPExternalEntity)
public:
    XMLPExternalEntity() { SetTag("ExternalEntityObject"); }
    void Export() override;
    void ComputeLayout() override;
    int ListKindOf(const std::string&) override { return 31; }
    void FillRecord(int) override;
    void ImportContent(const IXMLDOMNode& node) override;
    int StoreRecord() override;
    int RegisterByName(const std::string& name);

private:
    // The process of the shape's name, made up empty when the document has none, into field 273.
    void LinkProcess();
};

class XMLPGoTo : public XMLPElement {
    DECLARE_DYNAMIC(XMLPGoTo)
public:
    XMLPGoTo() { SetTag("GoToObject"); }
    void Export() override;
    int ListKindOf(const std::string&) override { return 34; }
    void FillRecord(int) override;
    void ImportContent(const IXMLDOMNode& node) override;
    int RegisterByName(const std::string& label);
    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& text) { description_ = text; }
    int Rework() const { return rework_; }
    void SetRework(uint8_t rework) { rework_ = rework; }

private:
    std::string description_;
    uint8_t rework_ = 0;
};

// A stop shape, where the flow starts or ends. The document names it only as a connector's end (kind
// "Stop"), told apart from the process's other stops by its occurrence number; the import makes one
// for each name and number the connectors give.
class XMLPStop : public XMLPElement {
    DECLARE_DYNAMIC(XMLPStop)
public:
    XMLPStop() { SetTag("Stop"); }
    int ListKindOf(const std::string&) override { return 35; }
    void FillRecord(int) override;
    int RegisterByName(const std::string& name);
};

class XMLPPhi : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLPPhi)
public:
    static constexpr size_t kPhiUseBytes = 126;
    XMLPPhi();
    void Export() override;
    void ExportContent() override;
    int ListKindOf(const std::string&) override { return 23; }
    void FillRecord(int) override;
    void ImportContent(const IXMLDOMNode& node) override;
    void ReadPhiType();
    int ReadDefinitionNotes();
    void CollectStates();
    int CreateByName(const std::string& name);
    // Adds to the phi use's count of sources (offset 66) the distinct sources that send it along
    // the connectors' stored links; whether any connector carries it (import).
    bool CountSources(const std::vector<XMLObj*>& connectors);
    int PhiTypeFound() const { return phiTypeFlag_; }
    int Category() const { return category_; }
    // The states the document gives the phi, each with the source that sends it in that state
    // (import); the process puts them on the connectors once those are read.
    struct ImportedState {
        std::string state;
        std::string sourceName;
        std::string sourceNumber;
        std::string sourceType;
    };
    std::vector<ImportedState> importedStates;

private:
    int phiTypeFlag_ = -1;
    uint8_t category_ = 255;
    std::string phiTypeName_;
};

class XMLPPhiState : public XMLRecordObj {
    DECLARE_DYNAMIC(XMLPPhiState)
public:
    XMLPPhiState();
    void ExportContent() override;
    void ReadSource(int32_t elementId);

private:
    int found_ = 0;
    std::string sourceName_;
    std::string sourceNumber_;
    uint8_t sourceKind_ = 0;
};

class XMLPAnnotation : public XMLPElement {
    DECLARE_DYNAMIC(XMLPAnnotation)
public:
    XMLPAnnotation();
    ~XMLPAnnotation() override;
    void Export() override;
    int ListKindOf(const std::string&) override { return 32; }
    void FillRecord(int) override;
    void LoadText(int notesNumber);
    XMLNotes& Text() { return *text_; }

private:
    std::unique_ptr<XMLNotes> text_;
};

class XMLPConnector : public XMLObj {
    DECLARE_DYNAMIC(XMLPConnector)
public:
    static constexpr size_t kLinkBytes = 137;
    XMLPConnector();
    explicit XMLPConnector(const uint8_t* link);
    void Export() override;
    void ExportContent() override;
    int ListKindOf(const std::string&) override { return 28; }
    int FindPhi();
    int ResolveEnds(XMLProcess& process, int classification);
    void ComputePhiLayout();
    void ComputeLineBreaks();
    bool HasDataMapping(bool cached);

    // ---- Import ----
    void FillRecord(int) override;
    void ImportContent(const IXMLDOMNode& node) override;
    int StoreRecord() override;
    // Gives the link records that carry that phi use from that source element the phi's state.
    void SetPhiState(int32_t phiUse, int32_t source, int32_t state);
    // A source that sends a phi use along a stored link: its element id, its kind (8 for a Boolean
    // decision) and, for a decision, the choice the link stands for.
    struct PhiSource {
        int32_t source;
        uint8_t kind;
        int32_t choice;
    };
    // Adds the sources of the stored links that carry that phi use, each source once (a decision
    // once per choice); whether any stored link carries it.
    bool AddPhiSources(int32_t phiId, std::vector<PhiSource>& sources) const;
    // The phi uses its links name (stored or not; 0 for none), to find the connectors that may
    // carry a phi without asking every connector.
    void AddNamedPhis(std::vector<int32_t>& phis) const;
    // kBooleanDecisionSource when the source is a Boolean decision, else 0.
    static constexpr uint8_t kBooleanDecisionSource = 8;
    uint8_t ImportSourceKind() const { return importSourceKind_; }
    const std::vector<uint8_t>& SecondLink() const { return secondLink_; }
    // The cell of the phi box its PhiLayout gives, for each stored link that carries the phi (by the
    // link's id); nothing without a phi or its layout.
    void AddPhiCells(std::vector<ImportedCell>& cells) const;
    // The line breaks its ConnectorLayout gives, for each stored link; nothing without them. A link
    // from a choice shape takes the choice shape's break as the break of the line from its source.
    void AddBreaks(std::vector<ImportedBreaks>& breaks) const;
    // Found by its ends' names and numbers, and by the ends of each link it stores.
    void AddLookupKeys(std::vector<std::string>& keys) const override;

    std::vector<uint8_t> link;
    ImportedBreaks documentBreaks;
    int32_t sourceId = -1, targetId = -1, phiId = -1;
    std::string sourceName, targetName, phiName;
    std::string sourceNumber, targetNumber, phiNumber;
    uint8_t sourceKind = 0, targetKind = 0;
    int choicePresent = 0, choiceTypePresent = 0;
    std::string choiceName;
    uint8_t choiceOutcome = 0;
    int32_t choiceElementId = 0;
    int32_t phiHorizontalCell = 0, phiVerticalCell = 0;
    int32_t phiColour = 0;
    std::string bitmapName;
    int32_t sourceIndex = 0, targetIndex = 0, phiIndex = 0, choiceIndex = 0;
    std::vector<float> lineBreaks;

private:
    // Reads the line breaks of the connector's ConnectorLayout into documentBreaks and the choice
    // shape's break.
    void ReadLineBreaks(const IXMLDOMNode& node);
    bool choiceBreakGiven_ = false;
    float choiceBreak_ = -1.0f;
    void SetEnd(bool source, const uint8_t* element, int32_t id);
    // The id of the end, found or made up; its list kind and name through the out values.
    int32_t ReadImportEnd(const IXMLDOMNode& node, const char* side, std::string& name, std::string& number, int& listKind);
    void LinkThroughNewChoice(XMLObj& decision, const std::string& name);
    // Whether another connector of the process joins the same ends by name; stores a link with the
    // ends of the first or the second link.
    bool IsDuplicate() const;
    bool HasSameFirstLink() const;
    bool HasSameSecondLink() const;
    bool AnotherWithKey(const std::string& key) const;
    uint8_t dataMapping_ = 0;
    std::vector<uint8_t> secondLink_;
    std::vector<uint8_t> assignment_;
    int secondLinkPresent_ = 0, firstLinkWanted_ = 0, assignmentWanted_ = 0, firstLinkPresent_ = 0;
    uint8_t importSourceKind_ = 0;
};

// A task (list 21, "TaskObject") or external-process (list 22, "ExternalProcessObject") shape.
class XMLPTask : public XMLPElement {
    DECLARE_DYNAMIC(XMLPTask)
public:
    XMLPTask();
    int ListKindOf(const std::string& name) override { return name == "ExternalProcessObject" ? 22 : 21; }
    void FillRecord(int) override;
    void ImportContent(const IXMLDOMNode& node) override;
    void FinishImport() override;
    int StoreRecord() override;
    void ExportContent() override;
    bool IsExternal() const { return GetTag() == "ExternalProcessObject"; }
    // A new shape of that name for a connector end; its id, 0 without such a list.
    int RegisterByName(const std::string& name, int listKind);
    void SetTaskKind(int listKind);
    // The cell and kind colour, then the colour of the unit or function (tasks) or of the external
    // entity (external processes) as the diagram's colour modes ask.
    void ComputeLayout() override;

    // Reads the task's initial values from its own mapping; ExportInitialValues writes those of one
    // side under the container's element.
    void BuildInitialValues();
    // The initial values of the TaskInputContainer and TaskOutputContainer elements (import).
    void ReadInitialValues(const IXMLDOMNode& node);
    void ExportInitialValues(uint8_t side, const IXMLDOMElement& container) const;
    // Initial values of the task's input (side 1) and output (side 0) containers.
    struct InitialValue {
        uint8_t side;
        std::string value;
        std::string qualifiedName;
    };
    std::vector<InitialValue> initialValues;
    std::string applicationName, unitName, roleName, entityName;

private:
    int DefinitionId(XMLOrg& root, int notesNumber);
    void ReadExpiration(XMLOrg& root, const IXMLDOMNode& node);
};

// A sub-process shape: stands for another process of the organisation.
class XMLPProcess : public XMLPElement {
    DECLARE_DYNAMIC(XMLPProcess)
public:
    XMLPProcess();
    int ListKindOf(const std::string&) override { return 30; }
    void FillRecord(int) override;
    void ImportContent(const IXMLDOMNode& node) override;
    int StoreRecord() override;
    void ExportContent() override;
    int RegisterByName(const std::string& name);
    // The cell and kind colour, then the colour of the unit or function as the diagram asks.
    void ComputeLayout() override;
    // The colour of the function (a table-2 record) of that id into `colour`; unchanged when the
    // organisation has no such record.
    static void ReadFunctionColour(int& colour, int32_t functionId);

private:
    // The process of the shape's name, made up empty when the document has none, into field 273.
    void LinkProcess();
};

// The export collectors, in the order the process calls them; each 0 or a repository status.
int CollectPhiObjects(XMLProcess& process);
int CollectDecisionObjects(XMLProcess& process);
int CollectExternalEntityObjects(XMLProcess& process);
int CollectGoToObjects(XMLProcess& process);
int CollectConnectors(XMLProcess& process);
int CollectAnnotationObjects(XMLProcess& process);

// The import factories the process import calls per element; each files the object or deletes it.
void ImportDecisionObjectElement(XMLProcess& process, const IXMLDOMNode& node);
void ImportExternalEntityObjectElement(XMLProcess& process, const IXMLDOMNode& node);
void ImportGoToObjectElement(XMLProcess& process, const IXMLDOMNode& node);
void ImportPhiObjectElement(XMLProcess& process, const IXMLDOMNode& node);
void ImportAnnotationObjectElement(XMLProcess& process, const IXMLDOMNode& node);
void ImportConnectorElement(XMLProcess& process, const IXMLDOMNode& node);
void ImportTaskObjectElement(XMLProcess& process, const IXMLDOMNode& node);
void ImportProcessObjectElement(XMLProcess& process, const IXMLDOMNode& node);
int CollectTaskObjects(XMLProcess& process);
int CollectProcessObjects(XMLProcess& process);
// The text of a duration unit byte: 0 "Week" .. 4 "Second"; empty for any other.
std::string DurationUnitText(int unit);
// The unit byte of a text, -1 when it names none.
int DurationUnitOf(const std::string& text);

// The element record of that id in the current process (table 15); false when none.
bool ReadElementRecordById(int32_t id, std::vector<uint8_t>& record);
// 1 both ends written, 2 source only, 3 target only, 0 none; the kinds of the ends that were read.
int ClassifyConnectorEnds(const uint8_t* link, uint8_t& sourceKind, uint8_t& targetKind);
bool IsWrittenEndKind(int kind);
// "%02d".
std::string FormatOccurrenceNumber(int occurrence);
// The occurrence number of a stop shape of the current process: "00" for the first of its name in
// the order of the element ids, "01" for the second, and so on.
std::string StopOccurrenceNumber(int32_t elementId);
