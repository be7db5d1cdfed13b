// The KVL text primitives as tables: quoted names, duration phrases, layout coordinates, section
// banners, the host's texts as DESCRIPTION and DOCUMENTATION lines with their delimiter and limit,
// doubled quotes, bend points, member paths and the mainframe program settings.
#include "export_test_support.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/topology_settings.h"
#include "libs/wfmodel/wfmodel.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/slot_pool.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_lock.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace {

using Lines = std::vector<std::string>;

// Each case here runs with a client bound to the fixture's host window, so the host calls made by
// the functions under test end at that window. Functions that write to a file handle go through
// linesOf, which turns their output into lines that can be compared; the others are checked by
// return value.
class KvlTextTest : public KvlExportFixture {
protected:
    void SetUp() override {
        // The base set-up runs first because host_ belongs to the base fixture and is handed to
        // the client right after it.
        KvlExportFixture::SetUp();
        client_.setHostWindow(host_);
    }
    // The lines that `write` puts into a file.
    Lines linesOf(const std::function<void(HFILE)>& write) {
        const std::string path = tools_.file("lines.kvl");
        // _lcreat truncates an existing file, so a test that calls linesOf twice starts from an
        // empty file each time although the name is the same. The handle is closed before the file
        // is read back, so the reader sees all that was written.
        HFILE file = _lcreat(path.c_str(), 0);
        write(file);
        _lclose(file);
        return KvlFileLines(path);
    }
    HostServiceClient client_;
};

