// Internal to the platform layer's Qt side (qt/): the presentation of windows as widgets, and the
// hooks by which control classes supply native widgets. What it shows of a window's painting is the
// window's surface (gdi/window_surface.h).
#pragma once

#include "platform/win32/types.h"

#include <memory>
#include <string>

class QWidget;

class DropData;

namespace win32 {

void InstallQtPresentation();
void RemoveQtPresentation();

// The widget presenting a window, or null when it has none (not shown yet, or headless).
QWidget* WidgetOf(HWND hwnd);

// The presenter's default dialogs (qt_common_dialogs, qt_print_dialogs): whether Qt's dialogs can be
// shown for someone to answer (a GUI on a display, not headless or the offscreen platform), and the
// top-level widget of the owner window a dialog is parented to (null without an owner or widget).
bool CanShowQtDialogs();
QWidget* DialogOwnerWidget(HWND owner);
}  // namespace win32
class QFileDialog;
class QFont;
class QMessageBox;
struct FileDialogRequest;
struct MessageBoxRequest;
struct FontChoice;
namespace win32 {
// The font the font dialog opens on for a request's initial choice: its face, size, effects and
// the face's own style of that weight and slant, so that the dialog's style list starts on it.
QFont InitialDialogFont(const FontChoice& initial);
// Shows a request in a file dialog (mode, filters, type label, proposed name, extension) without
// running it.
void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& r);
// A message box showing a request (caption, text, icon, buttons, default button), not yet run.
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& r);

// A control class may present its windows through a native widget instead of the painted one.
// The factory is called when the window first needs a widget; `parent` is the parent window's widget.
using NativeWidgetFactory = QWidget* (*)(HWND hwnd, QWidget* parent);
void RegisterNativeWidgetFactory(const std::string& className, NativeWidgetFactory factory);
NativeWidgetFactory FindNativeWidgetFactory(const std::string& className);
// Registers a factory when the library loads: one constant of this type per control class.
struct NativeWidgetRegistration {
    NativeWidgetRegistration(const char* className, NativeWidgetFactory factory) {
        RegisterNativeWidgetFactory(className, factory);
    }
};

}  // namespace win32

