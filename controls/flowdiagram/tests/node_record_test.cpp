// The diagram object on its own: its stored form byte for byte (fixtures written out below), the
// reader's refusal of counts past their arrays, what a new object holds, and the three
// constructors' geometry.
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"
#include "fixed_metrics.h"

#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Bytes written as hexadecimal pairs; blanks separate fields and are skipped.
std::string hex(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) continue;
        out.push_back(static_cast<char>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        ++p;
    }
    return out;
}

// Common head up to the name: id 7, shape index 26, line colour 0xFF, pen style 2, pen width 1, fill
// 0xFFFFFF and 0xC0C0C0, shadow 1, then the text count, then OID 42.
std::string head(const char* textCount) {
    return hex("0700 1A00 FF000000 02000000 01000000 FFFFFF00 C0C0C000 0100") + hex(textCount) + hex("2A000000");
}
const std::string kNoteName = hex("04 4E6F7465");              // "Note"
const std::string kNoteKind = hex("00000001 00000000");        // 0x0000000001000000
const std::string kClassKind = hex("00000002 00000000");       // 0x0000000002000000
const std::string kAssociationKind = hex("00000000 00008000");  // 0x0080000000000000
// Shape tail before the points: rectangle (10, 20, 110, 60), shape word 0, pattern 3.
const std::string kShapeRect = hex("0A000000 14000000 6E000000 3C000000 0000 0300");
// After the part count: resizable 1, route point 1 (2, 16), rule: in-kinds all, out-kinds
// 0x0200000000000000, in-sides 15, out-sides 5.
const std::string kShapeMiddle = hex("0100 02000000 10000000 FFFFFFFF FFFFFFFF 00000000 00000002 0F00 0500");
// One text: anchor (0, 0), height 0, rectangle (12, 30, 108, 50), "Order", colour 0x80, placement 5,
// centred, editable, Arial -12 weight 400 quality 2 pitch 0x31.
const std::string kOneText =
    hex("00000000 00000000 00000000 0C000000 1E000000 6C000000 32000000 05 4F72646572 80000000 0500 0100 01000000") +
    hex("F4FFFFFF 00000000 00000000 00000000 90010000 00 00 00 00 00 00 02 31") + hex("417269616C") + std::string(27, '\0');

struct Fixture {
    const char* what;
    std::string bytes;
    std::function<void(const CNode&)> check;
};

std::vector<Fixture> fixtures() {
    const std::string noPoint = head("0000") + kNoteName + kNoteKind + kShapeRect + hex("FFFFFFFF 0100") + kShapeMiddle +
                                hex("0A000000 14000000 6E000000 3C000000 0000 0100");
    const std::string longName(254, 'n');
    return {
        {"shape, no connection point", noPoint,
         [](const CNode& n) {
             EXPECT_EQ(n.m_id, 7);
             EXPECT_EQ(n.m_shapeIndex, 26);
             EXPECT_EQ(n.m_penStyle, 2u);
             EXPECT_EQ(n.m_fillBackColor, 0xC0C0C0u);
             EXPECT_EQ(n.m_modelOid, 42);
             EXPECT_EQ(n.m_name, "Note");
             EXPECT_EQ(n.m_kind, 0x0000000001000000u);
             EXPECT_EQ(n.m_rect.right, 110);
             EXPECT_EQ(n.m_pattern, 3);
             EXPECT_EQ(n.m_lastPort, -1);
             EXPECT_EQ(n.m_resizable, 1);
             EXPECT_EQ(n.m_route[0].y, 16);
             EXPECT_EQ(n.m_connectRule.outKinds, 0x0200000000000000u);
             EXPECT_EQ(n.m_connectRule.outSides, 5);
             EXPECT_EQ(n.m_partCount, 1);
             EXPECT_EQ(n.m_parts[0].kind, 1);
             EXPECT_EQ(n.m_startHead, 0) << "a shape stores no decoration";
         }},
        {"shape, one connection point and one text",
         head("0100") + kNoteName + kNoteKind + kOneText + kShapeRect + hex("00000000 0000") + kShapeMiddle +
             hex("6E000000 28000000"),
         [](const CNode& n) {
             EXPECT_EQ(n.m_textCount, 1);
             EXPECT_EQ(n.m_texts[0].text, "Order");
             EXPECT_EQ(n.m_texts[0].rect.left, 12);
             EXPECT_EQ(n.m_texts[0].placement, 5);
             EXPECT_EQ(n.m_texts[0].align, 1);
             EXPECT_EQ(n.m_texts[0].color, 0x80u);
             EXPECT_EQ(std::string(n.m_texts[0].font.lfFaceName), "Arial");
             EXPECT_EQ(n.m_texts[0].font.lfHeight, -12);
             EXPECT_EQ(n.m_lastPort, 0);
             EXPECT_EQ(n.m_ports[0].x, 110);
             EXPECT_EQ(n.m_ports[0].y, 40);
             EXPECT_EQ(n.m_partCount, 0);
         }},
        // Ends 1 -> 2 at ports 0 and 3, along its text, heads 0 and 1, then the route count 3, the
        // reserved word and points 1 to 9.
        {"link",
         head("0000") + kNoteName + kAssociationKind + hex("0100 0200 0000 0300 0100 0000 0100") +
             hex("03000000 00000000 6E000000 28000000 96000000 28000000 96000000 50000000") + std::string(48, '\0'),
         [](const CNode& n) {
             EXPECT_TRUE(n.IsLink());
             EXPECT_EQ(n.m_fromId, 1);
             EXPECT_EQ(n.m_toId, 2);
             EXPECT_EQ(n.m_toPort, 3);
             EXPECT_EQ(n.m_textAlongLink, 1);
             EXPECT_EQ(n.m_endHead, 1);
             EXPECT_EQ(n.m_routeCount, 3);
             EXPECT_EQ(n.m_route[2].y, 80);
             EXPECT_EQ((std::vector<LONG>{n.m_rect.left, n.m_rect.top, n.m_rect.right, n.m_rect.bottom}),
                       (std::vector<LONG>{0, 0, 0, 0}))
                 << "a link's rectangle is not stored";
             EXPECT_EQ(n.m_lastPort, -1);
             EXPECT_EQ(n.m_connectRule.inSides, 0);
         }},
        {"name of 254 bytes", head("0000") + hex("FE") + longName + kNoteKind + noPoint.substr(head("0000").size() + 5 + 8),
         [&](const CNode& n) { EXPECT_EQ(n.m_name.GetLength(), 254); }},
        {"name of 255 bytes",
         head("0000") + hex("FF FF00") + longName + "n" + kNoteKind + noPoint.substr(head("0000").size() + 5 + 8),
         [&](const CNode& n) { EXPECT_EQ(n.m_name.GetLength(), 255); }},
        {"kind 0x0000000002000000", head("0000") + kNoteName + kClassKind + noPoint.substr(head("0000").size() + 5 + 8),
         [](const CNode& n) {
             EXPECT_EQ(n.m_kind, 0x0000000002000000u);
             EXPECT_FALSE(n.IsLink());
         }},
    };
}

