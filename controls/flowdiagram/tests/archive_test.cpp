// The diagram section in the host's archive through Serial, and the node map handed over by GetMap
// and GetNode: the bytes of the object tags and shape records, a round trip into a fresh control,
// and damaged sections that are refused whole, leaving the control's objects as they were.
#include "flow_fixture.h"

#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ArchiveTest : public ClassDiagramTest {
protected:
    // Hands the control a host archive through Serial, its address token in a 4-byte block.
    void Serial(CArchive& ar) {
        const DWORD token = MakeAddressToken(&ar);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
        bytes::store_u32(GlobalLock(block), 0, token);
        GlobalUnlock(block);
        Call(flow_dispid::Serial, VTS_I4, static_cast<int>(block));
        GlobalFree(block);
        ReleaseAddressToken(token);
    }
    std::string Store() {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        Serial(ar);
        ar.Close();
        const size_t size = static_cast<size_t>(file.GetLength());
        BYTE* data = file.Detach();
        std::string out(reinterpret_cast<const char*>(data), size);
        free(data);
        return out;
    }
    // The archive's error after loading.
    int Load(std::string bytes) {
        CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        Serial(ar);
        return ar.GetError();
    }
    // Two classes joined by an association.
    void DrawTwoClassesAndALink() {
        CNode* a = Place(kClassTool, 200, 200);
        CNode* b = Place(kClassTool, 500, 200);
        ASSERT_TRUE(a && b);
        a->m_modelOid = 31;
        b->m_texts[0].text = "Order";
        ASSERT_NE(View()->CreateLink(200, 200, 500, 200, kAssociationTool, FALSE, 0, 0), nullptr);
    }
    // The bytes of the template items, shape records included, as this control writes them.
    size_t TemplateLength() const {
        size_t length = 2 + 4 + 4 + 4 + 1 + control->m_template.name.GetLength() + 4 + 1030 + 88;
        for (const ShapeDefinition& d : control->m_template.shapes) {
            length += 1295 + d.name.GetLength();
            for (const NodeText& t : d.texts) length += t.text.GetLength();
        }
        return length;
    }
};

uint16_t word(const std::string& s, size_t at) { return bytes::load_u16(s.data(), at); }

TEST_F(ArchiveTest, EmptyDiagram_WritesCountZero_ThenTheTemplateItems) {
    const std::string section = Store();
    EXPECT_EQ(section.size(), 2 + TemplateLength()) << "1295 bytes per shape record plus its strings";
    EXPECT_EQ(word(section, 0), 0) << "node count";
    EXPECT_EQ(word(section, 2), 1) << "template value";
    EXPECT_EQ(bytes::load_u32(section.data(), 4), 100u) << "grid width";
    EXPECT_EQ(bytes::load_u32(section.data(), 8), 0u) << "snap";
    EXPECT_EQ(bytes::load_u32(section.data(), 12), 0u) << "grid shown";
    EXPECT_EQ(static_cast<uint8_t>(section[16]), 7) << "\"Generic\" with a one-byte length";
    EXPECT_EQ(section.substr(17, 7), "Generic");
    // The first shape record follows the background colour, the 1030 band bytes and 88 ruler bytes.
    const size_t shapes = 24 + 4 + 1030 + 88;
    EXPECT_EQ(word(section, shapes), 0) << "slot 0";
    EXPECT_EQ(word(section, shapes + 6), 500) << "its command";
    EXPECT_EQ(word(section, shapes + 18), 1) << "primitive count";
}

TEST_F(ArchiveTest, TwoNodesAndALink_TheClassHeaderOnce_ThenShortClassTags) {
    DrawTwoClassesAndALink();
    const std::string section = Store();
    EXPECT_EQ(word(section, 0), 3);
    EXPECT_EQ(word(section, 2), 1) << "first id";
    EXPECT_EQ(section.substr(4, 11), std::string("\xFF\xFF\x0A\x00\x05\x00" "CNode", 11));
    EXPECT_EQ(word(section, 15), 1) << "the object's own id comes first";
    size_t second = section.find(std::string("\x02\x00\x01\x80", 4), 16);
    ASSERT_NE(second, std::string::npos) << "id 2, then class 1 as 0x8001";
    EXPECT_EQ(section.find("CNode", 16), std::string::npos) << "the class name is written once";
    EXPECT_EQ(section.substr(section.size() - TemplateLength(), 2), std::string("\x01\x00", 2));
}

