// The control wrappers: each call is the control's message; owner-drawn combo boxes take the
// drawing and measuring their parent is asked for.
#include "platform/mfc/ui/wnd.h"

#include "platform/win32/commctrl.h"

#include <string>

// Turns method calls on edit, combo box and progress controls into window messages, with the
// control holding all the state. Most calls pass the control's answer straight back, so a negative
// index or count from a combo box means failure. Owner drawing runs the other way: OnChildNotify
// receives the parent's request and hands it to the virtual DrawItem or MeasureItem.
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

void CEdit::SetSel(int start, int end, BOOL) {
    // Positions 0 and -1 select the whole text, and a start of -1 removes the selection. The third
    // parameter has no effect.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}
void CEdit::GetSel(int& start, int& end) const {
    DWORD from = 0;
    DWORD to = 0;
    // The positions come back through pointers because the message's packed return value has just
    // 16 bits for each.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    start = static_cast<int>(from);
    end = static_cast<int>(to);
}
void CEdit::ReplaceSel(const char* text, BOOL canUndo) {
    // Null text is sent as an empty string, which deletes the selection.
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text ? text : ""));
}
void CEdit::SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max, 0); }
void CEdit::SetReadOnly(BOOL readOnly) { SendMessage(EM_SETREADONLY, readOnly, 0); }

// Returns the index the string got, which in a sorted box need not be the last.
int CComboBox::AddString(const char* text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::InsertString(int index, const char* text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index, 0)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL, 0, 0)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0)); }
DWORD_PTR CComboBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
void CComboBox::GetLBText(int index, CString& text) const {
    const int length = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
    // A bad index gives a negative length; the caller's text is emptied instead of keeping its old
    // value.
    if (length < 0) {
        text.Empty();
        return;
    }
    // One byte more than the length, for the terminator: 4 bytes for "abc". The string is then
    // built from the count actually copied, with a failure counting as 0.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const int got = static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())));
    text = CString(buffer.data(), got < 0 ? 0 : got);
}
// The search begins after the given index, so -1 starts at the first item.
int CComboBox::FindStringExact(int startAfter, const char* text) const {
    return static_cast<int>(
        SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
// Empty defaults: a derived class that draws its items overrides both.
void CComboBox::DrawItem(DRAWITEMSTRUCT*) {}
void CComboBox::MeasureItem(MEASUREITEMSTRUCT*) {}

// Other messages return FALSE and stay with the parent; the two drawing ones count as handled even
// when the override does nothing.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); break;
    default: return FALSE;
    }
    *result = TRUE;
    return TRUE;
}

void CProgressCtrl::SetRange(short lower, short upper) {
    // The WORD casts keep the 16 bits of a signed limit, so a lower limit of -1 travels as 0xFFFF
    // without spilling into the upper one.
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
    // TRUE asks for the lower limit and FALSE for the upper, one per message.
    lower = static_cast<int>(SendMessage(PBM_GETRANGE, TRUE, 0));
    upper = static_cast<int>(SendMessage(PBM_GETRANGE, FALSE, 0));
}
// The return value is the position before the change.
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos), 0)); }
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS, 0, 0)); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step), 0)); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT, 0, 0)); }
