// The drawing options as named sets: the defaults, set 1 for a new window, the tool box move when
// a set with another tool box position is applied, a deleted set falling back to set 1 on reopening,
// and the "DRAWOPTION" dialog storing, refusing and applying sets.
#include "app/orgdialogs/draw_option_sets.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_slots.h"
#include "app/documents/view_tables.h"
#include "app/orgdialogs/option_dialogs.h"
#include "app/orgdialogs/option_sets.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

TEST(DrawOptionDefaultsTest, GeneralItemsKindBlocksAndFonts) {
    std::vector<uint8_t> r(1858, 0xAB), fonts(26 * 68, 0xAB);
    SetDefaultDrawOptions(r.data(), fonts.data());
    const struct {
        int offset;
        int32_t value;
    } words[] = {
        {46, 0},  {50, 2}, {54, 0x0000FF},   // marked line: solid, 2, red
        {58, 0},  {62, 2}, {66, 0xFF0000},   // unmarked line: blue
        {70, 0},  {74, 1}, {78, 0xC0C0C0},   // grid line: silver
        {82, 1},  {90, 0xFFFFFF},            // tool box on top, white background
        {94, 1},  {106, 1}, {118, 1},        // status bar, arrowhead, allocation mark
        {138, 0xC0C0C0},                     // descendant phi colour
        {142 + 8, 0x808000},                 // block 0 (task) fill (0, 128, 128)
        {142 + 12, 10}, {142 + 20, 0x808000},  // solid pattern in the fill colour
        {142 + 36, 1}, {142 + 40, 1},        // upper field: description, task kind
        {142 + 60, 5},                       // lower field: elapsed and working durations
        {142 + 84, 1},                       // first status-bar field
        {142 + 3 * 132 + 36, 4}, {142 + 3 * 132 + 40, 4},  // external block: division, kind 4 in the defaults
        {142 + 5 * 132 + 80, 0x400080},      // decision's lower font colour (128, 0, 64)
        {142 + 5 * 132 + 8, 0xFF0000},       // decision fill blue
        {142 + 11 * 132 + 8, 0},             // activity group black
        {142 + 12 * 132 + 40, 18},           // bundle kind
        {142 + 12 * 132 + 48, 24}, {142 + 12 * 132 + 72, 25},  // bundle's font numbers 24 and 25
    };
    for (const auto& w : words) EXPECT_EQ(bytes::load_i32(r.data(), static_cast<size_t>(w.offset)), w.value) << w.offset;
    for (int font : {0, 25}) {
        const uint8_t* f = fonts.data() + font * 68;
        EXPECT_EQ(bytes::load_i32(f, 0), 0);
        EXPECT_EQ(bytes::load_u32(f, 4), 0u);
        EXPECT_EQ(bytes::load_i32(f, 8), -16);
        EXPECT_EQ(bytes::load_i32(f, 24), 500);
        EXPECT_EQ(f[8 + 23], 1);
        EXPECT_EQ(f[8 + 27], 0x22);
        EXPECT_STREQ(reinterpret_cast<const char*>(f + 36), "Arial");
    }
    // A loaded set takes its field colours from its fonts: the decision's lower field font carries
    // the colour its item names, the others black.
    EXPECT_EQ(bytes::load_u32(fonts.data() + 11 * 68, 4), 0x400080u) << "font 11, the decision's lower field";
    EXPECT_EQ(bytes::load_u32(fonts.data() + 10 * 68, 4), 0u) << "font 10, the decision's upper field";
    SetDrawOptionFontIndexes(r.data());
    EXPECT_EQ(bytes::load_i32(r.data(), 142 + 3 * 132 + 40), 5) << "after set-up every block carries its own kind";
}

// A diagram of the current process: its header records and elements, read and written in place.
uint8_t* DiagramRecords() {
    const RepoTableEntry* table = FindRepoTable(14);
    if (!table || !table->records) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(table->records));
    GlobalUnlock(table->records);
    return p;
}
int32_t DiagramCount() { return FindRepoTable(14)->liveCount; }

void AddDiagramRecord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bend, uint8_t kind) {
    std::vector<uint8_t> e(53, 0);
    bytes::store_i32(e.data(), 0, x1);
    bytes::store_i32(e.data(), 4, y1);
    bytes::store_i32(e.data(), 8, x2);
    bytes::store_i32(e.data(), 12, y2);
    bytes::store_i32(e.data(), 16, bend);
    e[20] = kind;
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, e.data()).status, 0);
}