// ---- Presentation (qt_presentation and input files) -----------------------------------------------
class QAction;
class QFont;
class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QPainter;
class QScrollBar;
class QString;
class QWheelEvent;
namespace win32 {
// The widget of a window's client area (its pixels, its mouse input), else null. WidgetOf gives the
// whole window (frame, caption, menu bar and scroll bars included) or a control's native widget.
QWidget* ClientWidgetOf(HWND hwnd);
// The window whose client widget this is (0 for any other widget).
HWND WindowOfClientWidget(const QWidget* widget);

// Painted windows (qt_window_widget): the window widget with its client widget inside. A top-level
// window with a caption leaves its caption and border to the window system; every other window
// draws its own frame. `parent` is the parent's client widget (null for top-level windows).
QWidget* CreatePaintedWindowWidget(HWND hwnd, QWidget* parent, bool decorated);
QWidget* ClientPartOf(QWidget* windowWidget);
// Places the parts (client, menu bar, scroll bars) after a change of size, style or menu.
void LayoutPaintedWindow(QWidget* windowWidget);
// The layer drawn over a window's children (GetDCEx without DCX_CLIPCHILDREN) changed in `area`
// (client coordinates): shown above the children of the client widget, or hidden when blank.
void ShowClientOverlay(QWidget* client, const RECT& area);
// Keeps that layer above children restacked after it was shown.
void RaiseClientOverlay(QWidget* client);
// Top-left of the window widget in window coordinates (the border and caption the system draws).
void WindowWidgetOrigin(HWND hwnd, bool decorated, int* x, int* y);
// The window system moved or resized a top-level window: the window follows.
void TopLevelGeometryChanged(HWND hwnd, QWidget* windowWidget);
// The window system activated a top-level window: the window becomes the active one, and the
// presentation does not ask for that activation again.
void WindowSystemActivated(HWND hwnd);
// Whether a painted window draws its caption as active.
bool CaptionShownActive(HWND hwnd);
// The font a control's widget shows its text in: the one WM_SETFONT gave it, else the controls'
// own (the application's).
QFont ControlFont(HFONT font);

// Frames drawn by the presentation (qt_nonclient): border, edges, caption with its buttons, size box;
// the mouse on them moves, sizes and commands the window. Coordinates of the window widget; (ox, oy)
// is its top-left in window coordinates.
void PaintNonClient(HWND hwnd, QPainter& painter, int ox, int oy);
// True when the event was on the frame and handled.
bool NonClientMouse(HWND hwnd, QWidget* windowWidget, QMouseEvent* event, int ox, int oy);

// Input (qt_mouse_input, qt_key_input): toolkit events as window messages.
void DeliverMouseEvent(HWND hwnd, QWidget* client, QMouseEvent* event);
// A drag entering, moving over, leaving or dropped on a window's client area (qt_drag_drop.cpp).
void DeliverDragEvent(HWND hwnd, QEvent* event);
// The toolkit's drag loop behind DoDragDrop.
DWORD RunQtDrag(HWND source, const DropData* data, DWORD allowedEffects);
void DeliverWheelEvent(HWND hwnd, QWidget* client, QWheelEvent* event);
void DeliverKeyEvent(HWND hwnd, QKeyEvent* event);
// Input-method events (qt_ime_input) as the composition messages: a painted window's go to the focus
// window, as keys do; a standard control's (`ownWindow`) to the control itself.
void DeliverInputMethodEvent(HWND hwnd, QInputMethodEvent* event, bool ownWindow);
// The virtual key of a toolkit key (Qt::Key), 0 when none; on the keypad the digits and operators
// have their own keys.
int VirtualKeyFromQt(int qtKey, bool keypad);
// The scan code (set 1) and extended-key flag of a virtual key.
int ScanCodeOfVirtualKey(int virtualKey, bool* extended);
// The mouse position last seen in an input event (screen coordinates), for GetCursorPos.
bool LastMousePosition(POINT* point);
void NoteMousePosition(int x, int y);
// A press in a window's client or non-client area activates what it lands in: the top-level window,
// and every MDI child on the way up.
void ActivateOnPress(HWND target);

// Menus (qt_menu_builder, qt_menubar, qt_popup_menu).
// Fills a toolkit menu with the items of `source`; popup items get submenus that fill themselves as
// they open, after WM_INITMENUPOPUP to `owner`; highlighting sends WM_MENUSELECT. With
// `postCommands`, a chosen command is posted to the owner as WM_COMMAND.
void FillQtMenu(QMenu* menu, HMENU source, HWND owner, bool postCommands, bool notify);
// A popup that fills itself each time it opens, after WM_INITMENUPOPUP (position in its parent
// menu, `systemMenu` in the high word) when `notify`.
void MakeSelfFillingMenu(QMenu* menu, HMENU source, HWND owner, int position, bool systemMenu, bool postCommands,
                         bool notify);
// Menu text in the active code page as the toolkit shows it ('&' mnemonics, accelerator after a tab).
QString MenuTextToQt(const std::string& text);
// The command of a menu action (0 for none).
UINT CommandOfAction(const QAction* action);
// A window's menu bar: made when the window has a menu, kept in step with it.
QMenuBar* CreateMenuBar(HWND hwnd, QWidget* parent);
void RebuildMenuBar(HWND hwnd, QMenuBar* bar);
// Opens the popup whose mnemonic is `character` (0: the first; -1 - n: position n).
bool OpenMenuBarByKey(QMenuBar* bar, int character);
// Every menu bar shown for a menu that changed is brought up to date.
void MenuChangedForBars(HMENU menu);

// Scroll bars (qt_scroll_bars): a window's bar as a toolkit scroll bar whose user actions become
// WM_HSCROLL / WM_VSCROLL.
QScrollBar* CreateWindowScrollBar(HWND hwnd, int bar, QWidget* parent);
void SyncWindowScrollBar(HWND hwnd, int bar, QScrollBar* widget);

// Caret and cursor (qt_caret, qt_cursor).
void PaintCaret(HWND hwnd, QPainter& painter);
void StartCaretBlinking();
void StopCaretBlinking();
void CaretBlinkTimeChanged();
// Shows the cursor that SetCursor / ShowCursor chose on a widget.
void ApplyCursorTo(QWidget* widget);
// The client widget the mouse is over, whose cursor follows SetCursor.
void NoteHoveredWidget(QWidget* widget);

// Session end (qt_session): WM_QUERYENDSESSION to every top-level window; when all agree, each gets
// WM_ENDSESSION (TRUE), else the ones asked get WM_ENDSESSION (FALSE). True when all agreed.
bool QueryEndSession();
void ConnectSessionEnd();
}  // namespace win32

