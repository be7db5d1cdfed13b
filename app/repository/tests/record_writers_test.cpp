// The record writers of the current process and the walk that carries a changed object into every
// process: an organisation of three saved processes and one new one, each showing the same task;
// the task renamed and carried into open, closed, locked and new processes, and the walk cancelled
// part way. Offsets and codes are stated as numbers.
#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/repository/element_deletion.h"
#include "app/repository/process_scans.h"
#include "app/repository/progress_window.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Posts a command to the progress window after it shows its first process name, as a click on
// Cancel would.
class CancelAfterFirstProcess {
public:
    // The hook procedure gets no pointer to its object, so active_ is set before the hook is
    // installed. There can be one such object at a time, and it sees the messages sent to windows
    // of the current thread.
    CancelAfterFirstProcess() {
        active_ = this;
        hook_ = SetWindowsHookEx(WH_CALLWNDPROC, Hook, GetModuleHandle(nullptr), GetCurrentThreadId());
    }
    // The hook is removed before active_ is cleared, so no message reaches the hook procedure on
    // behalf of an object that is going away.
    ~CancelAfterFirstProcess() {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    // A copy would remove the same hook a second time.
    CancelAfterFirstProcess(const CancelAfterFirstProcess&) = delete;
    CancelAfterFirstProcess& operator=(const CancelAfterFirstProcess&) = delete;

private:
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam) {
        CancelAfterFirstProcess* self = active_;
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The counter stands last in the condition, so it advances on text messages of the
        // progress window and nothing else. The command is posted rather than sent: it waits in
        // the queue until the walk next handles messages, as a real click would.
        if (code == 0 && self && call->message == kProgressShowText && self->shown_++ == 0)
            PostMessageA(call->hwnd, WM_COMMAND, progress_control::Cancel, 0);
        // Messages are passed on in every case, so other hooks still see them.
        return CallNextHookEx(self ? self->hook_ : 0, code, wParam, lParam);
    }
    static CancelAfterFirstProcess* active_;
    HHOOK hook_ = 0;
    int shown_ = 0;
};
CancelAfterFirstProcess* CancelAfterFirstProcess::active_ = nullptr;

