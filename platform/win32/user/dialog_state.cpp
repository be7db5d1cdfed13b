// The dialog manager's record of each dialog window, kept beside the window so that dialogs of a
// program's own class (with their own extra bytes) are managed the same way; and dialog units.
#include "user/dialog_internal.h"

#include "platform/win32/test_reset.h"

#include <unordered_map>

namespace win32 {

namespace {

std::unordered_map<HWND, std::shared_ptr<DialogState>>& dialogs() {
    static std::unordered_map<HWND, std::shared_ptr<DialogState>> map;
    return map;
}

const ResetRegistration kResetDialogState([] { dialogs().clear(); }, ResetOrder::Windows);

int mulDiv(int value, int numerator, int denominator) {
    long long v = static_cast<long long>(value) * numerator;
    return static_cast<int>(v >= 0 ? (v + denominator / 2) / denominator : (v - denominator / 2) / denominator);
}

}  // namespace

std::shared_ptr<DialogState> FindDialogState(HWND dialog) {
    auto it = dialogs().find(dialog);
    if (it == dialogs().end()) return nullptr;
    if (!IsWindow(dialog)) {
        dialogs().erase(it);
        return nullptr;
    }
    return it->second;
}

void BindDialogState(HWND dialog, std::shared_ptr<DialogState> state) { dialogs()[dialog] = std::move(state); }

void ForgetDialogState(HWND dialog) { dialogs().erase(dialog); }

int DialogUnitsToPixelsX(int units) { return mulDiv(units, kDialogBaseX, 4); }
int DialogUnitsToPixelsY(int units) { return mulDiv(units, kDialogBaseY, 8); }

}  // namespace win32
