// Cursors as handles: the standard ones shared and kept for the process's life, a module's own ones
// built from registered text pictures, one handle per LoadCursor. The cursor shown and its display
// count are kept here; the presentation shows them and knows where the mouse is (without one, the
// position is what SetCursorPos last set).
#include "user/cursor_internal.h"

#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"
#include "user/menu_internal.h"
#include "user/window_internal.h"

#include <algorithm>
#include <memory>

namespace {

// Keeps the process's cursors as entries of one handle table, with what is shown, the display
// count, the position and the clip rectangle in a single shared CursorState. LoadCursorA turns a
// name into a handle, SetCursor makes a handle current, and VisibleCursor combines that handle
// with the display count for whoever draws it. The current handle is looked up again on each use,
// so a destroyed cursor reads as 0. State is changed before the presentation is told.
struct CursorRecord {
    win32::CursorPicture picture;
    bool shared = false;
};

struct CursorResource {
    win32::ResourceKey key;
    win32::CursorPicture picture;
};

struct CursorState {
    // Icons added through AddCursorPicture live in this table too, hence the Icon kind: one lookup
    // serves both.
    win32::HandleTable<CursorRecord> cursors{win32::HandleKind::Icon};
    // Standard id and its handle, filled on first request. Only ids accepted by isStandard get
    // here, so a linear search is enough.
    std::vector<std::pair<WORD, HCURSOR>> standard;
    std::vector<CursorResource> resources;  // registered once at start-up; kept across resets
    HCURSOR current = 0;
    bool set = false;  // before the first SetCursor the arrow shows
    int showCount = 0;
    POINT pos;
    bool clipped = false;
    RECT clip{0, 0, 0, 0};
};

// Built on the first call, so cursors can be registered during static initialisation whatever the
// order of the source files.
CursorState& cursorState() {
    static CursorState s;
    return s;
}

// Handles are gathered first and removed afterwards, so the table does not change while forEach
// walks it. Shared records stay, which keeps the handles cached in the standard list valid. The
// old clip rectangle may stay because it is read only while clipped is true.
void resetCursors() {
    CursorState& s = cursorState();
    std::vector<HCURSOR> own;
    s.cursors.forEach([&](uint32_t h, const CursorRecord& r) {
        if (!r.shared) own.push_back(h);
    });
    for (HCURSOR h : own) s.cursors.remove(h);
    s.current = 0;
    s.set = false;
    s.showCount = 0;
    s.pos = POINT{};
    s.clipped = false;
}
const win32::ResetRegistration kResetCursors(resetCursors, win32::ResetOrder::Resources);

// A range test would not do: 32647 lies between listed ids but is refused, and LoadCursorA then
// looks it up as a registered resource.
bool isStandard(WORD id) {
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32642: case 32643:
    case 32644: case 32645: case 32646: case 32648: case 32649: case 32650: case 32651:
        return true;
    default:
        return false;
    }
}

// Repeated calls for one id give the same handle, so callers may compare handles. The record has
// no rows; standardId alone says which picture is meant.
HCURSOR standardCursor(WORD id) {
    CursorState& s = cursorState();
    for (const auto& [known, handle] : s.standard)
        if (known == id) return handle;
    auto r = std::make_unique<CursorRecord>();
    r->picture.standardId = id;
    r->picture.width = r->picture.height = 32;
    r->shared = true;
    HCURSOR h = s.cursors.add(std::move(r));
    // A failed add is not cached, so the next request tries again.
    if (h) s.standard.emplace_back(id, h);
    return h;
}

void announce() {
    if (auto* p = win32::CurrentPresentation()) p->cursorChanged();
}

}  // namespace

