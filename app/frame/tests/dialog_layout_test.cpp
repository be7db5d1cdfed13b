// Every dialog of the program laid out as the user sees it: each opened as the program opens it
// (its procedure sets its texts, hides and shows), then every registered template again with its
// captions alone. No text is wider than its control and no two controls lie over each other.
// With PROCYRA_DIALOG_IMAGES naming a folder, each dialog is also saved there as a picture.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/base/message_boxes.h"
#include "app/frame/about_box.h"
#include "app/frame/case_range_dialog.h"
#include "app/frame/used_in_processes_dialog.h"
#include "app/repository/editing_mode.h"
#include "app/repository/process_commands.h"
#include "app/repository/process_list_dialogs.h"
#include "app/repository/process_name_dialog.h"
#include "app/repository/progress_window.h"
#include "app/repository/startup_choice.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "libs/simulation/sim_settings.h"
#include "outside/optivane/optivane.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Writes nothing unless the environment variable names a folder, so an ordinary run leaves no
// files. The dialog's name becomes the file name with "#", "/" and blanks turned into "_": "#300"
// is saved as "_300.png". Names that come out alike overwrite each other, the later picture
// staying.
void SavePicture(HWND dialog, const std::string& name) {
    const char* folder = std::getenv("PROCYRA_DIALOG_IMAGES");
    if (!folder || !*folder) return;
    std::string file = name;
    for (char& ch : file)
        if (ch == '#' || ch == '/' || ch == ' ') ch = '_';
    EXPECT_TRUE(GrabWindowToImage(dialog).savePng(std::string(folder) + "/" + file + ".png"));
}

// The checks run inside a handler that the presenter calls while the dialog is up. A test
// therefore registers the handler first, opens the dialog next and looks in checked_ last.
class DialogLayoutTest : public OrganisationCommandFixture {
protected:
    // Checks the dialog while it is shown, then cancels it.
    void checkWhenShown(const std::string& templateName) {
        // The name is captured by copy: the handler runs after this function has returned, when a
        // temporary string made for the argument is already gone.
        presenter_->onDialog(templateName, [this, templateName](HWND dialog) {
            EXPECT_THAT(DialogLayoutFaults(dialog), testing::IsEmpty()) << templateName;
            SavePicture(dialog, templateName);
            checked_.insert(templateName);
            // Cancel goes to the dialog's own procedure first, so that it closes the way a user
            // closes it. A dialog that stays open after that is ended by force, or the call that
            // opened it would not return to the test.
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            if (IsWindow(dialog)) EndDialog(dialog, IDCANCEL);
        });
    }
    // Templates whose handler has run; it tells a dialog that passed its checks from one that did
    // not open at all.
    std::set<std::string> checked_;
};

// One way to open a dialog. The call in open has to come back by itself once the handler has
// cancelled the dialog, and it frees whatever it made for the call.
struct OpenedDialog {
    const char* templateName;
    std::function<void(HWND frame)> open;
};

