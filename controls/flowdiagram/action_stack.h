// The history of a diagram view: up to 1001 actions, each able to take one edit back and do it
// again through the view's editing operations (a drag, a zoom, a text change, a creation, a
// deletion with its links, a layout), telling the host through the control's events as the edit did.
//
// States of an action: done (undoable 1, redoable 0; every action starts so) and taken back
// (undoable 0, redoable 1). Invariants of the stack: -1 <= current <= top; every action below the
// current index is done, every one above it taken back; the one at the current index is either.
// Recording first drops every taken-back action above the current one (and a taken-back one at it).
// A full history drops its oldest action. Clearing while an action runs (a swimlane deleted by an
// undo or a redo) leaves the history empty; the running action lives until it has returned.
// Actions recorded while a group is open (a swimlane's deletion with what it holds) become one step.
#pragma once

#include "controls/flowdiagram/flowdiagram.h"

#include <memory>
#include <vector>

class CMainView;

// In a namespace of its own: the business rules library, which shares processes with the control,
// has a class of the same name, and two exported classes of one name take each other's destructors
// and tables when both libraries are loaded.
namespace flow_history {

class CAction {
public:
    enum Kind : uint16_t { kStack = 0, kMove = 1, kDelete = 2, kCreate = 3, kZoom = 4, kText = 5, kLayOut = 10, kGroup = 11 };

    CAction(uint16_t kind, CMainView* view) : m_kind(kind), m_view(view) {}
    virtual ~CAction() = default;
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    virtual BOOL CanRedo() const { return m_redoable != 0; }
    virtual BOOL CanUndo() const { return m_undoable != 0; }
    virtual BOOL Redo() = 0;
    virtual BOOL Undo() = 0;

    uint16_t m_kind;
    uint16_t m_undoable = 1;
    uint16_t m_redoable = 0;
    CMainView* m_view;

protected:
    // After a successful undo (true) or redo (false).
    BOOL Flip(bool undone);
};

}  // namespace flow_history
using flow_history::CAction;

// One node's move in a layout.
struct CMoveNodeData {
    uint16_t id = 0;
    int32_t xBefore = 0;
    int32_t yBefore = 0;
    int32_t xAfter = 0;
    int32_t yAfter = 0;
};

// Owned copies of diagram objects (the links a deletion took with it).
class CHNodePtrList {
public:
    CHNodePtrList() = default;
    ~CHNodePtrList() { RemoveAll(); }
    CHNodePtrList(const CHNodePtrList&) = delete;
    CHNodePtrList& operator=(const CHNodePtrList&) = delete;
    void AddTail(CNode* node) { nodes_.push_back(node); }
    int GetCount() const { return static_cast<int>(nodes_.size()); }
    BOOL IsEmpty() const { return nodes_.empty(); }
    CNode* GetAt(int index) const { return index >= 0 && index < GetCount() ? nodes_[index] : nullptr; }
    // Deletes every object held.
    void RemoveAll();
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    std::vector<CNode*> nodes_;
};

class CMoveAction : public CAction {
public:
    CMoveAction(uint16_t id, int32_t beginX, int32_t beginY, int32_t endX, int32_t endY, CMainView* view)
        : CAction(kMove, view), m_id(id), m_beginX(beginX), m_beginY(beginY), m_endX(endX), m_endY(endY) {}
    BOOL Redo() override;
    BOOL Undo() override;
    uint16_t m_id;
    LONG m_beginX, m_beginY, m_endX, m_endY;

private:
    BOOL Replay(bool undo);
};

class CDeleteAction : public CAction {
public:
    // Copies the node and every link that ends or starts at it (each once).
    CDeleteAction(const CNode& node, CMainView* view);
    ~CDeleteAction() override;
    BOOL Redo() override;
    BOOL Undo() override;
    CNode* m_node;
    CHNodePtrList m_links;
};