struct Coordinates {
    int32_t x1, y1, x2, y2, bend;
    bool operator==(const Coordinates& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && bend == o.bend; }
};
std::vector<Coordinates> ElementCoordinates() {
    std::vector<Coordinates> all;
    const uint8_t* d = DiagramRecords();
    for (int32_t i = 35; i < DiagramCount(); ++i) {
        const uint8_t* e = d + i * 53;
        all.push_back({bytes::load_i32(e, 0), bytes::load_i32(e, 4), bytes::load_i32(e, 8), bytes::load_i32(e, 12), bytes::load_i32(e, 16)});
    }
    return all;
}

void PressDrawButton(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
void SelectListed(HWND dialog, const char* name) {
    const LRESULT at = SendDlgItemMessageA(dialog, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    SendDlgItemMessageA(dialog, 401, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), 0);
}

class DrawOptionSetTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
        process_ = newProcess("Order Handling");
        ASSERT_NE(process_, 0);
        ASSERT_NE(DiagramRecords(), nullptr);
        DiagramRecords()[22] = 1;  // the tool box along the top
    }
    void TearDown() override {
        CloseViewTables();
        SetViewFilePath("");
        OrganisationFixture::TearDown();
    }
    static int32_t StoreSet(const char* name, void (*edit)(uint8_t* record)) {
        std::vector<uint8_t> r(1858), fonts(26 * 68);
        SetDefaultDrawOptions(r.data(), fonts.data());
        edit(r.data());
        std::strcpy(reinterpret_cast<char*>(r.data() + 4), name);
        OptionCounters counters;
        EXPECT_EQ(ScanOptionCounters(4, counters), 0);
        const int32_t set = NextOptionSetNumber(counters);
        OptionSetBuffers b = DrawOptionSetBuffers(r.data(), fonts.data());
        EXPECT_EQ(SaveOptionSet(4, set, b, counters), 0);
        return set;
    }
    static int32_t SetOf(const char* name) {
        for (const OptionSetEntry& e : OptionSetEntries(4))
            if (e.name == name) return e.set;
        return 0;
    }
    int32_t process_ = 0;
};

TEST_F(DrawOptionSetTest, NewWindowWithoutStoredSet_DefaultsStoredAsSetOneAndApplied) {
    ASSERT_EQ(SetOf("Default"), 0) << "the view file brings no drawing set";
    ApplyDrawOptionsToDiagram();
    EXPECT_EQ(SetOf("Default"), 1);
    const uint8_t* h = DiagramRecords();
    EXPECT_EQ(bytes::load_i32(h, 133), 1);
    EXPECT_EQ(bytes::load_u32(h, 84), 0xFFFFFFu);
    EXPECT_EQ(bytes::load_u32(h, 31), 0x0000FFu);
    EXPECT_EQ(h[75], 1);
    EXPECT_EQ(bytes::load_u32(h, 159 + 106 * 1 + 35), 0x808000u) << "the task group's fill";
    EXPECT_NE(bytes::load_u32(h, 159 + 106 * 1 + 23), 0u) << "the task group's upper font";
}

// The default set stored for the first window, read back when the process is opened again: the
// decision's branch labels keep their maroon (they came back black).
TEST_F(DrawOptionSetTest, DefaultSetStoredForAWindow_KeepsTheDecisionsLabelColourWhenReopened) {
    ApplyDrawOptionsToDiagram();  // stores set 1
    const size_t decisionLower = 159 + 0 * 106 + 84;
    ASSERT_EQ(bytes::load_u32(DiagramRecords(), decisionLower), 0x400080u);
    ApplyDrawOptionFonts();
    EXPECT_EQ(bytes::load_u32(DiagramRecords(), decisionLower), 0x400080u) << "the decision's lower field colour";
    EXPECT_EQ(bytes::load_u32(DiagramRecords(), 159 + 0 * 106 + 31), 0u) << "its upper field stays black";
    ApplyDrawOptionsToDiagram();  // a second new window loads the stored set with its fonts
    EXPECT_EQ(bytes::load_u32(DiagramRecords(), decisionLower), 0x400080u);
}

