// The flow diagram control as its host sees it: the class id it is created by, the dispatch ids
// of its members and events, the kinds of diagram objects, and the diagram object `CNode` with the
// node map, which host and control share in one process and read and write in place.
//
// Event parameters that carry an object (a `CNode`, a 64-bit kind, a text, a data object) pass its
// address by reference, pointer-width; question events pass the address of a 32-bit BOOL that the
// host may set to FALSE to refuse.
#pragma once

#include "platform/com/oleauto.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <map>

// ---- Identity ------------------------------------------------------------------------------------
extern const CLSID CLSID_FlowDiagramControl;   // {757E17DC-96E5-482B-9FA0-CB89957A8DA6}
extern const IID DIID_FlowDiagramEvents;        // {095BB8CD-FA27-4833-92AC-9271249BDF16}
inline constexpr const char* kFlowDiagramProgId = "Procyra.FlowDiagram.1";

// Files the control's class by its class id and program id; the library does it when it loads,
// a host may call it to make sure the library is loaded.
void RegisterFlowDiagramClass();

// ---- Dispatch ids of the members, in the order of the control's dispatch table ----------------------
namespace flow_dispid {
inline constexpr LONG BackColor = 1;
inline constexpr LONG SelectedNode = 2;
inline constexpr LONG Serial = 3;
inline constexpr LONG DiagramInit = 4;
inline constexpr LONG GetMap = 5;
inline constexpr LONG EnableGrid = 6;
inline constexpr LONG UpdateNode = 7;
inline constexpr LONG SnapToGrid = 8;
inline constexpr LONG PrintDiagram = 9;
inline constexpr LONG CreateNewNode = 10;
inline constexpr LONG ConnectTwoNode = 11;
inline constexpr LONG Cut = 12;
inline constexpr LONG Paste = 13;
inline constexpr LONG Copy = 14;
inline constexpr LONG ActivateEditField = 15;
inline constexpr LONG TestMessage = 16;
inline constexpr LONG PrintPreview = 17;
inline constexpr LONG Undo = 18;
inline constexpr LONG Redo = 19;
inline constexpr LONG CanUndo = 20;
inline constexpr LONG CanRedo = 21;
inline constexpr LONG GetMainWindow = 22;
inline constexpr LONG GetNodeLong = 23;
inline constexpr LONG DeleteNode = 24;
inline constexpr LONG GetNode = 25;
inline constexpr LONG Layout = 26;
inline constexpr LONG InsertRow = 27;
inline constexpr LONG EditTemplate = 28;
inline constexpr LONG MoveNode = 29;
inline constexpr LONG LoadCurrentDefaultTemplate = 30;
inline constexpr LONG InsertColumn = 31;
inline constexpr LONG ClearActionStack = 32;
inline constexpr LONG GetGridWidth = 33;
inline constexpr LONG UpdateView = 34;
inline constexpr LONG PrintSetup = 35;
inline constexpr LONG ToolBarStatus = 36;
inline constexpr LONG AboutBox = -552;
}  // namespace flow_dispid

// ---- Dispatch ids of the events ----------------------------------------------------------------------
namespace flow_event {
inline constexpr LONG CreateNode = 1;           // CNode*
inline constexpr LONG Connect = 2;              // CNode* source, CNode* target, ShapeKindFlags* link kind, BOOL*
inline constexpr LONG DeleteNode = 3;           // CNode*
inline constexpr LONG GetNodeProperty = 4;      // CNode*
inline constexpr LONG NodeTextBeingChange = 5;  // CNode*, field number (I2), CString* new text, BOOL*
inline constexpr LONG AskToDeleteNode = 6;      // CNode*, BOOL*
inline constexpr LONG NodeDblClick = 7;         // CNode*
inline constexpr LONG AskToPasteNode = 8;       // CNode*, BOOL*
inline constexpr LONG EnterDrag = 9;            // data object, BOOL*
inline constexpr LONG ObjectDroped = 10;        // data object, x (I4), y (I4)
inline constexpr LONG UpdateNodeData = 11;      // CNode*
inline constexpr LONG MoveNode = 12;            // CNode*, LONG* old x, old y, new x, new y
inline constexpr LONG UpdateViews = 13;         // never fired
inline constexpr LONG UpdateTemplate = 14;      // never fired
inline constexpr LONG LayOutActivity = 15;      // no parameters
}  // namespace flow_event

// Diagram kinds, the argument of DiagramInit.
enum DiagramKind : int32_t {
    kGenericDiagram = 0,
    kClassDiagram = 1,
    kEnhancedCollaborationDiagram = 2,
    kEnhancedSequenceDiagram = 3,
    kCollaborationDiagram = 4,
    kSequenceDiagram = 5,
    kUseCaseDiagram = 6,
    kStateDiagram = 7,
    kActivityDiagram = 8,
    kComponentDiagram = 9,
};

