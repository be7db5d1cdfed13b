// Smaller organisation services: date and time pictures, attachments shown by name, the notes
// dialog, sub-processes of a process, and the services this version does not offer.
#include "app/orgdialogs/org_services.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace on = object_notes;

class OrgServicesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        SetSystemDefaultLCIDForTests(0x0409);
        createOrganisation();
    }
};

TEST_F(OrgServicesTest, GetDateFormatPicture_ReplacesSeparatorsAndFallsBackToTheFirst) {
    char picture[80];
    GetDateFormatPicture(0, 1, '.', picture, 0);
    EXPECT_STREQ(picture, "M.d.yyyy");
    GetDateFormatPicture(99, 1, '-', picture, 0);
    EXPECT_STREQ(picture, "M-d-yyyy");
    GetDateFormatPicture(0, 1, static_cast<char>(0x80 | '.'), picture, 0);
    EXPECT_STREQ(picture, "M/d/yyyy");
}

TEST_F(OrgServicesTest, FormatDateAndTime_WithPictures) {
    SYSTEMTIME date;
    date.wYear = 2024;
    date.wMonth = 3;
    date.wDay = 9;
    char text[200];
    FormatDateByLocale(date, text, "yyyy-MM-dd", 1, 1);
    EXPECT_STREQ(text, "2024-03-09");
    SYSTEMTIME time;
    time.wHour = 14;
    time.wMinute = 5;
    time.wSecond = 7;
    char picture[80];
    FormatTimeWithPicture(time, 99, '.', text);  // beyond the list: the first picture
    EXPECT_NE(std::string(text).find("05.07"), std::string::npos) << text;
    (void)picture;
}

// The modeller is started from the program folder under the name it is built with there.
TEST_F(OrgServicesTest, TheUmlModellerIsTheProgramBesideThisOne) {
    std::string program = UmlModellerProgram();
    std::replace(program.begin(), program.end(), '\\', '/');
    EXPECT_EQ(std::filesystem::path(program).filename(), "classora");
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
}

TEST_F(OrgServicesTest, ShowAttachmentName_ShowsThePathOrNothing) {
    namespace at = records::attachment_table;
    records::RecordBuffer r(at::size);
    r.set(at::key, 4);
    r.set(at::text, "C:\\docs\\plan.doc");
    ASSERT_EQ(addOrgRecord(44, r.bytes()), 0);
    DialogItem items[] = {{700, "Edit", "old"}};
    DialogTemplate t;
    t.caption = "host";
    t.items = items;
    t.count = 1;
    HWND dialog = CreateDialogIndirectParamA(0, &t, 0, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, 0u);
    char text[300];
    ShowAttachmentName(dialog, 4, 700);
    GetDlgItemTextA(dialog, 700, text, sizeof text);
    EXPECT_STREQ(text, "C:\\docs\\plan.doc");
    ShowAttachmentName(dialog, 5, 700);
    GetDlgItemTextA(dialog, 700, text, sizeof text);
    EXPECT_STREQ(text, "");
    DestroyWindow(dialog);
}

TEST_F(OrgServicesTest, ShowNotesDialog_OkPutsTheEditedTextIntoTheRecord) {
    std::vector<uint8_t> record(300, 0);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "edited notes");
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    EXPECT_EQ(ShowNotesDialog(0, record.data()), 1);
    HGLOBAL text = bytes::load_u32(record.data(), on::kTextHandle);
    ASSERT_NE(text, 0u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "<Notes><Note-1>edited notes</Note-1></Notes>");
    GlobalUnlock(text);
    EXPECT_NE(bytes::load_i32(record.data(), on::kTextLength), 0);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "thrown away");
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowNotesDialogPlain(0, record.data()), 0);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(bytes::load_u32(record.data(), on::kTextHandle))),
                 "<Notes><Note-1>edited notes</Note-1></Notes>");
    GlobalUnlock(bytes::load_u32(record.data(), on::kTextHandle));
    FreeObjectNotes(record.data());
}

TEST_F(OrgServicesTest, SubProcesses_FoundAndRecursionDetected) {
    const int32_t a = newProcess("A");
    const int32_t b = newProcess("B");
    auto addSub = [](int32_t key, int32_t process) {
        namespace er = records::element_record;
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, 4);
        r.set(er::process, process);
        return RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status;
    };
    ASSERT_EQ(SelectCurrentProcess(a), 0);
    EXPECT_FALSE(ProcessHasSubOrExternalProcesses(a));
    ASSERT_EQ(addSub(1, b), 0);
    EXPECT_TRUE(ProcessHasSubOrExternalProcesses(a));
    EXPECT_EQ(CheckProcessNesting(a), 0);
    ASSERT_EQ(SelectCurrentProcess(b), 0);
    ASSERT_EQ(addSub(1, a), 0);
    EXPECT_EQ(CheckProcessNesting(a), 1);
    EXPECT_EQ(CurrentProcessId(), b);  // the current process stays current
}

// Sub-process elements (kind 4, the process at byte 273) of open processes.
class NestingCheckTest : public OrgServicesTest {
protected:
    static void addSubs(int32_t process, const std::vector<int32_t>& subs) {
        namespace er = records::element_record;
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        int32_t key = 1;
        for (int32_t sub : subs) {
            records::RecordBuffer r(er::size);
            r.set(er::key, key++);
            r.set(er::kind, 4);
            bytes::store_i32(r.data(), 273, sub);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
        }
    }
};

TEST_F(NestingCheckTest, LoopsFailAndDiamondsPass) {
    const int32_t a = newProcess("A"), b = newProcess("B"), c = newProcess("C"), d = newProcess("D");
    const int32_t e = newProcess("E"), f = newProcess("F"), g = newProcess("G");
    addSubs(a, {b, c});
    addSubs(b, {d});
    addSubs(c, {d});
    addSubs(e, {e});
    addSubs(f, {g});
    addSubs(g, {f});
    ASSERT_EQ(SelectCurrentProcess(c), 0);
    const int32_t open = ProcessSlots().openCount;
    const struct {
        int32_t process;
        int32_t nested;
    } cases[] = {{a, 0}, {d, 0}, {e, 1}, {f, 1}, {g, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.process);
        EXPECT_EQ(CheckProcessNesting(k.process), k.nested);
        EXPECT_EQ(CurrentProcessId(), c);
        EXPECT_EQ(ProcessSlots().openCount, open);
    }
}

// A search that fails gives no verdict: the check fails even after an earlier sibling passed.
TEST_F(NestingCheckTest, AFailingSearchFailsTheCheck) {
    const int32_t a = newProcess("A"), b = newProcess("B");
    static int32_t failing = 0;
    failing = newProcess("C");
    addSubs(a, {b, failing});
    addSubs(b, {});
    addSubs(failing, {});
    static RepoServerEntryFn real = nullptr;
    real = SetRepoServerEntry([](const RepoRequest& q, RepoReply& r) {
        if (q.operation == repo_op::FindAll && q.table == 15 && CurrentProcessId() == failing) {
            r.status = repo_status::NoMemory;
            return;
        }
        real(q, r);
    });
    EXPECT_EQ(CheckProcessNesting(a), 1);
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(CheckProcessNesting(a), 0);
}
