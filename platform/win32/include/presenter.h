// The one replaceable presenter through which message boxes (and, later, the common dialogs) reach
// the user. The program installs the Qt presenter; tests install a scripted one that records every
// box and answers from a queue.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;

struct MessageBoxRequest {
    HWND owner = 0;
    std::string text;     // as the caller passed it (active code page)
    std::string caption;  // "Error" when the caller passed none
    UINT style = 0;
};

// What the common dialogs ask the presenter (see common_dialogs.h for the calls that build them).
struct FileFilter {
    std::string description;            // "Org Files (*.org)"
    std::vector<std::string> patterns;  // "*.org"; empty when the entry carries only its text
};
struct FileDialogRequest {
    HWND owner = 0;
    bool save = false;
    std::string title;          // the caller's title, else "Open" or "Save As"
    std::string folder;         // where the dialog opens: an absolute path of the file system
    std::string fileName;       // the name proposed (a pattern such as "*.org" filters the list)
    std::vector<FileFilter> filters;
    int filterIndex = 0;        // the filter shown first, 0-based
    std::string defaultExtension;
    std::string typeLabel;      // the label of the file-type box as the dialog's hook left it
    DWORD flags = 0;            // OFN_* as the caller passed them
};
struct FileDialogAnswer {
    std::string path;       // the file chosen: a path of the file system or in Windows form
    int filterIndex = -1;   // the filter in use, 0-based (-1: the one proposed)
    bool readOnly = false;  // the read-only box was ticked
};
struct ColorDialogRequest {
    HWND owner = 0;
    COLORREF initial = 0;
    COLORREF custom[16] = {};
    DWORD flags = 0;  // CC_*
};
struct ColorDialogAnswer {
    COLORREF color = 0;
    COLORREF custom[16] = {};
};
struct FontChoice {
    std::string face;
    int pointSizeTenths = 0;  // 100 = 10 points
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    BYTE charSet = 1;
    COLORREF color = 0;  // with CF_EFFECTS
};
struct FontDialogRequest {
    HWND owner = 0;
    FontChoice initial;
    DWORD flags = 0;  // CF_*
    int minPoints = 0;
    int maxPoints = 0;  // with CF_LIMITSIZE
};
struct FolderDialogRequest {
    HWND owner = 0;
    std::string title;
    std::string folder;  // the folder selected when the dialog opens (file-system path), may be empty
    UINT flags = 0;      // BIF_*
};

// What the print and page-setup dialogs ask the presenter (print.h builds the requests from PRINTDLG
// and PAGESETUPDLG and writes the answers back). Paper numbers are DMPAPER_* values.
struct PrinterChoice {
    std::string printer;   // the printer's name
    int paperSize = 9;     // DMPAPER_*; DMPAPER_USER: paperWidth x paperLength
    int paperWidth = 0;    // tenths of a millimetre, portrait
    int paperLength = 0;
    int orientation = 1;   // DMORIENT_PORTRAIT (1) or DMORIENT_LANDSCAPE (2)
    int copies = 1;
    bool collate = false;
};
// A printer as the dialogs offer it: where its pages go and the sheets it takes.
struct PaperOffer {
    int paperSize = 0;    // DMPAPER_*, or DMPAPER_USER for a sheet without a number
    int paperWidth = 0;   // tenths of a millimetre, portrait
    int paperLength = 0;
    std::string name;
};
struct PrinterOffer {
    std::string name;
    std::string where;  // "PDF file", or the print service's description and location of the printer
    std::vector<PaperOffer> papers;
};
struct PrintDialogRequest {
    HWND owner = 0;
    DWORD flags = 0;  // PD_* as the caller passed them (PD_PRINTSETUP: the printer setup only)
    std::vector<std::string> printers;
    std::vector<PrinterOffer> offers;  // the same printers, in the same order
    PrinterChoice initial;
    int fromPage = 0;
    int toPage = 0;
    int minPage = 0;
    int maxPage = 0;
};
struct PrintDialogAnswer {
    PrinterChoice choice;
    DWORD range = 0;  // PD_ALLPAGES (0), PD_PAGENUMS or PD_SELECTION
    int fromPage = 0;
    int toPage = 0;
    bool printToFile = false;
    // The file the pages go to when the dialog chose one (a path of the file system); empty for
    // the printer's own place.
    std::string outputFile;
};
struct PageSetupRequest {
    HWND owner = 0;
    std::string title = "Page Setup";
    DWORD flags = 0;  // PSD_* as the caller passed them
    std::vector<std::string> printers;
    std::vector<PrinterOffer> offers;  // the same printers, in the same order
    PrinterChoice initial;
    RECT margins;     // hundredths of a millimetre
    RECT minMargins;
};
struct PageSetupAnswer {
    PrinterChoice choice;
    RECT margins;  // hundredths of a millimetre
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Returns the id of the button chosen (IDOK ...).
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // Shows a shortcut menu at a screen point and returns the command chosen, 0 for none. The
    // default shows the menu on screen (none chosen without a display to show it on).
    virtual int trackPopupMenu(HMENU menu, int x, int y);

    // ---- Dialogs and common dialogs ----
    // A modal dialog has run WM_INITDIALOG and is about to enter its message loop (templateName is
    // "" for dialogs made from a template in memory). The default does nothing.
    virtual void dialogShown(HWND dialog, const char* templateName);
    // The common dialogs; each returns false when the user cancels. The defaults show Qt dialogs
    // while the GUI runs on a display and cancel otherwise.
    virtual bool chooseFile(const FileDialogRequest& request, FileDialogAnswer* answer);
    virtual bool chooseColor(const ColorDialogRequest& request, ColorDialogAnswer* answer);
    virtual bool chooseFont(const FontDialogRequest& request, FontChoice* answer);
    virtual bool chooseFolder(const FolderDialogRequest& request, std::string* folder);
    // The print and page-setup dialogs; false when the user cancels. The defaults show Qt's print
    // dialog, and a printer setup and page setup of the offered printers, while the GUI runs on a
    // display, and cancel otherwise.
    virtual bool choosePrint(const PrintDialogRequest& request, PrintDialogAnswer* answer);
    virtual bool choosePageSetup(const PageSetupRequest& request, PageSetupAnswer* answer);
};

// Installs a presenter and returns the previous one; null restores the built-in one (Qt when the
// platform runs with a display, else a presenter that logs to stderr and gives the default button).
Presenter* SetPresenter(Presenter* presenter);
Presenter& CurrentPresenter();

// The buttons of a box style in order, and the one chosen by default (MB_DEFBUTTONn, clamped).
int MessageBoxButtons(UINT style, int* out /* room for 3 */);
int MessageBoxDefaultButton(UINT style);

// Disables the owner's top-level window while the box is up, as a modal box does.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
inline int MessageBox(HWND o, LPCSTR t, LPCSTR c, UINT s) { return MessageBoxA(o, t, c, s); }
BOOL MessageBeep(UINT type);