// ---- Kinds of diagram objects ------------------------------------------------------------------------
// One bit per shape definition; compared as whole 64-bit values.
using ShapeKindFlags = uint64_t;
namespace shape_kind {
inline constexpr ShapeKindFlags kFirstLink = 0x0020000000000000ull;       // 2^53: this and above are links
inline constexpr ShapeKindFlags kPlainNodeLimit = 0x0002000000000000ull;  // 2^49: at most this, a plain node
inline constexpr ShapeKindFlags kStart = 0x400;
inline constexpr ShapeKindFlags kClass = 0x02000000;
inline constexpr ShapeKindFlags kSequenceObject = 0x08000000;
inline constexpr ShapeKindFlags kActor = 0x10000000;
inline constexpr ShapeKindFlags kSwimlane = 0x40000000;
inline constexpr ShapeKindFlags kToSelf = 0x80000000ull;
inline constexpr ShapeKindFlags kGroup = 0x0004000000000000ull;
inline constexpr ShapeKindFlags kTextField = 0x0008000000000000ull;
inline constexpr ShapeKindFlags kSlot53 = 0x0010000000000000ull;
inline constexpr ShapeKindFlags kGeneralization = kFirstLink;
}  // namespace shape_kind
inline bool IsLinkKind(ShapeKindFlags kind) { return kind >= shape_kind::kFirstLink; }
inline bool IsPlainNodeKind(ShapeKindFlags kind) { return kind <= shape_kind::kPlainNodeLimit; }

// Sides of a node where links may end (in-sides) or start (out-sides).
namespace node_side {
inline constexpr uint16_t kLeft = 1;
inline constexpr uint16_t kTop = 2;
inline constexpr uint16_t kRight = 4;
inline constexpr uint16_t kBottom = 8;
}  // namespace node_side

// ---- Diagram objects ---------------------------------------------------------------------------------
// A text of a shape definition and of a diagram object. Its rectangle is relative to the shape's
// top-left corner in a definition and in view coordinates in an object.
struct TextEntry {
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t distance = 0;
    RECT rect{0, 0, 0, 0};
    uint16_t position = 0;   // placement code
    uint16_t alignment = 0;  // 0 left, 1 centre, 2 right
    COLORREF colour = 0;
    CString text;
    LOGFONTA font;
    BOOL editable = FALSE;
};

// A drawing part of an object: a rectangle (or the two ends of a line) and its part kind.
struct NodeBlock {
    RECT rect{0, 0, 0, 0};
    uint16_t extra = 0;
    uint16_t partKind = 0;
};

class CMainView;
struct ShapeDefinition;

inline constexpr int kConnectionPointCount = 201;
inline constexpr int kNodeTextCount = 8;
inline constexpr int kNodeBlockCount = 10;
inline constexpr int kRoutePointCount = 10;

// The fields of a diagram object, in the order the host knows them. The host reads and writes them
// in place through the object's typed members (node map from GetMap, GetNode, event parameters).
struct NodeRecord {
    uint16_t m_id = 0;
    ShapeKindFlags m_kind = 0;
    uint16_t m_shapeIndex = 0;  // the shape definition's slot
    // Drawing values taken from the shape definition.
    COLORREF m_lineColor = 0;
    uint16_t m_penStyle = 0;
    uint16_t m_penWidth = 1;
    uint16_t m_startHead = 0;
    uint16_t m_endHead = 0;
    uint16_t m_shapeWord = 0;  // the definition's spare value
    uint16_t m_geometry = 0;
    uint16_t m_pattern = 0;
    COLORREF m_fillColor = 0xFFFFFF;
    COLORREF m_fillBackColor = 0xFFFFFF;
    uint16_t m_memoryValue = 0;  // the definition's memory-only value (1: the shape may be re-fitted)
    RECT m_rect{0, 0, 0, 0};
    CString m_name;
    uint64_t m_inKinds = 0;
    uint64_t m_outKinds = 0;
    uint16_t m_inSides = 0;
    uint16_t m_outSides = 0;
    POINT m_ports[kConnectionPointCount] = {};
    int32_t m_lastPort = -1;  // the last connection point in use; -1 for none
    uint16_t m_textCount = 0;
    TextEntry m_texts[kNodeTextCount];
    uint16_t m_partCount = 0;
    NodeBlock m_parts[kNodeBlockCount];
    uint16_t m_shadow = 0;
    POINT m_lifelineStart{0, 0};  // of a sequence object
    POINT m_lifelineEnd{0, 0};
    // A link's route: m_route[0] is point 1 (at the source), m_route[m_routeCount - 1] point n.
    int32_t m_routeCount = 0;
    int32_t m_routeReserved = 0;
    POINT m_route[kRoutePointCount] = {};
    uint16_t m_fromId = 0;
    uint16_t m_toId = 0;
    uint16_t m_fromPort = 0;
    uint16_t m_toPort = 0;
    uint16_t m_straight = 0;  // non-zero: one straight segment
    int32_t m_modelOid = 0;   // written by the host; -1 in the CreateNode event refuses the object
    CMainView* m_pView = nullptr;
};

