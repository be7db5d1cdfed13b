// The MESS1 and MESS2 dialogs of ShowCatalogMessageDialog, driven through the presenter's dialog
// hook: which dialog runs, its caption and text, the hidden icon place, and the button that ends it.
#include "app/base/message_boxes.h"
#include "app/base/tests/catalogue_messages.h"
#include "app/testing/organisation_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// What a dialog showed when it came up.
struct ShownDialog {
    // Stays empty when the presenter passes no template name.
    std::string templateName;
    std::string caption;
    std::string text;
    // Starts as true, while the tests expect false, so a value that was never read cannot pass for
    // a hidden control.
    bool iconPlaceVisible = true;
    int darkInIconPlace = 0;  // dark pixels where the icon place stands, as the dialog is drawn
};

// Records each dialog and clicks the scripted commands in it, in order.
class DialogClicker : public ScriptedPresenter {
public:
    // Queues the clicks for one dialog. It must be called before the dialog runs, and each dialog
    // shown uses up one entry.
    void click(std::vector<int> commands) { scripts_.push_back(std::move(commands)); }
    const std::vector<ShownDialog>& shown() const { return shown_; }

    // Records the dialog first and clicks afterwards, because a click may end the dialog and with
    // it the controls that are read here.
    void dialogShown(HWND dialog, const char* templateName) override {
        ShownDialog d;
        d.templateName = templateName ? templateName : "";
        char text[512] = {};
        GetWindowText(dialog, text, sizeof text);
        d.caption = text;
        GetDlgItemText(dialog, 286, text, sizeof text);
        d.text = text;
        d.iconPlaceVisible = IsWindowVisible(GetDlgItem(dialog, 1111));
        RECT place{};
        GetWindowRect(GetDlgItem(dialog, 1111), &place);
        POINT corner{place.left, place.top};
        // GetWindowRect answers in screen coordinates, while the pixels are counted in the
        // dialog's own, so the corner is converted first.
        ScreenToClient(dialog, &corner);
        // A fixed 32 by 32 square, the usual icon size, whatever the size of control 1111.
        const RECT area{corner.x, corner.y, corner.x + 32, corner.y + 32};
        d.darkInIconPlace = RenderWindowToImage(dialog).countDark(area);
        shown_.push_back(d);
        // With no script queued the dialog is recorded but nothing is clicked.
        if (scripts_.empty()) return;
        for (int id : scripts_.front()) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
        // Removed only after the loop, which still reads the front entry while the messages are
        // being handled.
        scripts_.pop_front();
    }

private:
    std::deque<std::vector<int>> scripts_;
    std::vector<ShownDialog> shown_;
};

class CatalogueDialogsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        // The tests compare whole texts, so both messages are replaced by known ones instead of
        // relying on the generated catalogue.
        ASSERT_EQ(SetCatalogueMessage(40, "Cannot open process"), 0);
        ASSERT_EQ(SetCatalogueMessage(172, "File already exist"), 0);
        clicker_ = std::make_unique<DialogClicker>();
    }
    void TearDown() override {
        // Goes before the base class tears down, in the reverse order of SetUp.
        clicker_.reset();
        OrganisationFixture::TearDown();
    }
    std::unique_ptr<DialogClicker> clicker_;
};

struct ButtonCase {
    int32_t n;
    int button;
};

TEST_F(CatalogueDialogsTest, EachButton_EndsTheDialogWithItsId) {
    // Number 40 runs MESS1 and 172 runs MESS2; button 407 is tried in the second only.
    const ButtonCase cases[] = {
        {40, 6}, {40, 7}, {40, 2}, {172, 6}, {172, 407}, {172, 7}, {172, 2},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.button);
        clicker_->click({c.button});
        EXPECT_EQ(ShowCatalogMessageDialog(0, c.n, 0), c.button);
    }
    // The message must come as a dialog, never as an ordinary message box.
    EXPECT_TRUE(clicker_->boxes().empty());
}

TEST_F(CatalogueDialogsTest, Message172_RunsMess2WithTheProcessName) {
    createOrganisation();
    int32_t id = newProcess("Order Handling");
    ASSERT_NE(id, 0);
    clicker_->click({407});
    EXPECT_EQ(ShowCatalogMessageDialog(0, 172, id), 407);
    ASSERT_EQ(clicker_->shown().size(), 1u);
    const ShownDialog& d = clicker_->shown()[0];
    EXPECT_EQ(d.templateName, "MESS2");
    EXPECT_EQ(d.caption, "Norvik Velmora Kestrelle Warning ");
    // The text is the message, a blank, the process name, then a blank and a full stop.
    EXPECT_EQ(d.text, "File already exist Order Handling .");
    // Control 1111 is hidden and only marks the place; the icon is drawn on the dialog there,
    // which is why pixels are counted.
    EXPECT_FALSE(d.iconPlaceVisible);
    EXPECT_GT(d.darkInIconPlace, 20) << "the question-mark icon stands in the icon place";
}

TEST_F(CatalogueDialogsTest, OtherMessages_RunMess1WithoutTheArgument) {
    createOrganisation();
    int32_t id = newProcess("Order Handling");
    clicker_->click({6});
    EXPECT_EQ(ShowCatalogMessageDialog(0, 40, id), 6);
    ASSERT_EQ(clicker_->shown().size(), 1u);
    const ShownDialog& d = clicker_->shown()[0];
    EXPECT_EQ(d.templateName, "MESS1");
    EXPECT_EQ(d.caption, "Norvik Velmora Kestrelle Warning ");
    // The process id is passed here too, but its name must not appear in the text.
    EXPECT_EQ(d.text, "Cannot open process .");
    EXPECT_FALSE(d.iconPlaceVisible);
    EXPECT_GT(d.darkInIconPlace, 20) << "the question-mark icon stands in the icon place";
}

TEST_F(CatalogueDialogsTest, OtherCommands_DoNotEndTheDialog) {
    // 286 and 1111 are the text and the icon place. Getting 2 back shows that the two commands
    // before it left the dialog open.
    clicker_->click({286, 1111, 2});
    EXPECT_EQ(ShowCatalogMessageDialog(0, 40, 0), 2);
}

TEST_F(CatalogueDialogsTest, Message1000_RunsNoDialog) {
    EXPECT_EQ(ShowCatalogMessageDialog(0, kNoMessage, 5), 0);
    EXPECT_TRUE(clicker_->shown().empty());
}

}  // namespace