// ---- Dialogs and controls (dialog and control files) ----------------------------------------------
class QKeyEvent;
class QString;
namespace win32 {
// A native widget that shows a standard control: the control asks it to show its state again after
// every change (NativeControlChanged in user/control_internal.h).
class NativeControl {
public:
    virtual ~NativeControl() = default;
    virtual void syncFromState() = 0;
};
// Records the widget a factory made for a control (forgotten when the widget goes); its painting
// first asks the parent for colours with `ctlColorMessage` (WM_CTLCOLOR*), its focus follows SetFocus.
void TrackNativeControl(HWND hwnd, QWidget* widget, NativeControl* control, UINT ctlColorMessage);
NativeControl* NativeControlOf(HWND hwnd);
QWidget* NativeControlWidget(HWND hwnd);
// Control texts (active code page) and Qt's.
QString ControlTextToQt(const std::string& text);
std::string ControlTextFromQt(const QString& text);
// Text the user gave a control (typed, pasted, dropped) that the active code page cannot hold: the
// control refuses it whole and keeps its text, and a notice at the field names the code page and the
// first letter it lacks, rather than storing "?" for each. True when refused.
bool RefuseTextOutsideCodePage(HWND hwnd, const QString& text);
// How many items at the front and at the back of a shown list already agree with its control's
// items (together at most the shorter list): a sync replaces only those between. Rebuilding the
// whole list on every added item made filling a list of n items cost n * n / 2 insertions.
struct AgreeingEnds {
    int front = 0;
    int back = 0;
};
template <class Same>
AgreeingEnds FindAgreeingEnds(int shown, int wanted, Same same) {
    AgreeingEnds ends;
    while (ends.front < shown && ends.front < wanted && same(ends.front, ends.front)) ++ends.front;
    while (ends.back < shown - ends.front && ends.back < wanted - ends.front &&
           same(shown - 1 - ends.back, wanted - 1 - ends.back))
        ++ends.back;
    return ends;
}
// Tab, Shift+Tab, Enter and Escape (and arrows when `arrows`) go to the dialog manager as WM_KEYDOWN
// of the control, as on the system, and Alt with a letter or digit as a system key; true when the key
// was taken.
bool ForwardDialogKey(HWND hwnd, QKeyEvent* event, bool enterToo, bool arrows);
}  // namespace win32
class QAbstractItemDelegate;
class QObject;
namespace win32 {
// Paints the items of an owner-drawn list or combo box (ODT_LISTBOX / ODT_COMBOBOX) through
// WM_DRAWITEM to the control's parent, with the item heights the control keeps.
QAbstractItemDelegate* CreateOwnerDrawDelegate(HWND hwnd, UINT ctlType, QObject* parent);
}  // namespace win32
