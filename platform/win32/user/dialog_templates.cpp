// Registered dialog templates: deep copies kept by instance and name. Templates are resources
// registered at start-up, so test resets keep them; registering a name again replaces its template.
// Lookup: the instance's own template first, then the first one registered under that name.
#include "user/dialog_internal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <strings.h>

namespace win32 {

namespace {

struct StoredTemplate {
    DialogTemplate dialog;
    std::vector<DialogItem> items;
    std::deque<std::string> strings;  // a deque keeps the addresses of earlier strings

    const char* keep(const char* text) {
        if (!text) return nullptr;
        strings.emplace_back(text);
        return strings.back().c_str();
    }
};

struct TemplateEntry {
    HINSTANCE instance = 0;
    std::string name;
    std::unique_ptr<StoredTemplate> stored;
};

struct TemplateRegistry {
    std::mutex mutex;
    std::vector<TemplateEntry> entries;
    // Replaced templates stay alive: a dialog being created may still read one.
    std::vector<std::unique_ptr<StoredTemplate>> retired;
};

TemplateRegistry& templateRegistry() {
    static TemplateRegistry r;
    return r;
}

std::string nameOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

std::unique_ptr<StoredTemplate> copyOf(const DialogTemplate& source) {
    auto s = std::make_unique<StoredTemplate>();
    s->dialog = source;
    s->dialog.caption = s->keep(source.caption);
    s->dialog.className = s->keep(source.className);
    for (size_t i = 0; i < source.count; ++i) {
        DialogItem item = source.items[i];
        item.kind = s->keep(item.kind);
        item.caption = s->keep(item.caption);
        s->items.push_back(item);
    }
    s->dialog.items = s->items.data();
    s->dialog.count = s->items.size();
    return s;
}

bool sameText(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

bool sameItem(const DialogItem& a, const DialogItem& b) {
    return a.id == b.id && sameText(a.kind, b.kind) && sameText(a.caption, b.caption) && a.style == b.style &&
           a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy && a.exStyle == b.exStyle &&
           a.hidden == b.hidden && a.exactStyle == b.exactStyle;
}

// The stored copy says what `dialog` says, items and texts alike.
bool sameTemplate(const DialogTemplate& stored, const DialogTemplate& dialog) {
    if (!sameText(stored.caption, dialog.caption) || stored.style != dialog.style || stored.cx != dialog.cx ||
        stored.cy != dialog.cy || stored.count != dialog.count || !sameText(stored.className, dialog.className) ||
        stored.exStyle != dialog.exStyle || stored.x != dialog.x || stored.y != dialog.y)
        return false;
    for (size_t i = 0; i < dialog.count; ++i)
        if (!sameItem(stored.items[i], dialog.items[i])) return false;
    return true;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name, std::string* canonical) {
    if (!name) return nullptr;
    std::string wanted = nameOf(name);
    if (canonical) *canonical = wanted;
    TemplateRegistry& r = templateRegistry();
    std::lock_guard lock(r.mutex);
    const TemplateEntry* any = nullptr;
    for (const TemplateEntry& e : r.entries) {
        if (strcasecmp(e.name.c_str(), wanted.c_str()) != 0) continue;
        if (e.instance == instance) return &e.stored->dialog;
        if (!any) any = &e;
    }
    return any ? &any->stored->dialog : nullptr;
}

}  // namespace win32

using namespace win32;

BOOL RegisterDialogTemplate(HINSTANCE instance, LPCSTR name, const DialogTemplate& dialog) {
    if (!name || (!IS_INTRESOURCE(name) && !*name) || (dialog.count > 0 && !dialog.items)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string key = nameOf(name);
    TemplateRegistry& r = templateRegistry();
    std::lock_guard lock(r.mutex);
    for (TemplateEntry& e : r.entries)
        if (e.instance == instance && strcasecmp(e.name.c_str(), key.c_str()) == 0) {
            // A dialog that registers its template each time it opens would otherwise retire a copy
            // per opening, kept for the life of the process.
            if (sameTemplate(e.stored->dialog, dialog)) return TRUE;
            auto stored = copyOf(dialog);
            r.retired.push_back(std::move(e.stored));
            e.stored = std::move(stored);
            return TRUE;
        }
    r.entries.push_back(TemplateEntry{instance, key, copyOf(dialog)});
    return TRUE;
}

std::vector<std::string> RegisteredDialogTemplateNames() {
    TemplateRegistry& r = templateRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const TemplateEntry& e : r.entries) {
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::string& n) { return strcasecmp(n.c_str(), e.name.c_str()) == 0; });
        if (!seen) names.push_back(e.name);
    }
    return names;
}
