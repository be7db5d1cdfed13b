// The process graph of the export: the nodes built from a process's elements (program activities,
// decisions, choices, the processes it calls, and the SOURCE, Sink and NOOP nodes made up for it),
// the control links from its connector links, the walk that reaches every activity from SOURCE
// once all its incoming links have delivered, and the export activities and control connectors that
// the walk leaves behind for the Processes section and the view.
//
// A walk message travels along the links: each node keeps one walk record per walk with one mark
// per incoming link (0 not arrived, 6 live, 7 dead); a node whose marks are all in is queued once
// and forwarded from the view's queue, so activities are reached in a topological order. Decisions
// fold the condition of each branch into the paths they forward.
#pragma once

#include "shared/diagramkit/kit_element.h"
#include "shared/records/record_fields.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CKvlActivity;
class CKvlActivityNode;
struct KvlPerson;
struct KvlRole;
class CKvlExportView;
class CKvlProcess;
class KvlControlConnector;
struct KvlPathRecord;
struct KvlProgram;
struct KvlStructure;
struct KvlStructureMember;

enum class KvlNodeType : int32_t {
    Activity = 0,
    ProgramActivity = 1,
    Process = 4,
    DataItem = 6,
    Decision = 8,
    Choice = 12,
    Pseudo = 22,
};

enum class KvlPseudoKind : uint8_t { None, Source, Sink, Noop };

namespace kvl_walk {  // the codes of a graph message
constexpr int32_t Walk = 110;
constexpr int32_t ClearWalk = 112;
constexpr int32_t WriteBody = 120;
constexpr int32_t ClearExportWalk = 121;
constexpr int32_t WriteConnectors = 122;
constexpr int32_t Annotate = 130;
constexpr int32_t CheckEngineNames = 154;
constexpr int32_t Live = 6;
constexpr int32_t Dead = 7;
constexpr uint8_t Waiting = 1;
constexpr uint8_t Forwarded = 6;
}  // namespace kvl_walk

// One walk's delivery state at a node: a mark per incoming link position, as many as the node has
// links.
struct KvlWalkRecord {
    int32_t walkId = 0;
    uint8_t state = kvl_walk::Waiting;
    std::vector<uint8_t> marks;
};

// A condition met on a path: the decision, the index of its branch, and the condition's slot in
// the view's store (-2 not converted yet, -1 no text).
struct KvlConditionRef {
    CKvlActivityNode* decision = nullptr;
    int32_t branch = 0;
    int32_t slot = -1;
};

// A data item of a process, from one of its phi uses (table 16, 126 bytes): the record, and the
// group numbers that the decision it passes through gives it on its way in and out (0 none).
struct KvlDataItem {
    std::vector<uint8_t> record = std::vector<uint8_t>(126);
    int32_t id = 0;
    std::string name;
    uint8_t inGroup = 0;
    uint8_t outGroup = 0;
    // What its node shows: the name of the choice on the link that carried it last ("NULL" when
    // that link's choice id names no choice); empty while no link carries it.
    std::string label;
    // The 32 x 32 sixteen-colour pixels of its phi type's picture; empty: the default red square.
    std::vector<uint8_t> picture;
};
// True when either is missing or their phi uses differ in the phi (offset 4), the record number
// (the text at 44) or the byte at 47.
bool DataItemsDiffer(const KvlDataItem* a, const KvlDataItem* b);

struct KvlPathRecord {
    CKvlActivity* start = nullptr;
    std::vector<KvlConditionRef> conditions;
    const KvlDataItem* dataItem = nullptr;
    uint8_t control = 1;
};

struct KvlGraphMessage {
    int32_t zero = 0;
    KvlWalkRecord* walk = nullptr;
    int32_t code = 0;
    int32_t argument = 0;  // the arrival mark of a walk; the file of a writing pass
    KvlPathRecord* path = nullptr;
};

// What an activity's object-model annotations name: its class and method, and the attributes with
// their direction (true: output), for the comments of its statement.
struct KvlObjectModelNotes {
    bool present = false;
    bool methodKnown = false;
    std::string className;
    std::string methodName;
    std::vector<std::pair<std::string, bool>> attributes;
};

// A control link of the graph, from a connector link of the process or made up to close it.
struct KvlControlLink {
    CKvlActivityNode* source = nullptr;
    CKvlActivityNode* target = nullptr;
    std::vector<uint8_t> record = std::vector<uint8_t>(137);  // the connector link; zero for a made-up link
    int32_t number = 0;
    int32_t choiceId = 0;
    int32_t branchValue = 0;
    KvlDataItem* dataItem = nullptr;
    // A link without data item into or out of a decision that data items pass: links carrying
    // them took its place, and the walk passes nothing along it.
    bool carried = false;
    uint8_t ControlFlag() const;
};

// A branch of a decision: its choice, the condition id on it, and where the condition's rows lie
// in the view's condition records.
struct KvlBranch {
    int32_t choiceId = 0;
    int32_t conditionId = 0;
    int32_t firstRow = 0;
    int32_t rowCount = 0;
};

