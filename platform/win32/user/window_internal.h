// Internal to the platform layer: the window and class records of the window manager, its state,
// and the presentation interface through which shown windows reach the GUI toolkit.
#pragma once

#include "kernel/handle_table.h"
#include "platform/win32/window.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;
    WORD menuId = 0;  // when the class menu is named by number
    std::vector<uint8_t> extra;
    ATOM atom = 0;
    int windows = 0;  // live windows of the class
};

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct Window {
    HWND handle = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent = 0;  // children only
    HWND owner = 0;   // top-level windows only
    std::vector<HWND> children;  // top of the z-order first
    UINT_PTR id = 0;
    HINSTANCE instance = 0;
    std::vector<uint8_t> extra;
    LONG_PTR userData = 0;
    std::map<std::string, HANDLE, CaseInsensitiveLess> props;
    RECT rect;        // in the parent's client coordinates; screen coordinates for top-level windows
    RECT restoreRect; // before minimize / maximize
    bool destroying = false;
    bool sizeSent = false;
    // A top-level window with a caption asked once who paints its frame: the frame is its own
    // when its procedure answered that WM_NCPAINT without passing it on to the default procedure.
    bool frameAsked = false;
    bool ownFrame = false;
    bool ncPaintReachedDefault = false;
    void* presentation = nullptr;  // owned by the presentation
};

// A top-level window with a caption gets WM_NCPAINT once, before it is first shown or given its
// widget: one whose procedure paints the frame itself (and does not pass the message on to the
// default procedure) is shown as one surface with its own frame, without the window system's.
void AskWhoPaintsTheFrame(HWND hwnd);

class Presentation;

// The window manager's state, reached through WindowState() (window_tree.cpp) from every file of it.
// Windows are records in a handle table; a procedure may destroy its own window while it runs, so
// no record pointer is held across a call into a window procedure.
struct WindowManagerState {
    std::map<std::string, std::unique_ptr<WindowClass>, CaseInsensitiveLess> classes;
    // A class of a name already taken, registered by another module: each module that registers a
    // name has a class of its own, as two libraries may name their windows alike.
    std::map<std::pair<std::string, HINSTANCE>, std::unique_ptr<WindowClass>> moduleClasses;
    HandleTable<Window> windows{HandleKind::Window};
    std::vector<HWND> topLevel;  // top of the z-order first
    HWND desktop = 0;
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    ATOM nextAtom = 0xC000;
    std::map<std::string, UINT, CaseInsensitiveLess> registeredMessages;
    UINT nextRegisteredMessage = 0xC000;
    Presentation* presentation = nullptr;  // set by the GUI start-up; a test reset keeps it
};

WindowManagerState& WindowState();
// The class of the name that the module registered, else the first class of that name; null when
// there is none.
WindowClass* FindWindowClass(LPCSTR className, HINSTANCE instance);
// The key of a class name among the module classes (names compare without case).
std::string ClassKey(const std::string& name);
Window* FindWindowRecord(HWND hwnd);  // null (last error 1400) when hwnd is not a live window
HWND TopLevelOf(HWND hwnd);
// A window's children, top of the z-order first; empty for no window (last error left alone).
std::vector<HWND> ChildWindowsOf(HWND hwnd);

// Non-client insets of a window of that style (caption, frame, menu bar, edges, scroll bars).
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenuBar);

// Shared by the window manager's files.
// A class or property name as the maps keep it: the text, or "#<number>" for an integer resource.
std::string ResourceName(LPCSTR name);
// The desktop window: the root of the tree, made on first use and again after a test reset.
HWND EnsureDesktopWindow();
// The z-ordered list that holds a window (its parent's children, or the top-level windows), and
// taking the window out of it.
std::vector<HWND>& SiblingsOf(const Window& w);
void UnlinkWindow(Window& w);
// Whether `hwnd` is `ancestor` or a child, grandchild ... of it (owned windows do not count).
bool IsDescendantOrSelf(HWND ancestor, HWND hwnd);
// WM_SIZE and WM_MOVE with the window's client size and position; marks the size as sent.
void SendSizeAndMove(HWND hwnd);
// WM_PARENTNOTIFY (`event` WM_CREATE or WM_DESTROY) to a child's parent, unless WS_EX_NOPARENTNOTIFY.
void SendParentNotify(HWND hwnd, UINT event);
// Destruction's two passes over a tree: WM_DESTROY top-down; then, bottom-up, WM_NCDESTROY and the
// record freed with what the other modules keep for the window.
void SendDestroyTree(HWND hwnd);
void FreeWindowTree(HWND hwnd);

