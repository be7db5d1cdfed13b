// The state of one run of the process XML library (it runs one export or import at a time, on the
// caller's thread): the host-services window every request and message box goes through, the backup
// of a replaced target file, the last encoding name looked up, and the choice of notes that the
// notes options dialog made. Also the library's two message boxes and the failure that a DOM call
// raises inside a run.
#pragma once

#include "platform/com/oleauto.h"
#include "platform/win32/types.h"

#include <string>

struct ProcessXmlRun {
    HWND host = 0;
    std::string backupPath;   // the copy of a target file the export replaces; empty when none
    bool backupMade = false;  // a backup exists that the end of the export must resolve
    std::string encodingName; // result of the last code-page lookup
    int descriptionNotes = 0; // 1: the workflow description notes (note 4) in place of the basic ones
    std::string systemFolder; // where the import reads "sysfiles.dat", with its separator; empty: the program's folder
};

// The run's state, reset by the tests' platform reset.
ProcessXmlRun& XmlRun();
// The host-services window of the run: every request of the library and every box of the run goes
// through it.
void SetXmlHost(HWND host);

// The library-wide switch of the notes options dialog: not 0 exports and imports note 4.
void SetDescriptionNotesChoice(int choice);

// An error box under "Norvik Velmora Kestrelle Error"; the caption argument is not used.
int ShowXmlErrorBox(HWND owner, const std::string& text, const char* ignoredCaption, UINT style);
// An information box under "Norvik Velmora Kestrelle".
int ShowXmlInfoBox(HWND owner, const std::string& text, const char* ignoredCaption, UINT style);

// A DOM call failed: the export or import ends; each driver decides what the user is told.
struct XmlDomError {
    HRESULT code;
};
