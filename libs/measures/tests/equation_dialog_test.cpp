// The "Expressions" dialog driven through its controls over the main program's host-services
// window: checking, adding, the update question and a store the repository refuses.
#include "libs/measures/equation_store.h"
#include "libs/measures/measures.h"
#include "libs/tests/host_window_fixture.h"
#include "app/store/repository.h"
#include "libs/tests/recording_host.h"

#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

namespace {

// Drives the "EQUATION" dialog by setting control texts, sending WM_COMMAND and reading back
// controls, message boxes and stored equations. Run() registers a test's callback with the
// scripted presenter, opens the dialog through _Equation and clicks Cancel once the callback
// returns. Equations and metrics written during a test stay in the repository, so a second Run()
// in the same test sees what the first one stored. Key expectations such as NextEquationKey()
// therefore count what has been added since the test began.
constexpr int kName = 101;
constexpr int kFormula = 104;
constexpr int kType = 120;
constexpr int kMetrics = 102;
constexpr int kMetricType = 106;
constexpr int kAdd = 201;
constexpr int kUpdate = 202;
constexpr int kCheck = 206;

// SendMessageA returns after the dialog has handled the command, so results can be checked on the
// next line. The command goes straight to the dialog and arrives even if the button is disabled or
// hidden.
void Click(HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(d, id))); }

std::string Text(HWND d, int id) {
    // A text longer than 511 characters would be cut here.
    char text[512] = {};
    GetDlgItemTextA(d, id, text, sizeof text);
    return text;
}

// Adds a scripted presenter to the host window fixture. It is created after the host window and
// destroyed before it.
class EquationDialogTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        presenterOwner_ = std::make_unique<ScriptedPresenter>();
    }
    void TearDown() override {
        presenterOwner_.reset();
        HostWindowFixture::TearDown();
    }
    // Runs the dialog through _Equation with `drive` inside it, then closes it.
    void Run(const std::function<void(HWND)>& drive) {
        // The callback is captured by reference, which holds because the modal dialog runs before
        // _Equation returns.
        presenter().onDialog("EQUATION", [&](HWND d) {
            drive(d);
            // A failed ASSERT inside the callback leaves only the callback, so the dialog is still
            // closed and the test does not hang.
            Click(d, IDCANCEL);
        });
        _Equation(0, host_, frame_);
    }
    std::unique_ptr<ScriptedPresenter> presenterOwner_;
    ScriptedPresenter& presenter() { return *presenterOwner_; }
};

TEST_F(EquationDialogTest, CheckAnswersNoErrorsOrTheCatalogueMessageOfTheCode) {
    // Expectations inside the callback would pass silently if the dialog did not open; the flag is
    // checked afterwards to rule that out.
    bool ran = false;
    Run([&](HWND d) {
        ran = true;
        EXPECT_EQ(Text(d, 0), "");
        SetDlgItemTextA(d, kFormula, "5 + 2");
        Click(d, kCheck);
        // The presenter keeps the boxes of the whole test, so the count rises to 1, 2 and 3 with
        // the three checks and the index picks the newest.
        ASSERT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(presenter().boxes()[0].text, "No Errors");
        EXPECT_EQ(presenter().boxes()[0].caption, "Norvik Velmora Kestrelle");
        EXPECT_EQ(Text(d, kType), "INT");

        SetDlgItemTextA(d, kFormula, "5 +");
        // Focus is moved away first; otherwise finding it in the formula after the failed check
        // would prove nothing.
        SetFocus(GetDlgItem(d, kName));
        Click(d, kCheck);
        ASSERT_EQ(presenter().boxes().size(), 2u);
        EXPECT_NE(presenter().boxes()[1].text.find("arithmetic operator"), std::string::npos) << presenter().boxes()[1].text;
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kFormula));

        // The length message states this checker's own limit.
        SetDlgItemTextA(d, kFormula, std::string(495, '1').c_str());
        Click(d, kCheck);
        ASSERT_EQ(presenter().boxes().size(), 3u);
        EXPECT_NE(presenter().boxes()[2].text.find("at most 494"), std::string::npos) << presenter().boxes()[2].text;
    });
    EXPECT_TRUE(ran);
    ASSERT_FALSE(presenter().dialogsShown().empty());
}

