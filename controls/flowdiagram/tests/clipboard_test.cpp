// Copy, cut and paste through the clipboard format "Node Object": what a copy takes and writes (a
// count, then the records without class tags, the first object's texts as plain text), the ids and
// places of pasted objects, the host's say, and blocks that are damaged or come from elsewhere.
#include "flow_fixture.h"

#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/node_clipboard.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/cursor.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ClipboardTest : public ClassDiagramTest {
protected:
    UINT format() const { return FlowModule().NodeObjectFormat(); }
    std::string clipboardBytes(UINT which) {
        std::string bytes;
        if (!OpenClipboard(0)) return bytes;
        if (HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(which))) {
            const char* data = static_cast<const char*>(GlobalLock(block));
            bytes.assign(data, GlobalSize(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return bytes;
    }
    void putBlock(const std::string& bytes) {
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        SetClipboardData(format(), block);
        CloseClipboard();
    }
    std::string blockOf(const std::vector<const CNode*>& nodes) {
        const std::vector<BYTE> bytes = WriteNodeObjectBlock(nodes);
        return std::string(bytes.begin(), bytes.end());
    }
    void command(UINT id) { View()->SendMessage(WM_COMMAND, id, 0); }
    // The paste point through a multi-selection whose top-left corner it is.
    void pasteAt(int x, int y) {
        View()->m_selectionRect = RECT{x, y, x + 10, y + 10};
        command(32776);
    }
    static int32_t countOf(const std::string& block) {
        int32_t n = 0;
        std::memcpy(&n, block.data(), 4);
        return n;
    }
};

TEST_F(ClipboardTest, TwoBoxesAndTheirArrow_CopyTwoRecords_PastedUnconnected) {
    CNode* a = Place(kClassTool, 150, 150);
    CNode* b = Place(kClassTool, 450, 150);
    ASSERT_NE(View()->CreateLink(200, 150, 400, 150, kAssociationTool, FALSE, 0, 0), nullptr);
    ASSERT_EQ(control->m_nodes.GetCount(), 3);
    View()->m_selectionRect = RECT{50, 50, 600, 300};
    command(32773);
    const std::string block = clipboardBytes(format());
    ASSERT_GE(block.size(), 6u);
    EXPECT_EQ(countOf(block), 2);
    EXPECT_EQ(block[4], 1) << "the first record starts with its id, no class tag";
    EXPECT_EQ(block[5], 0);
    events.clear();
    pasteAt(100, 400);
    EXPECT_EQ(control->m_nodes.GetCount(), 5);
    CNode* first = control->m_nodes.Find(4);
    CNode* second = control->m_nodes.Find(5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_rect.left, 100);
    EXPECT_EQ(first->m_rect.top, 400);
    EXPECT_EQ(second->m_rect.left - first->m_rect.left, b->m_rect.left - a->m_rect.left) << "kept in arrangement";
    EXPECT_EQ(CountEvents(flow_event::AskToPasteNode), 2);
    for (const auto& [id, node] : control->m_nodes)
        if (node->IsLink()) {
            EXPECT_TRUE(node->m_fromId != 4 && node->m_toId != 4 && node->m_fromId != 5) << "unconnected";
        }
    first->m_texts[0].text = "Pasted";
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    EXPECT_EQ(control->m_nodes.GetCount(), 4) << "one undo step per pasted object";
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    events.clear();
    EXPECT_TRUE(Call(flow_dispid::Redo, VTS_NONE).boolVal);
    EXPECT_EQ(CountEvents(11), 1) << "the host is told the restored data (UpdateNodeData)";
    ASSERT_NE(control->m_nodes.Find(4), nullptr);
    EXPECT_EQ(control->m_nodes.Find(4)->m_texts[0].text, "Pasted") << "a redo brings it back as it was";
    EXPECT_EQ(control->m_nodes.Find(4)->m_rect.left, 100);
}

TEST_F(ClipboardTest, ASelectedLinkCopiesNothing_AndTheClipboardKeepsItsContent) {
    Place(kClassTool, 150, 150);
    Place(kClassTool, 450, 150);
    CNode* link = View()->CreateLink(200, 150, 400, 150, kAssociationTool, FALSE, 0, 0);
    ASSERT_NE(link, nullptr);
    View()->SelectNode(1);
    command(32773);
    const std::string before = clipboardBytes(format());
    ASSERT_EQ(countOf(before), 1);
    View()->SelectNode(link->m_id);
    command(32773);
    command(32775);
    EXPECT_EQ(clipboardBytes(format()), before);
    EXPECT_EQ(control->m_nodes.GetCount(), 3) << "the cut deleted nothing";
}

TEST_F(ClipboardTest, PastedIds_OneAboveTheLargest_AndTheFirstAllowedSetsTheOffset) {
    for (int i = 0; i < 7; ++i) Place(kClassTool, 150 + 100 * i, 150);
    for (uint16_t id : {3, 4, 5, 6}) View()->DeleteNode(id, FALSE);
    ASSERT_EQ(control->m_nodes.GetCount(), 3);
    const std::string block = blockOf({control->m_nodes.Find(1), control->m_nodes.Find(2), control->m_nodes.Find(7)});
    putBlock(block);
    pasteAt(300, 500);
    for (uint16_t id : {8, 9, 10}) EXPECT_NE(control->m_nodes.Find(id), nullptr) << id;

    // The host refuses the first: the second lands on the paste point.
    int asked = 0;
    onEvent = [&asked](LONG event, const DispatchArgs& args) {
        if (event == flow_event::AskToPasteNode && asked++ == 0) *args.Ref<BOOL>(1) = FALSE;
    };
    pasteAt(300, 800);
    CNode* landed = control->m_nodes.Find(11);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->m_rect.left, 300);
    EXPECT_EQ(landed->m_rect.top, 800);
    EXPECT_EQ(control->m_nodes.Find(12)->m_rect.left - landed->m_rect.left, 500) << "7 was 500 right of 2";
    EXPECT_EQ(control->m_nodes.GetCount(), 8);
}

