// The host extracts a note in place, inside a copy of the long text that is one byte longer than the
// text, so the result always ends inside the block.
#include "shared/hostclient/host_note_text.h"

#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>

std::string ReadHostNoteText(const HostServiceClient& host, int32_t textKey, int32_t note) {
    int32_t size = 0;
    HGLOBAL text = host.RequestReadLongText(textKey, &size, 0);
    if (!text) return {};
    std::string out;
    if (size > 0) {
        HGLOBAL copy = GlobalAlloc(GHND, static_cast<SIZE_T>(size) + 1);
        auto* target = copy ? static_cast<char*>(GlobalLock(copy)) : nullptr;
        const auto* source = static_cast<const char*>(GlobalLock(text));
        if (target && source) {
            std::memcpy(target, source, std::min(static_cast<size_t>(size), GlobalSize(text)));
            if (note < 0)
                host.RequestExtractGeneralNoteText(target, 0);
            else
                host.RequestExtractNoteText(target, note);
            out.assign(target, strnlen(target, static_cast<size_t>(size) + 1));
        }
        if (source) GlobalUnlock(text);
        if (target) GlobalUnlock(copy);
        if (copy) GlobalFree(copy);
    }
    GlobalFree(text);
    const size_t first = out.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}
