// A list dialog whose new record cannot be written takes back the note text it stored for it just
// before: the choices, phis and data fields dialogs, each with its own table closed under it.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One dialog to try: how to open it, which table its new record goes to, and how to fill it in.
struct NoteRollbackCase {
    const char* what;
    const char* dialog;  // the template the entry opens
    int32_t code;        // the entry's code, object id and kind
    int32_t objectId;
    int32_t kind;
    int32_t table;  // where the new record goes
    // Enters what the new record needs into the open dialog, before the note is typed and the add
    // is clicked.
    std::function<void(HWND)> type;
};

// GoogleTest finds this overload by the parameter's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const NoteRollbackCase& c, std::ostream* out) { *out << c.what; }

class ListNoteRollbackTest : public FieldsFixture, public ::testing::WithParamInterface<NoteRollbackCase> {
protected:
    // Locks the table for the time of the copy and releases it with the code the lock returned. It
    // serves the dialog's own table as well as table 57, where the note texts are counted.
    std::vector<std::vector<uint8_t>> stored(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
};

// The name becomes part of the test's name, so it must be unique in the suite and contain no
// spaces or punctuation.
std::string NoteRollbackName(const ::testing::TestParamInfo<NoteRollbackCase>& info) { return info.param.what; }

TEST_P(ListNoteRollbackTest, AFailedAddLeavesNoNoteTextAndKeepsTheTypedNote) {
    const NoteRollbackCase& c = GetParam();
    // A non-binary decision for the choices dialog to file its choice under.
    std::vector<uint8_t> decision(56);
    bytes::store_i32(decision.data(), 0, 1);
    bytes::store_padded(decision.data(), 4, 36, "Route");
    ASSERT_EQ(addOrgRecord(39, decision), 0);

    std::string noteShownAgain;
    int notesShown = 0;
    // Runs each time the notes dialog opens: the first time it types the note, the second time it
    // reads back what the list dialog kept.
    presenter_->onDialog("NOTES", [&](HWND dialog) {
        if (++notesShown == 1) {
            SetDlgItemTextA(dialog, 450, "Checked at month end");
        } else {
            char text[100] = {};
            GetDlgItemTextA(dialog, 450, text, sizeof text);
            noteShownAgain = text;
        }
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    bool stillOpen = false;
    // The 99 is a value that cannot pass, so the test fails if the list dialog never opens and its
    // handler never runs.
    size_t textsAfterTheFailedAdd = 99, recordsBefore = stored(c.table).size(), recordsAfter = 99;
    presenter_->onDialog(c.dialog, [&](HWND d) {
        c.type(d);
        ClickItem(d, 991);
        // The record's table is closed under the dialog: the add fails after the note was saved.
        HostServiceClient host;
        host.setHostWindow(host_);
        host.RequestReleaseRepoTable(1, c.table, 0);
        ClickItem(d, 402);
        stillOpen = IsWindow(d);
        // Counted while the dialog is still open, which shows that the failed add itself removed
        // the text and not the closing of the dialog.
        textsAfterTheFailedAdd = stored(57).size();
        // Opens the notes a second time, to see that the typed note is still there for another
        // attempt.
        ClickItem(d, 991);
        // Cancels the dialog and, if it is still there, ends it directly; a modal dialog left open
        // would keep callFields from returning.
        if (IsWindow(d)) ClickItem(d, 2);
        if (IsWindow(d)) EndDialog(d, 1);
    });
    callFields(c.code, c.objectId, c.kind);
    recordsAfter = stored(c.table).size();
    EXPECT_TRUE(stillOpen);
    // Stops the test when no box was shown, since the next line reads the first and last entries.
    ASSERT_GE(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("Data Server Error No:"), std::string::npos) << boxTexts()[0] << " / " << boxTexts().back();
    EXPECT_EQ(recordsAfter, recordsBefore);
    EXPECT_EQ(textsAfterTheFailedAdd, 0u);
    EXPECT_TRUE(stored(57).empty()) << "no note text without its record";
    EXPECT_EQ(notesShown, 2);
    EXPECT_EQ(noteShownAgain, "Checked at month end");
}

INSTANTIATE_TEST_SUITE_P(
    ChoicesPhisAndDataFields, ListNoteRollbackTest,
    ::testing::Values(NoteRollbackCase{"Choices", "ANSWER", 27, 0, 0, 47,
                                       [](HWND d) {
                                           // Searches from the start of the list for an entry
                                           // beginning with "Route", because its position is not
                                           // known beforehand.
                                           const LRESULT at = SendDlgItemMessageA(
                                               d, 1013, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Route"));
                                           ChooseComboEntry(d, 1013, static_cast<int>(at));
                                           TypeInto(d, 450, "Express");
                                           TypeInto(d, 223, "40");
                                       }},
                      NoteRollbackCase{"Phis", "PHIPOOL", 14, 0, 0, 12, [](HWND d) { TypeInto(d, 450, "Delivery note"); }},
                      NoteRollbackCase{"DataFields", "FIELDSADD", 1, -1, 1, 58,
                                       [](HWND d) {
                                           // Entry 1 is the second in the list, as positions count
                                           // from 0.
                                           TypeInto(d, 450, "Discount");
                                           ChooseComboEntry(d, 453, 1);
                                       }}),
    NoteRollbackName);

}  // namespace
