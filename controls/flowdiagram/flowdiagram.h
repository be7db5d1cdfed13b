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
// One bit per shape definition; always compared as whole 64-bit values, never masked. What a bit
// means is given by the diagram kind's shape set; the values below have a fixed role.
using ShapeKindFlags = uint64_t;
namespace shape_kind {
inline constexpr ShapeKindFlags kFirstLink = 0x0020000000000000ull;       // this and above are links
inline constexpr ShapeKindFlags kPlainNodeLimit = 0x0002000000000000ull;  // at most this, a plain node
inline constexpr ShapeKindFlags kState = 0x1;
inline constexpr ShapeKindFlags kActivity = 0x2;
inline constexpr ShapeKindFlags kStart = 0x400;
inline constexpr ShapeKindFlags kPackage = 0x1000;
inline constexpr ShapeKindFlags kNoteLike = 0x10000;  // drawn and laid out as a note; no set makes it
inline constexpr ShapeKindFlags kListA = 0x20000;      // list objects: rows of text 0
inline constexpr ShapeKindFlags kListB = 0x40000;
inline constexpr ShapeKindFlags kListC = 0x80000;      // its rows stand a tenth of its width to the right
inline constexpr ShapeKindFlags kNote = 0x01000000;
inline constexpr ShapeKindFlags kClass = 0x02000000;
inline constexpr ShapeKindFlags kSequenceObject = 0x08000000;
inline constexpr ShapeKindFlags kActor = 0x10000000;
inline constexpr ShapeKindFlags kEnd = 0x20000000;
inline constexpr ShapeKindFlags kSwimlane = 0x40000000;
inline constexpr ShapeKindFlags kToSelf = 0x80000000ull;
inline constexpr ShapeKindFlags kGroup = 0x0004000000000000ull;
inline constexpr ShapeKindFlags kTextField = 0x0008000000000000ull;
inline constexpr ShapeKindFlags kPlainLine = 0x0010000000000000ull;  // one line corner to corner
inline constexpr ShapeKindFlags kGeneralization = kFirstLink;
inline constexpr ShapeKindFlags kAsynchronousMessage = 0x0200000000000000ull;
inline constexpr ShapeKindFlags kSynchronousMessage = 0x0800000000000000ull;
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
// A text of a diagram object, and a text template of a shape definition. In an object its
// rectangle and anchor are in diagram coordinates; in a definition the rectangle is relative to
// the shape's top-left corner.
struct NodeText {
    int32_t x = 0;       // anchor (link texts)
    int32_t y = 0;
    int32_t height = 0;  // link texts: the laid-out height plus one
    RECT rect{0, 0, 0, 0};
    uint16_t placement = 0;  // where the text stands beside its object or along its link
    uint16_t align = 0;      // 0 left, 1 centred, 2 right
    COLORREF color = 0;
    CString text;
    LOGFONTA font;
    BOOL editable = FALSE;  // a double click opens the in-place editor on it
};

// A drawing primitive of an object: a rectangle (or the two ends of a line) in diagram coordinates,
// a picture number (primitive 21 only) and the primitive's kind.
struct NodePart {
    RECT rect{0, 0, 0, 0};
    uint16_t extra = 0;
    uint16_t kind = 0;
};

// Which objects may be linked to and from an object, and on which sides (node_side bits) the ends
// may lie. A link from A to B needs B's inSides and inKinds nonzero, A's kind in B's inKinds and
// B's kind in A's outKinds.
struct NodeConnectRule {
    uint64_t inKinds = 0;
    uint64_t outKinds = 0;
    uint16_t inSides = 0;
    uint16_t outSides = 0;
};

class CMainView;
class CNodeMap;
struct ShapeDefinition;

inline constexpr int kConnectionPointCount = 201;
inline constexpr int kNodeTextCount = 8;
inline constexpr int kNodePartCount = 100;
inline constexpr int kRoutePointCount = 10;

// The fields of a diagram object. Host and control share them in one process through these typed
// members (the node map from GetMap, GetNode's answer, the events' object addresses); only the
// stored form (CNode::Serialize) is laid out byte for byte. Where the host once used fixed offsets:
// 4 m_id, 6 and 10 the halves of m_kind, 32 m_rect, 48 m_name, 1696 m_textCount, 1698 + 104 n
// m_texts[n] (+28 placement, +36 text, +100 editable), 2530 m_partCount, 4546 m_route[0].y,
// 4622 m_fromId, 4624 m_toId, 4634 m_modelOid.
struct NodeRecord {
    NodeRecord();

