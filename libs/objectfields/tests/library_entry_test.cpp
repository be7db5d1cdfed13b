// The exports of the object-fields library: the three control classes come and go with the call
// that registered them, the dialog codes reach their runners, the host window of a call is kept
// apart from the settings window, and the job-reference check asks the tables in its order.
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/repository.h"
#include "libs/objectfields/notes_form.h"
#include "libs/objectfields/objectfields.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Serves both as the list to look up and as the list to clean up between cases.
const char* const kClassNames[] = {"FFormClass", "NFormClass", "FFieldTree"};

// The library's classes that exist now, with their registration data.
std::map<std::string, WNDCLASSA> RegisteredClasses() {
    std::map<std::string, WNDCLASSA> classes;
    for (const char* name : kClassNames) {
        WNDCLASSA info;
        if (GetClassInfoA(GetModuleHandleA("Fields"), name, &info)) classes[name] = info;
    }
    return classes;
}

// The map hands its names out in alphabetical order, so expected lists have to be written as
// FFieldTree, FFormClass, NFormClass.
std::vector<std::string> Names(const std::map<std::string, WNDCLASSA>& classes) {
    std::vector<std::string> names;
    for (const auto& entry : classes) names.push_back(entry.first);
    return names;
}

// Records which classes exist while the call's dialog shows its box.
class ClassWatchingPresenter : public ScriptedPresenter {
public:
    int messageBox(const MessageBoxRequest& request) override {
        during = RegisteredClasses();
        return ScriptedPresenter::messageBox(request);
    }
    std::map<std::string, WNDCLASSA> during;
};

LRESULT OtherClassProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Puts a class in place as if someone else had registered it. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void RegisterBeforehand(const char* name) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = OtherClassProc;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClassA(&wc), 0);
}

using FieldsEntryTest = FieldsFixture;

TEST_F(FieldsEntryTest, Classes_ComeAndGoWithTheCallThatRegisteredThem) {
    struct Case {
        const char* what;
        std::vector<const char*> before;
        int32_t code;
        std::vector<std::string> during;  // empty: no dialog runs
        std::vector<std::string> after;
        int32_t answer;
        int32_t objectId = 0;  // 16 with code 11: a code list without a dialog of its own
    };
    // FFormClass decides whether anything is registered: if it exists, the call leaves the classes
    // alone. Otherwise the call removes what it added, so an FFieldTree that was there before
    // survives while the other two go. With NFormClass taken, the answer is 0, no box appears, and
    // the FFormClass registered before the failure remains.
    const Case cases[] = {
        {"none registered", {}, 11, {"FFieldTree", "FFormClass", "NFormClass"}, {}, 1, 16},
        {"the form class registered: nothing is registered or removed", {"FFormClass"}, 11, {"FFormClass"},
         {"FFormClass"}, 1, 16},
        {"only the field tree registered: it stays", {"FFieldTree"}, 11, {"FFieldTree", "FFormClass", "NFormClass"},
         {"FFieldTree"}, 1, 16},
        {"code 2 runs nothing", {}, 2, {}, {}, 1},
        {"code 44 runs nothing", {}, 44, {}, {}, 1},
        {"code -1 runs nothing", {}, -1, {}, {}, 1},
        {"the notes form taken: the call stops, the form class stays", {"NFormClass"}, 11, {},
         {"FFormClass", "NFormClass"}, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : c.before) RegisterBeforehand(name);
        // A new presenter for each case, so the box count and the snapshot cover one call only.
        ClassWatchingPresenter watcher;
        EXPECT_EQ(callFields(c.code, c.objectId), c.answer);
        if (c.during.empty()) {
            EXPECT_TRUE(watcher.boxes().empty());
        } else {
            ASSERT_EQ(watcher.boxes().size(), 1u);
            EXPECT_EQ(Names(watcher.during), c.during);
        }
        EXPECT_EQ(Names(RegisteredClasses()), c.after);
        // Clears whatever the case left, such as the two classes of the last row; for a name that
        // is not registered the call merely fails, and the result is ignored.
        for (const char* name : kClassNames) UnregisterClassA(name, 0);
    }
}

