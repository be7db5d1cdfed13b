// The refusal of a command that needs every process closed, naming the open ones: "Close all open
// processes" alone left the user to find which processes were meant.
#include "app/documents/open_process_notice.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The text is built by fetching the ids of the open processes in a global memory block, turning
// each into a trimmed name and appending the names to the catalogue message. The message box
// function only displays that text.
constexpr int32_t kCloseProcessesFirstMessage = 65;

std::string TrimmedProcessName(int32_t id) {
    // Zeroed first, so a name that is not filled in reads as empty and is skipped by the caller.
    char name[300] = {};
    ReadProcessName(id, name);
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

}  // namespace

std::string CloseOpenProcessesText() {
    std::string text = FormatCatalogMessage(kCloseProcessesFirstMessage, 0);
    HGLOBAL block = 0;
    const int32_t count = ListOpenProcessIds(&block);
    std::vector<std::string> names;
    if (block != 0) {
        // A failed lock yields no names, but the block is still freed below.
        if (const auto* ids = static_cast<const int32_t*>(GlobalLock(block))) {
            for (int32_t i = 0; i < count; ++i) {
                const std::string name = TrimmedProcessName(ids[i]);
                if (!name.empty()) names.push_back(name);
            }
            GlobalUnlock(block);
        }
        GlobalFree(block);
    }
    if (names.empty()) return text;
    text += "\r\nStill open: ";
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
    return text + ".";
}

void ShowCloseOpenProcessesFirst(HWND owner) {
    // The temporary string lives until the call returns, so its pointer stays valid while the box
    // is shown.
    ShowErrorBox(owner, CloseOpenProcessesText().c_str(), 0, MB_OK | MB_ICONSTOP);
}