    uint16_t m_id = 0;  // the key in the node map
    ShapeKindFlags m_kind = 0;
    uint16_t m_shapeIndex = 0;  // the shape definition's slot
    COLORREF m_lineColor = 0;
    uint32_t m_penStyle = 0;
    uint32_t m_penWidth = 0;
    uint16_t m_startHead = 0;  // links: decorations at the route's start and end
    uint16_t m_endHead = 0;
    RECT m_rect{0, 0, 0, 0};  // shapes; a link's stays 0
    CString m_name;
    uint16_t m_shapeWord = 0;  // carried from the shape definition, not interpreted
    uint16_t m_pattern = 0;
    COLORREF m_fillColor = 0;
    COLORREF m_fillBackColor = 0;
    NodeConnectRule m_connectRule;
    POINT m_ports[kConnectionPointCount] = {};  // connection points; links attach by index
    int32_t m_lastPort = -1;                     // the last used connection point, -1 for none
    uint16_t m_textCount = 0;
    NodeText m_texts[kNodeTextCount];
    uint16_t m_partCount = 0;
    NodePart m_parts[kNodePartCount];
    uint16_t m_shadow = 0;
    // A link's route: m_route[0] is point 1 (at the source), m_route[m_routeCount - 1] the end.
    // Shapes keep point 1 too (a list object's row count and row height).
    int32_t m_routeCount = 0;
    int32_t m_routeReserved = 0;
    POINT m_route[kRoutePointCount] = {};
    uint16_t m_fromId = 0;
    uint16_t m_toId = 0;
    uint16_t m_fromPort = 0;
    uint16_t m_toPort = 0;
    uint16_t m_textAlongLink = 0;  // nonzero: one straight segment, its texts turned along it
    uint16_t m_resizable = 0;      // nonzero: the shape is fitted again when it is resized
    int32_t m_modelOid = 0;        // written by the host; -1 in the CreateNode event refuses the object
    CMainView* m_pView = nullptr;  // not stored
};

// A shape, a link or a free text field of a diagram: serialisable as class "CNode", schema 10.
class CNode : public CObject, public NodeRecord {
    DECLARE_SERIAL(CNode)
public:
    // Name "No name", eight texts of five blanks that may be edited, everything else 0 (no
    // connection point).
    CNode() = default;
    ~CNode() override;
    // A shape of the definition's default size at the zoom (sides scaled and halved with
    // truncation), centred on (x, y), its parts moved onto it, its texts laid out at 100.
    CNode(int x, int y, ShapeKindFlags kind, const ShapeDefinition& definition, CMainView* view, int zoom);
    // A free text field of 40 x 20 centred on the point, its text the definition's first.
    CNode(POINT at, const ShapeDefinition& definition, CMainView* view);
    // A link from the source point to the target point (two route points), texts laid out at 100.
    CNode(POINT source, POINT target, ShapeKindFlags kind, const ShapeDefinition& definition, CMainView* view);

    // Writes or reads the stored form: a common head (ids, colours, counts, OID, name, kind, texts),
    // then a link's ends, heads and route, or a shape's rectangle, connection rule, connection
    // points and parts. Reading checks each count before it fills an array (texts at most 8, parts
    // at most 100, last connection point -1 to 200, route points 2 to 10) and fails the archive
    // with its format cause on a breach; such an object is not to be used.
    void Serialize(CArchive& ar) override;

    // Every field of the other object, the node id and the view included; the OID only when
    // keepOid is 0.
    void CopyFrom(const CNode& source, BOOL keepOid);
    // ---- Geometry --------------------------------------------------------------------------------
    // A shape is hit within 3 of its rectangle (a sequence object also within 2 of its life line);
    // a link near its route.
    BOOL HitTest(int x, int y) const;
    // 1 left, 2 top, 4 right or 8 bottom: the side of the rectangle (a sequence object's life line)
    // the point lies on or nearest to.
    uint16_t SideOfPoint(int x, int y) const;
    // Re-fits a resizable shape's parts and connection points to the rectangle; a sequence object
    // keeps its height, written back into `rect`.
    void FitParts(RECT& rect);
    // After the rectangle changed from `old` to `now`: a connection point that lay within 2 of an
    // old side goes to that side; one then outside the new rectangle (grown by 2) takes its middle.
    void KeepPortsOnSides(const RECT& old, const RECT& now);
    // Moves the route's ends onto the link's connection points, the next points following.
    void FollowEnds(const CNode* source, const CNode* target);
    // Chooses the sides both ends attach to, stores the two connection points and routes the link.
    void PlaceLinkEnds(CNode* source, CNode* target);
    // The orthogonal route (2 to 6 points) between the link's two connection points; nothing when
    // either end or connection point is missing.
    void RouteLink(const CNode* source, const CNode* target);
    // How far the two shapes overlap along x (y), with the common stretch; -1 for none or itself.
    int OverlapX(const CNode& other, int* from, int* to) const;
    int OverlapY(const CNode& other, int* from, int* to) const;
    // Links between this object and the other, either way.
    int CountLinksWith(const CNode& other) const;
    // Spreads the ends of the shape's links over its allowed sides, lines up links to objects
    // across from it, places its loops and routes them all again. With wantRegions the regions
    // (window coordinates) covered before and after are made into *before and *after, which the
    // caller deletes.
    void ArrangeConnectionPoints(BOOL wantRegions, HRGN* before, HRGN* after);