TEST_F(EquationDialogTest, KeypadWritesAndAddStoresAndReopens) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Total");
        // The notification that typing would cause is sent by hand, so the dialog handles the name
        // as typed input.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(kName, CBN_EDITCHANGE), 0);
        SetFocus(GetDlgItem(d, kFormula));
        for (int id : {367, 309, 362}) Click(d, id);  // 7, "+ ", 2
        EXPECT_EQ(Text(d, kFormula), "7+ 2");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kAdd)));
        Click(d, kAdd);
        EXPECT_TRUE(presenter().boxes().empty());
        // The new name appears in the list of the open dialog without reopening it.
        EXPECT_EQ(SendDlgItemMessageA(d, kName, CB_GETCOUNT, 0, 0), 1);
    });
    // The next key moved from 1 to 2, so exactly one equation was stored, under key 1.
    EXPECT_EQ(measures::NextEquationKey(), 2);
    char text[500] = {};
    ASSERT_EQ(measures::BuildEquationText(1, text), 1);
    // The text is rebuilt from the stored equation and not kept as typed: "7+ 2" comes back with a
    // blank around every part.
    EXPECT_EQ(std::string(text), " 7 + 2 ");
    EXPECT_EQ(_Validate_Equation_Syntax(0, host_, 1), 0);
    // A second dialog starts from the repository, which shows that the equation was stored and not
    // just held by the first window.
    Run([&](HWND d) {
        SendDlgItemMessageA(d, kName, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL does not notify the parent, so the selection message is sent separately.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(kName, CBN_SELCHANGE), 0);
        EXPECT_EQ(Text(d, kFormula), " 7 + 2 ");
        EXPECT_EQ(Text(d, kType), "INT") << "the stored equation's result type, read from its record";
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kUpdate)));
    });
}

TEST_F(EquationDialogTest, AChosenMetricShowsItsKindAndDataType) {
    // The metric record has its key at byte 0, the name at byte 17 padded with blanks to 35
    // characters, the kind at byte 54 and the data type at byte 55.
    uint8_t metric[128] = {};
    bytes::store_i32(metric, 0, 1);
    std::memset(metric + 17, ' ', 35);
    std::memcpy(metric + 17, "Orders", 6);
    metric[54] = 3;  // a data field's metric
    metric[55] = 1;  // INT
    // The metric is written before the dialog opens, because the list is expected to be filled
    // when the callback starts.
    ASSERT_EQ(WriteRepoRecordLocked(1, 100, metric), 0);
    Run([&](HWND d) {
        ASSERT_EQ(SendDlgItemMessageA(d, kMetrics, LB_GETCOUNT, 0, 0), 1);
        SendDlgItemMessageA(d, kMetrics, LB_SETCURSEL, 0, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(kMetrics, LBN_SELCHANGE), 0);
        // Kind 3 and type 1 are shown together as one text.
        EXPECT_EQ(Text(d, kMetricType), "FIELD->INT");
    });
}

// The name is held to the character rule alone: a leading digit does not hide a bad character.
TEST_F(EquationDialogTest, ANameWithABadCharacterIsRefusedWhateverItBeginsWith) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "9 lives");
        // The formula is valid, so the single box must be about the name.
        SetDlgItemTextA(d, kFormula, "1");
        Click(d, kAdd);
        ASSERT_EQ(presenter().boxes().size(), 1u);
    });
    // The next key is still 1: nothing was stored.
    EXPECT_EQ(measures::NextEquationKey(), 1);
}

// Back from the metrics dialog the metric list is read again and the metric chosen before stays
// chosen.
TEST_F(EquationDialogTest, TheChosenMetricStaysChosenAfterTheMetricsDialog) {
    uint8_t metric[128] = {};
    for (int32_t key : {1, 2}) {
        bytes::store_i32(metric, 0, key);
        // The buffer is reused for both records, so the name field is blanked on each pass before
        // the new name is copied in.
        std::memset(metric + 17, ' ', 35);
        std::memcpy(metric + 17, key == 1 ? "Orders" : "Refunds", key == 1 ? 6 : 7);
        metric[54] = 2;
        metric[55] = 1;
        ASSERT_EQ(WriteRepoRecordLocked(1, 100, metric), 0);
    }
    Run([&](HWND d) {
        // The second entry is chosen because index 0 could also result from a list that simply
        // selects its first row after being read again.
        SendDlgItemMessageA(d, kMetrics, LB_SETCURSEL, 1, 0);
        Click(d, 5656);
        EXPECT_EQ(SendDlgItemMessageA(d, kMetrics, LB_GETCURSEL, 0, 0), 1);
    });
    // The two are the expressions dialog and the one opened from it by control 5656.
    EXPECT_EQ(presenter().dialogsShown().size(), 2u);
}

TEST_F(EquationDialogTest, UpdateOfANewNameAsksFirst) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Fresh");
        SetDlgItemTextA(d, kFormula, "1");
        // The answer is set before the click, since the question is asked and answered while the
        // click is being handled.
        presenter().answer(IDCANCEL);
        Click(d, kUpdate);
        ASSERT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(presenter().boxes()[0].text, "Press Yes to Update, No to Add, Cancel to abort");
        EXPECT_EQ(presenter().boxes()[0].caption, "Question");
        // The low four bits hold the button set; the mask removes the icon and other style bits.
        EXPECT_EQ(presenter().boxes()[0].style & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
        // Answering No turns the update into an add, so the name then appears in the list.
        presenter().answer(IDNO);
        Click(d, kUpdate);
        EXPECT_EQ(SendDlgItemMessageA(d, kName, CB_GETCOUNT, 0, 0), 1);
    });
    // Only one key was used, so the cancelled attempt stored nothing.
    EXPECT_EQ(measures::NextEquationKey(), 2);
}