// Presentation: a toolkit-backed view of the windows that are shown. Installed by the GUI start-up;
// without it the window manager works headless.
class Presentation {
public:
    virtual ~Presentation() = default;
    virtual void windowCreated(HWND hwnd) = 0;
    virtual void windowDestroyed(HWND hwnd) = 0;
    virtual void windowShown(HWND hwnd, bool visible) = 0;
    virtual void windowTextChanged(HWND hwnd) = 0;
    virtual void windowMoved(HWND hwnd) = 0;
    virtual void windowEnabled(HWND hwnd, bool enabled) = 0;
    virtual void windowActivated(HWND hwnd) = 0;
    virtual void menuBarChanged(HWND hwnd) = 0;
    // The screen's work area in screen coordinates.
    virtual RECT workArea() = 0;
    // The rest have nothing to do headless; a presentation overrides what it shows.
    virtual void windowZOrderChanged(HWND) {}
    // SetParent gave the window another parent (or none).
    virtual void windowParentChanged(HWND) {}
    virtual void focusChanged(HWND /*now 0 or the focus window*/) {}
    virtual void captureChanged(HWND /*now 0 or the capture window*/) {}
    // WM_NCACTIVATE reached the default procedure: the caption shows active or not.
    virtual void captionActiveChanged(HWND, bool) {}
    // A window's scroll bars changed (shown, hidden, range, position, enabling).
    virtual void scrollBarsChanged(HWND) {}
    // The caret moved, appeared, disappeared or blinked; `area` is in the owner's client coordinates
    // (empty: the blink time changed).
    virtual void caretChanged(HWND, const RECT& /*area*/) {}
    // SetCursor / ShowCursor changed what the mouse shows.
    virtual void cursorChanged() {}
    // The mouse position in screen coordinates, when the toolkit knows it; moving the mouse.
    virtual bool cursorPos(POINT*) { return false; }
    virtual void moveCursor(int, int) {}
    // The menu key on a top-level window: opens the bar's popup whose mnemonic is `character` (0:
    // the first popup; -1 - n: the popup at position n). False when the window shows no such item.
    virtual bool openMenuByKey(HWND, int /*character*/) { return false; }
    // The size in pixels that a control shows `text` in, in the font (0: the controls' own font):
    // its widest line and the height of its lines. False when only the toolkit could tell.
    virtual bool measureControlText(HFONT, std::string_view /*text*/, SIZE*) { return false; }
};
void SetPresentation(Presentation* presentation);
Presentation* CurrentPresentation();
// The screen's work area: the presentation's, or 1024 x 768 headless.
RECT ScreenWorkArea();

// Called by the window manager, kept by the modules of input, scroll bars, caret and MDI.
// As a window is freed: drops its scroll bars, its caret and its MDI bookkeeping.
void ForgetWindowUiState(HWND hwnd);
// Default answers of DefWindowProc: WM_NCHITTEST (a screen point), WM_SETCURSOR, and the menu
// key (WM_SYSCOMMAND SC_KEYMENU with the character in lParam).
LRESULT DefaultHitTest(HWND hwnd, LPARAM screenPoint);
LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
void DefaultKeyMenu(HWND hwnd, LPARAM character);
// CreateWindowEx with WS_EX_MDICHILD under an MDI client: the client makes the child (true, with
// the child or 0 in *created); false when the parent is no MDI client or the client is already
// making that child.
bool CreateMdiChildThroughClient(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                 int width, int height, HWND parent, HINSTANCE instance, LPVOID param,
                                 HWND* created);