// The fields get values that differ from the zero fill, so a test can tell a copied field from one
// left empty. The key is at 0, the name at 5, the unit at 241, the role at 245 and the
// abbreviation at 262. The twenty bytes from 289 count from 1 to 20, which also shows a copy that
// is shifted.
Bytes TaskRecord(int32_t key, const char* name, int32_t unit, int32_t role) {
    Bytes t(384, 0);
    bytes::store_i32(t.data(), 0, key);
    std::memcpy(t.data() + 5, name, std::strlen(name));
    std::memcpy(t.data() + 262, "TK", 2);
    bytes::store_i32(t.data(), 241, unit);
    bytes::store_i32(t.data(), 245, role);
    bytes::store_i32(t.data(), 249, 77);
    bytes::store_f32(t.data(), 257, 3.0f);
    bytes::store_u8(t.data(), 261, 1);
    bytes::store_f32(t.data(), 271, 2.0f);
    bytes::store_u8(t.data(), 275, 2);
    for (int i = 0; i < 20; ++i) t[289 + static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    return t;
}

// Every record of a table of the current process, by its key field, as stored.
std::map<int32_t, Bytes> TableImage(int32_t table, int32_t keyOffset) {
    std::map<int32_t, Bytes> image;
    // A table whose key is at offset 4 has it as index field 1, otherwise field 0 is used. Table
    // 15 is read with offset 4, tables 16, 17, 18, 21 and 62 with 0.
    const int32_t keyField = keyOffset == 4 ? 1 : 0;
    std::vector<Bytes> all;
    CopyRecordsInIndexOrder(table, keyField, all);
    // The map sorts by key, so two images can be compared whole and the last entry is the record
    // with the highest key.
    for (Bytes& r : all) image[bytes::load_i32(r.data(), static_cast<size_t>(keyOffset))] = r;
    return image;
}

std::string ElementName(const Bytes& e) {
    std::string name(reinterpret_cast<const char*>(e.data() + 12), 236);
    // The name may end in a zero byte or fill its 236 bytes. Measuring through c_str is right for
    // both, since the string adds a terminator of its own, and blanks used as padding are removed
    // afterwards.
    name.resize(std::strlen(name.c_str()));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// SetUp leaves three saved, closed processes that show kTask twice and kOtherTask once. kTask has
// a role and kOtherTask has none, which is what separates the two cases when elements are added.
// Tests open what they need and select it, because the table functions work on the current
// process.
class RecordWritersTest : public FrameFixture {
protected:
    static constexpr int32_t kTask = 5;
    static constexpr int32_t kOtherTask = 6;

    void SetUp() override {
        FrameFixture::SetUp();
        small_ = createSmallOrganisation();
        ASSERT_EQ(addOrgRecord(10, TaskRecord(kTask, "Check order", 1, 1)), 0);
        ASSERT_EQ(addOrgRecord(10, TaskRecord(kOtherTask, "File order", 2, 0)), 0);
        ids_ = {small_.processes[0].id, small_.processes[1].id};
        // A third saved process.
        const int32_t third = newProcess("Returns");
        ASSERT_NE(third, 0);
        ASSERT_EQ(SaveProcess(third, true), 0);
        ASSERT_EQ(CloseProcess(third), 0);
        ids_.push_back(third);
        // Each saved process shows the task twice and the other task once.
        for (int32_t id : ids_) {
            // The elements are added to the tables of the current process, so the process is
            // opened and selected first. It is closed again so that the tests begin with nothing
            // but closed processes.
            ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
            ASSERT_EQ(SelectCurrentProcess(id), 0);
            for (int32_t task : {kTask, kTask, kOtherTask}) {
                const int32_t element = AddElementForRepoObject(1, task);
                ASSERT_NE(element, 0);
                ASSERT_EQ(drawElementShape(element, 1), 0);
            }
            ASSERT_EQ(SaveProcess(id, true), 0);
            ASSERT_EQ(CloseProcess(id), 0);
        }
    }

    // As the dialogs write: the table indexed on its key around the write.
    static int32_t write(int32_t kind, int32_t table, const Bytes& r) {
        // The lock is released before the status is returned, so a failed write does not leave the
        // table locked.
        const int32_t field = RepoKeyField(table);
        const int32_t code = LockRepoTable(table, field);
        const int32_t status = WriteRepoRecord(kind, table, r.data());
        ReleaseRepoTable(code, table, field);
        return status;
    }
    // Unit and role are the same as in SetUp, so the name is the only thing that changes.
    void renameTask(const char* name) { updateTask(TaskRecord(kTask, name, 1, 1)); }
    // As the task dialog writes it: the table indexed on its key around the update.
    static void updateTask(const Bytes& t) { EXPECT_EQ(write(repo_write::Update, 10, t), 0); }

    // The names of the process's elements that stand for a task, by task key, read from its file
    // (opened when it is closed, and closed again).
    std::multimap<int32_t, std::string> namesIn(int32_t id) {
        // A blank slot state means that the process is closed. The state is noted before the open,
        // so that a process which the test had open stays open. The process read here becomes the
        // current one, so a test that depends on the current process has to select it again.
        const bool wasOpen = GetProcessSlotState(id) != ' ';
        if (!wasOpen) {
            EXPECT_EQ(OpenProcess(id, nullptr, false, false), 0);
        }
        EXPECT_EQ(SelectCurrentProcess(id), 0);
        std::multimap<int32_t, std::string> names;
        for (const auto& [key, e] : TableImage(15, 4)) {
            const int32_t task = bytes::load_i32(e.data(), 8);
            // Offset 8 holds the key of the object an element stands for; elements with 0 there
            // stand for no task and are left out.
            if (task != 0) names.emplace(task, ElementName(e));
        }
        if (!wasOpen) {
            EXPECT_EQ(CloseProcess(id), 0);
        }
        return names;
    }

    SmallOrganisation small_;
    std::vector<int32_t> ids_;
};

// ---- Adding the element of an object ----

TEST_F(RecordWritersTest, TaskElement_WithRole_AddsElementTaskValuesAndMainRole) {
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    // The images from before the call let the test show that exactly one record was added to each
    // table.
    const auto before18 = TableImage(18, 0);
    const auto before21 = TableImage(21, 0);
    const int32_t key = AddElementForRepoObject(1, kTask);
    ASSERT_NE(key, 0);
    const Bytes e = TableImage(15, 4).at(key);
    EXPECT_EQ(e[350], 1);
    EXPECT_EQ(bytes::load_i32(e.data(), 8), kTask);
    EXPECT_EQ(ElementName(e), "Check order");
    // The suffix counts the task's elements in the process from 00. Two exist from SetUp, so the
    // third gets 02.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data() + 248)), "02") << "the third element of the task";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data() + 277)), "TK");
    EXPECT_EQ(bytes::load_i32(e.data(), 251), 1);
    EXPECT_EQ(bytes::load_i32(e.data(), 255), 1);
    EXPECT_EQ(bytes::load_i32(e.data(), 259), 77);
    EXPECT_EQ(bytes::load_f32(e.data(), 263), 3.0f);
    EXPECT_EQ(e[267], 1);
    EXPECT_EQ(bytes::load_i32(e.data(), 268), 1);
    EXPECT_EQ(bytes::load_f32(e.data(), 360), 2.0f);
    EXPECT_EQ(e[364], 2);
    EXPECT_EQ(e[352], 1);

    auto after18 = TableImage(18, 0);
    auto after21 = TableImage(21, 0);
    ASSERT_EQ(after18.size(), before18.size() + 1);
    ASSERT_EQ(after21.size(), before21.size() + 1);
    // The new record is taken from the end of the map, which relies on new records getting a
    // higher key than those present.
    const Bytes& values = after18.rbegin()->second;
    EXPECT_EQ(bytes::load_i32(values.data(), 4), key);
    EXPECT_EQ(bytes::load_i32(values.data(), 8), kTask);
    EXPECT_EQ(bytes::load_i32(values.data(), 12), 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(values[16 + static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(bytes::load_i32(values.data(), 36), 1);
    const Bytes& role = after21.rbegin()->second;
    EXPECT_EQ(bytes::load_i32(role.data(), 4), key);
    // The role assignment refers to the element at 4 and to its task values at 8, so the values
    // record must exist and have its key before the assignment is written.
    EXPECT_EQ(bytes::load_i32(role.data(), 8), bytes::load_i32(values.data(), 0));
    EXPECT_EQ(bytes::load_i32(role.data(), 12), 1);
    EXPECT_EQ(role[16], 2);
    // A share of exactly 1.0 at 17 marks the main role, the one SetElementRole later looks for.
    // The next two values are the task's own from 271 and 275.
    EXPECT_EQ(bytes::load_f32(role.data(), 17), 1.0f);
    EXPECT_EQ(bytes::load_f32(role.data(), 21), 2.0f);
    EXPECT_EQ(role[25], 2);

    // A task without a role: the element and its task values only.
    const int32_t plain = AddElementForRepoObject(1, kOtherTask);
    ASSERT_NE(plain, 0);
    EXPECT_EQ(TableImage(18, 0).size(), after18.size() + 1);
    EXPECT_EQ(TableImage(21, 0).size(), after21.size());
    // SetUp drew kOtherTask once, so this second element gets 01.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(TableImage(15, 4).at(plain).data() + 248)), "01");
}

TEST_F(RecordWritersTest, PhiUse_GetsSuffix00AndThePhisCopies) {
    Bytes phi(122, 0);
    bytes::store_i32(phi.data(), 0, 3);
    std::memcpy(phi.data() + 4, "Invoice", 7);
    std::memcpy(phi.data() + 40, "INV", 3);
    bytes::store_i32(phi.data(), 94, 12);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    // Two uses of the same phi are added to show that their suffix does not count up: both get 00,
    // unlike the elements of a task.
    for (int i = 0; i < 2; ++i) {
        const int32_t key = AddElementForRepoObject(6, 3);
        ASSERT_NE(key, 0);
        const Bytes u = TableImage(16, 0).at(key);
        EXPECT_EQ(bytes::load_i32(u.data(), 4), 3);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.data() + 8)), "Invoice");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.data() + 44)), "00");
        EXPECT_EQ(u[47], '0');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.data() + 49)), "INV");
        // A new use starts with a count of 1 at offset 66, the count that ReleaseTable16Record
        // lowers.
        EXPECT_EQ(bytes::load_i32(u.data(), 66), 1);
        EXPECT_EQ(bytes::load_i32(u.data(), 70), 12);
    }
    EXPECT_EQ(AddElementForRepoObject(2, kTask), 0) << "a kind without a writer";
}