TEST_F(EquationDialogTest, ARefusedStoreShowsMessageZeroWithItsStatus) {
    // Declared outside the callback so that it outlives the dialog, which keeps sending requests
    // to it until it has closed.
    RecordingHost refusing;
    // Every request is answered with 14, so the store fails whatever the dialog asks first.
    refusing.answer = [](const RecordedRequest&) { return ScriptedReply{14}; };
    Run([&](HWND d) {
        char none[500] = {};
        _Get_Measure_Syntax(0, refusing.window(), 0, none);  // the library's requests go to the refusing host now
        SetDlgItemTextA(d, kName, "Lost");
        SetDlgItemTextA(d, kFormula, "5");
        Click(d, kAdd);
        // A refused equation must not be added to the list of names.
        EXPECT_EQ(SendDlgItemMessageA(d, kName, CB_GETCOUNT, 0, 0), 0);
    });
    bool shown = false;
    for (const RecordedService& s : refusing.services) {
        // Among the recorded requests, 2036 is the one whose block is examined: the message number
        // at byte 4 must be 0 and the status at byte 8 must not be.
        if (s.message != 2036) continue;
        EXPECT_EQ(bytes::load_i32(s.block.data(), 4), 0);
        EXPECT_NE(bytes::load_i32(s.block.data(), 8), 0);
        shown = true;
    }
    // Without this check the loop would also pass if no such request had been sent.
    EXPECT_TRUE(shown);
}

TEST_F(EquationDialogTest, CriteriaModeListsEmployeeAndTheEmployeeFunctions) {
    // Reads the whole variable list through list box messages, so both modes can be compared by
    // content and not only by length.
    auto variables = [](HWND d) {
        std::vector<std::string> names;
        const LRESULT n = SendDlgItemMessageA(d, 109, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(d, 109, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        return names;
    };
    Run([&](HWND d) {
        const auto names = variables(d);
        EXPECT_EQ(std::count(names.begin(), names.end(), "EMPLOYEE"), 0);
        EXPECT_EQ(names.size(), 13u);
        EXPECT_EQ(SendDlgItemMessageA(d, 301, CB_GETCOUNT, 0, 0), 12);  // "Instance": Abs to Role
    });
    // This opening does not go through Run(), so the handler is registered here and has to click
    // Cancel itself.
    presenter().onDialog("EQUATION", [&](HWND d) {
        const auto names = variables(d);
        EXPECT_EQ(std::count(names.begin(), names.end(), "EMPLOYEE"), 1);
        EXPECT_EQ(Text(d, 111), "Employee");
        Click(d, IDCANCEL);
    });
    // Category 3 is passed directly; in this mode EMPLOYEE must be listed once, where the first
    // dialog did not have it.
    RunEquationDialog(frame_, 3);
}

TEST_F(EquationDialogTest, RightToLeftKeyboardsMirrorTheLabelsButNotTheTexts) {
    // Set before the dialog opens, so the labels are already mirrored when the callback first
    // reads them.
    SetSystemLocaleForTests(0x040D);  // Hebrew system and keyboard
    Run([&](HWND d) {
        EXPECT_EQ(Text(d, 319), ")");
        EXPECT_EQ(Text(d, 310), "=>");
        SetFocus(GetDlgItem(d, kFormula));
        Click(d, 319);
        // The button labelled ")" still writes "( ": only the label is mirrored, while the text
        // keeps its logical order.
        EXPECT_EQ(Text(d, kFormula), "( ");
        SetSystemLocaleForTests(0x0409);  // the keyboard switched to English
        // Changing the locale alone does not tell the open dialog; this message to the formula
        // field makes it redo its labels.
        SendMessageA(GetDlgItem(d, kFormula), WM_INPUTLANGCHANGEREQUEST, 0, 0x0409);
        EXPECT_EQ(Text(d, 319), "(");
    });
    // The test locale is set back to 0, and a new dialog confirms that the plain label returns. It
    // also keeps the Hebrew setting from reaching later tests.
    SetSystemLocaleForTests(0);
    Run([&](HWND d) { EXPECT_EQ(Text(d, 319), "("); });
}

// The dialog as drawn, with a formula written on the keypad; saved as a picture when
// MEASURES_SHOT_DIR names a folder.
TEST_F(EquationDialogTest, DrawsItsListsKeypadAndFormula) {
    // Needed before the dialog opens, because this test grabs the drawn window as an image.
    EnsureGuiForTests();
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Margin");
        SetFocus(GetDlgItem(d, kFormula));
        for (int id : {367, 309, 362}) Click(d, id);
        const RenderedImage image = GrabWindowToImage(d);
        // An empty image stops the callback here, before its pixels are counted.
        ASSERT_FALSE(image.empty());
        RECT client{};
        GetClientRect(d, &client);
        // The threshold only shows that something substantial was drawn; it does not compare the
        // layout.
        EXPECT_GT(image.countDark(RECT{0, 0, image.width(), image.height()}), 500);
        // No file is written in an ordinary run, since the variable has to be set first.
        if (const char* folder = std::getenv("MEASURES_SHOT_DIR")) image.savePng(std::string(folder) + "/117_N5_expressions.png");
    });
}

}  // namespace
