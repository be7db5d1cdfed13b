// The run state of the process XML library and its two message boxes, which are the libraries'
// shared ones under the program's captions.
#include "libs/processxml/xml_run.h"

#include "platform/win32/test_reset.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"

namespace {

ProcessXmlRun& RunState() {
    static ProcessXmlRun run;
    return run;
}

const win32::ResetRegistration kResetRun{[] { RunState() = ProcessXmlRun{}; }};

}  // namespace

ProcessXmlRun& XmlRun() { return RunState(); }

void SetXmlHost(HWND host) {
    RunState().host = host;
    LibraryHost().setHostWindow(host);
}

void SetDescriptionNotesChoice(int choice) { XmlRun().descriptionNotes = choice != 0 ? 1 : 0; }

int ShowXmlErrorBox(HWND owner, const std::string& text, const char* ignoredCaption, UINT style) {
    return ShowFieldsErrorBox(owner, text.c_str(), ignoredCaption, style);
}

int ShowXmlInfoBox(HWND owner, const std::string& text, const char*, UINT style) {
    return ShowProgramMessageBox(owner, text.c_str(), style);
}
