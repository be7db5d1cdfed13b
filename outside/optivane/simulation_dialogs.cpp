// The simulation options and output dialogs.
#include "outside/optivane/optivane.h"

#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {
using namespace optivane;

// Offsets of the settings block that the dialog edits.
constexpr uint32_t kConfirmed = 0, kStreamAt = 4, kKeepAt = 41, kWorkingAt = 45, kJobsAt = 49, kIntervalAt = 53,
                   kExponentialAt = 62, kAnimationAt = 109;

void RegisterTemplates() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem options[] = {
        {0, "Static", "Number of jobs:"},
        {kJobs, "Edit", ""},
        {0, "Static", "Arrival interval:"},
        {kInterval, "Edit", ""},
        {0, "Static", "Random stream:"},
        {kStream, "Edit", ""},
        {kExponential, "Button", "Exponential arrivals", BS_AUTOCHECKBOX},
        {kWorkingHoursOnly, "Button", "Jobs During Working Hours Only", BS_AUTOCHECKBOX},
        {kKeepJobs, "Button", "Keep job records", BS_AUTOCHECKBOX},
        {kAnimation, "Button", "Animation", BS_AUTOCHECKBOX},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
    };
    static const char* const labels[12] = {"Average elapsed time (s):", "Average working time (s):",
                                           "Average processing time:", "Average wait time:",
                                           "Average resource wait time:", "Average total wait:",
                                           "Average transfer time:", "Average external time:",
                                           "Total resource cost:", "Reserved:", "Jobs:", "Working hours:"};
    static DialogItem output[25];
    for (int i = 0; i < 12; ++i) {
        output[2 * i] = DialogItem{0, "Static", labels[i]};
        output[2 * i + 1] = DialogItem{kFirstValue + i, "Edit", "", ES_READONLY};
    }
    output[24] = DialogItem{IDOK, "Button", "OK", BS_DEFPUSHBUTTON};
    DialogTemplate a;
    a.caption = "Simulation Options";
    a.items = options;
    a.count = std::size(options);
    RegisterDialogTemplate(0, "SIMOPTIONS", a);
    DialogTemplate b;
    b.caption = "Simulation Output";
    b.items = output;
    b.count = std::size(output);
    RegisterDialogTemplate(0, "SIMOUTPUT", b);
    registered = true;
}

void SetNumber(HWND dialog, int id, double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6g", value);
    SetDlgItemTextA(dialog, id, text);
}
double Number(HWND dialog, int id) {
    char text[48] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::atof(text);
}

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* block = reinterpret_cast<uint8_t*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        block = reinterpret_cast<uint8_t*>(lParam);
        SetNumber(dialog, kJobs, bytes::load_i32(block, kJobsAt));
        SetNumber(dialog, kInterval, bytes::load_f32(block, kIntervalAt));
        SetNumber(dialog, kStream, bytes::load_i32(block, kStreamAt));
        CheckDlgButton(dialog, kExponential, block[kExponentialAt] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kWorkingHoursOnly, bytes::load_i32(block, kWorkingAt) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kKeepJobs, bytes::load_i32(block, kKeepAt) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kAnimation, bytes::load_i32(block, kAnimationAt) >= 0 ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    if (message != WM_COMMAND || !block) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        const double jobs = Number(dialog, kJobs);
        const double interval = Number(dialog, kInterval);
        const double stream = Number(dialog, kStream);
        bytes::store_i32(block, kJobsAt, jobs > 0 && jobs < 2e9 ? static_cast<int32_t>(jobs) : 0);
        bytes::store_f32(block, kIntervalAt, interval > 0 && interval < 1e9 ? static_cast<float>(interval) : 0.0f);
        bytes::store_i32(block, kStreamAt, stream >= 0 && stream < 100 ? static_cast<int32_t>(stream) : 0);
        block[kExponentialAt] = IsDlgButtonChecked(dialog, kExponential) == BST_CHECKED ? 1 : 0;
        bytes::store_i32(block, kWorkingAt, IsDlgButtonChecked(dialog, kWorkingHoursOnly) == BST_CHECKED ? 1 : 0);
        bytes::store_i32(block, kKeepAt, IsDlgButtonChecked(dialog, kKeepJobs) == BST_CHECKED ? 1 : 0);
        const bool animate = IsDlgButtonChecked(dialog, kAnimation) == BST_CHECKED;
        if (animate != (bytes::load_i32(block, kAnimationAt) >= 0)) bytes::store_i32(block, kAnimationAt, animate ? 5 : -1);
        bytes::store_i32(block, kConfirmed, 1);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK OutputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* v = reinterpret_cast<const SimOutputValues*>(lParam);
        for (int i = 0; i < 10; ++i) SetNumber(dialog, kFirstValue + i, v->values[i]);
        char text[48];
        std::snprintf(text, sizeof text, "%d of %d", v->jobs[1], v->jobs[0]);
        SetDlgItemTextA(dialog, kFirstValue + 10, text);
        std::snprintf(text, sizeof text, "%d a day, %d a week", v->hours[0], v->hours[1]);
        SetDlgItemTextA(dialog, kFirstValue + 11, text);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
}  // namespace

extern "C" int32_t _Call_simopt(HWND window, HGLOBAL settings, int32_t) {
    RegisterTemplates();
    auto* block = static_cast<uint8_t*>(GlobalLock(settings));
    if (!block || GlobalSize(settings) < 114) {
        if (block) GlobalUnlock(settings);
        return IDCANCEL;
    }
    const INT_PTR answer = DialogBoxParamA(0, "SIMOPTIONS", window, OptionsProc, reinterpret_cast<LPARAM>(block));
    GlobalUnlock(settings);
    return answer == IDOK ? IDOK : IDCANCEL;
}

extern "C" void _Call_simout(HWND window, SimOutputValues values, int32_t) {
    RegisterTemplates();
    DialogBoxParamA(0, "SIMOUTPUT", window, OutputProc, reinterpret_cast<LPARAM>(&values));
}