// A staff assignment of an activity (table 66): a person entry (flag 1) or a role entry (flag 0);
// a member id that is not 0 takes the person or role from that container member.
struct KvlStaffEntry {
    KvlPerson* person = nullptr;
    KvlRole* role = nullptr;
    uint8_t coordinator = 0;
    int32_t member = 0;
    uint8_t flag = 0;
};

// One member-to-member mapping of a data connection: kind 0 both sides mapped, 1 only the target
// side, 2 only the source side. Each side keeps its member path, one member per step, with the
// step's array index (-1 none).
struct KvlDataConnector {
    static constexpr size_t kMaximumSteps = 30;

    uint8_t kind = 0;
    int32_t group = 0;
    CKvlActivityNode* source = nullptr;
    CKvlActivityNode* target = nullptr;
    std::vector<const KvlStructureMember*> sourceMembers;
    std::vector<const KvlStructureMember*> targetMembers;
    std::array<int32_t, kMaximumSteps> sourceIndexes{};
    std::array<int32_t, kMaximumSteps> targetIndexes{};
    std::string mappingText;
    bool loop = false;
    bool global = false;
};

// Drawing for the view.
// One label of a node, word-wrapped and centred in the box (logical units), its font scaled to the
// box; nothing for an empty text. The font is the given one (the view's own when 0) where the own
// fonts apply, else the system font.
void DrawNodeLabel(HDC dc, HFONT font, COLORREF colour, const std::string& text, const RECT& box, HFONT viewFont);
// The bitmap stretched onto the box with copy (mode 0), AND (1) or XOR (2).
void DrawMaskedBitmap(HDC dc, HBITMAP bitmap, const RECT& box, int32_t mode);
// On while the view is printed: bitmaps are then drawn through a device-independent copy in the
// standard sixteen colours, which any printer takes.
void SetBitmapPrintingMode(bool on);
bool BitmapPrintingMode();
// A picture with its mask: the mask with AND, the picture with XOR, the mask again with XOR, so that
// only the mask's black part shows the picture and the rest keeps what lies under it.
void DrawMaskedPicture(HDC dc, HBITMAP picture, HBITMAP mask, const RECT& box);
// The name and colour of an organisation unit (table 2); white, and the search's status, when it
// is not found.
int32_t ReadOrganisationColour(const CKvlExportView* view, int32_t unitId, std::string* name, COLORREF* colour);

// A node of the graph, built from an element record.
class CKvlActivityNode {
public:
    CKvlActivityNode(CKvlExportView* view, const uint8_t* element, KvlNodeType type);
    virtual ~CKvlActivityNode();
    CKvlActivityNode(const CKvlActivityNode&) = delete;
    CKvlActivityNode& operator=(const CKvlActivityNode&) = delete;

    virtual KvlNodeType Type() const { return type; }
    // A walk message that arrives through one of the node's incoming links.
    virtual bool OnWalkArrive(KvlGraphMessage* message, KvlControlLink* link);
    // A queued message taken off the view's queue; true only for a found duplicate (code 154).
    virtual bool OnWalkForward(KvlGraphMessage* message);

    int32_t ElementId() const;
    std::string EngineName() const;  // the element's engine name, trimmed
    // The quoted name the activity has in the file: its engine name, or for an activity without
    // one its element name as a KVL name (an empty name would be no name at all).
    std::string QuotedKvlName() const;
    std::string DisplayName() const;
    int32_t IncomingIndex(const KvlControlLink* link) const;
    KvlWalkRecord* WalkRecordOf(int32_t walkId, bool create);
    // Forwards a walk along every outgoing link with the mark live.
    void ForwardAlongLinks(KvlGraphMessage* message);
    // Queued once every incoming link has delivered.
    void QueueWhenReady(KvlGraphMessage* message, KvlWalkRecord* record);

    CKvlExportView* view;
    records::RecordBuffer element;
    KvlNodeType type;
    KvlPseudoKind pseudo = KvlPseudoKind::None;
    CKvlProcess* enclosing = nullptr;
    int32_t position[2] = {0, 0};
    bool positioned = false;
    std::vector<KvlProgram*> programs;  // the first is the activity's own program
    std::vector<KvlStaffEntry> staff;
    // The data connectors whose target is this node (kinds 0 and 1) or whose source it is (kind 2).
    std::vector<std::unique_ptr<KvlDataConnector>> dataConnectors;
    bool dataToSink = false;
    bool dataFromSource = false;
    std::vector<KvlControlLink*> incoming;
    std::vector<KvlControlLink*> outgoing;
    std::vector<std::unique_ptr<KvlWalkRecord>> walks;
    CKvlActivity* exportNode = nullptr;
    int32_t conditionSlot = -1;  // the exit condition
    std::array<uint8_t, 28> settings{};
    std::array<uint8_t, 9> auditBlock{};
    // A decision's branches and the paths that reached it.
    std::vector<KvlBranch> branches;
    std::vector<KvlPathRecord> pendingPaths;
    CKvlActivityNode* decision = nullptr;  // a choice's decision
    KvlObjectModelNotes objectModel;
    float duration = 0;
    uint8_t durationUnit = 0;
};

