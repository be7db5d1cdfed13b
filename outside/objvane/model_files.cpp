// Opening and reading UML model files. Models stay open per path until their last use ends.
#include "outside/objvane/objvane.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

namespace f = objvane_field;

// The first line of a model file must equal this once blanks and carriage returns at its end are
// gone.
constexpr const char* kModelHeader = "PROCYRA-UML 1";
constexpr int32_t kRootCategory = 1;
// 4 MiB, or 4,194,304 bytes; a file of just this size is still read.
constexpr size_t kLargestModelFile = 4u << 20;

struct UmlItem {
    int32_t id = 0;
    // 0 marks a category as a root; the other kinds need an owner that exists.
    int32_t owner = 0;  // parent category, category, class or method
    int32_t kind = 0;   // diagrams only
    std::string name;
    // Stays 0 for a root category that the code adds itself.
    int32_t line = 0;   // where the file names it
};

// Items of one kind in file order, found by id through a hash: opening stays linear in the file.
struct UmlItems {
    std::vector<UmlItem> items;
    std::unordered_map<int32_t, size_t> at;  // id -> index in items

    // The pointer goes into the vector, so it holds only until the next add, which may move the
    // items.
    const UmlItem* find(int32_t id) const {
        const auto it = at.find(id);
        return it == at.end() ? nullptr : &items[it->second];
    }
    // False when the id is taken.
    bool add(UmlItem&& item) {
        // The index is the size before the push, which is where the item lands. A taken id stops
        // here, before the list changes, so list and hash stay in step.
        if (!at.emplace(item.id, items.size()).second) return false;
        items.push_back(std::move(item));
        return true;
    }
    void reserve(size_t count) {
        items.reserve(count);
        at.reserve(count);
    }
};

// One parsed file. Each kind has its own list and hash, so a class and a method may both have id
// 5.
struct UmlModel {
    UmlItems categories, classes, methods, parameters, diagrams;
    int32_t root = kRootCategory;
    // Openings not yet closed; the model is dropped when this falls to 0.
    int32_t uses = 0;
};

struct ObjvaneState {
    // Keyed by the path as the caller spells it, so two spellings of one file are two models.
    std::map<std::string, UmlModel> open;
    int32_t refuse = 0;
};
ObjvaneState& Objvane() {
    static ObjvaneState state;
    return state;
}

// The record holds a token for the address of the path, not the path itself. At most 1024 bytes
// are read, and a null address gives an empty path.
std::string PathOf(const ObjvaneModelRecord& q) {
    const auto* path = static_cast<const char*>(ResolveAddressToken(bytes::load_u32(q.bytes, f::kPath)));
    return path ? std::string(path, strnlen(path, 1024)) : std::string();
}

// Null when the path is not open. The pointer stays good while other models come and go, since map
// entries do not move, and ends when CloseModel erases this one.
UmlModel* ModelOf(const ObjvaneModelRecord& q) {
    auto& open = Objvane().open;
    const auto it = open.find(PathOf(q));
    return it == open.end() ? nullptr : &it->second;
}

const UmlItem* FindItem(const UmlItems& items, int32_t id) { return items.find(id); }

