// The documentation command over the documents library.
#include "app/printing/documentation_run.h"

#include "app/base/host_value_hook.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/documents/organisation_files.h"
#include "app/printing/process_side_files.h"
#include "libs/documents/documents.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr unsigned char kNoteEnd = 0xF5;
}  // namespace

void FormatReportValueCallback(int32_t kind, const void* value, char* text, int32_t size, int32_t) {
    if (text == nullptr || size < 1) return;
    // The formatter writes up to 100 bytes; the library's buffer is smaller. The decimals setting
    // is put back as it was, whatever the formatting did to it.
    char formatted[256] = {};
    const int32_t kept = OrgValues().digits;
    FormatTypedValueForOutput(kind, value, formatted, size);
    OrgValues().digits = kept;
    std::snprintf(text, static_cast<size_t>(size), "%s", formatted);
}

HGLOBAL ReadNextNoteEntry(HFILE notes, int32_t* lines) {
    if (lines) *lines = 1;
    std::string text;
    unsigned char byte = 0;
    while (_lread(notes, &byte, 1) == 1 && byte != kNoteEnd) {
        text += static_cast<char>(byte);
        if (byte == '\r' && lines) ++*lines;
    }
    if (text.empty()) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block == 0) return 0;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

int32_t RunDocumentation(HWND mainWindow, HWND pane, const char* processFileName, bool notesOnly, HWND* document) {
    if (document) *document = 0;
    const std::string folder = Organisation().folder;
    const std::string report = ProcessSideFilePath(folder, processFileName, "DOC");
    const std::string notes = ProcessSideFilePath(folder, processFileName, "NOT");
    if (report.empty() || notes.empty()) return 1;
    if (notesOnly) {
        _Create_Note_Document(mainWindow, report.c_str(), notes.c_str(), FormatReportValueCallback, ReadNextNoteEntry,
                              ReadHostValue(14));
        return 0;
    }
    const HWND shown = _Create_Form_Document(pane, report.c_str(), notes.c_str(), FormatReportValueCallback,
                                             ReadNextNoteEntry, ReadHostValue(14), ReadHostValue(6));
    if (document) *document = shown;
    return 0;
}
