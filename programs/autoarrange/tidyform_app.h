// Tidyform, the auto-arrange program: started with the path of a layout exchange file, it shows
// its small progress dialog, lays the graph out once on the dialog's first timer tick, rewrites the
// file and tells the caller's window (named in the file) with 1746, a post between programs to the
// program that started it. It has no menus, no settings and no other input.
//
// Exit codes: 0 laid out, written and told; 1 the file could not be written, or the caller could
// not be told; 2 refused (no path, a file whose counts do not fit its size, lack of memory: the
// file is left as it was and the caller is not told); 3 cancelled before the run (the file is left
// as it was and the caller is not told).
#pragma once

#include "programs/autoarrange/tidyform_layout.h"

#include "platform/mfc/ui/dialogs.h"
#include "platform/mfc/ui/winapp.h"

#include <string>
#include <vector>

namespace tidyform_exit {
constexpr int Done = 0;
constexpr int NotWrittenOrTold = 1;
constexpr int Refused = 2;
constexpr int Cancelled = 3;
}  // namespace tidyform_exit

namespace tidyform_id {
constexpr UINT ProgressTemplate = 102;
constexpr UINT ProgramIcon = 128;
constexpr UINT ProgressIcon = 132;
constexpr int Picture = 1000;
constexpr UINT_PTR Timer = 20;
constexpr UINT TimerPeriod = 300;
constexpr UINT LayoutDone = 1124;      // from the dialog to itself: the run is over
constexpr UINT CallerNotice = 1746;    // to the caller's window: the file is rewritten
}  // namespace tidyform_id

namespace tidyform_text {
constexpr char kCaption[] = "LayOut";
constexpr char kProgramName[] = "tidyform";
}  // namespace tidyform_text

// Registers the progress dialog's template and the program's icons (once).
void RegisterTidyformResources();
void RegisterLayoutProgressTemplate();

class CTidyformApp : public CWinApp {
public:
    CTidyformApp();
    // "No file specified" without a path; else the progress dialog, modally. FALSE either way: the
    // program ends when the dialog closes.
    BOOL InitInstance() override;
    int ExitInstance() override { return m_exitCode; }

    // One run: read, lay out, write, tell the caller. Later calls do nothing.
    void RunLayoutOnce(HWND dialog);
    bool HasRun() const { return m_started; }

    std::string m_path;              // everything after the program's name, as it came
    DWORD m_callerProcess = 0;       // the program whose window is told
    TidyformLayout m_layout;
    int m_exitCode = tidyform_exit::Cancelled;

private:
    bool m_started = false;
};

class CLayoutProgressDlg : public CDialog {
public:
    explicit CLayoutProgressDlg(CTidyformApp* app, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CTidyformApp* app_;
};

// The path from the program's arguments: all of them after the name, in the code page, joined by
// one blank, so that a path with blanks that came as several arguments is whole again.
std::string TidyformCommandLinePath(int argc, char** argv);
