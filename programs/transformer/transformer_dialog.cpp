// The main dialog (template 102) and the command line: the dialog's lists, mapping buttons and the
// two Browse buttons, and the splitting of kind, direction and the two quoted file names out of a
// command-line text.
#include "programs/transformer/transformer.h"
#include "programs/transformer/transformer_texts.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <cstdlib>

namespace {

namespace id = transformer_id;
namespace text = transformer_text;

// The kind of a kind text read as a decimal number: "1", "2", or empty for any other number.
CString KindOf(const CString& kindText) {
    // atoi reads the leading digits and stops at the first other character, so "2x" counts as 2,
    // while text without a number gives 0 and therefore an empty kind.
    const int kind = std::atoi(kindText.str().c_str());
    return kind == 1 ? "1" : kind == 2 ? "2" : "";
}

// Text helpers of the splitting: what stands before the first `c` (all of it when there is none),
// and what is left after it (nothing when there is none).
CString Before(const CString& s, char c) {
    const int at = s.Find(c);
    return at < 0 ? s : s.Left(at);
}

CString After(const CString& s, char c) {
    // The separator itself is dropped: for "1 0" split at the space, Before gives "1" and this
    // gives "0". The splitting relies on that to step past each delimiter.
    const int at = s.Find(c);
    return at < 0 ? CString() : s.Mid(at + 1);
}

}  // namespace

CString MappingTitle(const CString& kind, int direction) {
    // The kind is compared as text, so "01" would match neither case; KindOf reduces it to "1"
    // first. An empty kind leaves the group without a title.
    if (kind == "1") return direction ? text::MapSwimlaneTo : text::MapAsSwimlane;
    if (kind == "2") return direction ? text::MapActorTo : text::MapAsActor;
    return "";
}

CTransformerDialog::CTransformerDialog(CString programFolder, int parserVersion, CWnd* parent)
    : CDialog(static_cast<UINT>(id::MainTemplate), parent), programFolder_(programFolder),
      parserVersion_(parserVersion) {
    // The templates must be registered before DoModal needs them. Doing it here covers both ways
    // of starting, and later calls return at once.
    RegisterTransformerResources();
}

CString CTransformerDialog::StyleSheetName() const {
    // RunTransformation joins this name straight to the program folder, whereas ValidateInput puts
    // a backslash before the schema name. The style sheet texts therefore have to carry their own
    // separator.
    return m_direction ? text::ExportStyleSheet : text::ImportStyleSheet;
}

CString CTransformerDialog::SchemaName() const { return m_direction ? text::ExportSchema : text::ImportSchema; }

int CTransformerDialog::message(const char* what) const {
    // A command-line run never creates this dialog's window, so its messages have no owner.
    return MessageBoxA(m_commandLine ? 0 : m_hWnd, what, text::Caption, MB_OK);
}

// ---- The command line ----

void CTransformerDialog::useArguments(const CString& kind, const CString& direction, const CString& input,
                                      const CString& output) {
    // This flag makes RunTransformation ask for the mapping and leave out the closing message.
    // m_mapping is not set here because the option dialog supplies it.
    m_commandLine = 1;
    m_kind = KindOf(kind);
    // Only the exact text "0" means import; "1", "00" or an empty text all select export.
    m_direction = direction == "0" ? 0 : 1;
    m_inputFile = input;
    m_outputFile = output;
}

int CTransformerDialog::RunArguments(const std::vector<std::string>& arguments) {
    // A single argument is taken as the whole command line in one text and goes through the quote
    // splitting; four arguments arrive already separated and skip it.
    if (arguments.size() == 1) return SplitCommandLine(CString(std::string_view(arguments[0])));
    if (arguments.size() != 4) {
        m_commandLine = 1;
        message(text::WrongArguments);
        return transformer_exit::Refused;
    }
    auto arg = [&](size_t i) { return CString(std::string_view(arguments[i])); };
    useArguments(arg(0), arg(1), arg(2), arg(3));
    return RunTransformation();
}

int CTransformerDialog::SplitCommandLine(CString commandLine) {
    // OnInitDialog comes here with an empty text: the members get their defaults and nothing is
    // transformed.
    if (commandLine.IsEmpty()) {
        m_commandLine = 0;
        m_outputFile = text::DefaultOutput;
        m_kind = "1";
        m_direction = 0;
        m_mapping = "1";
        // The controls are set to match the members just assigned. CB_SETCURSEL sends no
        // CBN_SELCHANGE, so setting the lists alone would leave m_kind and m_direction unchanged.
        if (m_hWnd) {
            SetDlgItemTextA(m_hWnd, id::OutputEdit, m_outputFile.str().c_str());
            SendDlgItemMessageA(m_hWnd, id::KindList, CB_SETCURSEL, 0, 0);
            SendDlgItemMessageA(m_hWnd, id::DirectionList, CB_SETCURSEL, 0, 0);
            CheckRadioButton(m_hWnd, id::Role, id::Application, id::Role);
        }
        return transformer_exit::Done;
    }
    // Example: 1 0 "a.xml" "b.xml" gives kind 1 and direction 0, then the text after the first
    // quote is a.xml" "b.xml", which yields a.xml and leaves "b.xml" for the output. A space must
    // stand between direction and the first quote, since direction ends at a space.
    CString rest = commandLine;
    rest.TrimRight(' ');
    rest.TrimLeft(' ');
    const CString kind = Before(rest, ' ');
    rest = After(rest, ' ');
    rest.TrimLeft(' ');
    const CString direction = Before(rest, ' ');
    rest = After(rest, '"');
    rest.TrimLeft(' ');
    CString input = Before(rest, '"');
    input.TrimRight(' ');
    rest = After(rest, '"');
    rest.TrimLeft(' ');
    rest.TrimRight(' ');
    // One character is dropped whatever it is, so the output name has to be quoted like the input.
    rest = rest.Mid(1);  // the output's opening quote
    CString output = Before(rest, '"');
    output.TrimRight(' ');
    useArguments(kind, direction, input, output);
    return RunTransformation();
}

// ---- The dialog ----

BOOL CTransformerDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // With FALSE, GetSystemMenu gives this window its own copy of the menu, which can be extended
    // without touching other windows.
    if (HMENU system = GetSystemMenu(m_hWnd, FALSE)) {
        char about[64] = "";
        LoadStringA(0, id::AboutMenuString, about, sizeof about);
        AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(system, MF_STRING, id::AboutCommand, about);
    }
    // The order matters: OnCommand turns index 0 into kind "1" and index 1 into kind "2". In the
    // next list index 0 is import and 1 is export.
    for (const char* item : {"Process-Activity  ", "Task-UseCase"})
        SendDlgItemMessageA(m_hWnd, id::KindList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    for (const char* item : {"Zelt To  Classora  ", "Classora To Zelt"})
        SendDlgItemMessageA(m_hWnd, id::DirectionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // The defaults come after the lists are filled, because selecting entry 0 of an empty list
    // fails; the title follows because it depends on kind and direction.
    SplitCommandLine(CString());
    showMappingTitle();
    return TRUE;
}

void CTransformerDialog::showMappingTitle() {
    if (m_hWnd) SetDlgItemTextA(m_hWnd, id::MappingGroup, MappingTitle(m_kind, m_direction).str().c_str());
}

BOOL CTransformerDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int control = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (control) {
    case id::InputBrowse: browseInput(); return TRUE;
    case id::OutputBrowse: browseOutput(); return TRUE;
    // The exit code is not needed here: RunTransformation has already shown the outcome, and the
    // dialog stays open for another run.
    case id::Transform: RunTransformation(); return TRUE;
    case id::KindList:
        // The list also notifies about focus and dropping down; only a changed selection touches
        // the members.
        if (code == CBN_SELCHANGE) {
            m_kind = SendDlgItemMessageA(m_hWnd, id::KindList, CB_GETCURSEL, 0, 0) == 1 ? "2" : "1";
            showMappingTitle();
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return TRUE;
    case id::DirectionList:
        if (code == CBN_SELCHANGE) {
            m_direction = SendDlgItemMessageA(m_hWnd, id::DirectionList, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
            showMappingTitle();
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return TRUE;
    // The auto radio buttons move their own mark, so only the style sheet's value has to be
    // recorded.
    case id::Role: m_mapping = "1"; return TRUE;
    case id::OrganizationUnit: m_mapping = "2"; return TRUE;
    case id::Application: m_mapping = "3"; return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CTransformerDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing. The About item arrives here and not in OnCommand because it sits in the system
    // menu.
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == static_cast<WPARAM>(id::AboutCommand)) {
        CAboutDlg about(this);
        about.DoModal();
        return 0;
    }
    if (msg == WM_PAINT) showMappingTitle();
    return CDialog::WindowProc(msg, wParam, lParam);
}

// A file chosen in the open or save dialog (XML files, starting from the program's folder); empty
// when the user cancels.
std::string CTransformerDialog::chooseFile(bool save) const {
    // The empty buffer makes the file dialog open without a suggested name.
    char path[MAX_PATH] = "";
    OPENFILENAMEA ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = "XML Files\0*.xml\0\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "xml";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // The local copy keeps the pointer given to lpstrInitialDir valid until the file dialog
    // returns.
    const std::string folder = programFolder_.str();
    ofn.lpstrInitialDir = folder.c_str();
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    return chosen ? std::string(path) : std::string();
}

void CTransformerDialog::browseInput() {
    const std::string path = chooseFile(false);
    if (path.empty()) return;
    // The file is opened only to prove that it can be read. On failure or cancel the earlier
    // choice stays, in the member and in the field.
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) {
        message(text::BadFileName);
        return;
    }
    _lclose(file);
    m_inputFile = path.c_str();
    SetDlgItemTextA(m_hWnd, id::InputEdit, NativePathText(path).c_str());
}

void CTransformerDialog::browseOutput() {
    const std::string path = chooseFile(true);
    if (path.empty()) return;
    // No trial opening here, since the output need not exist yet; the save dialog asks before
    // overwriting, and RunTransformation reports a failed write. The member keeps the path as
    // chosen, and only the field shows the NativePathText form.
    m_outputFile = path.c_str();
    SetDlgItemTextA(m_hWnd, id::OutputEdit, NativePathText(path).c_str());
}