// Reads `bytes` as one object's stored form; the archive's error, 0 when it read well and used
// every byte.
int read(CNode& node, std::string bytes) {
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    node.Serialize(ar);
    if (ar.HasFailed()) return ar.GetError();
    BYTE extra = 0;
    return ar.Read(&extra, 1) == 0 ? 0 : -1;
}

std::string write(CNode& node) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    node.Serialize(ar);
    ar.Close();
    const size_t size = static_cast<size_t>(file.GetLength());
    BYTE* data = file.Detach();
    std::string out(reinterpret_cast<const char*>(data), size);
    std::free(data);
    return out;
}

TEST(NodeRecord, EachStoredForm_ReadsBack_AndIsWrittenAsTheSameBytes) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.what);
        CNode node;
        ASSERT_EQ(read(node, f.bytes), 0);
        f.check(node);
        EXPECT_EQ(write(node), f.bytes);
    }
}

TEST(NodeRecord, ACountPastItsArray_OrAStringPastTheData_FailsTheArchive_AndFillsNothing) {
    const std::string shape = fixtures()[1].bytes;
    const std::string link = fixtures()[2].bytes;
    const size_t textCountAt = 26, nameAt = 32;
    const size_t shapeTailAt = head("0100").size() + kNoteName.size() + 8 + kOneText.size();
    const size_t lastPortAt = shapeTailAt + 20, partCountAt = lastPortAt + 4;
    const size_t routeCountAt = head("0000").size() + kNoteName.size() + 8 + 14;
    ASSERT_EQ(shape.substr(lastPortAt, 6), hex("00000000 0000"));
    ASSERT_EQ(link.substr(routeCountAt, 4), hex("03000000"));
    struct Case {
        const char* what;
        const std::string& record;
        size_t at;
        std::string bytes;
        int cause;  // 1 a format breach, 3 the end of the data
    };
    const Case cases[] = {
        {"text count 9", shape, textCountAt, hex("0900"), 1},
        {"part count 101", shape, partCountAt, hex("6500"), 1},
        {"last connection point 201", shape, lastPortAt, hex("C9000000"), 1},
        {"last connection point -2", shape, lastPortAt, hex("FEFFFFFF"), 1},
        {"route count 1", link, routeCountAt, hex("01000000"), 1},
        {"route count 11", link, routeCountAt, hex("0B000000"), 1},
        {"a name longer than the data", shape, nameAt, hex("40"), 3},
        {"a text longer than the data", shape, head("0100").size() + 5 + 8 + 28, hex("FF FFFF FFFFFF7F"), 3},
    };
    for (const Case& c : cases) {
        std::string damaged = c.record;
        damaged.replace(c.at, c.bytes.size(), c.bytes);
        CNode node;
        EXPECT_EQ(read(node, damaged), c.cause) << c.what;
        EXPECT_LE(node.m_textCount, 8) << c.what;
        EXPECT_LE(node.m_partCount, 100) << c.what;
        EXPECT_TRUE(node.m_lastPort >= -1 && node.m_lastPort <= 200) << c.what;
        EXPECT_TRUE(node.m_routeCount == 0 || (node.m_routeCount >= 2 && node.m_routeCount <= 10)) << c.what;
    }
    // The largest counts are taken.
    std::string full = shape;
    full.replace(textCountAt, 2, hex("0800"));
    CNode node;
    EXPECT_EQ(read(node, full), 3) << "eight texts announced, one there";
}