// Position 2 over 1: every element 23 pixels up and 29 right, a bend with them (a shape's word 16
// is no bend), a straight
// connector's -1 kept; position 1 again restores every coordinate.
TEST_F(DrawOptionSetTest, ToolboxPositionTwoOverOne_MovesElementsAndBackRestores) {
    AddDiagramRecord(100, 40, 160, 80, 0, 1);
    AddDiagramRecord(160, 60, 300, 60, 230, 7);
    AddDiagramRecord(160, 60, 300, 60, -1, 7);
    const std::vector<Coordinates> before = ElementCoordinates();
    ASSERT_EQ(before.size(), 3u);
    std::vector<uint8_t> r(1858), fonts(26 * 68);
    SetDefaultDrawOptions(r.data(), fonts.data());
    bytes::store_i32(r.data(), 82, 2);
    ASSERT_EQ(ApplyDrawOptions(DrawApplyMode::DialogApply, r.data(), fonts.data()), 0);
    const std::vector<Coordinates> moved = ElementCoordinates();
    EXPECT_TRUE(moved[0] == (Coordinates{129, 17, 189, 57, 0})) << moved[0].x1 << "," << moved[0].y1 << " bend " << moved[0].bend;
    EXPECT_TRUE(moved[1] == (Coordinates{189, 37, 329, 37, 259}));
    EXPECT_TRUE(moved[2] == (Coordinates{189, 37, 329, 37, -1}));
    EXPECT_EQ(DiagramRecords()[22], 2);
    bytes::store_i32(r.data(), 82, 1);
    ApplyDrawOptions(DrawApplyMode::DialogApply, r.data(), fonts.data());
    EXPECT_TRUE(ElementCoordinates() == before);
    // A new process's options never move its elements.
    bytes::store_i32(r.data(), 82, 2);
    ApplyDrawOptions(DrawApplyMode::NewProcess, r.data(), fonts.data());
    EXPECT_TRUE(ElementCoordinates() == before);
    EXPECT_EQ(DiagramRecords()[22], 2);
}

TEST_F(DrawOptionSetTest, ReopenedProcessWhoseSetWasDeleted_GetsSetOne) {
    ApplyDrawOptionsToDiagram();  // stores set 1
    const int32_t green = StoreSet("Green", [](uint8_t* r) { bytes::store_i32(r, 142 + 8, 0x00FF00); });
    ASSERT_GT(green, 1);
    // Applied set kept with the process, then reopened: its own colours.
    bytes::store_i32(DiagramRecords(), 133, green);
    ApplyDrawOptionFonts();
    EXPECT_EQ(bytes::load_u32(DiagramRecords(), 159 + 106 + 35), 0x00FF00u);
    EXPECT_EQ(bytes::load_i32(DiagramRecords(), 133), green);
    std::vector<uint8_t> r(1858), fonts(26 * 68);
    ASSERT_EQ(LoadDrawOptionSet(green, r.data(), fonts.data(), true), 0);
    OptionSetBuffers b = DrawOptionSetBuffers(r.data(), fonts.data());
    ASSERT_EQ(DeleteOptionSet(4, green, b), 0);
    ApplyDrawOptionFonts();
    EXPECT_EQ(bytes::load_i32(DiagramRecords(), 133), 1);
    EXPECT_EQ(bytes::load_u32(DiagramRecords(), 159 + 106 + 35), 0x808000u);
}

// A process read from its file brings the font handles of the session that saved it in its groups:
// they name nothing of this session, or another window's font. Opening it makes its fonts anew and
// leaves whatever those numbers name alone (deleting them changed the fonts of other windows).
TEST_F(DrawOptionSetTest, AnOpenedProcessesSavedFontHandlesAreNotDeleted) {
    ApplyDrawOptionsToDiagram();  // stores set 1
    const struct {
        const char* group;
        size_t slot;  // header offset of the group's upper or lower font
    } slots[] = {
        {"task, upper", 159 + 106 * 1 + 23},
        {"task, lower", 159 + 106 * 1 + 27},
        {"annotation, upper", 159 + 106 * 12 + 23},
    };
    for (const auto& s : slots) {
        SCOPED_TRACE(s.group);
        LOGFONTA look{};
        look.lfHeight = -9;
        look.lfWidth = 3;
        std::strcpy(look.lfFaceName, "Arial");
        HFONT someoneElses = CreateFontIndirectA(&look);
        ASSERT_TRUE(someoneElses);
        bytes::store_u32(DiagramRecords(), s.slot, someoneElses);  // as read back from the file
        ApplyDrawOptionFonts();
        LOGFONTA still{};
        EXPECT_EQ(GetObjectA(someoneElses, sizeof still, &still), static_cast<int>(sizeof still)) << "left alone";
        const auto made = static_cast<HFONT>(bytes::load_u32(DiagramRecords(), s.slot));
        EXPECT_NE(made, someoneElses);
        LOGFONTA own{};
        EXPECT_EQ(GetObjectA(made, sizeof own, &own), static_cast<int>(sizeof own)) << "made anew";
        DeleteObject(someoneElses);
    }
}

// An organisation reopened without the set its process names, nor a readable set 1 (gone, or its
// fonts never written back): the process's groups still hold the font numbers of the session that
// saved it. Its texts are drawn in fonts of this session, never in whatever those numbers name, and
// set 1 is stored again once.
TEST_F(DrawOptionSetTest, AnOpenedProcessWithoutItsSetOrSetOne_GetsFontsOfThisSession) {
    const struct {
        const char* what;
        void (*breakSetOne)(OptionSetBuffers& b, const uint8_t* record);
    } cases[] = {
        {"set 1 deleted", [](OptionSetBuffers& b, const uint8_t*) { ASSERT_EQ(DeleteOptionSet(4, 1, b), 0); }},
        {"a shape font of set 1 missing",
         [](OptionSetBuffers& b, const uint8_t* record) {
             std::vector<std::vector<uint8_t>> third;
             FindRecordsLocked(43, 0, b.readFontId(record, 2), third);
             ASSERT_EQ(third.size(), 1u);
             ASSERT_EQ(WriteRepoRecordLocked(repo_write::Delete, 43, third[0].data()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ApplyDrawOptionsToDiagram();  // set 1 as it is, stored when missing
        std::vector<uint8_t> r(1858), fonts(26 * 68);
        ASSERT_EQ(LoadDrawOptionSet(1, r.data(), fonts.data(), true), 0);
        OptionSetBuffers b = DrawOptionSetBuffers(r.data(), fonts.data());
        c.breakSetOne(b, r.data());
        ASSERT_NE(LoadDrawOptionSet(1, r.data(), fonts.data(), true), 0) << "set 1 unreadable";
        LOGFONTA look{};
        look.lfHeight = -9;
        std::strcpy(look.lfFaceName, "Arial");
        HFONT gone = CreateFontIndirectA(&look);
        ASSERT_TRUE(gone);
        DeleteObject(gone);  // a number that names nothing any more
        const size_t slots[] = {159 + 106 * 1 + 23, 159 + 106 * 1 + 27, 159 + 106 * 12 + 23, 159 + 106 * 13 + 27};
        for (size_t slot : slots) bytes::store_u32(DiagramRecords(), slot, gone);
        ApplyDrawOptionFonts();
        for (size_t slot : slots) {
            SCOPED_TRACE(slot);
            const auto font = static_cast<HFONT>(bytes::load_u32(DiagramRecords(), slot));
            LOGFONTA made{};
            ASSERT_EQ(GetObjectA(font, sizeof made, &made), static_cast<int>(sizeof made)) << "a font of this session";
            EXPECT_EQ(made.lfHeight, -16);
            EXPECT_STREQ(made.lfFaceName, "Arial");
        }
        EXPECT_EQ(bytes::load_i32(DiagramRecords(), 133), 1);
        EXPECT_EQ(LoadDrawOptionSet(1, r.data(), fonts.data(), true), 0) << "set 1 stored again";
        int32_t setsNumberedOne = 0;
        for (const OptionSetEntry& entry : OptionSetEntries(4)) setsNumberedOne += entry.set == 1;
        EXPECT_EQ(setsNumberedOne, 1);
    }
}

// Without the option tables (an organisation whose option sets cannot be read) an opened process
// keeps its own colours, but the font numbers it was saved with name nothing of this session: its
// texts get fonts made now.
TEST_F(DrawOptionSetTest, AnOpenedProcessWithoutOptionTables_KeepsItsColoursAndGetsFontsOfThisSession) {
    ApplyDrawOptionsToDiagram();
    const uint32_t taskFill = bytes::load_u32(DiagramRecords(), 159 + 106 + 35);
    CloseViewTables();
    ASSERT_FALSE(OptionTablesLoaded());
    LOGFONTA look{};
    look.lfHeight = -9;
    std::strcpy(look.lfFaceName, "Arial");
    HFONT gone = CreateFontIndirectA(&look);
    ASSERT_TRUE(gone);
    DeleteObject(gone);
    const size_t slots[] = {159 + 106 * 1 + 23, 159 + 106 * 1 + 27, 159 + 106 * 12 + 23, 159 + 106 * 13 + 27};
    for (size_t slot : slots) bytes::store_u32(DiagramRecords(), slot, gone);
    ApplyDrawOptionFonts();
    for (size_t slot : slots) {
        SCOPED_TRACE(slot);
        LOGFONTA made{};
        ASSERT_EQ(GetObjectA(static_cast<HFONT>(bytes::load_u32(DiagramRecords(), slot)), sizeof made, &made),
                  static_cast<int>(sizeof made));
        EXPECT_EQ(made.lfHeight, -16);
    }
    EXPECT_EQ(bytes::load_u32(DiagramRecords(), 159 + 106 + 35), taskFill);
}

// Set 1 stored for a window that found none is written to its files: the organisation reopened, or
// the program started again, reads it back with its fonts instead of storing it once more.
TEST_F(DrawOptionSetTest, SetOneStoredForAWindow_IsReadBackFromTheFiles) {
    ApplyDrawOptionsToDiagram();
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 53, 0, 0, nullptr).status, 0);
    CloseViewTables();
    ASSERT_EQ(LoadViewTables(), 0);
    ASSERT_EQ(LoadOrganisationViewTables(), 0);
    std::vector<uint8_t> r(1858), fonts(26 * 68);
    EXPECT_EQ(LoadDrawOptionSet(1, r.data(), fonts.data(), true), 0);
}

TEST_F(DrawOptionSetTest, AMissingFieldFontIsStoredAnew_AMissingShapeFontFailsTheLoad) {
    const int32_t set = StoreSet("Fonts", [](uint8_t*) {});
    std::vector<uint8_t> r(1858), fonts(26 * 68);
    ASSERT_EQ(LoadDrawOptionSet(set, r.data(), fonts.data(), true), 0);
    OptionSetBuffers b = DrawOptionSetBuffers(r.data(), fonts.data());
    const auto fontRecord = [&](int32_t font) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(43, 0, b.readFontId(r.data(), font), found);
        return found;
    };
    // Font 15 (a field font) goes: the load stores fonts 11 to 26 again under new ids.
    const int32_t lost = b.readFontId(r.data(), 14);
    ASSERT_EQ(fontRecord(14).size(), 1u);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Delete, 43, fontRecord(14)[0].data()), 0);
    std::vector<uint8_t> again(1858), againFonts(26 * 68);
    ASSERT_EQ(LoadDrawOptionSet(set, again.data(), againFonts.data(), true), 0);
    OptionSetBuffers restored = DrawOptionSetBuffers(again.data(), againFonts.data());
    EXPECT_NE(restored.readFontId(again.data(), 14), lost);
    for (int32_t font = 10; font < 26; ++font) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(43, 0, restored.readFontId(again.data(), font), found);
        EXPECT_EQ(found.size(), 1u) << font;
    }
    // Font 3 (a shape font) goes: the load fails with the missing record's status.
    std::vector<std::vector<uint8_t>> third;
    FindRecordsLocked(43, 0, restored.readFontId(again.data(), 2), third);
    ASSERT_EQ(third.size(), 1u);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Delete, 43, third[0].data()), 0);
    EXPECT_EQ(LoadDrawOptionSet(set, again.data(), againFonts.data(), true), 23);
}

