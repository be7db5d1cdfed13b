// The model of a process diagram that the calculation, the object pages, the workflow validation
// and the editor share: the element array of the current process (table 14) with its connector
// link records (table 17), the connector geometry and rules, the flow walks, deletion, the checks,
// the undo log, the drawing options and the small drawing helpers. No window of the editor is
// needed here: the services repaint the current process's diagram window when there is one.
#pragma once

#include "app/base/frame_drawing.h"
#include "app/base/library_bitmaps.h"
#include "platform/win32/types.h"
#include "shared/records/process_records.h"

#include <cstdint>
#include <string>
#include <vector>

class ProcessActionLog;
struct LevelState;

// The 53-byte records of a process's diagram (table 14). Records 0 to 34 hold the drawing options;
// connectors follow from 35 up to the last-connector index, shapes after them up to the element
// count. Offsets come from the table's layout in shared/records.
namespace diagram_element {
namespace dea = records::diagram_element_array;
constexpr int32_t kBytes = static_cast<int32_t>(dea::size.bytes);
constexpr int32_t kFirstElement = static_cast<int32_t>(dea::reserved_records);
constexpr int32_t kMaxBytes = 65536;        // the array is one block of at most this size
constexpr int32_t kLeft = dea::x1.offset;
constexpr int32_t kTop = dea::y1.offset;
constexpr int32_t kRight = dea::x2.offset;
constexpr int32_t kBottom = dea::y2.offset;
constexpr int32_t kElbowX = dea::elbow_x.offset;  // -1 a straight connector
constexpr int32_t kGridStep = 16;                 // int32 of record 0
constexpr int32_t kKind = dea::element_kind.offset;
constexpr int32_t kState = dea::state.offset;     // 100 deleted
constexpr int32_t kHighlight = dea::highlight.offset;
constexpr int32_t kLevelId = dea::level.offset;
constexpr int32_t kElementId = dea::element_id.offset;
constexpr int32_t kObjectId = dea::object_ref.offset;  // 32 bits; the low 16 are the record key
constexpr int32_t kAux1 = dea::aux1.offset;            // an annotation's long-text key
constexpr int32_t kAux2 = dea::aux2.offset;
constexpr int32_t kTextKey = dea::text_key.offset;     // table 47: a choice of a decision
constexpr int32_t kAux3 = dea::aux3.offset;            // 1 on a task using an integration-server app
constexpr int32_t kAux4 = dea::aux4.offset;
constexpr uint8_t kConnectorKind = 7;
constexpr uint8_t kPhiKind = 6;
constexpr uint8_t kPipKind = 17;
constexpr uint8_t kBundleKind = 18;
constexpr uint8_t kActivityGroupKind = 15;
constexpr uint8_t kDeletedMark = 100;
}  // namespace diagram_element


// ---- Consistency, layout, drawing options ----
// Examines the current process's drawing and its records and repairs what it can: interactive
// (saveMode 0) every finding in its own box over the owner, "The process has No errors" when there
// is none; in save mode the findings summed up. 1 when, in save mode, a problem that needs the user
// was found (bounds, records marked deleted, connectors without a link); else 0.
int32_t CheckDrawingConsistency(HWND owner, int32_t saveMode);
// The findings of the drawing check that need the user, as its texts, for a report: elements out of
// the drawing's bounds, and connectors without a link (highlighted red, as the check does). Nothing
// is repaired.
std::vector<std::string> DrawingCheckFindings();
// The first shape (after the connectors) of the kind with the object id, kinds 3 and 19 looked for
// as the External Entity shapes they are drawn as; 0 when none.
int32_t FindShapeOfObject(int32_t kind, int32_t objectId);
// The first process shape (after the connectors) not marked deleted, named or not: a shape placed
// without its process yet has no element record. 0 when none.
int32_t FindProcessShape();
// Highlights every connector without an object id whose two ends lie on shapes with object ids and
// repaints the diagram; 1 when one was highlighted.
int32_t HighlightUndefinedConnectors();
// 1 when a record from 35 on carries the deleted mark.
int32_t HasDeletedElements();
// Gives every Choice element the decision the diagram feeds it from (element byte 384 and byte 8 of
// its table-41 records); 1 when one was repaired.
int32_t RepairChoiceDecisionKeys();
// Leaves each task and process at most one domain setting (table 94), at most one setting without
// an element, and none for other elements; a failed delete ends it. 1 when one was deleted.
int32_t TrimDomainSettings();
// Deletes the element's domain settings after the first `keep`; 1 when one was deleted.
int32_t TrimElementDomainSettings(int32_t elementKey, int32_t keep);
// The element key of the first domain setting (key order) whose element is neither a task nor a
// process (or no longer exists); settings without an element are passed over. 0 when none.
int32_t FindStrayDomainSetting();
// Builds the diagram of the current process from its element and link records; 0, or 1 (after
// catalogue message 360, the diagram unchanged) when the array cannot hold the new records.
int32_t LayoutGeneratedProcess();
// Writes the default drawing options into the reserved records 0..34 of a new process's array.
void InitDefaultDrawOptions(uint8_t* elements);
// A new movable 339-byte block with the current diagram's drawing style (grid, pens, and nine
// shape groups' brushes, fonts, fields and colours) for a library that draws diagrams of its own;
// 0 on failure. The receiver owns it.
HGLOBAL NewDiagramStyleBlock();
constexpr int32_t kDiagramStyleBlockBytes = 339;

