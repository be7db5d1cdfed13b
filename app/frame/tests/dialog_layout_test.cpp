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
#include "platform/testing/render_window.h"
#include "platform/win32/dialog.h"
#include "platform/win32/test_render.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct PlacedControl {
    HWND hwnd = 0;
    RECT rect{};  // in the dialog's client area
    std::string kind;
    DWORD style = 0;
    std::string text;
};

std::string KindOf(HWND window) {
    char name[64] = {};
    GetClassName(window, name, sizeof name);
    return name;
}

std::vector<PlacedControl> ShownControls(HWND dialog) {
    std::vector<PlacedControl> controls;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        PlacedControl p;
        p.hwnd = c;
        GetWindowRect(c, &p.rect);
        MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&p.rect), 2);
        p.kind = KindOf(c);
        p.style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
        p.text = WindowText(c);
        controls.push_back(p);
    }
    return controls;
}

bool IsGroupBox(const PlacedControl& c) {
    return strcasecmp(c.kind.c_str(), "Button") == 0 && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

bool IsTextStatic(const PlacedControl& c) {
    if (!strcasecmp(c.kind.c_str(), "Static") == 0) return false;
    const DWORD type = c.style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

SIZE Measured(HWND control, int wrapWidth = 0) {
    SIZE size{};
    EXPECT_TRUE(MeasureControlTextForTests(control, wrapWidth, &size));
    return size;
}

// The room a control gives its text beside what it draws itself: a check box or radio button its
// box and the gap after it, a group box the line on both sides of its caption, a push button its edges.
int RoomBesideText(const PlacedControl& c) {
    if (IsGroupBox(c)) return 12;
    switch (c.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: return 4;
    default: return 20;
    }
}

std::vector<std::string> LayoutFaults(HWND dialog) {
    std::vector<std::string> faults;
    const std::vector<PlacedControl> controls = ShownControls(dialog);
    for (const PlacedControl& c : controls) {
        if (c.text.empty()) continue;
        const int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
        const SIZE line = Measured(c.hwnd);
        if (strcasecmp(c.kind.c_str(), "Button") == 0) {
            if (line.cx + RoomBesideText(c) > width)
                faults.push_back("\"" + c.text + "\" needs " + std::to_string(line.cx + RoomBesideText(c)) +
                                 " pixels, its button has " + std::to_string(width));
        } else if (IsTextStatic(c)) {
            const bool wraps = (c.style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP && (c.style & SS_TYPEMASK) != SS_SIMPLE;
            if (line.cx <= width) continue;
            const SIZE wrapped = wraps ? Measured(c.hwnd, width) : line;
            if (!wraps || wrapped.cy > height)
                faults.push_back("\"" + c.text + "\" needs " + std::to_string(line.cx) + " by " +
                                 std::to_string(wrapped.cy) + " pixels, its text has " + std::to_string(width) +
                                 " by " + std::to_string(height));
        }
    }
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b) {
            if (IsGroupBox(controls[a]) || IsGroupBox(controls[b])) continue;
            RECT common;
            if (IntersectRect(&common, &controls[a].rect, &controls[b].rect))
                faults.push_back(controls[a].kind + " \"" + controls[a].text + "\" and " + controls[b].kind + " \"" +
                                 controls[b].text + "\" overlap");
        }
    return faults;
}

void SavePicture(HWND dialog, const std::string& name) {
    const char* folder = std::getenv("PROCYRA_DIALOG_IMAGES");
    if (!folder || !*folder) return;
    std::string file = name;
    for (char& ch : file)
        if (ch == '#' || ch == '/' || ch == ' ') ch = '_';
    EXPECT_TRUE(GrabWindowToImage(dialog).savePng(std::string(folder) + "/" + file + ".png"));
}

class DialogLayoutTest : public OrganisationCommandFixture {
protected:
    // Checks the dialog while it is shown, then cancels it.
    void checkWhenShown(const std::string& templateName) {
        presenter_->onDialog(templateName, [this, templateName](HWND dialog) {
            EXPECT_THAT(LayoutFaults(dialog), testing::IsEmpty()) << templateName;
            SavePicture(dialog, templateName);
            checked_.insert(templateName);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            if (IsWindow(dialog)) EndDialog(dialog, IDCANCEL);
        });
    }
    std::set<std::string> checked_;
};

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
        {"MESS2", [](HWND frame) { ShowCatalogMessageDialog(frame, kOverwriteMessage, 1); }},
        {"PATDSP", [](HWND frame) { ShowUsedInProcessesDialog(frame, 2, 1); }},
        {"PATSELECT",
         [](HWND frame) {
             HGLOBAL chosen = 0;
             int32_t count = 0;
             SelectProcessesDialog(frame, &chosen, &count);
             if (chosen) GlobalFree(chosen);
         }},
        {kProcessNameTemplate,
         [](HWND frame) {
             char name[300] = "Order Handling";
             int32_t result = 0;
             EditProcessDescription(frame, name, &result, 0);
         }},
        {"EXPORTDLG", [](HWND frame) { RunExportDialog(frame); }},
        {"EXPORTOPTDLG",
         [](HWND) {
             uint8_t options[export_options::kBytes] = {};
             RunExportOptionsDialog(options);
         }},
    };
    for (const OpenedDialog& d : dialogs) {
        SCOPED_TRACE(d.templateName);
        checkWhenShown(d.templateName);
        d.open(frame_);
        EXPECT_TRUE(checked_.count(d.templateName)) << "the dialog was not shown";
    }
    for (const char* name : {kWaitTemplate, kAutosaveTemplate}) {
        SCOPED_TRACE(name);
        HWND progress = OpenProgressWindow(frame_, name);
        ASSERT_TRUE(progress);
        ShowProgressText(progress, "Order Handling");
        EXPECT_THAT(LayoutFaults(progress), testing::IsEmpty());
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
    EXPECT_THAT(names, testing::IsSupersetOf({std::string(kAboutBoxTemplate), std::string(kStartupChoiceTemplate)}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        LPCSTR key = name[0] == '#' ? MAKEINTRESOURCE(std::atoi(name.c_str() + 1)) : name.c_str();
        HWND dialog = CreateDialogParamA(GetModuleHandle(nullptr), key, frame_, TemplateOnlyProc, 0);
        if (!dialog) {
            ADD_FAILURE() << "cannot be made";
            continue;
        }
        EXPECT_THAT(LayoutFaults(dialog), testing::IsEmpty());
        SavePicture(dialog, "template_" + name);
        DestroyWindow(dialog);
    }
}

}  // namespace
