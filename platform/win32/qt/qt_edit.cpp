// Native widgets of the "Edit" class: QLineEdit for single-line controls and QPlainTextEdit for
// multi-line ones. The control's text, selection, read-only and password styles and limit are shown;
// what the user types reaches the control (which applies its styles and limit and notifies) and the
// widget then shows what the control kept. Positions are converted between Qt's text ("\n",
// UTF-16) and the control's ("\r\n", code page).
#include "qt/qt_internal.h"

#include "user/edit_internal.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>

namespace win32 {

namespace {

std::string withoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string withCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The control's offset of a position in the widget's text, and back.
size_t stateOffset(const QString& shown, int position, bool multi) {
    std::string prefix = ControlTextFromQt(shown.left(position));
    return multi ? withCarriageReturns(prefix).size() : prefix.size();
}
int shownPosition(const std::string& text, size_t offset, bool multi) {
    std::string prefix = text.substr(0, std::min(offset, text.size()));
    return static_cast<int>(ControlTextToQt(multi ? withoutCarriageReturns(prefix) : prefix).size());
}

class LineEdit : public QLineEdit, public NativeControl {
public:
    LineEdit(HWND hwnd, QWidget* parent) : QLineEdit(parent), hwnd_(hwnd) {
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (syncing_ || RefuseTextOutsideCodePage(hwnd_, text)) return;
            EditUserChanged(hwnd_, ControlTextFromQt(text), stateOffset(text, cursorPosition(), false));
        });
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] { reportSelection(); });
        connect(this, &QLineEdit::selectionChanged, this, [this] { reportSelection(); });
    }

    void syncFromState() override {
        EditState* s = EditStateOf(hwnd_);
        if (!s) return;
        syncing_ = true;
        DWORD style = StyleOf(hwnd_);
        QString text = ControlTextToQt(s->buffer.text());
        // The limit binds the user only: a longer text set by the program stays whole.
        int limit = static_cast<int>(std::min<size_t>(s->limit, INT_MAX));
        setMaxLength(std::max(limit, static_cast<int>(text.size())));
        if (text != this->text()) setText(text);
        setReadOnly(style & ES_READONLY);
        setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
        setEnabled(IsWindowEnabled(hwnd_));
        const std::string& t = s->buffer.text();
        int anchor = shownPosition(t, s->buffer.anchor(), false);
        int caret = shownPosition(t, s->buffer.caret(), false);
        if (anchor == caret) {
            if (hasSelectedText() || cursorPosition() != caret) setCursorPosition(caret);
        } else {
            setSelection(anchor, caret - anchor);
        }
        if (GetFocus() == hwnd_ && !hasFocus()) setFocus();
        syncing_ = false;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (ForwardDialogKey(hwnd_, event, true, false)) return;
        // A character that no longer fits is refused with EN_MAXTEXT, as the control does.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && !isReadOnly() &&
            text().size() - selectedText().size() >= maxLength())
            NotifyParent(hwnd_, EN_MAXTEXT);
        QLineEdit::keyPressEvent(event);
    }
    // The control's text changes through its messages; the widget only shows what is being composed.
    void inputMethodEvent(QInputMethodEvent* event) override {
        DeliverInputMethodEvent(hwnd_, event, true);
        showComposition(event);
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    void showComposition(QInputMethodEvent* event) {
        if (!IsWindow(hwnd_)) return;
        QInputMethodEvent shown(event->preeditString(), event->attributes());
        syncing_ = true;
        QLineEdit::inputMethodEvent(&shown);
        syncing_ = false;
        // A composition that ends shows the control's text again (a cancelled one leaves it as it was).
        if (event->preeditString().isEmpty()) syncFromState();
    }

    void reportSelection() {
        if (syncing_) return;
        int caret = cursorPosition();
        int anchor = caret;
        if (hasSelectedText()) anchor = selectionStart() == caret ? selectionEnd() : selectionStart();
        EditUserSelected(hwnd_, stateOffset(text(), anchor, false), stateOffset(text(), caret, false));
    }

    HWND hwnd_;
    bool syncing_ = false;
};

class TextEdit : public QPlainTextEdit, public NativeControl {
public:
    TextEdit(HWND hwnd, QWidget* parent) : QPlainTextEdit(parent), hwnd_(hwnd) {
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            if (syncing_) return;
            QString shown = toPlainText();
            if (RefuseTextOutsideCodePage(hwnd_, shown)) return;
            EditUserChanged(hwnd_, withCarriageReturns(ControlTextFromQt(shown)),
                            stateOffset(shown, textCursor().position(), true));
        });
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { reportSelection(); });
        connect(this, &QPlainTextEdit::selectionChanged, this, [this] { reportSelection(); });
    }

    void syncFromState() override {
        EditState* s = EditStateOf(hwnd_);
        if (!s) return;
        syncing_ = true;
        DWORD style = StyleOf(hwnd_);
        const std::string& t = s->buffer.text();
        QString text = ControlTextToQt(withoutCarriageReturns(t));
        if (text != toPlainText()) setPlainText(text);
        setReadOnly(style & ES_READONLY);
        setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        if (!(style & WS_BORDER) && !(GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
            // A borderless edit shows neither frame nor scroll bars it did not ask for.
            setFrameShape(QFrame::NoFrame);
            setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            document()->setDocumentMargin(1);
        }
        setEnabled(IsWindowEnabled(hwnd_));
        QTextCursor cursor = textCursor();
        int anchor = shownPosition(t, s->buffer.anchor(), true);
        int caret = shownPosition(t, s->buffer.caret(), true);
        if (cursor.anchor() != anchor || cursor.position() != caret) {
            cursor.setPosition(anchor);
            cursor.setPosition(caret, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        if (GetFocus() == hwnd_ && !hasFocus()) setFocus();
        syncing_ = false;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        bool wantsReturn = (StyleOf(hwnd_) & ES_WANTRETURN) != 0;
        if (ForwardDialogKey(hwnd_, event, !wantsReturn, false)) return;
        QPlainTextEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override {
        DeliverInputMethodEvent(hwnd_, event, true);
        showComposition(event);
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    void showComposition(QInputMethodEvent* event) {
        if (!IsWindow(hwnd_)) return;
        QInputMethodEvent shown(event->preeditString(), event->attributes());
        syncing_ = true;
        QPlainTextEdit::inputMethodEvent(&shown);
        syncing_ = false;
        // A composition that ends shows the control's text again (a cancelled one leaves it as it was).
        if (event->preeditString().isEmpty()) syncFromState();
    }

    void reportSelection() {
        if (syncing_) return;
        QString shown = toPlainText();
        QTextCursor cursor = textCursor();
        EditUserSelected(hwnd_, stateOffset(shown, cursor.anchor(), true), stateOffset(shown, cursor.position(), true));
    }

    HWND hwnd_;
    bool syncing_ = false;
};

QWidget* createEditWidget(HWND hwnd, QWidget* parent) {
    bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    UINT colors = readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    if (IsMultilineEdit(hwnd)) {
        auto* w = new TextEdit(hwnd, parent);
        TrackNativeControl(hwnd, w, w, colors);
        w->syncFromState();
        return w;
    }
    auto* w = new LineEdit(hwnd, parent);
    TrackNativeControl(hwnd, w, w, colors);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kEditWidgets(kEditClass, createEditWidget);

}  // namespace

}  // namespace win32
