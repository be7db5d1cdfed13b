// The application object: the parser version chosen at start, then one command-line run (when the
// program was given arguments) or the main dialog; the program's exit code is the run's.
#include "programs/transformer/transformer.h"

#include "platform/win32/command_line.h"
#include "platform/xmldom/xmldom.h"

CTransformerApp::CTransformerApp() : CWinApp("Transformer") {}

void CTransformerApp::TakeCommandLine(int argc, char** argv) { m_arguments = CommandLineArguments(argc, argv); }

BOOL CTransformerApp::InitInstance() {
    m_parserVersion = DetectMsxmlVersion();
    CTransformerDialog dialog(TransformerProgramFolder(), m_parserVersion);
    if (!m_arguments.empty()) {
        m_exitCode = dialog.RunArguments(m_arguments);
    } else {
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
        m_exitCode = transformer_exit::Done;
    }
    // Everything ran inside the start-up: no message loop follows.
    return FALSE;
}