class CCreateAction : public CAction {
public:
    CCreateAction(const CNode& node, CMainView* view);
    BOOL Redo() override;
    BOOL Undo() override;
    ShapeKindFlags m_kindFlags;
    int32_t m_oid;
    int32_t m_centreX, m_centreY;
    uint16_t m_id;
    uint16_t m_fromId = 0, m_toId = 0;
    POINT m_first{0, 0}, m_last{0, 0};
    std::unique_ptr<CNode> m_saved;  // the object as the undo took it away, texts and all
};

class CZoomAction : public CAction {
public:
    CZoomAction(int32_t before, int32_t after, CMainView* view) : CAction(kZoom, view), m_before(before), m_after(after) {}
    BOOL Redo() override;
    BOOL Undo() override;
    int32_t m_before, m_after;
};

class CTextAction : public CAction {
public:
    CTextAction(uint16_t id, uint16_t index, const NodeText& before, const NodeText& after, CMainView* view)
        : CAction(kText, view), m_id(id), m_index(index), m_before(before), m_after(after) {}
    BOOL Redo() override;
    BOOL Undo() override;
    uint16_t m_id, m_index;
    NodeText m_before, m_after;

private:
    BOOL Apply(const NodeText& entry, bool undone);
};

class CLayOutAction : public CAction {
public:
    // Holds the records in reverse order.
    CLayOutAction(const std::vector<CMoveNodeData>& moves, CMainView* view);
    BOOL Redo() override;
    BOOL Undo() override;
    std::vector<CMoveNodeData> m_moves;

private:
    BOOL Apply(bool undo);
};

// One step made of several actions: the first (a swimlane's deletion) is taken back first, so that
// what it held comes back into it, the others after it from the last to the second; a redo does
// them in their order.
class CGroupAction : public CAction {
public:
    explicit CGroupAction(CMainView* view) : CAction(kGroup, view) {}
    BOOL Redo() override;
    BOOL Undo() override;
    std::vector<std::unique_ptr<CAction>> m_members;
};

class CActionStack : public CAction {
public:
    explicit CActionStack(CMainView* view = nullptr);
    ~CActionStack() override;

    BOOL CanRedo() const override;
    BOOL CanUndo() const override;
    BOOL Redo() override;
    BOOL Undo() override;

    void RecordMove(uint16_t id, int32_t beginX, int32_t beginY, int32_t endX, int32_t endY, CMainView* view);
    void RecordZoom(int32_t before, int32_t after, CMainView* view);
    void RecordText(const NodeText& before, const NodeText& after, uint16_t id, uint16_t index, CMainView* view);
    void RecordCreate(const CNode& node, CMainView* view);
    // While the node and its links are still in the node map.
    void RecordDelete(const CNode& node, CMainView* view);
    void RecordLayOut(const std::vector<CMoveNodeData>& moves, CMainView* view);
    // Destroys the actions from `index` (0 when negative) to the top; current and top become
    // index - 1. Returns the new top index.
    int DiscardFrom(int index);

    // Between the two, what is recorded joins one group, which is recorded as one step when the
    // group closes (nothing when it holds nothing). Groups do not nest: an inner pair is ignored.
    void BeginGroup();
    void EndGroup();
    // Whether a group's undo or redo is running (its own edits are replayed by the group).
    bool ReplayingGroup() const { return running_ && runningGroup_; }

    int Count() const { return m_top + 1; }
    CAction* At(int index) const { return index >= 0 && index <= m_top ? m_actions[index].get() : nullptr; }

    int32_t m_current = -1;
    int32_t m_capacity = 1000;
    int32_t m_top = -1;
    std::vector<std::unique_ptr<CAction>> m_actions;

private:
    void Record(std::unique_ptr<CAction> action);
    // Runs an action's undo or redo; a clearing during the run keeps the action alive until it ends.
    BOOL Run(CAction* action, bool undo);

    bool running_ = false;
    bool runningGroup_ = false;
    bool clearedWhileRunning_ = false;
    int groupDepth_ = 0;
    std::unique_ptr<CGroupAction> group_;
    std::vector<std::unique_ptr<CAction>> retired_;
};
