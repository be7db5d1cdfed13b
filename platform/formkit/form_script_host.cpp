// The host of a form's running script: its objects found by code at every use, MsgBox and InputBox
// through the program's own dialogs, and the polls of a long run, which pump the program's messages
// at most every 20 ms so that the form stays responsive and its user can end the run.
#include "form_script_host.h"

#include "platform/formkit/form_view.h"

#include "platform/mfc/ui/winapp.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>
#include <vector>

// KeepRunning gives this text for both of its refusals: a stop asked of the view, and a form that
// has gone away.
const char* const kScriptStoppedByUser = "The script was stopped by the user";

namespace {

// Counted from the start of the last pump: a poll 15 ms after it goes straight on, one at 20 ms
// pumps again.
constexpr auto kPumpEvery = std::chrono::milliseconds(20);

// A form object as the script sees it: found by its code at every use, so that a script holding an
// object that has left the form (a holder reloaded) gets an error instead of a dangling object.
class FormScriptObject : public formscript::Object {
public:
    FormScriptObject(CHyperRunView* view, std::shared_ptr<bool> alive, CString code)
        : view_(view), alive_(std::move(alive)), code_(std::move(code)) {}
    // The error text is filled in here only when the object is gone; a property that the object
    // refuses returns false with the text as it was.
    bool Get(const std::string& name, formscript::Value& out, std::string& error) override {
        CHyperOb* object = Find(error);
        return object && object->GetScriptProperty(name.c_str(), out);
    }
    bool Set(const std::string& name, const formscript::Value& value, std::string& error) override {
        CHyperOb* object = Find(error);
        if (!object || !object->SetScriptProperty(name.c_str(), value, error)) return false;
        // The handle is tested first because InvalidateRect with a null window would repaint every
        // window on the desktop.
        if (view_->GetSafeHwnd()) ::InvalidateRect(view_->GetSafeHwnd(), nullptr, TRUE);
        return true;
    }
    bool Call(const std::string& name, const std::vector<formscript::Value>& args, formscript::Value& out,
              std::string& error) override {
        CHyperOb* object = Find(error);
        CHyperOb* returned = nullptr;
        if (!object || !object->CallScriptMethod(name.c_str(), args, out, &returned, error)) return false;
        // An object handed back by the method replaces whatever is in out. It is wrapped by its
        // code and shares the same alive flag, so it too is looked up afresh at every use.
        if (returned) out = formscript::Value::Of(std::make_shared<FormScriptObject>(view_, alive_, returned->GetCode()));
        return true;
    }

