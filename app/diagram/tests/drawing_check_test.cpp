// The drawing check, interactive (the check command) and in save mode (before a save): what it
// finds, what it repairs and what it tells.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_passes.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kNoErrors[] = "The process has No errors";
constexpr char kUndefinedLines[] = "Lines not defined, Delete the red lines, and reconnect them ";
constexpr char kUnerased[] = "Unerased lines found, they are removed automatically, Save the process ";
constexpr char kPhantoms[] = "Phantom Tasks found , they are removed automatically, Save the process ";
constexpr char kStructures[] =
    "Some tasks haven't input or/and output structure, they are adjusted automatically, Save the process ";
constexpr char kChoices[] = "Some choices have an internal error, they are adjusted automatically, Save the process ";
constexpr char kNeedsUser[] = "Some inconsistency is found , you can run Zelt Server Validation to correct it";
constexpr char kRepairedOnSave[] = "Some inconsistency is found, it will be adjusted automatically, During this save";
constexpr char kDomainSetting[] = "An extra domain setting is found , it is adjusted automatically, Save the process";

// The deleter the repository installs, as far as the check relies on it: the record goes. It notes
// each call with the number of boxes shown by then.
struct DeletionCall {
    int32_t key, quiet, slot;
    size_t boxesShown;
};
std::vector<DeletionCall>& DeletionCalls() {
    static std::vector<DeletionCall> calls;
    return calls;
}
ScriptedPresenter* g_checkPresenter = nullptr;

int32_t DeleteElementForCheck(int32_t key, int32_t quiet, int32_t slot) {
    DeletionCalls().push_back({key, quiet, slot, g_checkPresenter ? g_checkPresenter->boxes().size() : 0});
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(15, 1, key, found) || found.empty()) return 0;
    return WriteRepoRecordLocked(repo_write::Delete, 15, found[0].data());
}

class DrawingCheckTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        DeletionCalls().clear();
        g_checkPresenter = presenter_.get();
        SetElementRecordDeleter(DeleteElementForCheck);
        if (FindDefaultStructureKey() == 0) {
            std::vector<uint8_t> structure(348, 0);
            bytes::store_i32(structure.data(), 0, 500);
            structure[40] = 4;   // a structure
            structure[121] = 2;  // the default one
            ASSERT_EQ(addOrgRecord(58, structure), 0);
        }
        fallback_ = FindDefaultStructureKey();
        ASSERT_NE(fallback_, 0);
        // The process's own structures are usable from the start.
        std::vector<uint8_t> process(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(processId_, process.data()), 0);
        bytes::store_i32(process.data(), 448, fallback_);
        bytes::store_i32(process.data(), 452, fallback_);
        ASSERT_EQ(WriteOpenProcessRecord(processId_, process.data()), 0);
    }
    void TearDown() override {
        SetElementRecordDeleter(nullptr);
        g_checkPresenter = nullptr;
        if (view_ && IsWindow(view_)) DestroyWindow(view_);
        DiagramFixture::TearDown();
    }

    // A task (or other) element with usable structures.
    void addElement(int32_t key, uint8_t kind) {
        std::vector<uint8_t> r(667, 0);
        bytes::store_i32(r.data(), 4, key);
        r[350] = kind;
        bytes::store_i32(r.data(), 379, fallback_);
        bytes::store_i32(r.data(), 404, fallback_);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 15, r.data()), 0);
    }
    static std::vector<uint8_t> elementRecord(int32_t key) {
        std::vector<std::vector<uint8_t>> found;
        if (!FindRecordsLocked(15, 1, key, found) || found.empty()) return {};
        return found[0];
    }
    static void addDomainSetting(int32_t key, int32_t element) {
        std::vector<uint8_t> r(70, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, element);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 94, r.data()), 0);
    }
    static std::vector<int32_t> domainSettingKeys() {
        std::vector<int32_t> keys;
        WalkTableInIndexOrder(94, 0, [&keys](const uint8_t* r) { keys.push_back(bytes::load_i32(r, 0)); });
        return keys;
    }
    HWND openView() {
        RegisterDiagramEditorClasses();
        view_ = CreateWindowExA(0, "draw_Class", "", WS_OVERLAPPED, 0, 0, 400, 300, 0, 0, 0, nullptr);
        SetWindowLongA(view_, 0, processId_);
        CurrentDiagram().viewWindow = view_;
        return view_;
    }

    int32_t fallback_ = 0;
    HWND view_ = 0;
};

