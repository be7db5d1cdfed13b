// The staff-assignment priority of a task or process element as its pages edit it: a number typed
// into 733, a data field of the input container chosen in 1060 ("From Input Container", 1004), or
// the predefined members ("From Predefined Members", 1036).
#include "app/orgdialogs/org_services.h"

#include "app/base/org_values.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Moves the priority between a page's controls and the element record. ReadPriorityControls first
// clears the source byte and the number, then lets the boxes decide: predefined members before the
// container field, and the typed number when neither box is checked. It answers 0 or a message
// number, and with a message number it puts the focus on the control to correct.
// ShowPriorityControls decides whether the edit is visible, and a hidden edit makes the reading
// leave the record alone, so the two depend on each other.
constexpr int kPriorityEdit = 733;
constexpr int kPriorityFromContainer = 1004;
constexpr int kPriorityPredefined = 1036;
constexpr int kPriorityFieldCombo = 1060;
constexpr size_t kElementPriority = 408;
constexpr size_t kElementPrioritySource = 442;
constexpr size_t kElementPriorityField = 607;
constexpr int32_t kPriorityMissingChoice = 20;
constexpr int32_t kPriorityNotWhole = 181;
constexpr int32_t kPriorityFieldMode = 6;

bool PriorityBoxChecked(HWND page, int id) { return GetDlgItem(page, id) && IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The data field chosen in the combo: the entry's key, or for an entry filled without one the data
// field of that name (table 58); 0 when nothing is chosen.
int32_t ChosenPriorityField(HWND page) {
    // CB_GETCURSEL gives -1 when nothing is selected, which the caller sees as 0, the same as an
    // entry whose name is not found.
    const LRESULT at = SendDlgItemMessageA(page, kPriorityFieldCombo, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    const auto key = static_cast<int32_t>(SendDlgItemMessageA(page, kPriorityFieldCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    if (key > 0) return key;
    char name[300] = {};
    SendDlgItemMessageA(page, kPriorityFieldCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
    const std::string wanted = TrimmedText(name);
    int32_t found = 0;
    if (!wanted.empty()) {
        // The walk goes on after a match, so the test on `found` keeps the first one in index
        // order. strnlen stops at 35 bytes because a full name may have no terminator.
        WalkTableInIndexOrder(58, 0, [&](const uint8_t* r) {
            const auto* stored = reinterpret_cast<const char*>(r + 4);
            if (found == 0 && TrimmedText(std::string_view(stored, strnlen(stored, 35))) == wanted)
                found = bytes::load_i32(r, 0);
        });
    }
    return found;
}

}  // namespace

int32_t ReadPriorityControls(HWND page, uint8_t* element) {
    HWND edit = GetDlgItem(page, kPriorityEdit);
    // This tests the edit's own style bit, not whether the page is on screen: an edit on a page
    // that is itself hidden still counts as shown.
    if (!edit || (GetWindowLongA(edit, GWL_STYLE) & WS_VISIBLE) == 0) return 0;
    // Cleared before the choice is read, so an empty edit means priority 0 from source 0. A
    // reading that ends with a message number has cleared the old values too.
    element[kElementPrioritySource] = 0;
    bytes::store_i32(element, kElementPriority, 0);
    if (PriorityBoxChecked(page, kPriorityPredefined)) {
        element[kElementPrioritySource] = 2;
        return 0;
    }
    if (PriorityBoxChecked(page, kPriorityFromContainer)) {
        element[kElementPrioritySource] = 1;
        // The field is asked for in mode 6 alone. In other modes source 1 is stored and the field
        // number in the record stays as it was.
        if (OrgValues().editingMode == kPriorityFieldMode) {
            const int32_t field = ChosenPriorityField(page);
            if (field == 0) {
                if (HWND combo = GetDlgItem(page, kPriorityFieldCombo)) SetFocus(combo);
                return kPriorityMissingChoice;
            }
            bytes::store_i32(element, kElementPriorityField, field);
        }
        return 0;
    }
    char text[64] = {};
    GetDlgItemTextA(page, kPriorityEdit, text, sizeof text);
    const std::string typed = TrimmedText(text);
    if (typed.empty()) return 0;
    // Ten digits are enough for 2147483647 and cannot overflow the long long: "2147483648" passes
    // here and fails the range test below. A sign is no digit, so "-5" is refused.
    bool whole = typed.size() <= 10;
    for (char c : typed) whole = whole && c >= '0' && c <= '9';
    const long long value = whole ? std::strtoll(typed.c_str(), nullptr, 10) : -1;
    if (!whole || value > 0x7FFFFFFF) {
        SetFocus(edit);
        return kPriorityNotWhole;
    }
    bytes::store_i32(element, kElementPriority, static_cast<int32_t>(value));
    return 0;
}

void ShowPriorityControls(HWND page, int32_t show) {
    constexpr int kPriorityLabel = 286;
    constexpr int kPriorityFrame = 135;
    constexpr int32_t kNoPriorityMode = 5;
    // Mode 5 keeps the controls hidden whatever `show` asks for.
    const bool visible = show != SW_HIDE && OrgValues().editingMode != kNoPriorityMode;
    for (int id : {kPriorityFromContainer, kPriorityPredefined, kPriorityEdit, kPriorityLabel, kPriorityFrame}) {
        if (HWND control = GetDlgItem(page, id)) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
    }
    if (HWND frame = GetDlgItem(page, kPriorityFrame)) {
        RECT area{};
        GetWindowRect(frame, &area);
        // A RECT is two points, so a count of 2 converts both corners from screen to page
        // coordinates, which InvalidateRect needs.
        MapWindowPoints(0, page, reinterpret_cast<POINT*>(&area), 2);
        InvalidateRect(page, &area, TRUE);
    }
}
