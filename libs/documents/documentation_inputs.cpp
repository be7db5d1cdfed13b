// The two input files of a documentation and the callbacks that read and format their values.
#include "libs/documents/documents_internal.h"

#include "shared/hostclient/library_host.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <cstring>

namespace {
// Checks and opens a report file with its optional notes file, hands the notes out one per call,
// turns raw report values into text and titles the message boxes. OpenDocumentationInputs must
// succeed before nextNote or formatted is used, as it stores the notes handle, the callbacks and
// their user value; CloseDocumentationInputs ends the use of the handle. The product flag lives in
// a function-local static that SetDocumentProductFlag writes and DocumentBoxCaption reads.
int32_t& ProductFlag() {
    static int32_t flag = 0;
    return flag;
}
}  // namespace

// The block that the callback returns belongs to this method, which frees it once the text is
// copied. The copy stops at the first zero byte or at the block's size. An empty result can mean
// no notes, no callback, no block or an empty note.
std::string DocumentationInputs::nextNote() {
    if (notes == HFILE_ERROR || note == nullptr) return {};
    int32_t lines = 0;
    HGLOBAL block = note(notes, &lines);
    if (block == 0) return {};
    std::string text;
    if (const char* bytes = static_cast<const char*>(GlobalLock(block))) text.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
}

std::string DocumentationInputs::formatted(int32_t kind, const void* value) const {
    char text[36] = {};
    if (format) format(kind, value, text, static_cast<int32_t>(sizeof text), user);
    text[sizeof text - 1] = '\0';
    return text;
}

int32_t OpenDocumentationInputs(const char* reportPath, const char* notesPath, DocumentFormatCallback format,
                                DocumentNoteCallback note, int32_t user, DocumentationInputs* inputs,
                                std::string* problem) {
    if (reportPath == nullptr) return 1;
    if (int32_t code = inputs->report.load(reportPath, problem)) return code;
    const std::string notes = notesPath ? notesPath : "";
    int64_t entries = 0;
    if (!notes.empty() && CheckNotesFile(notes, problem, &entries) != 0) return 3;
    // Each annotation is described by a note of its own; a count beyond the notes is no documentation
    // of ours and would have the sheet read past the notes without end.
    if (inputs->report.count(report_count::Annotations) > entries) {
        if (problem) *problem = "the notes file holds fewer notes than the annotations need";
        return 3;
    }
    // An empty path gives HFILE_ERROR, as does a failed _lopen; nextNote then returns an empty
    // string.
    inputs->notes = notes.empty() ? HFILE_ERROR : _lopen(notes.c_str(), OF_READ);
    inputs->format = format;
    inputs->note = note;
    inputs->user = user;
    return 0;
}

void CloseDocumentationInputs(DocumentationInputs* inputs) {
    if (inputs->notes != HFILE_ERROR) _lclose(inputs->notes);
    inputs->notes = HFILE_ERROR;
}

void SetDocumentProductFlag(int32_t flag) { ProductFlag() = flag; }

std::string DocumentBoxCaption() {
    const HostServiceClient& host = LibraryHost();
    if (host.RequestGetHostValue(13) > 4306) return "Norvik Velmora Kestrelle Error";
    if (ProductFlag() != 0) return "Zelt Kestrelle Error";
    return "";
}

int ShowDocumentBox(HWND owner, const std::string& text, UINT style) {
    return MessageBoxA(owner, text.c_str(), DocumentBoxCaption().c_str(), style);
}