TEST_F(DrawingCheckTest, CleanProcess_Interactive_SaysNoErrorsWithTheExclamationIcon) {
    addElement(1, 1);
    draw({}, {{1, 10, 10, 60, 50, 1, 1}});
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, kNoErrors);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
    EXPECT_EQ(presenter_->boxes()[0].style & 0xF0u, static_cast<UINT>(MB_ICONEXCLAMATION));
    // Saving a clean process says nothing.
    presenter_->clear();
    EXPECT_EQ(CheckDrawingConsistency(0, 1), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(DrawingCheckTest, ConnectorWithoutLink_BetweenDefinedShapes_TurnsRedAndIsTold) {
    addElement(1, 1);
    addElement(2, 1);
    const std::vector<int32_t> at = draw({{7, 60, 30, 110, 30, 0, 10}, {7, 160, 30, 210, 30, 0, 11}},
                                         {{1, 10, 10, 60, 50, 1, 1}, {1, 110, 10, 160, 50, 2, 2}, {1, 210, 10, 260, 50, 0, 3}});
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kUndefinedLines});
    EXPECT_EQ(element(at[0])[22], 1);  // between two defined shapes
    EXPECT_EQ(element(at[1])[22], 0);  // its target has no object
    EXPECT_TRUE(link(1).empty());

    // Before a save it needs the user: summed up, and nothing further is examined.
    presenter_->clear();
    EXPECT_EQ(CheckDrawingConsistency(0, 1), 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kNeedsUser});
}

TEST_F(DrawingCheckTest, DeletedRecord_RemovedInteractively_LeftForTheUserOnSave) {
    addElement(1, 1);
    draw({}, {{1, 10, 10, 60, 50, 1, 1}, {1, 110, 10, 160, 50, 0, 2}});
    setByte(36, 21, 100);
    EXPECT_EQ(CheckDrawingConsistency(0, 1), 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kNeedsUser});
    EXPECT_EQ(elementCount(), 37);

    presenter_->clear();
    openView();
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kUnerased});
    EXPECT_EQ(elementCount(), 36);
    EXPECT_EQ(IsDialogChanged(view_), 1);
}

TEST_F(DrawingCheckTest, PhantomElements_AreDeleted_ExternalProcessesMatchTheirEntityShapes) {
    addElement(1, 1);
    addElement(3, 1);  // its shape was removed
    addElement(4, 3);  // an external process, drawn as an External Entity
    draw({}, {{1, 10, 10, 60, 50, 1, 1}, {5, 110, 10, 160, 50, 4, 2}});
    EXPECT_EQ(FindShapeOfObject(3, 4), 36);
    EXPECT_EQ(FindShapeOfObject(1, 3), 0);

    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kPhantoms});
    ASSERT_EQ(DeletionCalls().size(), 1u);
    EXPECT_EQ(DeletionCalls()[0].key, 3);
    EXPECT_EQ(DeletionCalls()[0].quiet, 1);
    EXPECT_TRUE(elementRecord(3).empty());
    EXPECT_FALSE(elementRecord(4).empty());
}

TEST_F(DrawingCheckTest, PhantomOnSave_IsSummedUpBeforeItIsDeleted) {
    addElement(1, 1);
    addElement(3, 1);
    draw({}, {{1, 10, 10, 60, 50, 1, 1}});
    EXPECT_EQ(CheckDrawingConsistency(0, 1), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kRepairedOnSave});
    ASSERT_EQ(DeletionCalls().size(), 1u);
    EXPECT_EQ(DeletionCalls()[0].boxesShown, 1u);
    EXPECT_TRUE(elementRecord(3).empty());
}

TEST_F(DrawingCheckTest, MissingStructures_TakeTheFallbackStructure) {
    ASSERT_NE(fallback_, 0);
    addElement(1, 1);
    {
        std::vector<uint8_t> task = elementRecord(1);
        bytes::store_i32(task.data(), 379, 0);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, task.data()), 0);
    }
    draw({}, {{1, 10, 10, 60, 50, 1, 1}});
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kStructures});
    EXPECT_EQ(bytes::load_i32(elementRecord(1).data(), 379), fallback_);

    // On save the same repair is summed up with the others.
    std::vector<uint8_t> process(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(processId_, process.data()), 0);
    bytes::store_i32(process.data(), 452, 0);
    ASSERT_EQ(WriteOpenProcessRecord(processId_, process.data()), 0);
    presenter_->clear();
    EXPECT_EQ(CheckDrawingConsistency(0, 1), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kRepairedOnSave});
    ASSERT_EQ(ReadOpenProcessRecord(processId_, process.data()), 0);
    EXPECT_EQ(bytes::load_i32(process.data(), 452), fallback_);
}