// ---- Changed mark of a window (its dialog user value, byte 8 of a diagram window's data) ----
void ClearDialogChanged(HWND window);
void SetDialogChanged(HWND window);
// 1 when the window is marked changed, else 0.
int32_t IsDialogChanged(HWND window);

// ---- Undo log ----

// A new, empty action log of the process in the slot (100 entries of 36 bytes); null on failure.
ProcessActionLog* CreateActionLog(int32_t slot, HWND diagramView);
void DestroyActionLog(ProcessActionLog* log);
// Records one 36-byte action; codes above 100 snapshot the current process's tables first.
void RecordAction(ProcessActionLog* log, const void* action);
int32_t ActionLogSpan(const ProcessActionLog* log);
void ResetActionLog(ProcessActionLog* log);
// Replays the newest action backwards and puts back its table snapshot.
void UndoLastAction(ProcessActionLog* log, int32_t argument);

// ---- Drawing option objects ----
// Completes the options of the header records (grid step, groups older diagrams lack) and creates
// the pens and brushes of the current diagram; CompleteDrawOptions does the first half on a block.
void CompleteDrawOptions(uint8_t* options);
void CreateDrawOptionObjects();
// Purges unused shape pictures and deletes the pens and brushes; ...2 deletes the group fonts.
void FreeDrawOptionObjects();
void FreeDrawOptionObjects2();

// ---- The element array of the current process ----

