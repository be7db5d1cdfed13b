// The list box helpers shared by the pages that pair an "available" and a "selected" list, and the
// look-up of a loaded record image by its key.
#include "libs/objectfields/list_utilities.h"

#include "libs/objectfields/list_dialog_frame.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// Works on dialog controls through window messages and on records as raw bytes, keeping nothing
// between calls. Entry names pass through fixed, zeroed buffers, while an entry's key travels
// apart from its text as item data. Record images are handed back as copies, so a caller can edit
// one without touching the loaded set.
constexpr int kItemNameRoom = 240;
constexpr int kComboTextRoom = 400;
}  // namespace

void MoveListSelection(HWND dialog, int sourceList, int targetList, int32_t table) {
    const int32_t key = LibraryHost().RequestGetListSelKey(dialog, sourceList);
    // -1 stands for no selection, so neither list is touched.
    if (key == -1) return;
    char name[kItemNameRoom] = {};
    LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    HWND target = GetDlgItem(dialog, targetList);
    if (SendMessageA(target, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)) == LB_ERR) {
        const LRESULT index = SendMessageA(target, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // LB_ADDSTRING returns where the entry landed, which in a sorted list need not be the end;
        // LB_ERR and LB_ERRSPACE are negative and get no key.
        if (index >= 0) SendMessageA(target, LB_SETITEMDATA, static_cast<WPARAM>(index), key);
    }
    HWND source = GetDlgItem(dialog, sourceList);
    const LRESULT found = SendMessageA(source, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    if (found != LB_ERR) SendMessageA(source, LB_DELETESTRING, static_cast<WPARAM>(found), 0);
}

void SetComboDroppedWidth(HWND dialog, int combo) {
    HDC dc = GetDC(dialog);
    HWND box = GetDlgItem(dialog, combo);
    const LRESULT count = SendMessageA(box, CB_GETCOUNT, 0, 0);
    int widest = 0;
    for (LRESULT i = 0; i < count; ++i) {
        char text[kComboTextRoom] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is asked first: 399 characters and the
        // terminator fill the 400 bytes, and a longer entry is left out of the measuring.
        if (SendMessageA(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= kComboTextRoom) continue;
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const std::string trimmed = TrimmedText(text);
        SIZE size{};
        GetTextExtentPoint32A(dc, trimmed.c_str(), static_cast<int>(trimmed.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SendMessageA(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
    ReleaseDC(dialog, dc);
}

std::vector<uint8_t> LoadedRecordImage(const std::vector<std::vector<uint8_t>>& images, size_t keyOffset, int32_t key,
                                       size_t size) {
    std::vector<uint8_t> image(size, 0);
    if (key == 0) return image;
    for (const auto& loaded : images) {
        // The size test comes first, so the four key bytes are not read past the end of a short
        // image.
        if (loaded.size() < keyOffset + 4 || bytes::load_i32(loaded.data(), keyOffset) != key) continue;
        image = loaded;
        // A 40-byte image asked for at 60 gets 20 zeros appended; a longer one keeps its full
        // length.
        if (image.size() < size) image.resize(size, 0);
        break;
    }
    return image;
}