// A use's abbreviation is its own, typed on its phi dialog: a change of the phi (kind 1, and kind 18
// with the fields) carries the name but leaves an abbreviation the use has; a use without one shows
// the phi's.
TEST_F(RecordWritersTest, PhiChange_KeepsTheAbbreviationsOfItsUses) {
    for (const int32_t kind : {1, 18}) {
        SCOPED_TRACE(kind);
        Bytes phi(122, 0);
        bytes::store_i32(phi.data(), 0, 3);
        std::memcpy(phi.data() + 4, "Invoice", 7);
        std::memcpy(phi.data() + 40, "INV     ", 8);
        // In the first round the phi does not exist yet and is added. The second round finds it
        // named Bill and writes it back to Invoice.
        ASSERT_EQ(kind == 1 ? addOrgRecord(12, phi) : write(repo_write::Update, 12, phi), 0);
        ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
        ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
        const int32_t own = AddElementForRepoObject(6, 3);
        const int32_t blank = AddElementForRepoObject(6, 3);
        ASSERT_NE(own, 0);
        ASSERT_NE(blank, 0);
        Bytes u = TableImage(16, 0).at(own);
        std::memcpy(u.data() + 49, "OWN     ", 8);
        ASSERT_EQ(write(repo_write::Update, 16, u), 0);
        u = TableImage(16, 0).at(blank);
        // Eight blanks stand for no abbreviation, so this use is expected to take over the new one
        // of the phi, while the use with OWN keeps its text.
        std::memcpy(u.data() + 49, "        ", 8);
        ASSERT_EQ(write(repo_write::Update, 16, u), 0);

        // The name is padded to seven characters so that nothing of Invoice remains behind Bill.
        std::memcpy(phi.data() + 4, "Bill   ", 7);
        std::memcpy(phi.data() + 40, "BL      ", 8);
        ASSERT_EQ(write(repo_write::Update, 12, phi), 0);
        EXPECT_EQ(PropagateRepoObjectChange(kind, 3), 0);

        const auto uses = TableImage(16, 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(uses.at(own).data() + 8), 4), "Bill");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(uses.at(own).data() + 49)), "OWN     ");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(uses.at(blank).data() + 8), 4), "Bill");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(uses.at(blank).data() + 49)), "BL      ");
        ASSERT_EQ(CloseProcess(ids_[0]), 0);
    }
}

// Different kinds can share a code, such as 4 and 19 with 11 or 1, 3 and 14 with 2, so a kind
// cannot be found from its code.
TEST(ElementKindMapping, ItemCodesByKind) {
    const std::pair<int32_t, int32_t> cases[] = {{4, 11}, {19, 11}, {5, 10}, {6, 1}, {8, 8},
                                                 {12, 9}, {15, 27}, {1, 2}, {3, 2}, {14, 2}};
    for (const auto& [kind, code] : cases) EXPECT_EQ(ElementKindToItemCode(kind), code) << "kind " << kind;
}

// ---- Carrying a change into the processes ----

TEST_F(RecordWritersTest, RenamedTask_ReachesEveryElementOfOpenClosedAndNewProcesses) {
    // The walk gets the frame as its owner window, and the test checks that the frame accepts
    // input again afterwards.
    HWND frame = makeFrame();
    // One process open and current, the others closed; one new process shows the task too.
    ASSERT_EQ(OpenProcess(ids_[1], nullptr, true, false), 0);
    const int32_t fresh = newProcess("Fresh");
    const int32_t freshElement = AddElementForRepoObject(1, kTask);
    ASSERT_NE(freshElement, 0);
    ASSERT_EQ(drawElementShape(freshElement, 1), 0);
    // newProcess may have changed the current process, so the open one is selected again. The walk
    // has to make other processes current in turn and must return to this one at the end.
    ASSERT_EQ(SelectCurrentProcess(ids_[1]), 0);
    renameTask("Verify order");

    EXPECT_EQ(PropagateObjectChangeToAllProcesses(frame, 2, kTask), 0);
    EXPECT_EQ(CurrentProcessId(), ids_[1]);
    EXPECT_EQ(GetProcessSlotState(ids_[0]), ' ') << "a process the walk opened is closed again";
    EXPECT_TRUE(IsWindowEnabled(frame));
    for (int32_t id : {ids_[0], ids_[1], ids_[2], fresh}) {
        SCOPED_TRACE(id);
        const auto names = namesIn(id);
        auto [first, last] = names.equal_range(kTask);
        ASSERT_NE(first, last);
        for (auto it = first; it != last; ++it) EXPECT_EQ(it->second, "Verify order");
        // The other task's elements are compared as well, since a walk that matched too much would
        // rename them too.
        auto other = names.equal_range(kOtherTask);
        for (auto it = other.first; it != other.second; ++it) EXPECT_EQ(it->second, "File order");
    }
}

