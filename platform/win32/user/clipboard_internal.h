// Internal to the clipboard files: the bridge between the clipboard's own formats (clipboard.cpp)
// and the system clipboard of the GUI toolkit (qt/qt_clipboard.cpp). Without the GUI every call of the
// bridge does nothing and the clipboard lives in this process only.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

// What the clipboard offers the system clipboard when it is closed after a change.
struct ClipboardOffer {
    bool hasText = false;
    std::string text;  // UTF-8, lines ending in "\n"
    HBITMAP bitmap = 0;
    std::vector<std::pair<std::string, std::string>> registered;  // format name, the block's bytes
};

struct SystemClipboardState {
    uint64_t change = 0;  // differs whenever the system clipboard got new content
    bool ours = false;    // the content is the one this process published last
};

// A format the system clipboard offers: CF_TEXT, CF_UNICODETEXT, CF_BITMAP or a registered one.
struct SystemFormat {
    UINT format = 0;
    std::string mimeType;
};

bool SystemClipboardAvailable();
SystemClipboardState PeekSystemClipboard();
void PublishToSystemClipboard(const ClipboardOffer& offer);
std::vector<SystemFormat> SystemClipboardFormats();
// A new block (a bitmap for CF_BITMAP) holding the format as the system clipboard has it now; 0 when
// it is no longer there.
HANDLE RenderSystemFormat(const SystemFormat& format);
// Takes this process's content off the system clipboard (test resets).
void WithdrawFromSystemClipboard();

// The name under which a registered format travels on the system clipboard, and back.
std::string MimeTypeOfFormatName(const std::string& name);
bool FormatNameOfMimeType(const std::string& mimeType, std::string* name);

// Texts cross to the system with "\n" line ends and come back with "\r\n".
std::string UnixLineEnds(std::string_view text);
std::string WindowsLineEnds(std::string_view text);

}  // namespace win32