// DestroyWindow of an MDI child, before WM_DESTROY: its client activates another child and drops
// it from the window list.
void MdiChildDestroying(HWND child);

// Message-queue internals shared with timers and hooks.
void WakeMessageLoop();
// The posts of other programs that the listener took in (cross_post.cpp), to their windows.
void DeliverCrossPosts();
// Whether posts from other programs wait to be delivered (any thread).
bool HasCrossPosts();
bool HasPostedMessages();
void UpdateKeyStateFromMessage(const MSG& msg);
// Sets a key's down state directly, for the presentation to follow the toolkit's modifiers.
void SetKeyDown(int virtualKey, bool down);
// Posts a keyboard message that carries the character the toolkit already translated it to, so
// TranslateMessage produces exactly that character (-1: translate from the virtual key).
BOOL PostKeyboardMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int translatedChar);
// Posts a key the toolkit delivered (to a widget of `reached`): it waits in the queue as the system's
// typed keys do and goes to the window that has the focus when it is taken, so that what is typed
// while the program is busy (a dialog ending, an editor about to open) reaches the window the program
// has given the keyboard by then. `message` is the one for a focus window; with none, the key goes
// as WM_SYSKEY* to the active window (else the top-level window of `reached`); it is dropped when
// that window's top-level window is disabled. `heldModifiers` (kHeld* bits, or kHeldUnknown) are the
// modifiers the toolkit saw held with the key: the key state takes them when the key is taken, not
// when the toolkit hands it over, which may be after their release.
constexpr int kHeldUnknown = -1, kHeldShift = 1, kHeldControl = 2, kHeldAlt = 4;
BOOL PostTypeAheadMessage(HWND reached, UINT message, WPARAM wParam, LPARAM lParam, int translatedChar,
                          int heldModifiers = kHeldUnknown);
// Whether typed keys (or the characters made of them) still wait in the queue.
bool HasTypeAheadInput();
// Input-method composition (ime_input.cpp), texts in the active code page. The input method shows
// `composition` and has committed `result`: the window gets WM_IME_STARTCOMPOSITION when a composition
// begins, WM_IME_COMPOSITION for the change, and WM_IME_ENDCOMPOSITION once nothing is left composing.
// A composition still open in another window is cancelled there first.
void ComposeInWindow(HWND hwnd, const std::string& composition, const std::string& result);
// DefWindowProc's part: a committed result becomes WM_IME_CHAR per double-byte character (lead byte
// in bits 8..15) and WM_CHAR per single byte; WM_IME_CHAR becomes WM_CHAR per byte.
LRESULT DefaultImeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ForgetWindowTimers(HWND hwnd);
void ForgetWindowMessages(HWND hwnd);
// The earliest timer due at or before `now` matching the filter, as a WM_TIMER message.
bool TakeDueTimer(MSG* msg, HWND filter, UINT min, UINT max, DWORD now, bool remove);
// Whether a timer of that window and id calls that procedure.
bool IsTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc);
// Milliseconds until the next timer is due (-1 when none).
int MillisecondsToNextTimer(DWORD now);
// A WM_PAINT for a window with something to paint that matches the filter (painting keeps its
// message until the window validates; `remove` does not clear it).
bool TakePaintMessage(MSG* msg, HWND filter, UINT min, UINT max);
LRESULT CallHookChain(int idHook, int code, WPARAM wParam, LPARAM lParam);
bool HasHooks(int idHook);
bool MessageMatchesFilter(const MSG& msg, HWND filter, UINT min, UINT max);

}  // namespace win32

// Implemented in menu.cpp: a window's menu bar dies with its window.
namespace win32 {
void ForgetWindowMenu(HWND hwnd);
}
// Implemented with painting (gdi/window_surfaces.cpp, gdi/paint.cpp): a window's surface, update
// region and DCs die with it; DefWindowProc's WM_PAINT, WM_ERASEBKGND (class brush) and WM_CTLCOLOR*
// defaults.
namespace win32 {
void ForgetWindowPainting(HWND hwnd);
LRESULT DefaultPaintMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}
