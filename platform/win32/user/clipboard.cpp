// The clipboard's formats, its opener and its owner, and the registered format names.
//
// States: closed, or open by one window (or by the task, hwnd 0). OpenClipboard moves from closed to
// open; CloseClipboard back. Invariants:
// - Every entry's handle belongs to the clipboard: it is freed when the format is replaced, on
//   EmptyClipboard, or when another program's content replaces ours; a failed SetClipboardData
//   leaves the handle with the caller.
// - While the clipboard is open its content changes only through EmptyClipboard and
//   SetClipboardData, so handles read with GetClipboardData stay valid until CloseClipboard.
// - When closed after a change, the content is offered to the system clipboard; while closed,
//   content that another program put there replaces ours (its formats made into blocks on request).
#include "platform/win32/clipboard.h"

#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "user/clipboard_internal.h"

#include <algorithm>
#include <cstring>

namespace win32 {
namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

struct ClipboardEntry {
    UINT format = 0;
    HANDLE data = 0;          // 0 for a system format not made into a block yet
    bool derived = false;     // made from the other text format
    SystemFormat system;      // format 0: put here by this process
};

struct ClipboardState {
    bool open = false;
    HWND openBy = 0;
    bool changed = false;  // EmptyClipboard or SetClipboardData ran since the clipboard was opened
    HWND owner = 0;
    std::vector<ClipboardEntry> entries;
    bool seenSystem = false;
    uint64_t systemChange = 0;
};

ClipboardState& clipboardState() {
    static ClipboardState s;
    return s;
}

// Registered names live for the whole run, as the system's do, so a format number kept by a module
// stays good after a test reset.
std::vector<std::string>& registeredNames() {
    static std::vector<std::string> names;
    return names;
}

// Registered formats that travel under a MIME type of their own, kept like the names for the run.
std::vector<std::pair<UINT, std::string>>& mimeAliases() {
    static std::vector<std::pair<UINT, std::string>> aliases;
    return aliases;
}

bool sameNameNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

void freeData(UINT format, HANDLE data) {
    if (!data) return;
    if (format == CF_BITMAP)
        DeleteObject(data);
    else
        GlobalFree(data);
}

void freeAll(ClipboardState& s) {
    for (const ClipboardEntry& e : s.entries) freeData(e.format, e.data);
    s.entries.clear();
}

ClipboardEntry* findClipboardEntry(UINT format) {
    for (ClipboardEntry& e : clipboardState().entries)
        if (e.format == format) return &e;
    return nullptr;
}

bool isTextFormat(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }
UINT otherText(UINT format) { return format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT; }

// A text format is there when it was put, or when the other one was (it is then made on request).
std::vector<UINT> formatsInOrder() {
    std::vector<UINT> out;
    for (const ClipboardEntry& e : clipboardState().entries)
        if (!e.derived) out.push_back(e.format);
    for (UINT f : {CF_TEXT, CF_UNICODETEXT})
        if (std::find(out.begin(), out.end(), f) == out.end() &&
            std::find(out.begin(), out.end(), otherText(f)) != out.end())
            out.push_back(f);
    return out;
}

bool available(UINT format) {
    std::vector<UINT> all = formatsInOrder();
    return std::find(all.begin(), all.end(), format) != all.end();
}

// The window that holds the clipboard open went away: the clipboard is closed.
void dropStaleOpen() {
    ClipboardState& s = clipboardState();
    if (s.open && s.openBy && !IsWindow(s.openBy)) s.open = false;
}

// Another program's content replaces ours; its formats become entries made into blocks on request.
void syncFromSystem() {
    ClipboardState& s = clipboardState();
    if (s.open || !SystemClipboardAvailable()) return;
    SystemClipboardState now = PeekSystemClipboard();
    if (now.ours || (s.seenSystem && now.change == s.systemChange)) {
        s.seenSystem = true;
        s.systemChange = now.change;
        return;
    }
    s.seenSystem = true;
    s.systemChange = now.change;
    freeAll(s);
    s.owner = 0;
    for (const SystemFormat& f : SystemClipboardFormats()) {
        ClipboardEntry e;
        e.format = f.format;
        e.system = f;
        s.entries.push_back(e);
    }
}

std::string blockBytes(HANDLE block) {
    std::string out;
    auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return out;
    out.assign(p, GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

HGLOBAL newBlock(const void* bytes, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(size, 1));
    if (!h) return 0;
    if (void* p = GlobalLock(h)) {
        if (size) std::memcpy(p, bytes, size);
        GlobalUnlock(h);
    }
    return h;
}

// The text of a CF_TEXT block up to its terminator, and of a CF_UNICODETEXT block.
std::string ansiText(HANDLE block) {
    std::string bytes = blockBytes(block);
    return bytes.substr(0, bytes.find('\0'));
}

std::u16string unicodeText(HANDLE block) {
    std::string bytes = blockBytes(block);
    std::u16string text(bytes.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

HANDLE dataOf(ClipboardEntry& e);

// Makes one text format from the other.
HANDLE deriveText(UINT format) {
    ClipboardEntry* source = findClipboardEntry(otherText(format));
    if (!source) return 0;
    HANDLE sourceData = dataOf(*source);
    if (!sourceData) return 0;
    HGLOBAL made = 0;
    if (format == CF_UNICODETEXT) {
        std::string text = ansiText(sourceData);
        int units = text.empty() ? 0 : MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::u16string wide(static_cast<size_t>(units) + 1, u'\0');
        if (units) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
        made = newBlock(wide.data(), wide.size() * 2);
    } else {
        std::u16string wide = unicodeText(sourceData);
        int bytes = wide.empty() ? 0 : WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(bytes) + 1, '\0');
        if (bytes)
            WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr, nullptr);
        made = newBlock(text.data(), text.size());
    }
    if (!made) return 0;
    ClipboardEntry e;
    e.format = format;
    e.data = made;
    e.derived = true;
    clipboardState().entries.push_back(e);
    return made;
}

HANDLE dataOf(ClipboardEntry& e) {
    if (!e.data && e.system.format) e.data = RenderSystemFormat(e.system);
    return e.data;
}

// The UTF-8 text the clipboard offers: CF_TEXT as put, else CF_UNICODETEXT.
bool offeredText(std::string* text) {
    if (ClipboardEntry* a = findClipboardEntry(CF_TEXT); a && !a->derived && a->data) {
        *text = CodePageToUtf8(ansiText(a->data));
        return true;
    }
    if (ClipboardEntry* w = findClipboardEntry(CF_UNICODETEXT); w && !w->derived && w->data) {
        std::u16string wide = unicodeText(w->data);
        int n = wide.empty() ? 0 : WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        text->assign(static_cast<size_t>(n), '\0');
        if (n) WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text->data(), n, nullptr, nullptr);
        return true;
    }
    return false;
}

void publish() {
    if (!SystemClipboardAvailable()) return;
    ClipboardState& s = clipboardState();
    ClipboardOffer offer;
    std::string text;
    if (offeredText(&text)) {
        offer.hasText = true;
        offer.text = UnixLineEnds(text);
    }
    if (ClipboardEntry* b = findClipboardEntry(CF_BITMAP)) offer.bitmap = b->data;
    for (const ClipboardEntry& e : s.entries) {
        if (e.format < kFirstRegistered || !e.data) continue;
        offer.registered.emplace_back(registeredNames()[e.format - kFirstRegistered], blockBytes(e.data));
    }
    PublishToSystemClipboard(offer);
    s.seenSystem = true;
    s.systemChange = PeekSystemClipboard().change;
}

void resetClipboard() {
    // The handles go with the memory and GDI tables; only this process's system content is withdrawn.
    clipboardState() = ClipboardState{};
    WithdrawFromSystemClipboard();
}
const ResetRegistration kResetClipboard(resetClipboard, ResetOrder::Resources);

}  // namespace