TEST_F(ClipboardTest, IntoAnEmptyDiagram_TheFirstIdIs1_AndAPasteLeftOfTheWindowDoesNothing) {
    CNode* box = Place(kClassTool, 150, 150);
    putBlock(blockOf({box}));
    View()->DeleteNode(box->m_id, FALSE);
    ASSERT_TRUE(control->m_nodes.IsEmpty());
    // The mouse over the window's left edge (client x 0).
    POINT edge{0, 50};
    ClientToScreen(View()->m_hWnd, &edge);
    SetCursorPos(edge.x, edge.y);
    command(32776);
    EXPECT_TRUE(control->m_nodes.IsEmpty());
    POINT inside{40, 50};
    ClientToScreen(View()->m_hWnd, &inside);
    SetCursorPos(inside.x, inside.y);
    command(32776);
    ASSERT_NE(control->m_nodes.Find(1), nullptr);
    EXPECT_EQ(control->m_nodes.Find(1)->m_rect.left, 40);
}

TEST_F(ClipboardTest, PlainText_TheNameThenEachTextAfterCRLF) {
    CNode* box = Place(kClassTool, 150, 150);
    box->m_name = "Order";
    box->m_textCount = 2;
    box->m_texts[0].text = "id";
    box->m_texts[1].text = "total";
    View()->SelectNode(box->m_id);
    command(32773);
    const std::string text = clipboardBytes(CF_TEXT);
    ASSERT_GE(text.size(), 17u);
    EXPECT_EQ(std::string(text.c_str()), "Order\r\nid\r\ntotal");
}

TEST_F(ClipboardTest, DamagedBlocks_AddNothing) {
    CNode* box = Place(kClassTool, 150, 150);
    const std::string good = blockOf({box, box});
    View()->DeleteNode(box->m_id, FALSE);
    std::string nineTexts = good;
    // The record's text count: after id 2, shape 2, line colour 4, pen style 4, pen width 4, fill 4,
    // back colour 4 and shadow 2 (26 bytes), from offset 4.
    nineTexts[4 + 26] = 9;
    nineTexts[4 + 27] = 0;
    std::string countTooLarge = good;
    const int32_t huge = 100000;
    std::memcpy(countTooLarge.data(), &huge, 4);
    std::string truncated = good.substr(0, good.size() - 20);
    for (const std::string& block : {nineTexts, countTooLarge, truncated, std::string("\x01\x00", 2)}) {
        putBlock(block);
        events.clear();
        pasteAt(100, 100);
        EXPECT_TRUE(control->m_nodes.IsEmpty());
        EXPECT_EQ(CountEvents(flow_event::AskToPasteNode), 0) << "nothing is offered from a damaged block";
    }
    std::vector<std::unique_ptr<CNode>> read;
    EXPECT_FALSE(ReadNodeObjectBlock(reinterpret_cast<const BYTE*>(truncated.data()), truncated.size(), &read));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(ReadNodeObjectBlock(reinterpret_cast<const BYTE*>(good.data()), good.size(), &read));
    EXPECT_EQ(read.size(), 2u);
}

TEST_F(ClipboardTest, Cut_DeletesWhatTheHostAllows_OnlyAfterAGoodWrite) {
    CNode* box = Place(kClassTool, 150, 150);
    View()->SelectNode(box->m_id);
    // Another window holds the clipboard: nothing is written, so nothing is deleted.
    CWnd other;
    other.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0);
    ASSERT_TRUE(OpenClipboard(other.m_hWnd));
    command(32775);
    CloseClipboard();
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
    // The host refuses: on the clipboard, still in the diagram, the selection dropped.
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::AskToDeleteNode) *args.Ref<BOOL>(1) = FALSE;
    };
    command(32775);
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
    EXPECT_EQ(countOf(clipboardBytes(format())), 1);
    EXPECT_EQ(View()->GetSelectedId(), 0);
    onEvent = nullptr;
    View()->SelectNode(box->m_id);
    command(32775);
    EXPECT_TRUE(control->m_nodes.IsEmpty());
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
    other.DestroyWindow();
}

}  // namespace