TEST_F(DrawingCheckTest, DomainSettings_OnePerTaskOneWithoutElementNoneForOthers) {
    addElement(1, 1);
    addElement(2, 8);
    draw({}, {{1, 10, 10, 60, 50, 1, 1}, {8, 110, 10, 160, 50, 2, 2}});
    addDomainSetting(1, 1);
    addDomainSetting(2, 1);  // a second one for the task
    addDomainSetting(3, 2);  // a decision has none
    addDomainSetting(4, 0);
    addDomainSetting(5, 0);  // a second one without element
    addDomainSetting(6, 9);  // an element that is gone
    EXPECT_EQ(FindStrayDomainSetting(), 2);
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kDomainSetting});
    EXPECT_EQ(domainSettingKeys(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(FindStrayDomainSetting(), 0);
    EXPECT_EQ(TrimElementDomainSettings(1, 1), 0);
}

TEST_F(DrawingCheckTest, ChoiceWithAStaleDecision_IsRepairedWithItsDecisionLinks) {
    addElement(10, 8);
    addElement(11, 12);
    std::vector<uint8_t> use(28, 0);
    bytes::store_i32(use.data(), 0, 5);    // choice definition
    bytes::store_i32(use.data(), 8, 77);   // the stale decision
    bytes::store_i32(use.data(), 12, 11);  // the Choice element
    bytes::store_i32(use.data(), 20, 1);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 41, use.data()), 0);
    ASSERT_EQ(addLinkRecord(1, 10, 11), 0);
    draw({{7, 60, 30, 110, 30, 1, 20}}, {{8, 10, 10, 60, 50, 10, 1}, {12, 110, 10, 160, 50, 11, 2}});
    EXPECT_EQ(RepairChoiceDecisionKeys(), 1);
    EXPECT_EQ(bytes::load_i32(elementRecord(11).data(), 384), 10);
    std::vector<std::vector<uint8_t>> uses;
    ASSERT_TRUE(FindRecordsLocked(41, 3, 11, uses));
    ASSERT_EQ(uses.size(), 1u);
    std::vector<uint8_t>& repaired = uses[0];
    EXPECT_EQ(bytes::load_i32(repaired.data(), 8), 10);
    EXPECT_EQ(RepairChoiceDecisionKeys(), 0);

    bytes::store_i32(repaired.data(), 8, 77);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 41, repaired.data()), 0);
    std::vector<uint8_t> choice = elementRecord(11);
    bytes::store_i32(choice.data(), 384, 0);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, choice.data()), 0);
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kChoices});
}

// A choice whose drawing says nothing of its decision (no shape, or a shape no connector enters)
// keeps the decision it holds; the check a save runs leaves it alone and says nothing.
TEST_F(DrawingCheckTest, ChoiceTheDrawingSaysNothingOf_KeepsItsDecision) {
    struct Case {
        const char* what;
        bool drawn;
    };
    for (const Case& c : {Case{"not drawn", false}, Case{"drawn, nothing entering", true}}) {
        SCOPED_TRACE(c.what);
        for (int32_t key : {10, 11}) {
            std::vector<uint8_t> old = elementRecord(key);
            if (!old.empty()) { ASSERT_EQ(WriteRepoRecordLocked(repo_write::Delete, 15, old.data()), 0); }
        }
        addElement(10, 8);
        addElement(11, 12);
        std::vector<uint8_t> choice = elementRecord(11);
        bytes::store_i32(choice.data(), 384, 10);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, choice.data()), 0);
        if (c.drawn)
            draw({}, {{8, 10, 10, 60, 50, 10, 1}, {12, 110, 10, 160, 50, 11, 2}});
        else
            draw({}, {{8, 10, 10, 60, 50, 10, 1}});
        EXPECT_EQ(RepairChoiceDecisionKeys(), 0);
        EXPECT_EQ(bytes::load_i32(elementRecord(11).data(), 384), 10);
    }
    // The check a save runs says nothing and keeps the field.
    presenter_->clear();
    EXPECT_EQ(CheckDrawingConsistency(0, 1), 0);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(bytes::load_i32(elementRecord(11).data(), 384), 10);
}

// Without a default structure to fall back on, a task keeps its structure keys and nothing is said
// to be adjusted.
TEST_F(DiagramFixture, DrawingCheck_WithoutAFallbackStructure_LeavesTheKeys) {
    ASSERT_EQ(FindDefaultStructureKey(), 0);
    std::vector<uint8_t> task(667, 0);
    bytes::store_i32(task.data(), 4, 1);
    task[350] = 1;
    bytes::store_i32(task.data(), 379, 58);  // names no data field
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 15, task.data()), 0);
    draw({}, {{1, 10, 10, 60, 50, 1, 1}});
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kNoErrors});
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(15, 1, 1, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(bytes::load_i32(found[0].data(), 379), 58);
}

// The passes that save every process of the organisation keep the check's findings to themselves.
class DrawingCheckPassTest : public OrganisationFixture {};

TEST_F(DrawingCheckPassTest, PassOverEveryProcess_SavesWithoutTellingWhatTheCheckFound) {
    createSmallOrganisation();
    int32_t worked = 0;
    bool running = true;
    ForEachClosedProcess([&] {
        running = running && IsProcessPassRunning();
        ++worked;
        std::vector<uint8_t> phantom(667, 0);
        bytes::store_i32(phantom.data(), 4, 90);
        phantom[350] = 1;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 15, phantom.data()), 0);
    });
    EXPECT_EQ(worked, 2);
    EXPECT_TRUE(running);
    EXPECT_FALSE(IsProcessPassRunning());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
}

}  // namespace