TEST_F(RecordWritersTest, LockedProcess_KeepsItsRecords) {
    HWND frame = makeFrame();
    // Lock the second process in the organisation's list.
    ASSERT_EQ(OpenProcess(ids_[1], nullptr, true, false), 0);
    Bytes record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(ids_[1], record.data()), 0);
    // Byte 564 of the process record is the lock. The process is open here, yet the walk has to
    // pass it by.
    record[564] = 1;
    ASSERT_EQ(WriteOpenProcessRecord(ids_[1], record.data()), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[1]), 0);
    const auto before = TableImage(15, 4);
    renameTask("Verify order");
    EXPECT_EQ(PropagateObjectChangeToAllProcesses(frame, 2, kTask), 0);
    // The walk may have changed the current process, and TableImage reads the current one, so the
    // process is selected again before the images are compared.
    ASSERT_EQ(SelectCurrentProcess(ids_[1]), 0);
    // Comparing the whole image shows that no byte of any element changed, not just that the name
    // is the old one.
    EXPECT_EQ(TableImage(15, 4), before);
    EXPECT_EQ(namesIn(ids_[0]).find(kTask)->second, "Verify order");
}

TEST_F(RecordWritersTest, CancelledWalk_LeavesEachProcessFullyChangedOrUntouched) {
    HWND frame = makeFrame();
    renameTask("Verify order");
    {
        // The block ends the hook before the results are read, so the opens and closes in namesIn
        // run without it.
        CancelAfterFirstProcess cancel;
        // 9999 is the status of a cancelled walk.
        EXPECT_EQ(PropagateObjectChangeToAllProcesses(frame, 2, kTask), 9999);
    }
    EXPECT_TRUE(IsWindowEnabled(frame));
    // The command arrives while the first process is being handled. That process is still
    // finished, so all its elements of the task have the new name, while the second and third keep
    // the old one.
    const auto changed = namesIn(ids_[0]);
    for (auto [it, end] = changed.equal_range(kTask); it != end; ++it) EXPECT_EQ(it->second, "Verify order");
    for (int32_t id : {ids_[1], ids_[2]}) {
        const auto names = namesIn(id);
        for (auto [it, end] = names.equal_range(kTask); it != end; ++it) EXPECT_EQ(it->second, "Check order");
    }
}

TEST_F(RecordWritersTest, WhereUsed_ListsTheProcessesShowingTheTask) {
    HWND frame = makeFrame();
    // Only the first process keeps elements of the other task; the new process names it only in
    // its change list.
    for (size_t i = 1; i < ids_.size(); ++i) {
        ASSERT_EQ(OpenProcess(ids_[i], nullptr, true, false), 0);
        ASSERT_EQ(SelectCurrentProcess(ids_[i]), 0);
        // The loop runs over a copy of the table, so deleting records does not disturb it.
        for (const auto& [key, e] : TableImage(15, 4)) {
            if (bytes::load_i32(e.data(), 8) == kOtherTask) {
                ASSERT_EQ(write(repo_write::Delete, 15, e), 0);
            }
        }
        ASSERT_EQ(SaveProcess(ids_[i], true), 0);
        ASSERT_EQ(CloseProcess(ids_[i]), 0);
    }
    const int32_t fresh = newProcess("Fresh");
    // The new process has no element of the task. Its entry in the change list alone must be
    // enough for it to be listed.
    AppendProcessChange(2, kOtherTask);
    // The count starts at -1 so that a call which does not set it cannot pass for a result.
    int32_t count = -1;
    HGLOBAL list = ListProcessesUsingObject(frame, 2, kOtherTask, &count);
    ASSERT_NE(list, 0);
    ASSERT_EQ(count, 2);
    // The list is a block of packed 32-bit process ids, four bytes apart, and the caller frees it.
    // The saved process comes before the new one.
    const auto* ids = static_cast<const uint8_t*>(GlobalLock(list));
    EXPECT_EQ(bytes::load_i32(ids, 0), ids_[0]);
    EXPECT_EQ(bytes::load_i32(ids, 4), fresh);
    GlobalUnlock(list);
    GlobalFree(list);
}

// A Process element that names a task as its definition counts as a use of the task, except in a
// process of kind 0 (byte 132 of its record), where such an element is a sub-process.
TEST_F(RecordWritersTest, TaskUse_ProcessElementsOfAKind0ProcessDoNotCount) {
    // The columns are the kind of the process, the kind of the element and the expected answer.
    // The last row shows that kind 0 shuts out Process elements (4) alone, while a task element
    // (1) still counts there.
    const std::tuple<const char*, uint8_t, uint8_t, int32_t> cases[] = {
        {"process element, kind 3 process", 3, 4, 1},
        {"process element, kind 0 process", 0, 4, 0},
        {"task element, kind 0 process", 0, 1, 1},
    };
    for (const auto& [name, processKind, elementKind, refers] : cases) {
        const int32_t id = newProcess(name, processKind);
        ASSERT_NE(id, 0);
        Bytes e(667, 0);
        bytes::store_i32(e.data(), 4, NextRepoKey(15));
        // Nothing but the object key at 8 ties the element to the task, so the answer depends on
        // that key and the two kinds.
        bytes::store_i32(e.data(), 8, kOtherTask);
        e[350] = elementKind;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
        EXPECT_EQ(RefersToRepoObject(2, kOtherTask), refers) << name;
        EXPECT_EQ(CloseProcess(id), 0);
    }
}