TEST_F(DrawOptionSetTest, NewProcessTakesSetOneRecordButKeepsTheFontTable) {
    StoreSet("default", [](uint8_t* r) { bytes::store_i32(r, 142 + 8, 0x123456); });
    {
        DrawOptionWork work;
        ASSERT_TRUE(work.ok());
        SetDefaultDrawOptions(work.record, work.fonts);
        bytes::store_i32(work.fonts, 8, -30);  // the font table as the last load left it
    }
    InitDrawOptionsForNewProcess();
    EXPECT_EQ(bytes::load_u32(DiagramRecords(), 159 + 106 + 35), 0x123456u);
    DrawOptionWork work;
    EXPECT_EQ(bytes::load_i32(work.fonts, 8), -30);
}

// The dialog: an empty name shows message 2; "Wide" is added with the preview's record; selecting
// it and Apply gives the diagram its number and marks nothing without a diagram window.
TEST_F(DrawOptionSetTest, Dialog_EmptyNameRefusedAddedSetListedAndApplied) {
    EnsureGuiForTests();
    HWND view = CreateWindowExA(0, "Static", "diagram", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ProcessSlots().currentDiagram.viewWindow = view;
    bool applyEnabledOnNew = true, applyEnabledOnSelect = false;
    std::string shownName;
    COLORREF frameLeft = 1, frameTop = 1;
    presenter_->onDialog("DRAWOPTION", [&](HWND d) {
        // The inner frame on the client area less 3 pixels: its black outline one pixel outside that.
        const RenderedImage painted = RenderWindowToImage(d);
        frameLeft = painted.pixel(2, painted.height() / 2);
        frameTop = painted.pixel(painted.width() / 2, 2);
        applyEnabledOnNew = IsWindowEnabled(GetDlgItem(d, 406));
        PressDrawButton(d, 402);  // no name: message 2
        SetDlgItemTextA(d, 103, "Wide");
        PressDrawButton(d, 402);
        SelectListed(d, "Wide");
        applyEnabledOnSelect = IsWindowEnabled(GetDlgItem(d, 406));
        char text[64] = "";
        GetDlgItemTextA(d, 103, text, sizeof text);
        shownName = text;
        PressDrawButton(d, 406);
        PressDrawButton(d, 2);
    });
    EXPECT_EQ(ShowDrawOptionDialog(0), IDCANCEL);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(2, 0));
    EXPECT_FALSE(applyEnabledOnNew);
    EXPECT_TRUE(applyEnabledOnSelect);
    EXPECT_EQ(shownName, "Wide");
    EXPECT_EQ(frameLeft, RGB(0, 0, 0));
    EXPECT_EQ(frameTop, RGB(0, 0, 0));
    const int32_t wide = SetOf("Wide");
    ASSERT_NE(wide, 0);
    EXPECT_EQ(bytes::load_i32(DiagramRecords(), 133), wide);
    ProcessSlots().currentDiagram.viewWindow = 0;
    DestroyWindow(view);
}