// A node, a link or a free text field of a diagram: serialisable as class "CNode", schema 10.
class CNode : public CObject, public NodeRecord {
    DECLARE_SERIAL(CNode)
public:
    CNode() = default;
    ~CNode() override;
    // A node of the definition's default size, scaled to the grid width, centred on (x, y).
    CNode(int x, int y, ShapeKindFlags kind, const ShapeDefinition& definition, CMainView* view, int gridWidth);
    // A free text field at the point.
    CNode(POINT at, const ShapeDefinition& definition, CMainView* view);
    // A link from the source point to the target point (two route points), texts placed at 100 %.
    CNode(POINT source, POINT target, ShapeKindFlags kind, const ShapeDefinition& definition, CMainView* view);

    // Writes or reads the object's stored form. Reading refuses (failing the archive with its format
    // cause) a text count above 8, a part count above 10, a last connection point outside -1 to 200
    // and a link route of fewer than 2 or more than 10 points; the object is then not to be used.
    void Serialize(CArchive& ar) override;

    // Every field of the other object, the node id included; the OID only when keepOid is 0.
    void CopyFrom(const CNode& source, BOOL keepOid);
    BOOL HitTest(int x, int y) const;
    // Places text `index` again for the grid width (flag: unused by this placement).
    void PlaceText(int index, int gridWidth, int flag);
    // The route between the connection points this link owns at its two nodes; nothing when either
    // is missing.
    void RouteLink(const CNode* source, const CNode* target, int flag);
    // Moves the route's ends onto the link's connection points, the next points following.
    void AttachLinkEnds(const CNode* source, const CNode* target);
    // Spreads the ends of the node's links along its sides and reports the regions to repaint.
    void SpreadLinkEnds(BOOL redraw, RECT* before, RECT* after);
    void SetView(CMainView* view) { m_pView = view; }
    void Draw(HDC dc, int option, int gridWidth) const;

    bool IsLink() const { return IsLinkKind(m_kind); }
    bool IsPlainNode() const { return IsPlainNodeKind(m_kind); }
    POINT Centre() const { return POINT{(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2}; }
    // From a shape definition: the line, arrow heads, spare value, pattern, fill colours, memory-only
    // value, connection masks and sides.
    void TakeShapeStyle(const ShapeDefinition& definition);
    // The definition's text count and every text entry but the text itself, which the object keeps.
    void TakeTextLayouts(const ShapeDefinition& definition);
    // A rectangle of the definition's default size on the object's centre.
    void CentreDefaultSize(const ShapeDefinition& definition);
    // After the rectangle changed from `old` to `now`: a connection point that lay within 2 of an
    // old side goes to that side; one then outside the new rectangle (grown by 2) takes its middle.
    void KeepPortsOnSides(const RECT& old, const RECT& now);
    // Appends a connection point; -1 when the array is full.
    int AddPort(POINT at);
    // The object's address as a 32-bit token (GetNode's answer), made on first use and ended when
    // the object goes.
    DWORD AddressToken() const;

private:
    mutable DWORD addressToken_ = 0;
};

// The value times the factor in single precision, truncated toward zero, plus 1 when the dropped
// fraction is more than one half.
void ScaleCoordinate(int32_t& value, float factor);

// The control's diagram objects by node id, in ascending id order. The map owns nothing: the
// control deletes its objects.
class CNodeMap {
public:
    int GetCount() const { return static_cast<int>(nodes_.size()); }
    bool IsEmpty() const { return nodes_.empty(); }
    // The object with that id, null when none; never adds an entry.
    CNode* Find(uint16_t id) const {
        auto it = nodes_.find(id);
        return it == nodes_.end() ? nullptr : it->second;
    }
    BOOL Lookup(uint16_t id, CNode*& node) const {
        node = Find(id);
        return node != nullptr;
    }
    void SetAt(uint16_t id, CNode* node) { nodes_[id] = node; }
    BOOL RemoveKey(uint16_t id) { return nodes_.erase(id) != 0; }
    void RemoveAll() { nodes_.clear(); }
    uint16_t LargestId() const { return nodes_.empty() ? 0 : nodes_.rbegin()->first; }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    std::map<uint16_t, CNode*> nodes_;
};