namespace win32 {

// A null out turns this into a plain validity test. The picture is copied, so it outlives the
// handle.
bool GetCursorPicture(HCURSOR cursor, CursorPicture* out) {
    const CursorRecord* r = cursorState().cursors.get(cursor);
    if (!r) return false;
    if (out) *out = r->picture;
    return true;
}

HCURSOR VisibleCursor() {
    const CursorState& s = cursorState();
    // The count is tested first: at -1 nothing shows, even before any SetCursor.
    if (s.showCount < 0) return 0;
    if (!s.set) return standardCursor(32512);
    return s.cursors.get(s.current) ? s.current : 0;
}

// ---- icons (gdi/icons.cpp) ----
HCURSOR AddCursorPicture(const CursorPicture& picture, bool shared) {
    auto r = std::make_unique<CursorRecord>();
    r->picture = picture;
    r->shared = shared;
    HCURSOR h = cursorState().cursors.add(std::move(r));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

HCURSOR ClassCursorOf(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    return w && w->cls ? w->cls->cursor : 0;
}

}  // namespace win32

// A bad name, a size of zero or less, or null rows is ignored without an error. The rows array
// must have at least height entries, since each one is read.
void RegisterCursorResource(HINSTANCE instance, LPCSTR name, const CursorTemplate& picture) {
    win32::ResourceKey key;
    if (!win32::MakeResourceKey(instance, name, &key) || picture.width <= 0 || picture.height <= 0 || !picture.rows)
        return;
    CursorResource res;
    res.key = key;
    res.picture.width = picture.width;
    res.picture.height = picture.height;
    res.picture.hotX = picture.hotX;
    res.picture.hotY = picture.hotY;
    for (int y = 0; y < picture.height; ++y) {
        std::string row = picture.rows[y] ? picture.rows[y] : "";
        // Every row gets exactly width characters. With width 4, "X" becomes "X...", "XXXXXX" is
        // cut to "XXXX" and a null row becomes "....".
        row.resize(static_cast<size_t>(picture.width), '.');
        res.picture.rows.push_back(std::move(row));
    }
    // Registering the same name for the same instance again replaces the picture. Cursors already
    // loaded keep their own copy.
    for (CursorResource& r : cursorState().resources)
        if (r.key.instance == key.instance && r.key.sameName(key)) {
            r = std::move(res);
            return;
        }
    cursorState().resources.push_back(std::move(res));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only a null instance with a numeric name can mean a standard cursor. If the number is not a
    // standard one, the search goes on among the registered resources.
    if (!instance && name && IS_INTRESOURCE(name)) {
        WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        if (isStandard(id)) return standardCursor(id);
    }
    win32::ResourceKey key;
    const CursorResource* res =
        win32::MakeResourceKey(instance, name, &key) ? win32::FindResource(cursorState().resources, key) : nullptr;
    if (!res) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // The new record is not shared, so DestroyCursor and a reset both remove it.
    auto r = std::make_unique<CursorRecord>();
    r->picture = res->picture;
    HCURSOR h = cursorState().cursors.add(std::move(r));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

BOOL DestroyCursor(HCURSOR cursor) {
    CursorState& s = cursorState();
    const CursorRecord* r = s.cursors.get(cursor);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Success without removal: other holders of a shared handle must still find it.
    if (r->shared) return TRUE;
    s.cursors.remove(cursor);
    if (s.current == cursor) {
        // The set flag stays true, so destroying the current cursor leaves none showing instead of
        // bringing back the arrow.
        s.current = 0;
        announce();
    }
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    CursorState& s = cursorState();
    HCURSOR old = s.cursors.get(s.current) ? s.current : 0;
    // An unknown handle changes nothing; 0 is accepted and means no cursor.
    if (cursor && !s.cursors.get(cursor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return old;
    }
    // The first call must announce even when old and new are both 0: SetCursor(0) then replaces
    // the initial arrow with nothing.
    bool first = !s.set;
    s.current = cursor;
    s.set = true;
    if (cursor != old || first) announce();
    return old;
}

// Before the first SetCursor this gives 0 although VisibleCursor gives the arrow, and it ignores
// the display count.
HCURSOR GetCursor() {
    const CursorState& s = cursorState();
    return s.cursors.get(s.current) ? s.current : 0;
}

int ShowCursor(BOOL show) {
    CursorState& s = cursorState();
    s.showCount += show ? 1 : -1;
    // Visibility changes only between 0 and -1, so looking for these two results catches every
    // change in either direction.
    if (s.showCount == 0 || s.showCount == -1) announce();
    return s.showCount;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* p = win32::CurrentPresentation();
    // The stored position serves when there is no presentation or it cannot give one.
    if (!p || !p->cursorPos(point)) *point = cursorState().pos;
    const CursorState& s = cursorState();
    if (s.clipped) {
        // Right and bottom are exclusive: left 10 and right 20 allow x from 10 to 19. The max
        // keeps the upper bound from dropping below the lower one for an empty rectangle, which
        // std::clamp does not allow.
        point->x = std::clamp<LONG>(point->x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
        point->y = std::clamp<LONG>(point->y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
    }
    return TRUE;
}

// The rectangle is copied and null lifts the clip. The stored position is not moved here;
// GetCursorPos applies the limit when it is read.
BOOL ClipCursor(const RECT* rect) {
    CursorState& s = cursorState();
    s.clipped = rect != nullptr;
    if (rect) s.clip = *rect;
    return TRUE;
}

// Without a clip the answer is the whole signed 16-bit coordinate range.
BOOL GetClipCursor(RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const CursorState& s = cursorState();
    *rect = s.clipped ? s.clip : RECT{-32768, -32768, 32767, 32767};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    const CursorState& s0 = cursorState();
    if (s0.clipped) {
        x = std::clamp<int>(x, s0.clip.left, std::max(s0.clip.left, s0.clip.right - 1));
        y = std::clamp<int>(y, s0.clip.top, std::max(s0.clip.top, s0.clip.bottom - 1));
    }
    // Stored even when a presentation exists, so GetCursorPos has a value to fall back on.
    cursorState().pos = POINT{x, y};
    if (auto* p = win32::CurrentPresentation()) p->moveCursor(x, y);
    return TRUE;
}