TEST_F(KvlTextTest, MakeKvlName_QuotedCutAndNormalisedByTheHost) {
    struct Case {
        std::string name;
        // The limit of 32 applies to the name without its quotes: 40 letters become 32, and the
        // two quotes make 34 characters. The exclamation mark comes back as an underscore while
        // the blank stays.
        std::string quoted;
    } cases[] = {{std::string(40, 'a'), "'" + std::string(32, 'a') + "'"},
                 {"Order", "'Order'"},
                 {"Mr! Big", "'Mr_ Big'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is rewritten in place, so the buffer must hold the quoted result as well as the
        // input: 41 bytes for the longest input here with its terminator, 35 for its result.
        char buffer[64] = {};
        std::strcpy(buffer, c.name.c_str());
        MakeKvlName(client_, buffer);
        EXPECT_EQ(std::string(buffer), c.quoted);
    }
    EXPECT_EQ(MakeKvlName(client_, std::string(40, 'a')).size(), 34u);
}

TEST_F(KvlTextTest, DurationPhrases) {
    struct Case {
        float value;
        int32_t unit;
        const char* process;
        // The two formatters differ in the unit that counts weeks: the process one multiplies unit
        // 0 by 7 (2 gives 14 days), the activity one does so for unit 9, and each returns nothing
        // for the other's. Fractions are dropped, not rounded: 2.9 days give 2, and 90 of unit 4
        // give 90 / 60 = 1 minute. 30 of unit 4 come to 0 minutes, which yields an empty phrase
        // instead of a zero duration.
        const char* activity;
    } cases[] = {{2, 0, " 14 DAYS", ""},        {3, 1, " 3 DAYS", " 3 DAYS"},       {5, 2, " 5 HOURS", " 5 HOURS"},
                 {7, 3, " 7 MINUTES", " 7 MINUTES"}, {90, 4, " 1 MINUTES", " 1 MINUTES"}, {30, 4, "", ""},
                 {2.9f, 1, " 2 DAYS", " 2 DAYS"}, {1, 5, "", ""},                 {2, 9, "", " 14 DAYS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " unit " + std::to_string(c.unit));
        EXPECT_EQ(FormatProcessDuration(c.value, c.unit), c.process);
        EXPECT_EQ(FormatActivityDuration(c.value, c.unit), c.activity);
    }
}

// Elements and grid ask their owner for the slot pool. The pool is a member, so the owner has to
// be declared before them and is then destroyed after them.
class GridOwner : public CKitOwner {
public:
    CSlotPool* KitSlotPool() override { return &pool; }
    CSlotPool pool;
};

TEST_F(KvlTextTest, LayoutPositions_OfANodeAndOfABend) {
    GridOwner owner;
    CKitElement a(&owner, nullptr), b(&owner, nullptr), lone(&owner, nullptr);
    {
        // The inner block destroys the grid and the link before the elements that its cells were
        // given.
        CKitGrid grid(&owner, KitGridSettings{});
        CKitCell* from = grid.AddCell(2, 3, &a);
        CKitCell* to = grid.AddCell(5, 6, &b);
        int32_t x = 1, y = 1;
        // The second argument of AddCell drives x and the first drives y: 3 * 700 - 9835 = -7735
        // and 9824 - 2 * 300 = 9224.
        ASSERT_TRUE(NodeLayoutPosition(&grid, &a, &x, &y));
        EXPECT_EQ(x, -7735);
        EXPECT_EQ(y, 9224);
        x = y = 1;
        // An element without a cell in the grid returns false and leaves both outputs as they
        // were, so a caller must test the result before using them.
        EXPECT_FALSE(NodeLayoutPosition(&grid, &lone, &x, &y));
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 1);

        CKitLinkElement joins(&owner, &a, &b, 0, 0);
        CKitLink* route = grid.AddLink(&joins, from, to);
        ASSERT_NE(route, nullptr);
        // The outputs come in the order x1, y2, x2, y1. The start value 9 shows that all four are
        // written, even for a route without a bend.
        int32_t x1 = 9, y2 = 9, x2 = 9, y1 = 9;
        // A bend column of -1 stands for a straight route, and the four coordinates are then 0.
        route->bendColumn = -1;
        ConnectorBendPoints(route, &x1, &y2, &x2, &y1);
        EXPECT_EQ((std::vector<int32_t>{x1, y2, x2, y1}), (std::vector<int32_t>{0, 0, 0, 0}));
        route->fromColumn = 3.5f;
        route->toColumn = 6.5f;
        route->fromRow = 2.5f;
        route->toRow = 5.5f;
        // The halves are dropped before scaling: column 4.5 counts as 4, row 2.5 as 2 and row 5.5
        // as 5. Both points share the bend column, hence the same x; y1 comes from the starting
        // row and y2 from the target row.
        route->bendColumn = 4.5f;
        ConnectorBendPoints(route, &x1, &y2, &x2, &y1);
        EXPECT_EQ(x1, (4 * 700) - 9835);
        EXPECT_EQ(x2, x1);
        EXPECT_EQ(y1, 9824 - 2 * 300);
        EXPECT_EQ(y2, 9824 - 5 * 300);
    }
}

TEST_F(KvlTextTest, SectionBanner) {
    // The three lines form one KVL comment. The first is 48 characters wide including its opening
    // sign, while the last has 48 equals signs before its closing sign.
    EXPECT_EQ(linesOf([](HFILE f) { WriteSectionBanner(f, "Processes"); }),
              (Lines{"/*" + std::string(46, '='), std::string(21, ' ') + "Processes", std::string(48, '=') + "*/"}));
}

TEST_F(KvlTextTest, HostTextLines_DelimiterAndLimitByKind) {
    currentProcess("Order Handling");
    struct Case {
        std::string stored;
        int32_t kind;
        // The kind selects the keyword, the limit and the ending: 254 characters for kind 0, 4096
        // for kind 2, and a closing semicolon for kind 3. Single quotes delimit by default; a text
        // with an apostrophe gets double quotes, and if it holds both sorts, its inner double
        // quotes turn into single ones.
        std::string line;
    } cases[] = {
        {std::string(300, 'd'), 0, "\tDESCRIPTION '" + std::string(254, 'd') + "'"},
        {"<Notes><Note6>" + std::string(5000, 'o') + "</Note6></Notes>", 2, "\tDOCUMENTATION '" + std::string(4096, 'o') + "'"},
        {"It's here", 0, "\tDESCRIPTION \"It's here\""},
        {"Say \"hi\"", 3, "\tDESCRIPTION 'Say \"hi\"';"},
        {"It's \"both\"", 0, "\tDESCRIPTION \"It's 'both'\""},
        {"PATH=/opt", 1, "\t WIN95 ENVIRONMENT  'PATH=/opt'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        const int32_t id = Text(c.stored);
        // The flag starts at the opposite of the expected result, so a writer that never ran would
        // fail the check. True means that no line was written.
        bool nothing = true;
        const Lines lines = linesOf([&](HFILE f) { nothing = WriteHostTextLine(f, client_, id, c.kind, "WIN95"); });
        EXPECT_FALSE(nothing);
        EXPECT_EQ(lines, Lines{c.line});
    }
    bool nothing = false;
    // Text id 0 means no text: the file stays empty and the function reports it.
    EXPECT_TRUE(linesOf([&](HFILE f) { nothing = WriteHostTextLine(f, client_, 0, 0); }).empty());
    EXPECT_TRUE(nothing);
}

// The topology's texts reach the model's elements whole: the host counts a text's bytes, and a zero
// byte inside one does not end it (services 1341 description, 1441 documentation; text id at byte 28
// of a domain's topology record, at byte 19 of a server record).
TEST_F(KvlTextTest, TopologyTexts_KeepAZeroByteInside) {
    // The explicit length of 9 is needed because a string built from the bare literal would end at
    // the zero byte.
    const std::string description("Main\0hall", 9), documentation("Up\0stairs", 9);
    const auto answer = [](const std::string& text) {
        return [text](WPARAM key, LPARAM length) -> LRESULT {
            if (key != 7) return 0;
            // The block has one zeroed byte more than the text, while the length handed back
            // leaves that byte out. A reader that relied on the terminator would stop at the inner
            // zero.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
            std::memcpy(GlobalLock(block), text.data(), text.size());
            GlobalUnlock(block);
            *reinterpret_cast<int32_t*>(length) = static_cast<int32_t>(text.size());
            return static_cast<LRESULT>(block);
        };
    };
    override_->answers[1341] = answer(description);
    override_->answers[1441] = answer(documentation);
    HostServiceClient host;
    host.setHostWindow(override_->window());
    CWorkFlowModel model;
    CDomain* domain = model.getTopologyMgr()->addDomain("D");
    ASSERT_NE(domain, nullptr);
    // Filling the record with 10 sets the byte at 153 to the value that marks inherited process
    // settings; only the text id at byte 28 is then given its own value.
    std::vector<uint8_t> topology(200, 10);
    bytes::store_i32(topology.data(), 28, 7);
    FillGroupNodeSettings(*domain, records::RecordView(topology.data(), topology.size()), host);
    EXPECT_EQ(domain->getDescription(), CString(std::string_view(description)));
    EXPECT_EQ(domain->getDocumentation(), CString(std::string_view(documentation)));
    CDomain* other = model.getTopologyMgr()->addDomain("E");
    std::vector<uint8_t> server(280, 0);
    bytes::store_i32(server.data(), 19, 7);
    // This is the route that servers take in the topology build, where the text id sits at byte 19
    // instead of 28.
    SetHostTexts(*other, records::RecordView(server.data(), server.size()), host);
    EXPECT_EQ(other->getDescription(), CString(std::string_view(description)));
    EXPECT_EQ(other->getDocumentation(), CString(std::string_view(documentation)));
}

TEST_F(KvlTextTest, ActivityDescription_IsCutWithoutSplittingADoubleByteCharacter) {
    currentProcess("Order Handling");
    // The byte 0x82 is a lead byte only in code page 932, so that page has to be active while the
    // text is cut.
    SetActiveCodePage(932);
    // A two-byte character in bytes 254 and 255: the description keeps 253 bytes.
    const int32_t id = Text("<Notes><Note4>" + std::string(253, 'a') + "\x82\xA0" + "tail</Note4></Notes>");
    const Lines lines = linesOf([&](HFILE f) { WriteActivityTexts(f, client_, id); });
    // The page is put back before the first ASSERT, which leaves the function on failure and would
    // otherwise carry 932 into later tests.
    SetActiveCodePage(1252);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "\tDESCRIPTION '" + std::string(253, 'a') + "'");
    // The name has 33 bytes, and a plain cut at 32 would keep the lead byte without its second
    // half, so the result falls back to 31.
    std::string name = std::string(31, 'n') + "\x82\xA0";
    SetActiveCodePage(932);
    CutAtCharacter(name, 32);
    SetActiveCodePage(1252);
    EXPECT_EQ(name, std::string(31, 'n'));
}

TEST_F(KvlTextTest, ConditionQuotes_AreDoubledWithinTheBuffer) {
    char text[1500] = "a \"b\" c";
    // Seven characters with two quotes grow to nine, which is the returned length.
    EXPECT_EQ(DoubleConditionQuotes(text, 1500), 9);
    EXPECT_STREQ(text, "a \"\"b\"\" c");
    char full[16] = "\"\"\"\"\"\"\"\"";  // 8 quotes: 16 would not fit
    // Sixteen characters would need 17 bytes with the terminator, so the result stops at 15.
    EXPECT_EQ(DoubleConditionQuotes(full, 16), 15);
    EXPECT_EQ(std::strlen(full), 15u);
}

TEST_F(KvlTextTest, MemberPath_DepthFirstThroughStructureMembers) {
    CKvlExportObjects objects;
    const auto field = [&](int32_t id, uint8_t type) {
        std::vector<uint8_t> r(348, 0);
        bytes::store_i32(r.data(), 0, id);
        r[40] = type;
        // The list owns the field; the returned pointer stays valid while the list grows because
        // only the unique_ptr moves, not the field.
        objects.dataFields.push_back(std::make_unique<KvlDataField>(r.data()));
        return objects.dataFields.back().get();
    };
    KvlDataField* customerField = field(702, 4);
    KvlDataField* nameField = field(703, 0);
    KvlDataField* idField = field(704, 1);
    auto order = std::make_unique<KvlStructure>();
    order->id = 701;
    // The field 702 has type 4 and shares its id with the second structure, which is how the
    // search gets from this member to the nested members. The apostrophe in the name is missing
    // from the resulting path.
    order->members = {{idField, "Id", 0, 0, 1}, {customerField, "Cust'omer", 0, 0, 2}};
    auto customer = std::make_unique<KvlStructure>();
    customer->id = 702;
    customer->members = {{nameField, "Name", 0, 0, 1}};
    objects.structures.push_back(std::move(order));
    objects.structures.push_back(std::move(customer));
    std::string path;
    // The search passes Id, enters 702 and finds 703 there. The path joins the member names with a
    // dot and leaves out the name of the structure it started from.
    ASSERT_TRUE(FindMemberPath(*objects.structures[0], objects, 703, 0, &path));
    EXPECT_EQ(path, "'Customer.Name'");
    ASSERT_TRUE(FindMemberPath(*objects.structures[0], objects, 704, 0, &path));
    EXPECT_EQ(path, "'Id'");
    path = "unchanged";
    // A failed search must not touch the path, so no half-built member chain reaches the caller.
    EXPECT_FALSE(FindMemberPath(*objects.structures[0], objects, 999, 0, &path));
    EXPECT_EQ(path, "unchanged");
}

TEST_F(KvlTextTest, ExternalSettings_TheMainframeStatement) {
    currentProcess("Order Handling");
    std::vector<uint8_t> text(369, 0);
    bytes::store_i32(text.data(), 0, 55);
    bytes::store_text(text.data(), 4, 256, "XML  ");
    addRecord(44, text);
    std::vector<uint8_t> r(160, 0);
    bytes::store_text(r.data(), 8, 10, "SVC  ");
    bytes::store_text(r.data(), 74, 36, "LOAD");
    r[110] = 1;
    // The settings store the id of a record of table 44, not the mapping text itself; 55 leads to
    // XML. The trailing blanks of both stored texts are gone in the written statement.
    bytes::store_i32(r.data(), 113, 55);
    const HostTableLock held(client_, 44, 0);  // as the loading holds it
    const KvlProgramSettings settings(client_, r.data());
    EXPECT_EQ(linesOf([&](HFILE f) { WriteExternalSettings(settings, f); }),
              (Lines{"\tMAINVAULT EXTERNAL ", "\t\tSERVICE 'SVC'", "\t\tEXECUTABLE_TYPE 'LOAD'", "\t\tLOCAL_USER",
                     "\t\tNO SECURITY_CHECKING", "\t\tNO MAPPING", "\t\tMAPPING_TYPE 'XML'", "\t\tDURATION FOREVER"}));
}

}  // namespace