    // ---- Text layout -------------------------------------------------------------------------------
    // Measures text `index` at the zoom and places it; notes, sequence objects, free text fields,
    // class boxes and list objects grow or shrink with their text. Bounds: class boxes only.
    void LayoutText(int index, int zoom, const RECT* bounds);
    void LayoutCompartments(int zoom, const RECT* bounds);

    // The control's node map, through the view; null without one.
    const CNodeMap* NodeMap() const;
    void SetView(CMainView* view) { m_pView = view; }
    // ---- Drawing -----------------------------------------------------------------------------------
    // Draws the object at the zoom (0: no texts), marking a shape's connection points when asked.
    // A swimlane takes the height of what it is drawn on. Nonzero.
    BOOL Draw(HDC dc, BOOL showPorts, int zoom);
    // The polygon of a drawing primitive into `out` (room for 16 points): its point count, 0 for
    // kinds drawn otherwise or not at all.
    int BuildPartPolygon(const NodePart& part, POINT* out) const;
    // The points of a link decoration (form 1 triangle, 2 diamond, 3 half arrow) whose tip is `tip`
    // and whose axis points back to `from`, into `out` (room for 4): the point count.
    int BuildLinkHead(POINT from, POINT tip, POINT* out, int form, int zoom) const;
    void DrawLinkTexts(HDC dc, int zoom) const;

    bool IsLink() const { return IsLinkKind(m_kind); }
    bool IsPlainNode() const { return IsPlainNodeKind(m_kind); }
    POINT Centre() const { return POINT{(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2}; }
    // The room the object takes with its texts, centred on Centre(): twice the farthest reach of
    // its rectangle or a text's on each axis (a name above the object counts below it too).
    SIZE Reach() const;
    // A sequence object's life line: its part 1 (its rectangle while it has no second part).
    RECT LifelineBar() const { return m_partCount > 1 ? m_parts[1].rect : m_rect; }
    // From a shape definition: the line, arrow heads, shape word, pattern, fill colours, the
    // resizable flag and the connection rule.
    void TakeShapeStyle(const ShapeDefinition& definition);
    // The definition's text count and every text entry but the text itself, which the object keeps.
    void TakeTextLayouts(const ShapeDefinition& definition);
    // The definition's parts, each moved by the object's top-left corner.
    void TakeParts(const ShapeDefinition& definition);
    // A rectangle of the definition's default size on the object's centre.
    void CentreDefaultSize(const ShapeDefinition& definition);
    // Appends a connection point; -1 when the array is full.
    int AddPort(POINT at);
    // The object's address as a 32-bit token (GetNode's answer), made on first use and ended when
    // the object goes.
    DWORD AddressToken() const;

private:
    // 0 on the screen, 1 while a page prints, 2 in the print preview: the view's.
    int PrintMode() const;
    void DrawShape(HDC dc) const;
    void DrawSwimlane(HDC dc);
    void DrawTexts(HDC dc, int zoom) const;
    void DrawLink(HDC dc, int zoom) const;
    void DrawHead(HDC dc, POINT from, POINT tip, uint16_t head, COLORREF fill, int zoom) const;

    mutable DWORD addressToken_ = 0;
};

// The value times the factor in single precision, truncated toward zero, plus 1 when the dropped
// fraction is more than one half.
void ScaleCoordinate(int32_t& value, float factor);
// One object's geometry scaled by the factor: a link's route points; a swimlane's left edge only
// (its width and height stay); any other object's connection points, its new bounds going to
// `bounds` for the caller to fit the object to (TRUE then).
BOOL ScaleNodeGeometry(CNode& node, float factor, RECT* bounds);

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
    // The lowest id from 1 that no entry holds; 0 when all 65,535 are taken (0 is no object's id).
    uint16_t LowestFreeId() const;
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    std::map<uint16_t, CNode*> nodes_;
};