// The selected element's index, -1 when none.
int32_t SelectedElementIndex();
void SetSelectedElementIndex(int32_t index);
// Object id and kind byte of the selected element; both 0 when nothing is selected.
void GetSelectedElementRef(int32_t* objectId, int32_t* kind);
// Sets (when not 0) the object reference of the element being edited, into the level state and the
// whole reference of that element; returns the stored reference (call with 0 to read it).
int32_t SetCurrentElementObjectId(int32_t id);
// 1 when the diagram window shows an inner level, else 0.
int32_t IsEditStateNotNew();
int32_t SetElementTextKey(int32_t index, int32_t key);
int32_t GetElementTextKey(int32_t index);
// Room for n more records (0: the default growth of 500, keeping one record spare): 0 when the
// array has or got the room, -1 when it would pass 65,536 bytes (1,236 records) or memory fails.
int32_t GrowElementArray(int32_t n);
// Appends a copy of the record; a connector then moves into the connector section (it changes
// places with the first shape, which goes to the end). The new index, -1 when the array is full.
int32_t AppendDiagramElement(const uint8_t* record);
// 1 + the largest element id of the elements; 1 when none is above 0.
int32_t NextElementId();
// The first element with the id; -1 none.
int32_t FindElementById(int32_t elementId);
// The diagram type byte of an open process's record (4 a design flow); 2 when it is not open.
int32_t GetProcessDiagramType(int32_t processId);
// Sets the highlight byte of the elements whose element id equals the value and clears the others;
// 1 (and the diagram repainted) when one carries it, else 0.
int32_t HighlightElementsById(int32_t identifier);
// Phis, PIPs and bundles: the shapes whose object is a phi use, not an element record.
bool IsPhiLikeKind(uint8_t kind);
// Marks the record deleted: state 100, coordinates, elbow, element id and object reference 0.
void MarkElementDeleted(int32_t slot);
// Removes every record marked deleted, lowering the last connector for each deleted connector.
void CompactDiagramElements();
// The scroll ranges of a diagram window: the drawing is 150 grid cells wide and high.
void SetDiagramScrollRanges(HWND view);
// The largest x2 and y2 of the elements (deleted ones included); 0, 0 when there is none.
void GetDiagramExtent(int32_t* maxX, int32_t* maxY);
// The smallest x1 and y1 of the elements below 150 grid steps; 0, 0 when none lies below.
void GetDiagramOrigin(int32_t* minX, int32_t* minY);
// 1 when an element of the current diagram breaks the bounds rules, else 0.
int32_t CheckDiagramBounds();
// One flag byte from four booleans: a bit 1, b bit 4, c bit 2, d bit 8; and back.
uint8_t PackFlagBits(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
void UnpackFlagBits(uint8_t flags, uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d);
// Deletes a shape or connector with its repository record and every attached connector; 1, with
// nothing changed, when the record's deletion is refused (with `quiet` without a message); else 0.
int32_t DeleteDiagramElement(int32_t slot, HRGN* repaint, int32_t compact, int32_t quiet);
// The name of the process a process element refers to, with the element's suffix (buffer of at
// least 100 characters); the element's own text when the process is unknown.
void GetSubprocessName(int32_t elementKey, char* text);

// ---- Connector link records (table 17 of the current process) ----

constexpr int32_t kConnectorLinkBytes = 137;
// The found record's block of one copy (the caller frees it), or 0 when there is none.
HGLOBAL ReadConnectorLink(int32_t objectId);
// Adds the record with the fields of a new link cleared; the repository status (shown when not 0).
int32_t AddConnectorLink(const uint8_t* record);
// Rewrites the record with its key; the repository status (shown when not 0).
int32_t UpdateConnectorLink(const uint8_t* record);
// Deletes the record with its key, noting its branch in the change list and moving sub-level
// connectors that carry it onto a twin; the repository status (shown when not 0).
int32_t DeleteConnectorLink(const uint8_t* record);
// Sub-level connectors that carry the deleted link's key take the object reference of a twin of a
// top-level connector carrying it.
void RehomeSubLevelConnectors(int32_t linkKey);
// The table's records handle, index block and record size (operation 311 with the key); returns
// the status, shown when not 0.
int32_t GetRepoIndex(int32_t table, HGLOBAL* records, HGLOBAL* block, int32_t* recordNumber, int32_t key);
// The element record's byte 351 (signed) and two flags from byte 352 (A above 0, B above 2, or B
// when table 21 holds a record of the element); all 0 when the record is missing.
void GetElementAssignmentFlags(int32_t objectId, int32_t* value, int32_t* flagA, int32_t* flagB);

// Gives a new connector (the last one, without object) the link of its flow: a new link between two
// objects, the open or copied link of a flow through a phi, PIP or bundle with twin connectors for
// further flows, or the link of a proxy's flow on an inner level. levelDepth: 1 the top level is
// shown. A connector whose ends lack an object stays without link. Returns 0.
int32_t LinkNewConnector(int32_t connector, int32_t levelDepth);
// 1 + the largest link key; 1 for an empty table.
int32_t NextConnectorLinkKey();
// The first shape on `level` standing for the outer element (elbow value); 0 none.
int32_t FindCounterProxy(int32_t level, int32_t outerElementId);
// Inserts a copy of the connector with the object reference right after the last connector; its
// index, or -1 (after catalogue message 360) when the array cannot grow.
int32_t AddTwinConnector(int32_t connector, int32_t objectRef);
// The branch value of a connector leaving a Decision: the target's definition key when the decision
// leads to choices, the right-exit or lower-exit branch key of a two-branch decision; else 0.
int32_t GetConnectorBranchValue(int32_t connector, int32_t source, int32_t target);
// Rewrites the branch keys of a two-branch Decision's outgoing links by the side they leave from.
void UpdateDecisionLinks(int32_t element);
// Writes a Choice's definition key into the links of its incoming connectors; -1 when the element
// is not a Choice with an object, else 0.
int32_t UpdateChoiceLinks(int32_t element);
// Clears the Choices a Decision leads to and drops its outgoing links; -1 when not a Decision.
int32_t DetachDecisionChoices(int32_t element);
// 1 when the target already receives a connector from another Choice of the definition hanging on
// the same shape as the source Choice.
int32_t IsChoiceValueTaken(int32_t target, int32_t sourceChoice, int32_t definitionKey, int32_t choiceObjectId);

// ---- Deletion ----

// The record deletions that belong to the repository's subsystem, installed by it: a process
// element record (quiet, diagram slot; 0 deleted, else refused) and one use of a phi-use record
// (0 released). Without them every such deletion is refused.
using ElementRecordDeleter = int32_t (*)(int32_t elementId, int32_t quiet, int32_t diagramSlot);
using PhiUseReleaser = int32_t (*)(int32_t phiUseKey);
ElementRecordDeleter SetElementRecordDeleter(ElementRecordDeleter deleter);
// Deletes a process element record through the installed deleter; 1 (refused) without one.
int32_t DeleteElementRecordThroughHook(int32_t elementId, int32_t quiet, int32_t diagramSlot);
PhiUseReleaser SetPhiUseReleaser(PhiUseReleaser releaser);
// The clean-up of the object pages' data mappings when a linked connector goes (source shape,
// target shape, connector; -1 for an absent end), installed by the frame; the partner-role records
// of partner interactions are dropped here (app/diagram/model/partner_links.h).
using ConnectorChangeCleanup = int32_t (*)(int32_t source, int32_t target, int32_t connector);
ConnectorChangeCleanup SetStaleMappingsCleanup(ConnectorChangeCleanup cleanup);
// Deletes one connector and mends the links around it (flows through phis, proxies on inner levels);
// with `region` its repaint region (view coordinates) is added; compacts when asked.
void DeleteConnector(int32_t connector, HRGN* region, int32_t compact);
// 1 when another link among those passing through the link's target outer object passes through
// the same item; 0 when its target outer object is 0 or none does.
int32_t IsLinkItemShared(const uint8_t* link);
// The proxies on inner levels of a connector that has no link record.
void DropProxiesOfUnlinkedConnector(int32_t connector);
// Clears the Choice a connector leads to, or every Choice a Decision leads to; 0.
int32_t ClearChoicesOnDelete(int32_t element);
// Deletes a Choice's object and the links of its outgoing connectors (connectors into phis go
// whole); -1 when the element is not a Choice, else 0.
int32_t ClearChoice(int32_t element, int32_t noRepaint);

// ---- Connector geometry ----

// The connectors a shape drawn in the editor may have on each side: a 61st is refused
// (CheckConnectorLimits). Shapes of imported diagrams may carry more; the walks over a shape's
// connectors (ShapeConnectors) have no bound.
constexpr int32_t kMaxShapeConnectors = 60;
// The last shape on the connector's level (not an activity group) holding its start point; 0 none.
int32_t FindConnectorSource(int32_t connector);
// The last shape holding its end point (3 pixels of tolerance on the left); 0 none.
int32_t FindConnectorTarget(int32_t connector);
// The first shape holding the start point; -1 none.
int32_t FindFirstConnectorSource(int32_t connector);
// The first shape holding the end point (1 pixel of tolerance on the left); -1 none.
int32_t FindFirstConnectorTarget(int32_t connector);
// Connectors ending (starting) on the shape's rectangle, 3 pixels of tolerance outside its left
// (right) edge, on its level: mode 0 those with an object id, 1 all, 2 all without a second
// connector of the same ends. At most `capacity` indexes into `list`, in index order; the count.
int32_t ListIncomingConnectors(const uint8_t* shape, int32_t* list, int32_t capacity, int32_t mode);
int32_t ListOutgoingConnectors(const uint8_t* shape, int32_t* list, int32_t capacity, int32_t mode);
// All of them, without a bound: a drawn shape keeps to the side limit, but an imported one may carry
// more, and whoever looks at a shape's connectors must see them all.
std::vector<int32_t> ShapeConnectors(const uint8_t* shape, bool outgoing, int32_t mode);
// The first shape whose rectangle, widened by 1, holds the point; -1 none.
int32_t ShapeAtPoint(int32_t x, int32_t y);
// 1 when the shape at the start already has 60 outgoing connectors, 2 when the shape at the end
// has 60 incoming ones, else 0; with `show`, the refusal is told the user.
int32_t CheckConnectorLimits(int32_t startX, int32_t startY, int32_t endX, int32_t endY, uint8_t show);
// The first shape on the level that stands for the outer element; -1 none.
int32_t FindInnerShape(int32_t outerElementId, int32_t level);
// The first top-level shape with the element id; -1 none.
int32_t FindTopLevelShapeByElementId(int32_t elementId);
// Repaints the grid cell that holds the element's top-left corner in the current diagram window.
void InvalidateGridCell(int32_t index);
// A region around the segment, `margin` pixels each side, clipped to the diagram window's client
// area; 0 (after message 320) when it cannot be made.
void SegmentRegion(HRGN* region, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t margin);
// Repaints the connector's segments at once; nothing for a record that is not a connector.
void InvalidateConnector(int32_t index);
// The last element of the object (low 16 bits of its reference) with the kind, among the connectors
// for kind 7, else among the shapes; kinds 3 and 5 find each other. -1 when none.
int32_t FindElementOfObject(int32_t objectId, int32_t kind);
// Repaints every element of the object with exactly the kind (same section as above).
void ForEachElementOfObject(int32_t objectId, int32_t kind, int32_t flag);
// Repaints the element's rectangle in the diagram view, or with `flag` a square of the grid step
// centred on it; nothing for -1.
void InvalidateElementArea(int32_t index, int32_t flag);

// ---- Flow walks ----

// The walks follow connectors from an element (downstream: outgoing, upstream: incoming) and list
// what they meet into the caller's list of `capacity` entries, from the running count, without
// duplicates. Kind 1 sought stands for tasks and processes. Decisions and choices with an object
// pass (downstream, with `passEmptyChoices`, choices without one too); phis, PIPs and bundles pass
// when not sought and the filter is 0 or their object id; a connector drawn on top of the excluded
// one (an element index, 0 none) is not followed. A negative start leaves the count as it is.
constexpr int32_t kWalkListEntries = kMaxShapeConnectors;
void WalkDownstream(int32_t start, int32_t* list, int32_t* count, uint8_t sought, int32_t excluded, int32_t phiFilter,
                    int32_t passEmptyChoices, int32_t capacity = kWalkListEntries);
void WalkUpstream(int32_t start, int32_t* list, int32_t* count, uint8_t sought, int32_t excluded, int32_t phiFilter,
                  int32_t capacity = kWalkListEntries);
// Object ids of the phis reached downstream, then upstream; the count written.
int32_t ListConnectedPhiIds(int32_t element, int32_t* ids, int32_t capacity = kWalkListEntries);
int32_t ListOutputThenInputPhiIds(int32_t element, int32_t* ids, int32_t capacity = kWalkListEntries);
int32_t ListOutputPhiIds(int32_t element, int32_t* ids, int32_t capacity = kWalkListEntries);
int32_t AppendInputPhiIds(int32_t element, int32_t* ids, int32_t count, int32_t capacity = kWalkListEntries);
// Object ids of the tasks and processes before or after the element: filtered by the element's own
// object id as phi filter (with an excluded connector), or without filter (...All, ...Any; the
// latter passes choices without an object). Lists of 60 entries.
int32_t ListPrecedingTaskIds(int32_t element, int32_t* ids, int32_t excluded);
int32_t ListFollowingTaskIds(int32_t element, int32_t* ids, int32_t excluded);
int32_t ListPrecedingTasksAll(int32_t element, int32_t* ids);
int32_t ListFollowingTasksAny(int32_t element, int32_t* ids);
// Element indexes of the phis, PIPs and bundles the element feeds (is fed by), through decisions
// and choices with an object only.
void CollectDownstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector,
                                  int32_t capacity = kWalkListEntries);
void CollectUpstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector,
                                int32_t capacity = kWalkListEntries);
// The same walks without a bound: every id met, however many (a shape of an imported diagram may
// carry more connectors than the lists above hold).
std::vector<int32_t> ListConnectedPhiIds(int32_t element);
std::vector<int32_t> ListPrecedingTaskIds(int32_t element, int32_t excluded);
std::vector<int32_t> ListFollowingTaskIds(int32_t element, int32_t excluded);
std::vector<int32_t> ListPrecedingTasksAll(int32_t element);
std::vector<int32_t> ListFollowingTasksAny(int32_t element);
// 1 when a phi (not the excluded phi element) leads from the source task to the destination task;
// with one of the ids 0, when any phi leaves the source (enters the destination).
int32_t HasPhiPathBetweenTasks(int32_t sourceTask, int32_t destinationTask, int32_t excludedPhi, int32_t excluded);
// 0 when an outgoing connector already ends at a task or process with the id (or when there is no
// outgoing connector and the id is 0); else 1.
int32_t IsTaskNotYetConnected(int32_t element, int32_t taskId);
// 1 when an incoming connector comes from a Decision or a Choice.
int32_t IsFedByDecisionOrChoice(int32_t element);
// The object id of the source of the first incoming connector; 0 none.
int32_t GetFirstPredecessorId(int32_t element);
// The object id of the decision before the last Choice element of the object that has an incoming
// connector; 0 none.
int32_t GetDecisionOfChoice(int32_t choiceId);
// 1 when every outgoing connector of the connector's target ends at a Decision (also none); 0 for a
// negative index.
int32_t LeadsOnlyToDecisions(int32_t connector);
// Writes the value as text key (byte 69) into the links of the outgoing connectors; 0 or the first
// failed write's status.
int32_t UpdateOutgoingLinks(int32_t element, int32_t value);
// The mark byte of the first link of an outgoing connector ending at the object `objectKey` (of an
// incoming connector when it is 0): set (repainting the connector when it changed; 0 or the write's
// status) or read (0 when none).
int32_t SetConnectionMark(int32_t element, int32_t objectKey, uint8_t mark);
int32_t GetConnectionMark(int32_t element, int32_t objectKey);
// 1 when a target of the Choice element already receives a connector from another Choice of the
// same definition on the same Decision.
int32_t HasDuplicateChoice(int32_t choice, int32_t choiceKey, int32_t ownChoiceId);
// 1, after catalogue message 178 over `owner`, when the phi use named as in the 126-byte record
// already follows the phi element's source (on the same branch of a Decision); else 0.
int32_t IsDuplicatePhiConnection(HWND owner, int32_t phi, const uint8_t* phiUse);
// The same for the phi element's own object, message 178 over the diagram window.
int32_t IsPhiAlreadyFedBySource(int32_t phi);
// The procedure report's lists, into the caller's movable block as far as it holds; the count.
// Phi elements with an object and no incoming (flag 0) or no outgoing connector; (index, left edge)
// pairs of tasks with an object (and processes with the flag); 17-byte decision branch rows.
int32_t ListPhiElementsLocked(HGLOBAL block, int32_t flag);
int32_t ListTaskElementsLocked(HGLOBAL block, int32_t flag);
int32_t ListDecisionBranchesLocked(HGLOBAL block);

// ---- View geometry and drawing helpers ----
void DrawSelectionFrame(int32_t left, int32_t top, int32_t right, int32_t bottom, HWND window, int32_t invert);
// A view point into 1-based grid cell numbers, in place (less the toolbox offset).
void PointToGridCell(int32_t* x, int32_t* y);
// The docked toolbox's client height (top placement) into `top` or width (left placement) into
// `left`; the other value is left as the caller set it.
void GetToolboxOffset(int32_t* top, int32_t* left);

// The current process's diagram view window (0 when none).
HWND CurrentDiagramWindow();

// The editor's toolbox laid out again for a process kind (a page that changes the kind asks for it).
// The editor installs it; without the editor there is no toolbox and nothing is done.
using ToolboxButtonsShower = void (*)(uint8_t processKind);
ToolboxButtonsShower SetToolboxButtonsShower(ToolboxButtonsShower shower);
void ShowToolboxButtonsThroughHook(uint8_t processKind);