// ---- Refreshing in place and the task values ----

TEST_F(RecordWritersTest, TaskValues_ReachTheElementsTheirRolesAndTaskValues) {
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    // The unit goes from 1 to 2 and the role stays 1. The values at 271, 275 and 289 also differ
    // from those of SetUp, so every check below would fail on old data.
    Bytes t = TaskRecord(kTask, "Check order", 2, 1);
    bytes::store_f32(t.data(), 271, 5.0f);
    bytes::store_u8(t.data(), 275, 3);
    t[289] = 0xEE;
    updateTask(t);
    EXPECT_EQ(PropagateRepoObjectChange(13, kTask), 0);
    int taskElements = 0;
    for (const auto& [key, e] : TableImage(15, 4)) {
        if (bytes::load_i32(e.data(), 8) != kTask) continue;
        ++taskElements;
        EXPECT_EQ(bytes::load_i32(e.data(), 251), 2);
        EXPECT_EQ(bytes::load_f32(e.data(), 360), 5.0f);
        EXPECT_EQ(e[364], 3);
    }
    // The checks in the loop would pass if no element matched, so the number of matches is tested
    // too: SetUp drew the task twice.
    EXPECT_EQ(taskElements, 2);
    for (const auto& [key, a] : TableImage(21, 0)) {
        EXPECT_EQ(bytes::load_f32(a.data(), 21), 5.0f);
        EXPECT_EQ(a[25], 3);
    }
    int values = 0;
    for (const auto& [key, v] : TableImage(18, 0)) {
        if (bytes::load_i32(v.data(), 8) == kTask) {
            ++values;
            EXPECT_EQ(v[16], 0xEE);
        }
    }
    // Each of the two elements has its own record of task values, so two records must have been
    // changed.
    EXPECT_EQ(values, 2);
}

TEST_F(RecordWritersTest, SetElementRole_ChangesOrDeletesOnlyTheMainRole) {
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    const int32_t key = AddElementForRepoObject(1, kTask);
    Bytes e = TableImage(15, 4).at(key);
    // The assignments are read again at each call, because the test changes them between the
    // checks.
    auto rolesOf = [key] {
        std::vector<Bytes> out;
        for (const auto& [k, a] : TableImage(21, 0))
            if (bytes::load_i32(a.data(), 4) == key) out.push_back(a);
        return out;
    };
    // A share other than exactly 1.0 is not the main role.
    Bytes main = rolesOf().at(0);
    // With a share of 0.5 the assignment is not the main one, so SetElementRole returns 0 but
    // leaves it in place. Set back to 1.0, the same call deletes it.
    bytes::store_f32(main.data(), 17, 0.5f);
    ASSERT_EQ(write(repo_write::Update, 21, main), 0);
    EXPECT_EQ(SetElementRole(e.data(), 0), 0);
    ASSERT_EQ(rolesOf().size(), 1u);
    bytes::store_f32(main.data(), 17, 1.0f);
    ASSERT_EQ(write(repo_write::Update, 21, main), 0);
    EXPECT_EQ(SetElementRole(e.data(), 0), 0);
    EXPECT_TRUE(rolesOf().empty());
    // From no role to a role: a new main assignment of the role's kind byte (40).
    bytes::store_i32(e.data(), 255, 0);
    EXPECT_EQ(SetElementRole(e.data(), 1), 0);
    const auto roles = rolesOf();
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(bytes::load_i32(roles[0].data(), 12), 1);
    EXPECT_EQ(roles[0][16], 2) << "the resource Clerk is of kind 2";
    EXPECT_EQ(bytes::load_f32(roles[0].data(), 17), 1.0f);
    EXPECT_EQ(roles[0][27], 1);
}

TEST_F(RecordWritersTest, Refresh_NamesEachKindFromItsObject) {
    // A decision (39), a choice (47) and an activity group (table 6, key at 1, name at 5).
    Bytes decision(56, 0);
    bytes::store_i32(decision.data(), 0, 4);
    std::memcpy(decision.data() + 4, "Approved?", 9);
    ASSERT_EQ(addOrgRecord(39, decision), 0);
    Bytes choice(78, 0);
    bytes::store_i32(choice.data(), 0, 8);
    std::memcpy(choice.data() + 4, "Yes", 3);
    ASSERT_EQ(addOrgRecord(47, choice), 0);
    Bytes group(69, 0);
    bytes::store_i32(group.data(), 1, 9);
    std::memcpy(group.data() + 5, "Back office", 11);
    ASSERT_EQ(addOrgRecord(6, group), 0);
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    // The offset of the object key depends on the kind: 251 for a unit element, 470 for an
    // activity group and 8 for the others here. Kind 10 has a task's key at 8 but is not
    // refreshed, so its name stays as it was.
    struct Case {
        uint8_t kind;
        size_t keyOffset;
        int32_t key;
        const char* name;
    } cases[] = {{5, 251, 2, "Finance"}, {8, 8, 4, "Approved?"}, {12, 8, 8, "Yes"},
                 {15, 470, 9, "Back office"}, {2, 8, kTask, "Check order"}, {10, 8, kTask, "stale"}};
    int32_t next = 500;
    std::map<int32_t, const Case*> added;
    for (const Case& c : cases) {
        Bytes e(667, 0);
        bytes::store_i32(e.data(), 4, next);
        std::memcpy(e.data() + 12, "stale", 5);
        e[350] = c.kind;
        bytes::store_i32(e.data(), c.keyOffset, c.key);
        ASSERT_EQ(write(repo_write::Add, 15, e), 0);
        // Keys are given out from 500 in row order, so 500 is the kind 5 element, 501 the decision
        // and 503 the group, as the lookups at the end assume. The pointer stays valid because c
        // refers to the array itself.
        added[next++] = &c;
    }
    RefreshElementsFromRepository(0);
    const auto image = TableImage(15, 4);
    for (const auto& [key, c] : added) EXPECT_EQ(ElementName(image.at(key)), c->name) << "kind " << int(c->kind);
    EXPECT_EQ(GetElementObjectKey(5, 0, 500), 2);
    EXPECT_EQ(GetElementObjectKey(15, 0, 503), 9);
    EXPECT_EQ(GetElementObjectKey(8, 0, 501), 4);
    // A key without an element gives 0.
    EXPECT_EQ(GetElementObjectKey(8, 0, 999), 0);
}

