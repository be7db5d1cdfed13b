// The "DRAWOPTION" dialog driven as a user would: what its preview shows after each outcome of a
// store (stored, failed, refused), Clear, OK that stores or fails, and Delete asked, refused and done.
#include "app/orgdialogs/option_dialogs.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_slots.h"
#include "app/documents/view_tables.h"
#include "app/orgdialogs/option_sets.h"
#include "app/store/repository.h"
#include "app/orgdialogs/tests/list_box_texts.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The repository with every add of an option chunk (table 53) failing with status 13 while the
// first flag is set, every find among them while the second is.
bool g_optionChunksFail = false;
bool g_optionFindsFail = false;
void FailingOptionStore(const RepoRequest& request, RepoReply& reply) {
    if ((g_optionChunksFail && request.operation == repo_op::Add && request.table == 53) ||
        (g_optionFindsFail && request.operation == repo_op::FindAll && request.table == 53)) {
        reply = RepoReply{};
        reply.status = 13;
        return;
    }
    DispatchRepoRequest(request, reply);
}

void PushDrawDialogButton(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void ChooseListedDrawSet(HWND dialog, const char* name) {
    const LRESULT at = SendDlgItemMessageA(dialog, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    SendDlgItemMessageA(dialog, 401, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), 0);
}

std::string DrawDialogText(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The preview as it paints now.
RenderedImage PaintedPreview(HWND preview) {
    InvalidateRect(preview, nullptr, FALSE);
    return RenderWindowToImage(preview);
}

bool SameImage(const RenderedImage& a, const RenderedImage& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// A click on the sample diagram's task, the pointer moved there first: the task's options open in
// the preview's panel.
void ClickThePreviewsTask(HWND preview) {
    RECT area{};
    GetClientRect(preview, &area);
    const int W = area.right, H = area.bottom, Wc = W / 10, Hr = H / 5, X0 = W - 6 * Wc;
    const int x = X0 + 2 * Wc + Wc / 2, y = 30 + Hr + (Hr - H / 20) / 2 + H / 40;
    SendMessageA(preview, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}
void PointAtThePreviewsTask(HWND preview) {
    RECT area{};
    GetClientRect(preview, &area);
    const int W = area.right, H = area.bottom, Wc = W / 10, Hr = H / 5, X0 = W - 6 * Wc;
    SendMessageA(preview, WM_MOUSEMOVE, 0, MAKELPARAM(X0 + 2 * Wc + Wc / 2, 30 + Hr + (Hr - H / 20) / 2 + H / 40));
}

class DrawOptionDialogTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
        previous_ = SetRepoServerEntry(FailingOptionStore);
        g_optionChunksFail = false;
    }
    void TearDown() override {
        g_optionChunksFail = g_optionFindsFail = false;
        SetRepoServerEntry(previous_);
        CloseViewTables();
        SetViewFilePath("");
        OrganisationFixture::TearDown();
    }
    RepoServerEntryFn previous_ = nullptr;
};

// After Add the preview shows the record as it now stands, with nothing selected in it: after a
// store that failed too (part of the set may have been written), not after a refused name, where
// the user goes on where they were.
TEST_F(DrawOptionDialogTest, ThePreviewIsHandedTheRecordAfterAStoreThatFailed) {
    struct Case {
        const char* what;
        const char* name;
        bool storeFails;
        int button;
        bool deselected;
        bool stillOpen;
        std::vector<std::string> listed;
        const char* said;  // the message shown, "" none
    };
    const Case cases[] = {
        {"Add, store failing", "Wide", true, 402, true, true, {}, "Data Server Error No: 13"},
        {"OK, store failing", "Wide", true, 407, true, true, {}, "Data Server Error No: 13"},
        {"Add, stored", "Wide", false, 402, true, true, {"Wide"}, ""},
        {"Add, a name taken", "Wide", false, 402, false, true, {"Wide"}, "name"},
        {"OK, stored", "Narrow", false, 407, false, false, {"Narrow", "Wide"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        bool deselected = false, selected = false, open = false;
        std::vector<std::string> listed;
        presenter_->onDialog("DRAWOPTION", [&](HWND d) {
            HWND preview = GetDlgItem(d, 3);
            RenderWindowToImage(preview);  // the opening effect
            SetDlgItemTextA(d, 103, c.name);
            PointAtThePreviewsTask(preview);
            const RenderedImage before = PaintedPreview(preview);
            ClickThePreviewsTask(preview);
            const RenderedImage chosen = PaintedPreview(preview);
            selected = !SameImage(before, chosen);
            g_optionChunksFail = c.storeFails;
            PushDrawDialogButton(d, c.button);
            g_optionChunksFail = false;
            open = IsWindow(d) && IsWindowVisible(d);
            if (!open) return;
            deselected = SameImage(before, PaintedPreview(preview));
            listed = ListBoxTexts(d, 401);
            PushDrawDialogButton(d, 2);
        });
        EXPECT_EQ(c.stillOpen ? IDCANCEL : IDOK, ShowDrawOptionDialog(0));
        EXPECT_TRUE(selected) << "the click opened the task's options";
        EXPECT_EQ(c.stillOpen, open);
        if (c.stillOpen) {
            EXPECT_EQ(c.deselected, deselected);
            EXPECT_EQ(c.listed, listed);
        }
        std::vector<std::string> names;
        for (const OptionSetEntry& e : OptionSetEntries(4)) names.push_back(e.name);
        EXPECT_EQ(c.listed, names);
        if (std::string(c.said).empty()) {
            EXPECT_TRUE(presenter_->boxes().empty());
        } else if (std::string(c.said) == "name") {
            ASSERT_EQ(1u, presenter_->boxes().size());
            EXPECT_EQ(FormatCatalogMessage(4, 0), presenter_->boxes()[0].text);
        } else {
            ASSERT_FALSE(presenter_->boxes().empty());
            EXPECT_NE(std::string::npos, presenter_->boxes()[0].text.find(c.said)) << presenter_->boxes()[0].text;
        }
    }
}

// Clear starts a new set: the name emptied, Add mode, Apply off, no set selected. Delete asks
// first; the first set is refused; a cancelled question keeps the set; a deleted one leaves the list
// and the dialog starts a new set.
TEST_F(DrawOptionDialogTest, ClearAndDelete) {
    struct Step {
        const char* what;
        const char* select;  // the set chosen first, "" none
        int button;
        int answer;  // to the question, 0 none asked
        std::vector<std::string> listed;
        const char* message;  // catalogue message shown, or ""
    };
    presenter_->onDialog("DRAWOPTION", [&](HWND d) {
        for (const char* name : {"First", "Second", "Third"}) {
            SetDlgItemTextA(d, 103, name);
            PushDrawDialogButton(d, 402);
        }
        ChooseListedDrawSet(d, "Second");
        EXPECT_EQ("Second", DrawDialogText(d, 103));
        EXPECT_EQ("&Update", DrawDialogText(d, 402));
        PushDrawDialogButton(d, 1);  // Clear
        EXPECT_EQ("", DrawDialogText(d, 103));
        EXPECT_EQ("&Add", DrawDialogText(d, 402));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 406)));
        EXPECT_EQ(LB_ERR, SendDlgItemMessageA(d, 401, LB_GETCURSEL, 0, 0));

        const Step steps[] = {
            {"the first set", "First", 404, 0, {"First", "Second", "Third"}, "156"},
            {"cancelled", "Third", 404, IDCANCEL, {"First", "Second", "Third"}, "173"},
            {"deleted", "Third", 404, IDOK, {"First", "Second"}, "173"},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            presenter_->clear();
            if (s.answer) presenter_->answer(s.answer);
            ChooseListedDrawSet(d, s.select);
            PushDrawDialogButton(d, s.button);
            EXPECT_EQ(s.listed, ListBoxTexts(d, 401));
            EXPECT_EQ(1u, presenter_->boxes().size());
            if (!presenter_->boxes().empty()) {
                EXPECT_EQ(FormatCatalogMessage(std::stoi(s.message), 0), presenter_->boxes()[0].text);
            }
        }
        EXPECT_EQ("", DrawDialogText(d, 103)) << "a deleted set is shown no longer";
        EXPECT_EQ("&Add", DrawDialogText(d, 402));
        PushDrawDialogButton(d, 2);
    });
    EXPECT_EQ(IDCANCEL, ShowDrawOptionDialog(0));
}

// Choosing a set shows its name in Update mode; Apply is on only while the current process has its
// diagram window; a set that cannot be read says why; Update stores the set under the name typed,
// keeping its number.
TEST_F(DrawOptionDialogTest, AChosenSetIsShownInUpdateMode_ApplyOnlyWithADiagram) {
    HWND view = CreateWindowExA(0, "Static", "diagram", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    std::vector<int32_t> numbers;
    presenter_->onDialog("DRAWOPTION", [&](HWND d) {
        for (const char* name : {"Wide", "Narrow"}) {
            SetDlgItemTextA(d, 103, name);
            PushDrawDialogButton(d, 402);
        }
        ChooseListedDrawSet(d, "Wide");
        EXPECT_EQ("Wide", DrawDialogText(d, 103));
        EXPECT_EQ("&Update", DrawDialogText(d, 402));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 406))) << "no process, no diagram";
        EXPECT_NE(0, newProcess("Order Handling"));
        ProcessSlots().currentDiagram.viewWindow = view;
        ChooseListedDrawSet(d, "Narrow");
        EXPECT_EQ("Narrow", DrawDialogText(d, 103));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 406)));
        EXPECT_TRUE(presenter_->boxes().empty());
        g_optionFindsFail = true;
        ChooseListedDrawSet(d, "Wide");
        g_optionFindsFail = false;
        EXPECT_EQ(1u, presenter_->boxes().size());
        if (!presenter_->boxes().empty()) {
            EXPECT_NE(std::string::npos, presenter_->boxes()[0].text.find("Data Server Error No: 13")) << presenter_->boxes()[0].text;
        }
        ChooseListedDrawSet(d, "Narrow");
        SetDlgItemTextA(d, 103, "Slim");
        PushDrawDialogButton(d, 402);
        EXPECT_EQ((std::vector<std::string>{"Slim", "Wide"}), ListBoxTexts(d, 401));
        PushDrawDialogButton(d, 2);
    });
    EXPECT_EQ(IDCANCEL, ShowDrawOptionDialog(0));
    for (const OptionSetEntry& e : OptionSetEntries(4)) numbers.push_back(e.set);
    EXPECT_EQ((std::vector<int32_t>{2, 1}), numbers) << "Slim keeps Narrow's number";
    ProcessSlots().currentDiagram.viewWindow = 0;
    DestroyWindow(view);
}

}  // namespace