bool ParseNumber(const std::string& word, int32_t* value) {
    // Nine digits at most, so stoi cannot overflow: 999999999 is below the int32_t limit of
    // 2147483647. Signs are refused, and the value is left alone on failure.
    if (word.empty() || word.size() > 9 || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *value = std::stoi(word);
    return true;
}

// Splits off `count` words; the rest of the line (trimmed) is the name.
bool SplitLine(const std::string& line, size_t count, std::vector<std::string>& words, std::string& rest) {
    // With a count of 3, "class 12 1 Order Item" gives the words "class", "12" and "1" and the
    // rest "Order Item", so names may hold blanks.
    size_t at = 0;
    words.clear();
    for (size_t i = 0; i < count; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return false;
        // When the word runs to the end of the line the search gives npos, which min turns into
        // the line's length.
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    at = line.find_first_not_of(" \t", at);
    // A line that ends after its words has no name and is refused.
    if (at == std::string::npos) return false;
    rest = line.substr(at);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
    return !rest.empty();
}

// One model line into the model; false when it is not understood.
bool ParseModelLine(const std::string& line, int32_t number, UmlModel& m) {
    std::vector<std::string> words;
    std::string name;
    // Split for the tag alone first, because the tag decides how many words stand before the name:
    // a diagram has its kind as a fourth.
    if (!SplitLine(line, 1, words, name)) return false;
    const std::string tag = words[0];
    const bool isDiagram = tag == "diagram";
    if (!SplitLine(line, isDiagram ? 4 : 3, words, name)) return false;
    UmlItem item;
    // Longer names are cut to 35 bytes without refusing the line.
    item.name = name.substr(0, 35);
    item.line = number;
    // Ids start at 1, so 0 can mean no item elsewhere. An owner of 0 passes here for all kinds;
    // FirstUnownedLine later refuses it for those that are not categories, since no item has id 0.
    if (!ParseNumber(words[1], &item.id) || item.id <= 0 || !ParseNumber(words[2], &item.owner)) return false;
    if (isDiagram && (!ParseNumber(words[3], &item.kind) || item.kind < 1 || item.kind > 4)) return false;
    UmlItems* into = tag == "category"    ? &m.categories
                                 : tag == "class"     ? &m.classes
                                 : tag == "method"    ? &m.methods
                                 : tag == "parameter" ? &m.parameters
                                 : isDiagram          ? &m.diagrams
                                                      : nullptr;
    // An unknown tag and an id used twice within its kind both make the line one that is not
    // understood.
    return into && into->add(std::move(item));
}

// Every owner named must exist and a category's parents must end at the root: 0, or the line of
// the first element that breaks this. Each category's chain is walked once: a walk stops at the
// first category already judged, and a ring is found by meeting a category of the walk in progress.
int32_t FirstUnownedLine(const UmlModel& m) {
    int32_t first = 0;
    // Keeps the smallest line number, because the kinds are judged one after another and not in
    // file order.
    const auto note = [&first](int32_t line) {
        if (first == 0 || line < first) first = line;
    };
    enum : uint8_t { Unjudged, OnWalk, Rooted, Broken };
    const std::vector<UmlItem>& categories = m.categories.items;
    // Runs parallel to the categories, by index and not by id.
    std::vector<uint8_t> state(categories.size(), Unjudged);
    std::vector<size_t> walk;
    for (size_t start = 0; start < categories.size(); ++start) {
        walk.clear();
        size_t at = start;
        // A ring and a missing parent leave the loop without setting a verdict, so Broken must be
        // the value to start with.
        uint8_t verdict = Broken;
        for (;;) {
            // An earlier walk has judged the rest of this chain, so its verdict holds for the
            // whole walk.
            if (state[at] == Rooted || state[at] == Broken) {
                verdict = state[at];
                break;
            }
            if (state[at] == OnWalk) break;  // a ring
            state[at] = OnWalk;
            walk.push_back(at);
            const int32_t owner = categories[at].owner;
            if (owner == 0) {
                verdict = Rooted;
                break;
            }
            const auto parent = m.categories.at.find(owner);
            if (parent == m.categories.at.end()) break;
            at = parent->second;
        }
        // The whole walk shares the verdict. If category 3 under 2 under 1 comes first in the file
        // and 1 has owner 0, the first walk marks all three Rooted and the later starts stop at
        // once. A category hanging below a ring becomes Broken with it.
        for (size_t i : walk) state[i] = verdict;
    }
    for (size_t i = 0; i < categories.size(); ++i)
        if (state[i] == Broken) note(categories[i].line);
    // Asks only whether the direct owner exists. A class in a broken category needs no note of its
    // own, as the category has been noted.
    const auto owned = [&note](const UmlItems& items, const UmlItems& owners) {
        for (const UmlItem& i : items.items)
            if (!owners.find(i.owner)) note(i.line);
    };
    owned(m.classes, m.categories);
    owned(m.methods, m.classes);
    owned(m.parameters, m.methods);
    owned(m.diagrams, m.categories);
    return first;
}

// The file's text; false when it cannot be read.
bool ReadModelText(const std::string& path, std::string& text) {
    const HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) return false;
    // Room for the whole file at once, when its size is one the reader accepts.
    if (const DWORD size = GetFileSize(file, nullptr); size != 0xFFFFFFFFu && size <= kLargestModelFile + 1) text.reserve(size);
    char buffer[4096];
    bool ok = true;
    for (;;) {
        // The reader returns its error as an unsigned count, so it must be tested before the count
        // is used as a length.
        const UINT got = _lread(file, buffer, sizeof buffer);
        if (got == static_cast<UINT>(HFILE_ERROR)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        text.append(buffer, got);
        // Tested after each block, so the text goes past the limit by at most one buffer before
        // the reading stops.
        if (text.size() > kLargestModelFile) {
            ok = false;
            break;
        }
    }
    _lclose(file);
    return ok;
}

// Room for the items of each kind the text's lines start with, so that a large model is not moved
// and hashed again as it grows.
void ReserveItems(const std::string& text, UmlModel& m) {
    // An estimate, not a check: lines with blanks before the tag or a tab after it are not
    // counted, but they are still parsed. The lists then simply grow.
    size_t counts[5] = {};
    constexpr std::string_view kTags[] = {"category ", "class ", "method ", "parameter ", "diagram "};
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        for (size_t k = 0; k < std::size(kTags); ++k)
            if (line.substr(0, kTags[k].size()) == kTags[k]) ++counts[k];
        // Steps over the line break. After a last line without one this lands past the end, which
        // ends the loop.
        at = end + 1;
    }
    UmlItems* kinds[] = {&m.categories, &m.classes, &m.methods, &m.parameters, &m.diagrams};
    // Categories get one place more, for the root that ParseModelText may add.
    for (size_t k = 0; k < std::size(kinds); ++k) kinds[k]->reserve(counts[k] + (k == 0 ? 1 : 0));
}

// 0 when the text is a model; else the number of the line not understood (1 for a wrong header).
int32_t ParseModelText(const std::string& text, UmlModel& m) {
    // Starts from an empty model, so nothing the caller had in it survives.
    m = UmlModel{};
    ReserveItems(text, m);
    size_t at = 0;
    int32_t number = 0;
    bool headerSeen = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!headerSeen) {
            if (line != kModelHeader) return number;
            headerSeen = true;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        if (!ParseModelLine(line, number, m)) return number;
    }
    // A model that names no root of its own hangs under the root "Model".
    const std::vector<UmlItem>& categories = m.categories.items;
    // The first category with owner 0 in file order is the root that callers get, even when there
    // are more.
    const auto root = std::find_if(categories.begin(), categories.end(), [](const UmlItem& c) { return c.owner == 0; });
    // The added root takes id 1. If a category already has that id, add changes nothing, and the
    // check below refuses the model, because without an owner of 0 no chain ends at a root.
    if (root != categories.end()) m.root = root->id;
    else m.categories.add(UmlItem{kRootCategory, 0, 0, "Model", 0});
    // Must follow the adding of the root, since items may name it as their owner.
    return FirstUnownedLine(m);
}

// Gives 0 when the record names no window or no control, and the filling and selecting functions
// then do nothing.
HWND ComboOf(const ObjvaneModelRecord& q, unsigned field) {
    const HWND window = bytes::load_u32(q.bytes, f::kWindow);
    const int32_t id = bytes::load_i32(q.bytes, field);
    return window && id ? GetDlgItem(window, id) : 0;
}

void AddComboItem(HWND combo, const std::string& name, int32_t value) {
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The id travels as item data, since the text alone does not identify an item. A negative
    // index means the entry was not added, so there is nothing to attach it to.
    if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), value);
}

// Lists the direct children of the owner and not those further down. A kind of 0 lets all kinds
// through, which is what the lists without kinds pass.
void FillCombo(HWND combo, const UmlItems& items, int32_t owner, int32_t kind, bool blankFirst) {
    if (!combo) return;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    if (blankFirst) AddComboItem(combo, "", 0);
    for (const UmlItem& item : items.items)
        if (item.owner == owner && (kind == 0 || item.kind == kind)) AddComboItem(combo, item.name, item.id);
    // An index of -1 clears the selection, so the user starts with nothing chosen.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Looks for the item by the id in the item data. One that is not listed yet is added and then
// selected; 0 means no such item or no combo.
int32_t SelectInCombo(const ObjvaneModelRecord& q, const UmlItem* item) {
    HWND combo = ComboOf(q, f::kCombo);
    if (!item || !combo) return 0;
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != item->id) continue;
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return 1;
    }
    AddComboItem(combo, item->name, item->id);
    // AddComboItem does not return the index, so the new entry is looked up by its text; -1 starts
    // the search at the top.
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item->name.c_str()));
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    return 1;
}

int32_t WriteText(const ObjvaneModelRecord& q, const std::string& text) {
    auto* buffer = static_cast<char*>(ResolveAddressToken(bytes::load_u32(q.bytes, f::kText)));
    if (!buffer) return 0;
    // Keeps one byte for the terminator; a longer text is cut, and the answer is still 1.
    const size_t n = std::min(text.size(), static_cast<size_t>(kObjvaneTextBytes - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return 1;
}

// The pointers go into the model, so the result must be used before the model is closed. A closed
// model or method 0 gives an empty list.
std::vector<const UmlItem*> ParametersOf(const UmlModel* m, int32_t method) {
    std::vector<const UmlItem*> found;
    if (!m || method == 0) return found;
    for (const UmlItem& p : m->parameters.items)
        if (p.owner == method) found.push_back(&p);
    return found;
}

}  // namespace

extern "C" int32_t OpenModel(ObjvaneModelRecord record) {
    const std::string path = PathOf(record);
    if (Objvane().refuse != 0 || path.empty()) return 0;
    auto& open = Objvane().open;
    // A model already open is shared and the file is not read again, so a change on disk is seen
    // only after the last use has closed it.
    if (const auto it = open.find(path); it != open.end()) {
        ++it->second.uses;
        return it->second.root;
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    // Opening a path that does not exist creates an empty file, which is then read like any other
    // and gives a model with just its root.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const HFILE file = _lcreat(path.c_str(), 0);
        if (file == HFILE_ERROR) return 0;
        _lclose(file);
    }
    std::string text;
    if (!ReadModelText(path, text)) {
        MessageBoxA(bytes::load_u32(record.bytes, f::kWindow), ("The UML model \"" + path + "\" cannot be read.").c_str(), "Objvane",
                    MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    UmlModel model;
    if (text.empty()) {
        model.categories.add(UmlItem{kRootCategory, 0, 0, "Model"});
    } else if (const int32_t bad = ParseModelText(text, model); bad != 0) {
        const std::string message = "\"" + path + "\" is not a UML model: line " + std::to_string(bad) + " is not understood.";
        MessageBoxA(bytes::load_u32(record.bytes, f::kWindow), message.c_str(), "Objvane", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Stored only once the file has been read and parsed, so a failed opening leaves no entry
    // behind.
    model.uses = 1;
    // Taken before the model is moved into the map.
    const int32_t root = model.root;
    open[path] = std::move(model);
    return root;
}

extern "C" int32_t CloseModel(ObjvaneModelRecord record) {
    auto& open = Objvane().open;
    // A path opened twice needs two closings before its model goes. Closing one that is not open
    // changes nothing and answers 1 as well.
    if (const auto it = open.find(PathOf(record)); it != open.end() && --it->second.uses <= 0) open.erase(it);
    return 1;
}

extern "C" void ListModelCatsClasses(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    const int32_t category = bytes::load_i32(record.bytes, f::kCategory);
    // Stands in for a model that is not open, so the combos are still emptied and do not keep old
    // entries.
    static const UmlItems kNone;
    // Category 0 lists the roots, as they are the items whose owner is 0.
    FillCombo(ComboOf(record, f::kCombo), m ? m->categories : kNone, category, 0, false);
    FillCombo(ComboOf(record, f::kSecondCombo), m ? m->classes : kNone, category, 0, false);
}

extern "C" void ListDiagrams(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    static const UmlItems kNone;
    // The leading blank entry has the value 0, so the user can choose no diagram. A kind byte of 0
    // lists diagrams of all kinds.
    FillCombo(ComboOf(record, f::kCombo), m ? m->diagrams : kNone, bytes::load_i32(record.bytes, f::kCategory),
              record.bytes[f::kDiagramKind], true);
}

extern "C" void ListClassMethods(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    static const UmlItems kNone;
    FillCombo(ComboOf(record, f::kCombo), m ? m->methods : kNone, bytes::load_i32(record.bytes, f::kClass), 0, false);
}

extern "C" void ListMethodParams(ObjvaneModelRecord record) {
    const HGLOBAL block = bytes::load_u32(record.bytes, f::kParamBlock);
    auto* entries = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!entries) return;
    // Rounds down to whole entries, so the writes below stay inside the block.
    const size_t room = GlobalSize(block) / kObjvaneParamEntryBytes;
    const auto params = ParametersOf(ModelOf(record), bytes::load_i32(record.bytes, f::kMethod));
    // Clears the entries left over, so that after the last parameter the ids read 0.
    std::memset(entries, 0, room * kObjvaneParamEntryBytes);
    // Parameters beyond the room are left out without a sign; GetMethodParamCount gives the full
    // number to size the block by.
    for (size_t i = 0; i < params.size() && i < room; ++i) {
        // Each entry is the id in its first 4 bytes and the name in the rest.
        bytes::store_i32(entries, i * kObjvaneParamEntryBytes, params[i]->id);
        bytes::store_text(entries, i * kObjvaneParamEntryBytes + 4, kObjvaneParamEntryBytes - 4, params[i]->name);
    }
    GlobalUnlock(block);
}

extern "C" int32_t GetMethodParamCount(ObjvaneModelRecord record) {
    return static_cast<int32_t>(ParametersOf(ModelOf(record), bytes::load_i32(record.bytes, f::kMethod)).size());
}

extern "C" int32_t GetParamCount(ObjvaneModelRecord record) { return GetMethodParamCount(record); }

extern "C" int32_t GetClassParent(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    const UmlItem* c = m ? FindItem(m->classes, bytes::load_i32(record.bytes, f::kClass)) : nullptr;
    return c ? c->owner : 0;
}

extern "C" int32_t GetCatParent(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    const UmlItem* c = m ? FindItem(m->categories, bytes::load_i32(record.bytes, f::kCategory)) : nullptr;
    if (!c) return 0;
    // A root answers with its own id, so a caller climbing up stays there; 0 means the category or
    // the model was not found.
    return c->owner == 0 ? c->id : c->owner;
}

extern "C" int32_t GetCatDescFull(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    const UmlItem* c = m ? FindItem(m->categories, bytes::load_i32(record.bytes, f::kCategory)) : nullptr;
    if (!c) return 0;
    std::string path = c->name;
    // Builds the path from the inside out: "Orders" becomes "Sales::Orders" and then
    // "Model::Sales::Orders" at the root. The count of steps bounds the climb by the number of
    // categories.
    for (size_t steps = 0; c->owner != 0 && steps < m->categories.items.size(); ++steps) {
        c = FindItem(m->categories, c->owner);
        if (!c) break;
        path = c->name + "::" + path;
    }
    return WriteText(record, path);
}

extern "C" int32_t GetParamDesc(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    const UmlItem* p = m ? FindItem(m->parameters, bytes::load_i32(record.bytes, f::kParameter)) : nullptr;
    return p ? WriteText(record, p->name) : 0;
}

extern "C" int32_t GetClassDesc(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    const UmlItem* c = m ? FindItem(m->classes, bytes::load_i32(record.bytes, f::kClass)) : nullptr;
    // The name goes to the text buffer as well, but the answer comes from the combo: without one
    // it is 0 even though the text was written.
    if (c) WriteText(record, c->name);
    return SelectInCombo(record, c);
}

extern "C" int32_t GetMethodDesc(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    return SelectInCombo(record, m ? FindItem(m->methods, bytes::load_i32(record.bytes, f::kMethod)) : nullptr);
}

extern "C" int32_t GetDiagDesc(ObjvaneModelRecord record) {
    const UmlModel* m = ModelOf(record);
    const UmlItem* d = m ? FindItem(m->diagrams, bytes::load_i32(record.bytes, f::kDiagram)) : nullptr;
    // A diagram of another kind counts as not found. Unlike in ListDiagrams, a kind byte of 0
    // matches nothing here, as parsed kinds run from 1 to 4.
    return SelectInCombo(record, d && d->kind == record.bytes[f::kDiagramKind] ? d : nullptr);
}

namespace {

// The name of an item of the model at the path into `out`; the model is the open one, else the file
// read for the question. 0 when the file is no model or does not name the item.
int32_t DescribeItem(const char* model, UmlItems UmlModel::*kind, int32_t id, char* out) {
    if (out == nullptr) return 0;
    // Clears the whole buffer first, so it must have kObjvaneTextBytes bytes. Failures then leave
    // an empty text, and the copy below needs no terminator of its own.
    std::memset(out, 0, kObjvaneTextBytes);
    if (model == nullptr || id == 0) return 0;
    const std::string path(model, strnlen(model, 1024));
    // Declared out here because m may point to it until the name has been copied.
    UmlModel read;
    const UmlModel* m = nullptr;
    if (const auto it = Objvane().open.find(path); it != Objvane().open.end()) {
        m = &it->second;
    } else {
        std::string text;
        // Fails without a box, unlike OpenModel, and the model read here is not kept among the
        // open ones.
        if (!ReadModelText(path, text) || ParseModelText(text, read) != 0) return 0;
        m = &read;
    }
    // The member pointer picks the list to search, which lets one function serve the three exports
    // below.
    const UmlItem* item = FindItem(m->*kind, id);
    if (item == nullptr) return 0;
    std::memcpy(out, item->name.data(), std::min(item->name.size(), static_cast<size_t>(kObjvaneTextBytes - 1)));
    return 1;
}

}  // namespace

extern "C" int32_t GetClassDesc_ret(const char* model, int32_t classId, char* out) { return DescribeItem(model, &UmlModel::classes, classId, out); }
extern "C" int32_t GetMethodDesc_ret(const char* model, int32_t methodId, char* out) { return DescribeItem(model, &UmlModel::methods, methodId, out); }
extern "C" int32_t GetAttributeDesc_ret(const char* model, int32_t attributeId, char* out) {
    // Attributes are looked up among the parameters.
    return DescribeItem(model, &UmlModel::parameters, attributeId, out);
}

// Stays in force until it is called with 0, and also stops the opening of paths that are already
// open.
extern "C" void ObjvaneRefuseOpenForTests(int32_t refuse) { Objvane().refuse = refuse; }
