// The predefined view list: one movable block of sixteen 123-byte entries. Titles and most names
// are string resources; the table codes other than "047" and two names are fixed texts.
//
// States: no list (count 0) -> built (BuildPredefinedViewList, count 16) -> freed
// (FreePredefinedViewList). Invariant: the block exists exactly while the count is 16.
#include "app/repository/predefined_views.h"

#include "platform/win32/bytes.h"
#include "platform/win32/internal.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"

#include <cstring>

namespace {

namespace pv = predefined_view;

constexpr UINT kFirstTitleString = 25100;  // + 100 x entry number
constexpr UINT kActivityCode = 25000;      // "047"
constexpr UINT kActivity = 25001;
constexpr UINT kWorkCost = 25002;
constexpr UINT kTimeRequired = 25003;
constexpr UINT kResourceType = 25004;
constexpr UINT kValueAdded = 961;
constexpr UINT kQualityControl = 962;
constexpr UINT kWorkflow = 963;
constexpr UINT kClassification4 = 964;
constexpr UINT kClassification5 = 965;

// A name is a string resource, or a fixed text when `string` is 0.
struct Name {
    UINT string;
    const char* fixed;
};

struct Entry {
    Name codes[3];
    Name first;
    Name second;
    uint8_t flag;
};

constexpr Name S(UINT id) { return Name{id, nullptr}; }
constexpr Name F(const char* text) { return Name{0, text}; }

// The resource-type costs entry names its first column "Resource Type", as the other two resource
// entries do.
const Entry kEntries[pv::kCount] = {
    {{S(kActivityCode), F("008"), F("025")}, S(kActivity), S(kWorkCost), 1},
    {{S(kActivityCode), F("008"), F("020")}, S(kActivity), S(kTimeRequired), 1},
    {{S(kActivityCode), F("004"), F("025")}, S(kResourceType), S(kWorkCost), 0},
    {{S(kActivityCode), F("003"), F("025")}, S(kResourceType), S(kWorkCost), 1},
    {{S(kActivityCode), F("003"), F("020")}, S(kResourceType), S(kTimeRequired), 1},
    {{F("004"), F("010"), F("018")}, F("Response Entity"), F("standard Duration"), 1},
    {{S(kActivityCode), F("012"), F("025")}, S(kValueAdded), S(kWorkCost), 0},
    {{S(kActivityCode), F("013"), F("025")}, S(kQualityControl), S(kWorkCost), 0},
    {{S(kActivityCode), F("017"), F("025")}, S(kWorkflow), S(kWorkCost), 0},
    {{S(kActivityCode), F("014"), F("025")}, S(kClassification4), S(kWorkCost), 0},
    {{S(kActivityCode), F("015"), F("025")}, S(kClassification5), S(kWorkCost), 0},
    {{S(kActivityCode), F("012"), F("020")}, S(kValueAdded), S(kTimeRequired), 0},
    {{S(kActivityCode), F("013"), F("020")}, S(kQualityControl), S(kTimeRequired), 0},
    {{S(kActivityCode), F("017"), F("020")}, S(kWorkflow), S(kTimeRequired), 0},
    {{S(kActivityCode), F("014"), F("020")}, S(kClassification4), S(kTimeRequired), 0},
    {{S(kActivityCode), F("015"), F("020")}, S(kClassification5), S(kTimeRequired), 0},
};

struct ListState {
    HGLOBAL block = 0;
    int32_t count = 0;
};

ListState& State() {
    static ListState state;
    return state;
}

void Release() {
    if (State().block) GlobalFree(State().block);
    State() = ListState{};
}

const win32::ResetRegistration kReset(Release);

std::string Text(const Name& name) {
    return name.string ? std::string(FindStringResource(0, name.string)) : std::string(name.fixed);
}

void Fill(uint8_t* entry, const Entry& e, int32_t n) {
    for (int i = 0; i < 3; ++i)
        bytes::store_text(entry, pv::kFirstCode + i * pv::kCodeBytes, pv::kCodeBytes, Text(e.codes[i]));
    bytes::store_text(entry, pv::kFirstName, pv::kNameBytes, Text(e.first));
    bytes::store_text(entry, pv::kSecondName, pv::kNameBytes, Text(e.second));
    entry[pv::kFlag] = e.flag;
    const UINT title = kFirstTitleString + 100u * static_cast<UINT>(n);
    bytes::store_text(entry, pv::kTitle, pv::kNameBytes, FindStringResource(0, title));
}

}  // namespace

void BuildPredefinedViewList() {
    Release();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pv::kCount * pv::kBytes);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return;
    }
    for (int32_t n = 0; n < pv::kCount; ++n) Fill(p + n * pv::kBytes, kEntries[n], n);
    GlobalUnlock(block);
    State().block = block;
    State().count = pv::kCount;
}

void FreePredefinedViewList() { Release(); }

int32_t PredefinedViewCount() { return State().count; }

bool ReadPredefinedView(int32_t n, uint8_t* out) {
    if (n < 0 || n >= State().count || !out) return false;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(State().block));
    if (!p) return false;
    std::memcpy(out, p + n * pv::kBytes, pv::kBytes);
    GlobalUnlock(State().block);
    return true;
}

std::string PredefinedViewTitle(int32_t n) {
    uint8_t entry[pv::kBytes];
    return ReadPredefinedView(n, entry) ? bytes::load_text(entry, pv::kTitle, pv::kNameBytes) : std::string();
}