TEST_F(ArchiveTest, StoreThenLoadIntoAFreshControl_GivesTheSameDiagram_AndTheSameBytes) {
    DrawTwoClassesAndALink();
    Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
    View()->SetZoom(50, FALSE);
    control->m_template.name = "Ordering";
    const std::string first = Store();

    ReleaseControl();
    MakeControl();
    Call(flow_dispid::DiagramInit, VTS_I2, 1);
    ValidateRect(View()->m_hWnd, nullptr);
    RECT stale{0, 0, 0, 0};
    ASSERT_FALSE(GetUpdateRect(View()->m_hWnd, &stale, FALSE));
    ASSERT_EQ(Load(first), 0);
    ASSERT_EQ(control->m_nodes.GetCount(), 3);
    EXPECT_TRUE(GetUpdateRect(View()->m_hWnd, &stale, FALSE)) << "the diagram read is painted";
    const CNode* a = control->m_nodes.Find(1);
    const CNode* link = control->m_nodes.Find(3);
    ASSERT_TRUE(a && link && control->m_nodes.Find(2));
    EXPECT_EQ(a->m_modelOid, 31);
    EXPECT_EQ(control->m_nodes.Find(2)->m_texts[0].text, "Order");
    EXPECT_EQ(a->m_pView, View());
    EXPECT_TRUE(link->IsLink());
    EXPECT_EQ(link->m_fromId, 1);
    EXPECT_EQ(link->m_toId, 2);
    EXPECT_EQ(link->m_routeCount, 2);
    EXPECT_EQ(control->m_template.name, "Ordering");
    EXPECT_EQ(control->m_template.gridWidth, 50);
    EXPECT_EQ(control->m_gridShown, TRUE);
    EXPECT_EQ(View()->m_gridWidth, 50) << "the view follows the template";
    EXPECT_EQ(View()->m_snap, TRUE);
    EXPECT_EQ(Store(), first);
}

TEST_F(ArchiveTest, GetMap_GivesANewBlockPerCall_HoldingTheMapsToken_AndGetNodeTheObjects) {
    DrawTwoClassesAndALink();
    const LONG first = Call(flow_dispid::GetMap, VTS_NONE).lVal;
    const LONG second = Call(flow_dispid::GetMap, VTS_NONE).lVal;
    ASSERT_NE(first, 0);
    EXPECT_NE(first, second);
    for (LONG handle : {first, second}) {
        const HGLOBAL block = static_cast<HGLOBAL>(handle);
        EXPECT_EQ(GlobalSize(block), 4u);
        const DWORD token = bytes::load_u32(GlobalLock(block), 0);
        GlobalUnlock(block);
        EXPECT_EQ(ResolveAddressToken(token), &control->m_nodes);
        GlobalFree(block);
    }
    const LONG node = Call(flow_dispid::GetNode, VTS_I4, 31).lVal;
    EXPECT_EQ(ResolveAddressToken(static_cast<DWORD>(node)), control->m_nodes.Find(1));
    EXPECT_EQ(Call(flow_dispid::GetNode, VTS_I4, 77).lVal, 0) << "no object has that OID";
    // The tokens end with what they stand for.
    View()->DeleteNode(1, FALSE);
    EXPECT_EQ(ResolveAddressToken(static_cast<DWORD>(node)), nullptr);
    const LONG map = Call(flow_dispid::GetMap, VTS_NONE).lVal;
    const DWORD mapToken = bytes::load_u32(GlobalLock(static_cast<HGLOBAL>(map)), 0);
    GlobalUnlock(static_cast<HGLOBAL>(map));
    GlobalFree(static_cast<HGLOBAL>(map));
    ReleaseControl();
    EXPECT_EQ(ResolveAddressToken(mapToken), nullptr);
}