TEST_F(FieldsEntryTest, Classes_HaveTheSettingsOfTheTemplatesControls) {
    HostServiceClient host;
    host.setHostWindow(host_);
    // Asks the host for the tree procedure with kind 2, to compare it below with the one the
    // library put in its class.
    const auto fieldTree = reinterpret_cast<WNDPROC>(ResolveAddressToken(host.RequestGetHostCallback(2)));
    ASSERT_NE(fieldTree, nullptr);
    ClassWatchingPresenter watcher;
    callFields(11, 16);
    // Has to stop the test on failure: the lookups by name further down would otherwise insert
    // empty entries for missing classes.
    ASSERT_EQ(watcher.during.size(), 3u);
    for (const auto& [name, info] : watcher.during) {
        SCOPED_TRACE(name);
        EXPECT_EQ(info.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
        EXPECT_EQ(info.cbClsExtra, 0);
        EXPECT_EQ(info.cbWndExtra, 4);
        EXPECT_EQ(info.hInstance, GetModuleHandleA("Fields"));
        EXPECT_EQ(info.hIcon, 0u);
        // The system arrow and the stock brush are shared objects, so asking for them again gives
        // the same handles and they can be compared directly.
        EXPECT_EQ(info.hCursor, LoadCursorA(0, IDC_ARROW));
        EXPECT_EQ(info.hbrBackground, GetStockObject(LTGRAY_BRUSH));
        EXPECT_EQ(info.lpszMenuName, nullptr);
    }
    EXPECT_EQ(watcher.during["FFieldTree"].lpfnWndProc, fieldTree);
    EXPECT_EQ(watcher.during["NFormClass"].lpfnWndProc, &NFormWndProc);
}

// A host window of the test's own that answers the two window procedures.
struct RecordedHost {
    std::vector<int32_t> callbackKinds;
    std::vector<UINT> messages;
};
RecordedHost& Recorded() {
    static RecordedHost recorded;
    return recorded;
}
// The two procedures behave alike; only their addresses matter, as they show which answer ended up
// in which class.
LRESULT GridProcOfTheTest(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT TreeProcOfTheTest(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Messages below 2024 go to the default procedure, without which creating the window would fail,
// as WM_NCCREATE must not return 0. Higher ones are recorded and answered with 0. For 2046 the
// kind is read at offset 4 of the caller's block and a token for the procedure is written back at
// offset 0; kind 1 gives the grid, other kinds the tree.
LRESULT RecordingHostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m < 2024) return DefWindowProcA(w, m, wp, lp);
    Recorded().messages.push_back(m);
    auto* block = reinterpret_cast<uint8_t*>(lp);
    if (m == 2046) {
        const int32_t kind = bytes::load_i32(block, 4);
        Recorded().callbackKinds.push_back(kind);
        const void* procedure = kind == 1 ? reinterpret_cast<const void*>(GridProcOfTheTest)
                                          : reinterpret_cast<const void*>(TreeProcOfTheTest);
        bytes::store_u32(block, 0, MakeAddressToken(procedure));
    }
    return 0;
}

TEST_F(FieldsEntryTest, Call_AsksTheCallsHostForGridThenTree_AndKeepsTheSettingsWindow) {
    Recorded() = RecordedHost{};
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingHostProc;
    wc.lpszClassName = "RecordingHost";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND other = CreateWindowExA(0, "RecordingHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ClassWatchingPresenter watcher;
    int32_t result = 0;
    // The call gets the recording window as its host while the settings window is still host_, so
    // the checks below can tell the two apart.
    _Call_fields(frame_, other, 11, 16, 0, 0, nullptr, 0, nullptr, nullptr, &result);
    EXPECT_EQ(Recorded().callbackKinds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(watcher.during["FFormClass"].lpfnWndProc, &GridProcOfTheTest);
    EXPECT_EQ(watcher.during["FFieldTree"].lpfnWndProc, &TreeProcOfTheTest);
    EXPECT_EQ(FieldsHostWindow(), host_);  // the settings window stays what start-up gave
    // Only this export moves the settings window; it returns the window it was given.
    EXPECT_EQ(SetCommWndFields(other), other);
    EXPECT_EQ(FieldsHostWindow(), other);
}

TEST_F(FieldsEntryTest, DialogCodes_ReachTheirDialogs) {
    struct Case {
        int32_t code;
        int32_t objectId;
        int32_t kind;
        const char* dialog;
    };
    const Case cases[] = {
        {11, 16, 0, "Code List"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Drops earlier boxes, so that index 0 below is the box of this case.
        presenter_->clear();
        callFields(c.code, c.objectId, c.kind);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, std::string("The dialog \"") + c.dialog + "\" is not available in this version.");
        EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
        EXPECT_EQ(presenter_->boxes()[0].style, 0x40u);  // OK with the information icon
        EXPECT_EQ(presenter_->boxes()[0].owner, frame_);
        EXPECT_EQ(result_, 0);
    }
}

TEST_F(FieldsEntryTest, ProcedureObjectDelete_NotDone_SaysSo) {
    // Set to 0 first, so the 1 below must come from the call.
    result_ = 0;
    callFields(20, 12);
    EXPECT_EQ(result_, 1);
}

// ---- Job references ----

class JobReferenceTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        namespace unit = records::org_unit_table;
        namespace task = records::task_table;
        namespace alloc = records::resource_allocation_table;
        namespace auth = records::authorization_table;
        namespace emp = records::employee_table;
        namespace role = records::employee_role_table;
        records::RecordBuffer u(unit::size), t1(task::size), t2(task::size), a(alloc::size), z(auth::size),
            e(emp::size), r(role::size);
        u.set(unit::key, 20);
        u.set(unit::name, "Dispatch");
        u.set(unit::resource, 20);
        addRecord(2, u);
        t1.set(task::key, 20);
        t1.set(task::role, 20);  // both a unit and a task refer to 20
        addRecord(10, t1);
        t2.set(task::key, 21);
        t2.set(task::role, 21);
        addRecord(10, t2);
        a.set(alloc::key, 22);
        a.set(alloc::resource, 22);
        addRecord(4, a);
        z.set(auth::key, 23);
        z.set(auth::role, 23);
        addRecord(28, z);
        e.set(emp::key, 24);
        // Key 24 is used as an employee's main role, while 25 below is used through the
        // employee-role table; both lead to message 170.
        e.set(emp::main_role, 24);
        addRecord(26, e);
        r.set(role::key, 25);
        r.set(role::employee, small_org::jdoe);
        r.set(role::role, 25);
        addRecord(27, r);
    }
};

TEST_F(JobReferenceTest, FindJobReference_FirstTableThatRefersToTheKey) {
    struct Case {
        int32_t key;
        int32_t message;
    };
    // Key 20 is referred to by a unit and a task, and 194 shows that units are asked first. Keys
    // 21 to 23 reach the task, allocation and authorization messages. Keys 24, 25 and the clerk
    // role all give 170, and 0 means that no reference was found, as for 26.
    const Case cases[] = {{20, 194}, {21, 195}, {22, 196}, {23, 197}, {24, 170}, {25, 170},
                          {small_org::clerk, 170}, {small_org::mail, 0}, {26, 0}};
    for (const Case& c : cases) EXPECT_EQ(_Call_Check_job_related(host_, c.key), c.message) << c.key;
    EXPECT_TRUE(presenter_->boxes().empty());
}

// Key 26 has no reference, as the test above shows with its 0, so the 194 here comes from the
// failed opening of the units table and not from a match. An unreadable table thus blocks a
// deletion instead of allowing it.
TEST_F(JobReferenceTest, FindJobReference_UnopenableTable_CountsAsUsed) {
    // The units table gone from memory, and its file with it: the host cannot open it.
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 2, 0, 0, nullptr).status, 0);
    // The file can go only after the table is closed; with both gone, the host has nothing to read
    // the units from.
    ASSERT_EQ(std::remove(orgFile("TEST.ORG").c_str()), 0);
    EXPECT_EQ(_Call_Check_job_related(host_, 26), 194);
    EXPECT_EQ(presenter_->boxes().size(), 1u);  // the host's own error
}

TEST_F(JobReferenceTest, FindJobReference_WithoutHostWindow_CountsAsUsed) {
    // Without a window no table can be asked, and the answer is again the message of the first
    // table, 194.
    EXPECT_EQ(_Call_Check_job_related(0, 26), 194);
}

// Ties the numbers returned by the job-reference check to the sentences the user reads, by showing
// each one through the host's catalogue.
TEST_F(JobReferenceTest, ReferenceMessages_HaveTheirCatalogueTexts) {
    struct Case {
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {170, "This item is still assigned to an employee and cannot be deleted."},
        {194, "This item is still used by an organization unit and cannot be deleted."},
        {195, "This item is still used by a task and cannot be deleted."},
        {196, "This item is still part of a resource allocation and cannot be deleted."},
        {197, "This item is still used in an authorization and cannot be deleted."},
    };
    HostServiceClient host;
    host.setHostWindow(host_);
    for (const Case& c : cases) {
        presenter_->clear();
        host.RequestShowCatalogError(frame_, c.number, 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.text) << c.number;
    }
}

}  // namespace