// A line of an activity's annotation box: kinds 0 and 1 text, 2 and above a 32 x 32 picture.
struct KvlAnnotationLine {
    int32_t kind = 0;
    std::string text;
    int32_t value = 0;
    COLORREF colour = 0;
};

// What the walk leaves for an activity, SOURCE or Sink reached: the statement's name, kind and
// structures, and what the view shows of it.
class CKvlActivity : public CKitElement {
public:
    enum Kind : uint8_t { Program = 0, ProcessOrBlock = 1, Source = 2, Sink = 3 };

    CKvlActivity(CKvlExportView* view, CKvlActivityNode* node, Kind kind);
    ~CKvlActivity() override;

    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;
    // The box, when it is shown, over the nodes around.
    void DrawOverCells(HDC dc, CKitGrid* grid, float row, float column) override;
    int32_t TypeId() override { return 1; }
    KitExtent Extent() override { return KitExtent{0.3f, 0.3f, 0.4f, 0.4f}; }

    // The node's picture among the view's bitmaps (0 when it has none), drawn in the middle of the
    // node's shape.
    HBITMAP Picture() const;
    void DrawNodePicture(HDC dc, const RECT& shape) const;
    // The process the activity starts (a process activity or block), else null.
    CKvlProcess* StartedProcess() const;
    bool IsBlock() const;

    CKvlExportView* view;
    CKvlActivityNode* node;
    Kind kind;
    std::string kvlName;
    std::string displayText;
    KvlStructure* input = nullptr;
    KvlStructure* output = nullptr;
    std::vector<KvlControlConnector*> incomingConnectors;
    std::vector<KvlControlConnector*> outgoingConnectors;
    // The annotation box (message 130) and its place beside the node when it is shown.
    static constexpr size_t kMaximumAnnotationLines = 10;
    static constexpr int32_t kBoxWidth = 128;
    void AddAnnotationLine(int32_t lineKind, const std::string& text, int32_t value, COLORREF colour);
    // Builds the box (once per pass) and hands the pass on along the outgoing connectors.
    void Annotate();
    // A click on the node shows its box at the click, or hides the shown box.
    void ToggleAnnotationBox(HWND window, CKitGrid* grid, POINT at);
    // The box's height for its lines wrapped to the inner width.
    int32_t MeasureAnnotationBox(HDC dc) const;
    void DrawAnnotationBox(HDC dc, POINT origin) const;

    bool noProgram = false;
    bool annotated = false;
    bool boxShown = false;
    POINT boxOffset{};  // the click, from the node's cell's top left
    int32_t boxHeight = 0;
    std::vector<KvlAnnotationLine> annotation;
};

// A decision, a choice or a data item of a process as the view draws it in the process's window:
// the node's shape in its own brush, and its labels in the node style of its kind.
class CKvlNodeFigure : public CKitElement {
public:
    // `node` for a decision or a choice, `item` for a data item.
    CKvlNodeFigure(CKvlExportView* view, KvlNodeType kind, CKvlActivityNode* node, const KvlDataItem* item);
    ~CKvlNodeFigure() override;

    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;
    int32_t TypeId() override { return static_cast<int32_t>(kind); }
    KitExtent Extent() override;
    // The first label (below the shape) and the second (above it), in pixels.
    RECT LabelBox(CKitGrid* grid, float row, float column, bool first) const;

    CKvlExportView* view;
    KvlNodeType kind;
    CKvlActivityNode* node;
    const KvlDataItem* item;
};

// A node queued by the walk once every incoming link has delivered.
struct KvlQueueEntry {
    int32_t code = 0;
    int32_t argument = 0;
    CKvlActivityNode* node = nullptr;
};

// What the view keeps for its graphs: the walk's queue and the condition store (the condition
// records copied from the processes, and each converted text in its standard and mainframe forms).
struct KvlGraphState {
    std::vector<KvlQueueEntry> queue;
    std::vector<CKvlActivityNode*> queued;  // of the current walk, each once
    std::vector<std::array<uint8_t, 94>> conditionRecords;
    std::vector<std::string> slots;
    std::vector<std::string> mainframeSlots;
};

// A connector between two export activities with the conditions met on the way.
class KvlControlConnector : public CKitLinkElement {
public:
    KvlControlConnector(CKvlExportView* view, CKvlActivity* from, CKvlActivity* to, const KvlDataItem* dataItem,
                        std::vector<KvlConditionRef> conditions, uint8_t control);
    ~KvlControlConnector() override;
    // Drawn with the main program's pen of plain connectors.
    HPEN Pen() override;

    CKvlExportView* view;
    CKvlActivity* from;
    CKvlActivity* to;
    int32_t dataItem;  // the phi-use id, 0 for none
    std::vector<KvlConditionRef> conditions;
    bool hasConditions;
    uint8_t control;
    bool carriesData = false;
    int32_t joinedSlot = -1;
};