TEST(DrawOptionDialogWithoutOrganisation, ShowsTheStoreErrorAndEnds) {
    EnsureGuiForTests();
    ScriptedPresenter presenter;
    EXPECT_EQ(ShowDrawOptionDialog(0), IDCANCEL);
    ASSERT_EQ(presenter.boxes().size(), 1u);
    EXPECT_NE(presenter.boxes()[0].text.find("Data Server Error No: 13"), std::string::npos) << presenter.boxes()[0].text;
}

}  // namespace

namespace {

// The dialog's preview writes the default set's captions: the task's "name" above it and its
// durations below it, the phi's "name" above it.
TEST_F(DrawOptionSetTest, Dialog_ThePreviewWritesTheDefaultCaptions) {
    EnsureGuiForTests();
    int dark[3] = {-1, -1, -1};
    int width = 0, height = 0;
    presenter_->onDialog("DRAWOPTION", [&](HWND d) {
        HWND preview = GetDlgItem(d, 3);
        RECT area{};
        GetClientRect(preview, &area);
        width = area.right;
        height = area.bottom;
        RenderWindowToImage(preview);  // the opening effect
        InvalidateRect(preview, nullptr, FALSE);
        const RenderedImage image = RenderWindowToImage(preview);
        const int W = width, H = height, Wc = W / 10, Hr = H / 5, X0 = W - 6 * Wc;
        const int rowTop = 30 + Hr, taskBottom = rowTop + (Hr - H / 20) / 2 + H / 20;
        dark[0] = image.countDark(RECT{X0 + 2 * Wc + 2, rowTop + 2, X0 + 3 * Wc - 2, rowTop + (Hr - H / 20) / 2 - 1});
        dark[1] = image.countDark(RECT{X0 + 2 * Wc + 2, taskBottom + 1, X0 + 3 * Wc - 2, rowTop + Hr - 2});
        dark[2] = image.countDark(RECT{X0 + Wc + 2, rowTop + 2, X0 + 2 * Wc - 2, rowTop + (Hr - H / 20) / 2 - 1});
        PressDrawButton(d, 2);
    });
    ShowDrawOptionDialog(0);
    ASSERT_GT(width, 100);
    EXPECT_GT(dark[0], 0) << "task, upper";
    EXPECT_GT(dark[1], 0) << "task, lower";
    EXPECT_GT(dark[2], 0) << "phi, upper";
}

}  // namespace