    // The form object itself, or none when it has left the form.
    const void* Identity() const override { return *alive_ ? view_->FindByCode(code_) : nullptr; }

private:
    // The flag is read before view_ is touched, since the pointer means nothing once the form is
    // gone. A null result always comes with the error text set, so callers just return false.
    CHyperOb* Find(std::string& error) const {
        CHyperOb* object = *alive_ ? view_->FindByCode(code_) : nullptr;
        if (!object) error = "The object '" + std::string(static_cast<const char*>(code_)) + "' is no longer on the form";
        return object;
    }
    CHyperRunView* view_;
    // Shared with the host and with every wrapper made from this one, so that all of them see the
    // form's end at once.
    std::shared_ptr<bool> alive_;
    CString code_;
};

// ---- InputBox ------------------------------------------------------------------------------------
constexpr char kInputBoxTemplate[] = "FORMINPUTBOX";
// The template's items and InputBoxProc must use the same ids.
constexpr int kPrompt = 100, kAnswer = 101;

// Borrowed pointers to the arguments of Ask. They hold because the dialog is modal: Ask does not
// return before it has closed.
struct InputBoxData {
    const std::string* title;  // empty: the template's caption
    const std::string* prompt;
    const std::string* suggestion;
    std::string* answer;
};

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* data = reinterpret_cast<const InputBoxData*>(lParam);
        // Only WM_INITDIALOG carries the pointer, so it is kept in the dialog for the OK button to
        // find.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        if (!data->title->empty()) SetWindowTextA(dialog, data->title->c_str());
        SetDlgItemTextA(dialog, kPrompt, data->prompt->c_str());
        SetDlgItemTextA(dialog, kAnswer, data->suggestion->c_str());
        // Selects the whole suggestion, so that typing replaces it.
        SendDlgItemMessageA(dialog, kAnswer, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, kAnswer));
        // FALSE keeps the focus just set; TRUE would let Windows move it to the first tab stop,
        // here the OK button.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* data = reinterpret_cast<InputBoxData*>(GetWindowLongPtrA(dialog, DWLP_USER));
            const int length = GetWindowTextLengthA(GetDlgItem(dialog, kAnswer));
            // One more for the closing null: "abc" has length 3, needs a buffer of 4, and is cut
            // back to 3 below.
            std::string text(static_cast<size_t>(length) + 1, '\0');
            GetDlgItemTextA(dialog, kAnswer, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            *data->answer = text;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Leaves the answer untouched. Esc arrives here as well, as IDCANCEL.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void RegisterInputBox() {
    // Static, so that the pointer put in t.items stays good after this function returns.
    static const DialogItem kItems[] = {
        {.id = kPrompt, .kind = "Static", .caption = "", .style = SS_LEFT, .x = 7, .y = 7, .cx = 190, .cy = 40},
        {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 204, .y = 7, .cx = 50, .cy = 14},
        {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 204, .y = 25, .cx = 50, .cy = 14},
        {.id = kAnswer, .kind = "Edit", .caption = "", .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 7, .y = 52, .cx = 247, .cy = 12},
    };
    DialogTemplate t;
    t.caption = "Form";
    // Room for the items plus a margin of 7: the buttons end at 204 + 50 = 254, the edit box at 52
    // + 12 = 64, which gives 261 by 71.
    t.cx = 261;
    t.cy = 71;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(0, kInputBoxTemplate, t);
}

// Runs what waits in the program's queue: the program's own accelerators first, a quit put back
// for its loop, and the view's own posted requests (reloading a holder runs the script again)
// kept for after the script.
bool PumpWaitingMessages(HWND view, const std::shared_ptr<bool>& alive) {
    MSG msg;
    std::vector<MSG> later;
    bool quit = false;
    // The flag is tested before each message, because the one just dispatched may have closed the
    // form.
    while (*alive && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PM_REMOVE has taken the quit off the queue, so it is posted again; without the break
            // the loop would keep meeting it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            quit = true;
            break;
        }
        if (msg.hwnd == view && msg.message >= WM_APP) {
            later.push_back(msg);
            continue;
        }
        CWinApp* app = AfxGetApp();
        if (!app || !app->PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Put back only now and in their old order: posted inside the loop, they would be fetched
    // again and the queue would never run empty.
    for (const MSG& m : later) PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
    return !quit;
}

}  // namespace

FormScriptHost::FormScriptHost(CHyperRunView* view, std::shared_ptr<bool> alive)
    : view_(view), alive_(std::move(alive)), lastPump_(std::chrono::steady_clock::now()) {}

// Codes are compared without regard to case and the first match wins. The wrapper keeps the
// object's own spelling of the code, not the script's.
std::shared_ptr<formscript::Object> FormScriptHost::Find(const std::string& name) {
    if (!*alive_) return nullptr;
    for (CHyperOb* object : view_->Objects())
        if (object->GetCode().CompareNoCase(name.c_str()) == 0)
            return std::make_shared<FormScriptObject>(view_, alive_, object->GetCode());
    return nullptr;
}

int FormScriptHost::Show(const std::string& text, int buttons, const std::string& title) {
    UINT type = MB_OK;
    // The low three bits choose the buttons and the mask below the icon: 36 is 4 + 32, a Yes/No
    // box with a question mark. Values without a case, such as 0, show OK alone.
    switch (buttons & 7) {
    case 1: type = MB_OKCANCEL; break;
    case 2: type = MB_ABORTRETRYIGNORE; break;
    case 3: type = MB_YESNOCANCEL; break;
    case 4: type = MB_YESNO; break;
    case 5: type = MB_RETRYCANCEL; break;
    default: break;
    }
    type |= static_cast<UINT>(buttons) & (MB_ICONHAND | MB_ICONQUESTION | MB_ICONEXCLAMATION | MB_ICONASTERISK);
    return MessageBoxA(*alive_ ? view_->GetSafeHwnd() : 0, text.c_str(), title.empty() ? "Form" : title.c_str(), type);
}

bool FormScriptHost::Ask(const std::string& prompt, const std::string& title, const std::string& suggestion,
                         std::string& answer) {
    RegisterInputBox();
    InputBoxData data{&title, &prompt, &suggestion, &answer};
    const HWND owner = *alive_ ? view_->GetSafeHwnd() : 0;
    const INT_PTR result = DialogBoxParamA(0, kInputBoxTemplate, owner, InputBoxProc, reinterpret_cast<LPARAM>(&data));
    // Cancel and a dialog that could not be opened both count as no answer.
    return result == IDOK;
}

bool FormScriptHost::KeepRunning(long, std::string& why) {
    const auto now = std::chrono::steady_clock::now();
    if (*alive_ && now - lastPump_ >= kPumpEvery) {
        lastPump_ = now;
        view_->BeginScriptPump();
        const bool going = PumpWaitingMessages(view_->GetSafeHwnd(), alive_);
        // Closes what BeginScriptPump opened, unless a pumped message has ended the view in the
        // meantime.
        if (*alive_) view_->EndScriptPump();
        // A quit also stops the script, so that control can return to the loop the quit is meant
        // for.
        if (!going && *alive_) view_->StopScript();
    }
    // Tested after the pump, so that a stop or a close handled there ends the run at this very
    // poll.
    if (*alive_ && !view_->IsScriptStopping()) return true;
    why = kScriptStoppedByUser;
    return false;
}