// The object tag names the class and its schema: another schema is refused by the archive.
TEST(NodeRecord, ASchemaOtherThan10_IsRefused) {
    const std::string tagged = hex("FFFF 0A00 0500") + "CNode" + fixtures()[0].bytes;
    for (const auto& [schema, cause] : {std::pair{"0A00", 0}, std::pair{"0B00", 7}}) {
        std::string bytes = tagged;
        bytes.replace(2, 2, hex(schema));
        CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CNode));
        EXPECT_EQ(ar.GetError(), cause) << schema;
        EXPECT_EQ(object != nullptr, cause == 0) << schema;
        delete object;
    }
}

class NodeConstruction : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        shape.slot = 5;
        shape.kindFlags = 0x20;
        shape.name = "8 Edge";
        shape.defaultRect = RECT{0, 0, 85, 35};
        shape.primitiveCount = 1;
        shape.primitives[0] = ShapePrimitive{0, 0, 85, 35, 0, 3};
        shape.lineColour = 0x0000FF;
        shape.startArrowHead = 2;
        shape.memoryOnlyValue = 1;
        shape.inSides = 5;
        shape.textCount = 1;
        shape.texts[0].text = "Text";
        shape.texts[0].rect = RECT{0, 0, 50, 20};
    }
    FixedMetricsScope metrics;
    ShapeDefinition shape;
};

TEST_F(NodeConstruction, ANewObject_IsNamedNoName_WithFiveBlankEditableTexts_AndNoConnectionPoint) {
    const CNode node;
    EXPECT_EQ(node.m_name, "No name");
    for (const NodeText& t : node.m_texts) {
        EXPECT_EQ(t.text, "     ");
        EXPECT_EQ(t.editable, 1);
    }
    EXPECT_EQ(node.m_lastPort, -1);
    EXPECT_EQ(node.m_penWidth, 0u);
    EXPECT_EQ(node.m_fillColor, 0u);
    EXPECT_EQ(node.m_textCount + node.m_partCount + node.m_routeCount + node.m_modelOid, 0);
}

TEST_F(NodeConstruction, AShapeAtZoom50_ScalesThenHalvesEachSideWithTruncation) {
    const CNode node(200, 100, 0x20, shape, nullptr, 50);
    EXPECT_EQ(node.m_rect.right - node.m_rect.left, 42);
    EXPECT_EQ(node.m_rect.bottom - node.m_rect.top, 16);
    EXPECT_EQ(node.m_rect.left, 179);
    EXPECT_EQ(node.m_rect.top, 92);
    EXPECT_EQ(node.m_parts[0].rect.right, 179 + 42) << "the part scaled and moved onto the shape";
    EXPECT_EQ(node.m_parts[0].rect.bottom, 92 + 17);
    EXPECT_EQ(node.m_shapeIndex, 5);
    EXPECT_EQ(node.m_name, "8 Edge");
    EXPECT_EQ(node.m_lineColor, 0x0000FFu);
    EXPECT_EQ(node.m_resizable, 1);
    EXPECT_EQ(node.m_connectRule.inSides, 5);
    EXPECT_EQ(node.m_startHead, 0) << "decorations are a link's";
    EXPECT_EQ(node.m_textCount, 1);
}

TEST_F(NodeConstruction, ATextField_Is40By20OnThePoint_ThenFitsItsTextFromThatCorner) {
    // Made as (80, 90, 120, 110) with its text there; laid out, "Text" (52 x 24) keeps the corner
    // and the field is the text grown by 1.
    const CNode field(POINT{100, 100}, shape, nullptr);
    const RECT& t = field.m_texts[0].rect;
    EXPECT_EQ((std::vector<LONG>{t.left, t.top, t.right, t.bottom}), (std::vector<LONG>{80, 90, 132, 114}));
    const RECT& r = field.m_rect;
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{79, 89, 133, 115}));
    EXPECT_EQ(field.m_kind, 0x0008000000000000u);
    EXPECT_EQ(field.m_textCount, 1);
    EXPECT_EQ(field.m_texts[0].text, "Text");
    EXPECT_EQ(field.m_connectRule.inSides, 0) << "a free text field takes no links";
}

TEST_F(NodeConstruction, ALink_HasTwoRoutePoints_ItsDecorations_AndNoRectangle) {
    const CNode link(POINT{10, 20}, POINT{300, 20}, 0x0020000000000000, shape, nullptr);
    EXPECT_EQ(link.m_routeCount, 2);
    EXPECT_EQ(link.m_route[1].x, 300);
    EXPECT_EQ(link.m_startHead, 2);
    EXPECT_EQ(link.m_textAlongLink, 0);
    EXPECT_EQ(link.m_rect.right, 0);
    EXPECT_EQ(link.m_connectRule.inSides, 0) << "a link has no connection rule";
}

}  // namespace