TEST_F(DialogLayoutTest, EveryDialog_AsTheProgramOpensIt_TextsFitAndNothingOverlaps) {
    createSmallOrganisation();
    const OpenedDialog dialogs[] = {
        {kAboutBoxTemplate, [](HWND frame) { ShowAboutBox(frame); }},
        {kHelloTemplate, [](HWND frame) { ShowHelloBox(frame); }},
        {kEditingModeTemplate, [](HWND frame) { ShowEditingModeDialog(frame); }},
        {kOpenProcessTemplate,
         [](HWND frame) {
             std::vector<int32_t> ids;
             // The list dialog reads its request from a state shared between calls, so each opener
             // resets the whole state before it sets its own request; otherwise values of the
             // dialog before would carry over.
             ProcessListDialog() = ProcessListDialogState{};
             ProcessListDialog().request = process_request::Open;
             RunOpenProcessDialog(frame, ids);
         }},
        {kDeleteFilesTemplate,
         [](HWND frame) {
             ProcessListDialog() = ProcessListDialogState{};
             ProcessListDialog().request = process_request::Delete;
             RunDeleteFilesDialog(frame);
         }},
        {kNewProcessKindTemplate, [](HWND frame) { NewProcessWizard(frame, 1, nullptr); }},
        {"SELECTRANGE", [](HWND frame) { SelectCaseRangeDialog(frame, 12); }},
        {"MESS1", [](HWND frame) { ShowCatalogMessageDialog(frame, 1, 0); }},
        {"MESS1", [](HWND frame) { ShowRenameQuestion(frame, "task", "Check the incoming order", "Review the incoming order"); }},
        {"MESS2", [](HWND frame) { ShowCatalogMessageDialog(frame, kOverwriteMessage, 1); }},
        {"PATDSP", [](HWND frame) { ShowUsedInProcessesDialog(frame, 2, 1); }},
        {"PATSELECT",
         [](HWND frame) {
             HGLOBAL chosen = 0;
             int32_t count = 0;
             SelectProcessesDialog(frame, &chosen, &count);
             // On Cancel the handle is still 0 and there is nothing to free; a block that did come
             // back belongs to the caller.
             if (chosen) GlobalFree(chosen);
         }},
        {kProcessNameTemplate,
         [](HWND frame) {
             char name[300] = "Order Handling";
             int32_t result = 0;
             EditProcessDescription(frame, name, &result, 0);
         }},
        {"EXPORTDLG", [](HWND frame) { RunExportDialog(frame); }},
        {"SIMOPTIONS",
         [](HWND frame) {
             // A run's options with one resource entry under its task in group "Default".
             HGLOBAL block = MakeDefaultSimSettings(SimTime{});
             // The block is locked just while the resource entry is appended, and unlocked again
             // before the options dialog gets the handle.
             auto* settings = static_cast<uint8_t*>(GlobalLock(block));
             SimSettingsResource scanner;
             scanner.requirement = 1;
             scanner.name = "Scanner";
             AppendSimSettingsResource(settings, 0, 1, 1, "Receive the incoming order", 0, scanner);
             GlobalUnlock(block);
             _Call_simopt(frame, block, 0);
             FreeSimSettings(block);
         }},
        {"SIMOUTPUT", [](HWND frame) { _Call_simout(frame, SimOutputValues{}, 0); }},
        {"EXPORTOPTDLG",
         [](HWND) {
             uint8_t options[export_options::kBytes] = {};
             RunExportOptionsDialog(options);
         }},
    };
    for (const OpenedDialog& d : dialogs) {
        SCOPED_TRACE(d.templateName);
        // The handler must be in place before open is called, because a modal dialog returns to
        // this loop after it has been closed, too late to measure it.
        checkWhenShown(d.templateName);
        d.open(frame_);
        // The layout checks sit in the handler, so without this line a dialog that failed to open
        // would pass unnoticed.
        EXPECT_TRUE(checked_.count(d.templateName)) << "the dialog was not shown";
    }
    // The progress windows are not modal: opening one returns its handle at once. They need no
    // handler, are checked right here with a sample text in place, and must be closed by hand.
    for (const char* name : {kWaitTemplate, kAutosaveTemplate}) {
        SCOPED_TRACE(name);
        HWND progress = OpenProgressWindow(frame_, name);
        ASSERT_TRUE(progress);
        ShowProgressText(progress, "Order Handling");
        EXPECT_THAT(DialogLayoutFaults(progress), testing::IsEmpty());
        SavePicture(progress, name);
        CloseProgressWindow(progress);
    }
}

// Every template registered by now (those of the dialogs above and any other), with the captions of
// its template and a procedure that sets nothing up.
INT_PTR CALLBACK TemplateOnlyProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(DialogLayoutTest, EveryRegisteredTemplate_WithItsOwnCaptions_TextsFitAndNothingOverlaps) {
    createSmallOrganisation();
    ShowCatalogMessageDialog(frame_, 1, 0);  // registers its templates; answered by the presenter
    const std::vector<std::string> names = RegisteredDialogTemplateNames();
    // Two known names must be in the list; an empty or shortened list would let the loop below
    // pass without having checked them.
    EXPECT_THAT(names, testing::IsSupersetOf({std::string(kAboutBoxTemplate), std::string(kStartupChoiceTemplate)}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A name that starts with "#" stands for a numeric resource id: "#300" becomes
        // MAKEINTRESOURCE(300). Other names are passed on as text.
        LPCSTR key = name[0] == '#' ? MAKEINTRESOURCE(std::atoi(name.c_str() + 1)) : name.c_str();
        // Made without a modal loop, so the test keeps control and destroys the dialog itself
        // after the check.
        HWND dialog = CreateDialogParamA(GetModuleHandle(nullptr), key, frame_, TemplateOnlyProc, 0);
        if (!dialog) {
            ADD_FAILURE() << "cannot be made";
            // A template that cannot be made counts as a failure, but the remaining templates are
            // still checked in the same run.
            continue;
        }
        EXPECT_THAT(DialogLayoutFaults(dialog), testing::IsEmpty());
        SavePicture(dialog, "template_" + name);
        DestroyWindow(dialog);
    }
}

}  // namespace