// Damaged sections: each is refused whole with the archive's error; the control keeps its objects and
// its template as they were.
TEST_F(ArchiveTest, DamagedSection_IsRefusedWhole_AndLeavesTheDiagramAsItWas) {
    DrawTwoClassesAndALink();
    const std::string good = Store();
    const size_t templateAt = good.size() - TemplateLength();
    const size_t bandsAt = templateAt + 2 + 4 + 4 + 4 + 1 + 7 + 4;  // after the name "Generic"
    const size_t shapesAt = bandsAt + 1030 + 88;
    // The link (id 3) is the last object: its route count stands 80 bytes before the template.
    const size_t linkRouteAt = templateAt - 80;
    // The second class (id 2): its record ends where the link's entry (id, then 0x8001) begins.
    const size_t linkEntry = good.find(std::string("\x03\x00\x01\x80", 4));
    ASSERT_NE(linkEntry, std::string::npos);
    // Its tail: ... last point (4), part count (2), resizable (2), route point 1 (8), rule (20), its
    // one connection point (8), its 3 parts (20 each).
    const size_t partCountAt = linkEntry - 3 * 20 - 8 - 20 - 8 - 2 - 2;
    const size_t lastPortAt = partCountAt - 4;
    const size_t textCountAt = 15 + 26;  // first object: after its tag, id ... shadow
    const size_t nameAt = textCountAt + 2 + 4;

    ASSERT_EQ(word(good, textCountAt), 3) << "the class's three texts";
    ASSERT_EQ(good.substr(nameAt, 9), std::string("\x08" "Class :1")) << "its name";
    ASSERT_EQ(word(good, partCountAt), 3) << "the class's three parts";
    ASSERT_EQ(bytes::load_u32(good.data(), lastPortAt), 0u) << "its one connection point";
    ASSERT_EQ(bytes::load_u32(good.data(), linkRouteAt), 2u) << "the link's two route points";
    ASSERT_EQ(word(good, bandsAt), 0) << "no bands";
    ASSERT_EQ(word(good, shapesAt + 18), 1) << "slot 0: one primitive";

    // Causes: 1 a format breach, 3 the end of the data, 5 a bad index, 7 a bad schema.
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
        int cause;
    };
    const Case cases[] = {
        {"schema 11", 6, std::string("\x0B\x00", 2), 7},
        {"text count 9", textCountAt, std::string("\x09\x00", 2), 1},
        {"part count 101", partCountAt, std::string("\x65\x00", 2), 1},
        {"last connection point 201", lastPortAt, std::string("\xC9\x00\x00\x00", 4), 1},
        {"last connection point -2", lastPortAt, std::string("\xFE\xFF\xFF\xFF", 4), 1},
        {"route count 1", linkRouteAt, std::string("\x01\x00\x00\x00", 4), 1},
        {"route count 11", linkRouteAt, std::string("\x0B\x00\x00\x00", 4), 1},
        {"a name longer than the data", nameAt, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7), 3},
        {"grid width 0", templateAt + 2, std::string("\x00\x00\x00\x00", 4), 1},
        {"31 bands", bandsAt, std::string("\x1F\x00", 2), 1},
        {"11 primitives", shapesAt + 18, std::string("\x0B\x00", 2), 1},
        {"9 texts", shapesAt + 20, std::string("\x09\x00", 2), 1},
        {"41 points", shapesAt + 22, std::string("\x29\x00", 2), 1},
        {"the second object a reference to the first", linkEntry + 2, std::string("\x02\x00", 2), 5},
    };
    ASSERT_EQ(word(good, 6), 10) << "the schema after the first class tag";
    ASSERT_NE(Place(kPackageTool, 700, 500), nullptr);
    const CNode* selected = View()->m_selectedNode;
    auto objects = [&] {
        std::vector<std::pair<uint16_t, const CNode*>> out;
        for (const auto& [id, node] : control->m_nodes) out.emplace_back(id, node);
        return out;
    };
    const auto before = objects();
    ASSERT_EQ(before.size(), 4u);
    for (const Case& c : cases) {
        std::string damaged = good;
        damaged.replace(c.at, c.bytes.size(), c.bytes);
        EXPECT_EQ(Load(damaged), c.cause) << c.what;
        EXPECT_EQ(objects(), before) << c.what;
        EXPECT_EQ(control->m_template.gridWidth, 100) << c.what;
        EXPECT_EQ(control->m_template.name, "Generic") << c.what;
        EXPECT_EQ(View()->m_selectedNode, selected) << c.what;
    }
    for (size_t cut : {size_t{1}, size_t{20}, good.size() / 2, good.size() - 1}) {
        EXPECT_EQ(Load(good.substr(0, cut)), 3) << "end of file after " << cut;
        EXPECT_EQ(objects(), before);
    }
}

}  // namespace
