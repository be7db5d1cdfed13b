// The "Documentation Report" dialog: which processes it lists, Create with the re-create question,
// and the current process afterwards.
#include "app/printing/documentation/calc_doc_dialog.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CalcDocDialogTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        org_ = createSmallOrganisation();
    }
    // A new open process of the kind with a file name, so that its side files have names.
    int32_t namedProcess(const std::string& name, uint8_t kind, const std::string& file) {
        const int32_t id = newProcess(name, kind);
        std::vector<uint8_t> p(734);
        EXPECT_EQ(ReadOpenProcessRecord(id, p.data()), 0);
        std::memcpy(p.data() + 4, file.c_str(), file.size() + 1);
        EXPECT_EQ(WriteOpenProcessRecord(id, p.data()), 0);
        return id;
    }
    // Drives the dialog: records the list, selects the rows whose item data is in `ids`, presses
    // the buttons in turn.
    void drive(std::vector<int32_t> ids, std::vector<int> buttons, bool notesOnly = false) {
        presenter_->onDialog("CALCDOC", [this, ids, buttons, notesOnly](HWND d) {
            HWND list = GetDlgItem(d, calc_doc::kProcessList);
            char caption[64] = {};
            GetWindowTextA(d, caption, sizeof caption);
            caption_ = (GetWindowLongA(d, GWL_STYLE) & WS_CAPTION) == WS_CAPTION ? caption : "(no caption bar)";
            listed_.clear();
            selected_.clear();
            const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char name[240] = {};
                SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
                listed_.push_back(name);
                if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) selected_.push_back(name);
                SendMessageA(list, LB_SETSEL, FALSE, i);
                const auto id = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
                for (int32_t wanted : ids)
                    if (wanted == id) SendMessageA(list, LB_SETSEL, TRUE, i);
            }
            if (notesOnly) SendMessageA(GetDlgItem(d, calc_doc::kNotesOnly), BM_SETCHECK, BST_CHECKED, 0);
            for (int button : buttons) SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(button), 0);
        });
    }
    SmallOrganisation org_;
    std::string caption_;
    std::vector<std::string> listed_;
    std::vector<std::string> selected_;
};

TEST_F(CalcDocDialogTest, StandardProcessesAndDesignFlowsAreListedOnce) {
    ASSERT_EQ(OpenProcess(org_.processes[0].id, nullptr, false, false), 0);
    const int32_t flow = newProcess("Design Flow", 4);
    newProcess("Generated Case", 2);
    newProcess("Scenario", 5);
    drive({}, {IDCANCEL});
    EXPECT_EQ(ShowCalculationDocDialog(0, flow, -1), 0);
    EXPECT_EQ(caption_, "Documentation Report");
    EXPECT_EQ(listed_, (std::vector<std::string>{"Design Flow", "Invoice Run", "Order Handling"}));
    EXPECT_EQ(selected_, (std::vector<std::string>{"Design Flow"}));
}

TEST_F(CalcDocDialogTest, CreateAsksBeforeWritingAgainAndKeepsTheCurrentProcess) {
    const int32_t empty = namedProcess("Empty", 3, "BPDWFzz.aab");
    const int32_t other = namedProcess("Other", 3, "BPDWFzz.aac");
    ASSERT_EQ(SelectCurrentProcess(other), 0);
    drive({empty}, {calc_doc::kCreate, IDCANCEL});
    EXPECT_EQ(ShowCalculationDocDialog(0, -1, -1), 0);
    EXPECT_EQ(CurrentProcessId(), other);
    EXPECT_EQ(FileText(orgFile("DOCWFzz.aab")).size(), 744u);
    EXPECT_EQ(FileText(orgFile("NOTWFzz.aab")), "\xF5");
    EXPECT_TRUE(presenter_->boxes().empty());

    // Answering No leaves the files alone; Yes writes them again.
    std::ofstream(orgFile("NOTWFzz.aab"), std::ios::binary) << "kept";
    presenter_->answer(IDNO);
    drive({empty}, {calc_doc::kCreate, IDCANCEL});
    ShowCalculationDocDialog(0, -1, -1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    const std::string question = presenter_->boxes()[0].text;
    EXPECT_EQ(question.rfind("Document file of Empty was previously created at ", 0), 0u) << question;
    EXPECT_EQ(question.substr(question.size() - 18), " create it again ?");
    EXPECT_EQ(FileText(orgFile("NOTWFzz.aab")), "kept");
    presenter_->clear();
    presenter_->answer(IDYES);
    drive({empty}, {IDOK});
    EXPECT_EQ(ShowCalculationDocDialog(0, -1, -1), 1);
    EXPECT_EQ(FileText(orgFile("NOTWFzz.aab")), "\xF5");
}

TEST_F(CalcDocDialogTest, CreateThatCannotWriteTheFilesSaysSo) {
    const int32_t empty = namedProcess("Empty", 3, "BPDWFzz.aab");
    std::filesystem::create_directory(orgFile("DOCWFzz.aab"));
    drive({empty}, {calc_doc::kCreate, IDCANCEL});
    ShowCalculationDocDialog(0, -1, -1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The documentation files of Empty could not be written.");
}

// A process never saved has no file name for its documentation files: Create asks for the save
// first instead of reporting files that could not be written.
TEST_F(CalcDocDialogTest, CreateForAProcessNeverSaved_AsksToSaveItFirst) {
    const int32_t untitled = newProcess("Untitled", 3);
    drive({untitled}, {calc_doc::kCreate, IDCANCEL});
    ShowCalculationDocDialog(0, -1, -1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "This process has not been saved yet. Save it first.");
}

// The organisation's folder is kept in the Windows form the program shows and stores; the files
// still land in that folder, under their own names.
TEST_F(CalcDocDialogTest, CreateWritesIntoAFolderKeptInWindowsForm) {
    const int32_t empty = namedProcess("Empty", 3, "BPDWFzz.aab");
    std::string folder = Organisation().folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    Organisation().folder = folder;
    drive({empty}, {calc_doc::kCreate, IDCANCEL});
    ShowCalculationDocDialog(0, -1, -1);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(FileText(orgFile("DOCWFzz.aab")).size(), 744u);
    EXPECT_EQ(FileText(orgFile("NOTWFzz.aab")), "\xF5");
}

TEST_F(CalcDocDialogTest, OpenWithoutDocumentationShowsNothing) {
    const int32_t empty = namedProcess("Empty", 3, "BPDWFzz.aab");
    drive({empty}, {calc_doc::kOpen, IDCANCEL}, true);
    ShowCalculationDocDialog(0, -1, -1);
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace
