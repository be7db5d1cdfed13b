// Transformer: the program that converts the modeller's model XML into the main program's process
// XML and back with a style sheet, after checking the input against the schema of its direction.
// Started with kind, direction, input and output it transforms once (asking only for the swimlane
// mapping) and ends with its exit code; started without arguments it shows its dialog.
//
// Exit codes: 0 the output was written; 1 refused (a file name missing, the schema unreadable, the
// input unreadable or not matching the schema, wrong arguments); 2 cancelled in the option dialog;
// 3 the style sheet or the transformation failed or the output could not be written. The output is
// written only when the transformation is complete, and never in the other cases.
//
// The schema files and style sheets are looked for in the program's own folder.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/ui/dialogs.h"
#include "platform/mfc/ui/winapp.h"

#include <string>
#include <vector>

namespace transformer_exit {
constexpr int Done = 0;
constexpr int Refused = 1;
constexpr int Cancelled = 2;
constexpr int Failed = 3;
}  // namespace transformer_exit

// The title of the mapping group for a kind ("1", "2") and a direction (1 export, 0 import).
CString MappingTitle(const CString& kind, int direction);

// Registers the program's dialog templates and strings (once).
void RegisterTransformerResources();

// The program's folder, where its schema files and style sheets lie: its path up to the last
// backslash.
CString TransformerProgramFolder();

class CTransformerDialog : public CDialog {
public:
    // `programFolder` without a trailing separator.
    CTransformerDialog(CString programFolder, int parserVersion, CWnd* parent = nullptr);

    // A command-line run from an argument vector: kind, direction, input and output (or one
    // command-line text, split by SplitCommandLine). Gives the exit code.
    int RunArguments(const std::vector<std::string>& arguments);
    // Empty (a dialog run): sets the dialog's defaults. Otherwise splits kind, direction and the two
    // quoted file names out of the text and runs the transformation; gives the exit code.
    int SplitCommandLine(CString commandLine);
    // Checks the input, asks for the mapping in a command-line run, transforms and writes the
    // output; gives the exit code.
    int RunTransformation();
    // 1 when the input loads and matches the schema of the direction, else 0 (with a message).
    int ValidateInput();

    // The style sheet and the schema file of the current direction.
    CString StyleSheetName() const;
    CString SchemaName() const;

    CString m_inputFile;
    CString m_outputFile;
    CString m_kind;     // "1", "2" or empty: the style sheet's "TransformationType"
    CString m_mapping;  // "1" Role, "2" Organization Unit, "3" Application: "SwimLaneType"
    int m_commandLine = 0;
    int m_direction = 0;  // 1 export, 0 import

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The main dialog stays open for further runs: Enter does not close it.
    void OnOK() override {}

private:
    void useArguments(const CString& kind, const CString& direction, const CString& input, const CString& output);
    int message(const char* text) const;
    void showMappingTitle();
    std::string chooseFile(bool save) const;
    void browseInput();
    void browseOutput();

    CString programFolder_;
    int parserVersion_;
};

// The mapping asked for in a command-line run (template 135).
class CMappingOptionDialog : public CDialog {
public:
    CMappingOptionDialog(CString kind, int direction, CWnd* parent = nullptr);

    CString m_kind;
    int m_direction;
    CString m_mapping = "1";

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};

class CTransformerApp : public CWinApp {
public:
    CTransformerApp();
    BOOL InitInstance() override;
    int ExitInstance() override { return m_exitCode; }
    // The program's arguments (after its name) as main() received them, in the code page.
    void TakeCommandLine(int argc, char** argv);

    std::vector<std::string> m_arguments;  // after the program's name, in the code page
    int m_parserVersion = 0;
    int m_exitCode = transformer_exit::Done;
};