// ---- Named records ----

std::string Padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

TEST_F(RecordWritersTest, NameChecks_RefuseDuplicatesAndBadNames) {
    // A task of a short name, stored as the short check pads it (35 characters).
    Bytes abbreviated = TaskRecord(7, Padded("Approve", 35).c_str(), 0, 0);
    abbreviated[4] = 10;
    // Four bytes are copied so that the terminator follows ABC and replaces what TaskRecord put
    // there.
    std::memcpy(abbreviated.data() + 262, "ABC", 4);
    ASSERT_EQ(addOrgRecord(10, abbreviated), 0);
    Bytes group(69, 0);
    group[0] = 5;
    bytes::store_i32(group.data(), 1, 9);
    std::memcpy(group.data() + 5, Padded("Back office", 35).c_str(), 35);
    ASSERT_EQ(addOrgRecord(6, group), 0);

    using Check = int32_t (*)(uint8_t*);
    // The kind is written at kindOffset and the resulting key is expected at keyOffset, as the
    // tables keep both in different places.
    struct Case {
        const char* label;
        Check check;
        size_t size;
        size_t nameOffset;
        std::string name;
        size_t kindOffset;
        uint8_t kind;
        int32_t result;
        size_t keyOffset;
        int32_t key;  // written into the record: the existing object's or a new key
    };
    const std::string name35(35, 'x');
    const Case cases[] = {
        {"unit of the same kind", AddNamedRecordTable2, 85, 4, "Sales", 56, 0, 600, 0, 1},
        {"unit named all", AddNamedRecordTable2, 85, 4, "  All ", 56, 0, 339, 0, 0},
        {"unit of blanks", AddNamedRecordTable2, 85, 4, "    ", 56, 0, 601, 0, 0},
        {"unit of 35 characters", AddNamedRecordTable2, 85, 4, name35, 56, 0, 0, 0, 3},
        {"unit of 36 characters", AddNamedRecordTable2, 85, 4, name35 + "y", 56, 0, 3, 0, 0},
        {"resource of the same kind", AddNamedRecordTable3, 218, 4, "Clerk", 40, 2, 600, 0, 1},
        {"resource of another kind", AddNamedRecordTable3, 218, 4, "Clerk", 40, 5, 4, 0, 0},
        {"short task name", AddShortNamedRecordTable10, 384, 5, "Approve", 4, 10, 600, 0, 7},
        {"abbreviation in another case", AddAbbrevRecordTable10, 384, 262, "abc", 4, 10, 600, 0, 7},
        {"abbreviation of 4 characters", AddAbbrevRecordTable10, 384, 262, "ABCD", 4, 10, 320, 0, 0},
        {"new abbreviation", AddAbbrevRecordTable10, 384, 262, "XY", 4, 10, 0, 0, 8},
        {"table-6 record of the same kind", AddNamedRecordTable6, 69, 5, "Back office", 0, 5, 600, 1, 9},
        {"table-6 record of another kind", AddNamedRecordTable6, 69, 5, "Back office", 0, 2, 0, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes r(c.size + 1, 0);
        // At most 36 bytes are copied. That lets the name of 36 characters in whole, one more than
        // is allowed.
        std::memcpy(r.data() + c.nameOffset, c.name.c_str(), std::min<size_t>(c.name.size(), 36));
        r[c.kindOffset] = c.kind;
        // On 600 the name exists and the key field receives the key of the existing object. On 0
        // the record was added and receives a new key, for example 10 for the group that follows
        // 9. The other codes leave the key at 0. A name that exists under another kind is refused
        // for a resource with 4 but accepted for table 6.
        EXPECT_EQ(c.check(r.data()), c.result);
        EXPECT_EQ(bytes::load_i32(r.data(), c.keyOffset), c.key);
    }
}

TEST(ClearTableRecordBuffer, ZeroesTheTablesRecordSize) {
    const std::pair<int32_t, size_t> cases[] = {{2, 85},  {3, 218}, {6, 69},  {10, 384}, {11, 65}, {12, 122},
                                                {15, 667}, {16, 126}, {39, 56}, {47, 78},  {45, 0}};
    for (const auto& [table, size] : cases) {
        // The buffer is filled with a byte other than 0 and is longer than the largest record, 667
        // bytes. The position of the first byte that is not 0 is therefore the number of bytes
        // cleared. For table 45 nothing is cleared and the call still returns 0.
        Bytes buffer(700, 0xCC);
        EXPECT_EQ(ClearTableRecordBuffer(table, buffer.data()), 0);
        const auto cleared = static_cast<size_t>(std::find_if(buffer.begin(), buffer.end(), [](uint8_t b) { return b != 0; }) - buffer.begin());
        EXPECT_EQ(cleared, size) << "table " << table;
    }
}

TEST_F(RecordWritersTest, ReleasePhiUse_CountsDownThenDeletesAndRecordsThePhi) {
    Bytes phi(122, 0);
    bytes::store_i32(phi.data(), 0, 3);
    std::memcpy(phi.data() + 4, "Invoice", 7);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    const int32_t kept = AddElementForRepoObject(6, 3);
    const int32_t use = AddElementForRepoObject(6, 3);
    Bytes counted = TableImage(16, 0).at(use);
    // With a count of 3 the first two releases lower it to 2 and 1, and the third deletes the
    // record.
    bytes::store_i32(counted.data(), 66, 3);
    ASSERT_EQ(write(repo_write::Update, 16, counted), 0);
    const auto before15 = TableImage(15, 4);

    EXPECT_EQ(ReleaseTable16Record(use), 0);
    EXPECT_EQ(bytes::load_i32(TableImage(16, 0).at(use).data(), 66), 2);
    // Lowering the count does not put the phi into the change list. It is entered when the use is
    // deleted, and the lookup then returns 2.
    EXPECT_EQ(IsInProcessChangeList(1, 3), 0);
    EXPECT_EQ(ReleaseTable16Record(use), 0);
    EXPECT_EQ(ReleaseTable16Record(use), 0);
    const auto uses = TableImage(16, 0);
    EXPECT_EQ(uses.count(use), 0u);
    EXPECT_EQ(uses.count(kept), 1u);
    EXPECT_EQ(IsInProcessChangeList(1, 3), 2);
    // Releasing a use concerns table 16; the elements in table 15 must come out unchanged.
    EXPECT_EQ(TableImage(15, 4), before15);
    EXPECT_EQ(ReleaseTable16Record(999), 0) << "no such use";
}

TEST_F(RecordWritersTest, DecisionChange_ReachesItsElementsAndChoiceLinks) {
    Bytes decision(56, 0);
    bytes::store_i32(decision.data(), 0, 4);
    std::memcpy(decision.data() + 4, "Approved?", 9);
    decision[48] = 2;
    ASSERT_EQ(addOrgRecord(39, decision), 0);
    // The columns are the key, the name, the percentage and the outcome. The decision element is
    // expected to take the percentage of outcome 1 at 263, here 70, and that of outcome 0 at 360,
    // here 30.
    const std::tuple<int32_t, const char*, float, uint8_t> choices[] = {{8, "Yes", 70.0f, 1}, {9, "No", 30.0f, 0}};
    for (const auto& [key, name, percentage, outcome] : choices) {
        Bytes c(78, 0);
        bytes::store_i32(c.data(), 0, key);
        std::memcpy(c.data() + 4, name, std::strlen(name));
        bytes::store_i32(c.data(), 40, 4);
        bytes::store_f32(c.data(), 45, percentage);
        c[49] = outcome;
        ASSERT_EQ(addOrgRecord(47, c), 0);
    }
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    // A two-way decision element (600), a choice element of "No" (601) and the link of "No".
    Bytes d(667, 0);
    bytes::store_i32(d.data(), 4, 600);
    bytes::store_i32(d.data(), 8, 4);
    bytes::store_i32(d.data(), 259, 2);
    d[350] = 8;
    ASSERT_EQ(write(repo_write::Add, 15, d), 0);
    Bytes c(667, 0);
    bytes::store_i32(c.data(), 4, 601);
    bytes::store_i32(c.data(), 8, 9);
    // For a choice element offset 259 holds the key of its decision, 4, while on the decision
    // element above the same field holds the number of ways.
    bytes::store_i32(c.data(), 259, 4);
    c[350] = 12;
    ASSERT_EQ(write(repo_write::Add, 15, c), 0);
    Bytes link(28, 0);
    bytes::store_i32(link.data(), 0, 9);
    bytes::store_i32(link.data(), 4, 4);
    // The link names the choice at 0, its decision at 4 and the choice element at 12. Its
    // percentage at 16 is left at 0 so that the change has something to fill in.
    bytes::store_i32(link.data(), 12, 601);
    bytes::store_i32(link.data(), 20, 1);
    ASSERT_EQ(write(repo_write::Add, 41, link), 0);

    for (int32_t kind : {14, 16}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(PropagateRepoObjectChange(kind, 4), 0);
        const auto elements = TableImage(15, 4);
        EXPECT_EQ(ElementName(elements.at(600)), "Approved?");
        EXPECT_EQ(bytes::load_f32(elements.at(600).data(), 263), 70.0f);
        EXPECT_EQ(bytes::load_f32(elements.at(600).data(), 360), 30.0f);
        EXPECT_EQ(ElementName(elements.at(601)), "No");
        // All decisions: a two-way decision's choice elements are left to its own change (14).
        EXPECT_EQ(bytes::load_f32(elements.at(601).data(), 263), kind == 14 ? 30.0f : 0.0f);
        std::vector<Bytes> links;
        CopyRecordsInIndexOrder(41, 0, links);
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(bytes::load_f32(links[0].data(), 16), 30.0f);
        // Undo for the next kind.
        Bytes stale = elements.at(601);
        bytes::store_f32(stale.data(), 263, 0.0f);
        ASSERT_EQ(write(repo_write::Update, 15, stale), 0);
        bytes::store_f32(links[0].data(), 16, 0.0f);
        ASSERT_EQ(write(repo_write::Update, 41, links[0]), 0);
    }
}

TEST_F(RecordWritersTest, ValueUpdaters_ChangeOnlyTheGivenValues) {
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    const int32_t element = AddElementForRepoObject(1, kTask);
    // The five numbers go to offsets 16, 20, 24, 28 and 32 of the record, and -1 leaves a value as
    // it is. So 44 lands at 20 and 55 at 32.
    const int32_t values[5] = {-1, 44, -1, -1, 55};
    EXPECT_EQ(UpdateTable18Record(element, values), 0);
    for (const auto& [key, v] : TableImage(18, 0)) {
        if (bytes::load_i32(v.data(), 4) != element) continue;
        EXPECT_EQ(v[16], 1) << "kept: the task's first value byte";
        EXPECT_EQ(bytes::load_i32(v.data(), 20), 44);
        EXPECT_EQ(bytes::load_i32(v.data(), 32), 55);
    }
    // The status is 70 when no record belongs to the key; the link and phi updaters below answer
    // the same.
    EXPECT_EQ(UpdateTable18Record(999, values), 70);

    Bytes link(137, 0);
    bytes::store_i32(link.data(), 0, 31);
    bytes::store_f32(link.data(), 35, 2.5f);
    link[39] = 1;
    bytes::store_i32(link.data(), 43, 6);
    bytes::store_i32(link.data(), 56, 7);
    ASSERT_EQ(write(repo_write::Add, 17, link), 0);
    Bytes keep(137, 0xFF);  // -1 everywhere, -1.0 for the lag
    bytes::store_i32(keep.data(), 0, 31);
    // Four bytes of 0xFF are -1 as an integer but not a number as a float, so the lag has to be
    // set to -1.0 separately to mean no change.
    bytes::store_f32(keep.data(), 35, -1.0f);
    EXPECT_EQ(UpdateConnectorLinkRecord(keep.data()), 0);
    EXPECT_EQ(TableImage(17, 0).at(31), link) << "a value set of -1 changes nothing";
    // Starting from the record that changes nothing, three values are set. The 6 at 43 still reads
    // as -1 in the change and must survive.
    Bytes change = keep;
    bytes::store_f32(change.data(), 35, 4.0f);
    change[39] = 2;
    bytes::store_i32(change.data(), 56, 9);
    EXPECT_EQ(UpdateConnectorLinkRecord(change.data()), 0);
    const Bytes changed = TableImage(17, 0).at(31);
    EXPECT_EQ(bytes::load_f32(changed.data(), 35), 4.0f);
    EXPECT_EQ(changed[39], 2);
    EXPECT_EQ(bytes::load_i32(changed.data(), 43), 6);
    EXPECT_EQ(bytes::load_i32(changed.data(), 56), 9);
    bytes::store_i32(change.data(), 0, 32);
    EXPECT_EQ(UpdateConnectorLinkRecord(change.data()), 70);

    Bytes phi(122, 0);
    bytes::store_i32(phi.data(), 0, 3);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    const int32_t use = AddElementForRepoObject(6, 3);
    // Apart from the key and the value at 70, the bytes stay at 0xFF, so they ask for no change.
    Bytes phiValues(126, 0xFF);
    bytes::store_i32(phiValues.data(), 0, use);
    bytes::store_i32(phiValues.data(), 70, 12);
    EXPECT_EQ(UpdatePhiUseRecord(phiValues.data()), 0);
    EXPECT_EQ(bytes::load_i32(TableImage(16, 0).at(use).data(), 70), 12);
    bytes::store_i32(phiValues.data(), 0, 999);
    EXPECT_EQ(UpdatePhiUseRecord(phiValues.data()), 70);
}

TEST_F(RecordWritersTest, PhiWithFields_UseFieldsFollowThePhisFields) {
    Bytes phi(122, 0);
    bytes::store_i32(phi.data(), 0, 3);
    std::memcpy(phi.data() + 4, "Invoice", 7);
    std::memcpy(phi.data() + 40, "INV", 3);  // byte 41 is the text's 'N'
    phi[49] = '2';                           // the phi's access byte
    bytes::store_i32(phi.data(), 94, 12);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    for (int32_t i = 0; i < 3; ++i) {
        Bytes field(24, 0);
        bytes::store_i32(field.data(), 0, 20 + i);
        // Offset 4 ties the field to phi 3. The values at 8, which are 100, 101 and 102, are what
        // the use's own field records are expected to take over.
        bytes::store_i32(field.data(), 4, 3);
        bytes::store_i32(field.data(), 8, 100 + i);
        ASSERT_EQ(addOrgRecord(65, field), 0);
    }
    ASSERT_EQ(OpenProcess(ids_[0], nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(ids_[0]), 0);
    const int32_t use = AddElementForRepoObject(6, 3);
    // The use has one field record of a stale value; the phi has three.
    Bytes stale(44, 0);
    bytes::store_i32(stale.data(), 0, 1);
    bytes::store_i32(stale.data(), 4, use);
    // The value 55 belongs to none of the phi's fields, so it has to be gone afterwards. With one
    // record against three, the change must both replace and add.
    bytes::store_i32(stale.data(), 8, 55);
    ASSERT_EQ(write(repo_write::Add, 62, stale), 0);
    EXPECT_EQ(PropagateRepoObjectChange(18, 3), 0);
    std::vector<int32_t> fields;
    // The map runs in key order, so the check also requires the use's fields to follow the order
    // of the phi's.
    for (const auto& [key, f] : TableImage(62, 0)) {
        if (bytes::load_i32(f.data(), 4) == use) fields.push_back(bytes::load_i32(f.data(), 8));
    }
    EXPECT_THAT(fields, testing::ElementsAre(100, 101, 102));
    const Bytes u = TableImage(16, 0).at(use);
    EXPECT_EQ(u[48], '2') << "the use's access byte is the phi's, not a byte of its text";
    EXPECT_EQ(bytes::load_i32(u.data(), 70), 12);
}

}  // namespace