std::string UnixLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string WindowsLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string MimeTypeOfFormatName(const std::string& name) {
    for (const auto& [format, mime] : mimeAliases())
        if (sameNameNoCase(registeredNames()[format - kFirstRegistered], name.c_str())) return mime;
    return "application/x-procyra-" + CodePageToUtf8(name);
}

bool FormatNameOfMimeType(const std::string& mimeType, std::string* name) {
    for (const auto& [format, mime] : mimeAliases())
        if (mime == mimeType) {
            *name = registeredNames()[format - kFirstRegistered];
            return true;
        }
    static const std::string prefix = "application/x-procyra-";
    if (mimeType.size() <= prefix.size() || mimeType.compare(0, prefix.size(), prefix) != 0) return false;
    *name = Utf8ToCodePage(mimeType.substr(prefix.size()));
    return true;
}

}  // namespace win32

using namespace win32;

BOOL OpenClipboard(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    dropStaleOpen();
    ClipboardState& s = clipboardState();
    if (s.open) {
        if (s.openBy == hwnd) return TRUE;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    syncFromSystem();
    s.open = true;
    s.openBy = hwnd;
    s.changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    dropStaleOpen();
    ClipboardState& s = clipboardState();
    if (!s.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    s.open = false;
    if (s.changed) publish();
    return TRUE;
}

BOOL EmptyClipboard() {
    dropStaleOpen();
    ClipboardState& s = clipboardState();
    if (!s.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    freeAll(s);
    s.owner = s.openBy;
    s.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    dropStaleOpen();
    ClipboardState& s = clipboardState();
    if (!s.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    if (format == 0 || data == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool valid = format == CF_BITMAP ? GetObjectType(data) == OBJ_BITMAP : GlobalFlags(data) != GMEM_INVALID_HANDLE;
    if (!valid) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A text format put anew replaces the one made from the other, which is made again on request.
    if (isTextFormat(format)) {
        auto& entries = s.entries;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->derived) {
                freeData(it->format, it->data);
                entries.erase(it);
                break;
            }
        }
    }
    if (ClipboardEntry* e = findClipboardEntry(format)) {
        if (e->data != data) freeData(e->format, e->data);
        *e = ClipboardEntry{};
        e->format = format;
        e->data = data;
    } else {
        ClipboardEntry added;
        added.format = format;
        added.data = data;
        s.entries.push_back(added);
    }
    s.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    dropStaleOpen();
    if (!clipboardState().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    if (ClipboardEntry* e = findClipboardEntry(format)) return dataOf(*e);
    if (isTextFormat(format) && available(format)) return deriveText(format);
    return 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    dropStaleOpen();
    syncFromSystem();
    return format != 0 && available(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
    dropStaleOpen();
    syncFromSystem();
    return static_cast<int>(formatsInOrder().size());
}

UINT EnumClipboardFormats(UINT format) {
    dropStaleOpen();
    if (!clipboardState().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    std::vector<UINT> all = formatsInOrder();
    if (format == 0) return all.empty() ? 0 : all.front();
    auto it = std::find(all.begin(), all.end(), format);
    if (it == all.end() || ++it == all.end()) return 0;
    return *it;
}

UINT RegisterClipboardFormatA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& names = registeredNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (sameNameNoCase(names[i], name)) return kFirstRegistered + static_cast<UINT>(i);
    if (kFirstRegistered + names.size() > kLastRegistered) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    names.emplace_back(name);
    return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size) {
    const auto& names = registeredNames();
    if (format < kFirstRegistered || format - kFirstRegistered >= names.size() || !buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& name = names[format - kFirstRegistered];
    size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HWND GetClipboardOwner() {
    dropStaleOpen();
    syncFromSystem();
    HWND owner = clipboardState().owner;
    return owner && IsWindow(owner) ? owner : 0;
}

BOOL SetClipboardFormatMimeType(UINT format, LPCSTR mimeType) {
    if (format < kFirstRegistered || format - kFirstRegistered >= registeredNames().size() || !mimeType || !*mimeType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (auto& [known, mime] : mimeAliases())
        if (known == format) {
            mime = mimeType;
            return TRUE;
        }
    mimeAliases().emplace_back(format, mimeType);
    return TRUE;
}
