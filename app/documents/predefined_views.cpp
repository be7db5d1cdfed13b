// The predefined view list: one movable block of sixteen 123-byte entries. Titles and most names
// are string resources; the table codes other than "047" and two names are fixed texts.
//
// States: no list (count 0) -> built (BuildPredefinedViewList, count 16) -> freed
// (FreePredefinedViewList). Invariant: the block exists exactly while the count is 16.
#include "app/documents/predefined_views.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <cstring>

namespace {

namespace pv = predefined_view;

// Turns a constant table of codes and names into packed entries in one memory block, then hands
// out copies of single entries by number. String resources are looked up once, during the build,
// so later reads need only the block. The build publishes block and count together after the last
// entry is filled; until then, and again after a release, the count of 0 makes each read fail. All
// functions share one state object, and building again replaces the list.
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
    // Tested before `fixed`, which Resource leaves null. With 0 here, `fixed` must point to a
    // text, because NameText makes a string of it without a further test.
    UINT string;
    const char* fixed;
};

// Holds no title: an entry's position in the table selects its title string, so inserting or
// reordering entries also shifts which titles they get.
struct Entry {
    Name codes[3];
    Name first;
    Name second;
    uint8_t flag;
};

constexpr Name Resource(UINT id) { return Name{id, nullptr}; }
constexpr Name Fixed(const char* text) { return Name{0, text}; }

// The resource-type costs entry names its first column "Resource Type", as the other two resource
// entries do.
const Entry kPredefinedEntries[pv::kCount] = {
    {{Resource(kActivityCode), Fixed("008"), Fixed("025")}, Resource(kActivity), Resource(kWorkCost), 1},
    {{Resource(kActivityCode), Fixed("008"), Fixed("020")}, Resource(kActivity), Resource(kTimeRequired), 1},
    {{Resource(kActivityCode), Fixed("004"), Fixed("025")}, Resource(kResourceType), Resource(kWorkCost), 0},
    {{Resource(kActivityCode), Fixed("003"), Fixed("025")}, Resource(kResourceType), Resource(kWorkCost), 1},
    {{Resource(kActivityCode), Fixed("003"), Fixed("020")}, Resource(kResourceType), Resource(kTimeRequired), 1},
    {{Fixed("004"), Fixed("010"), Fixed("018")}, Fixed("Response Entity"), Fixed("standard Duration"), 1},
    {{Resource(kActivityCode), Fixed("012"), Fixed("025")}, Resource(kValueAdded), Resource(kWorkCost), 0},
    {{Resource(kActivityCode), Fixed("013"), Fixed("025")}, Resource(kQualityControl), Resource(kWorkCost), 0},
    {{Resource(kActivityCode), Fixed("017"), Fixed("025")}, Resource(kWorkflow), Resource(kWorkCost), 0},
    {{Resource(kActivityCode), Fixed("014"), Fixed("025")}, Resource(kClassification4), Resource(kWorkCost), 0},
    {{Resource(kActivityCode), Fixed("015"), Fixed("025")}, Resource(kClassification5), Resource(kWorkCost), 0},
    {{Resource(kActivityCode), Fixed("012"), Fixed("020")}, Resource(kValueAdded), Resource(kTimeRequired), 0},
    {{Resource(kActivityCode), Fixed("013"), Fixed("020")}, Resource(kQualityControl), Resource(kTimeRequired), 0},
    {{Resource(kActivityCode), Fixed("017"), Fixed("020")}, Resource(kWorkflow), Resource(kTimeRequired), 0},
    {{Resource(kActivityCode), Fixed("014"), Fixed("020")}, Resource(kClassification4), Resource(kTimeRequired), 0},
    {{Resource(kActivityCode), Fixed("015"), Fixed("020")}, Resource(kClassification5), Resource(kTimeRequired), 0},
};

struct PredefinedListState {
    HGLOBAL block = 0;
    int32_t count = 0;
};

// Created at first use, so Release can run whatever the order in which static objects are set up.
PredefinedListState& PredefinedListInstance() {
    static PredefinedListState state;
    return state;
}

// Can be called repeatedly: the handle goes back to 0 with the count, so a second call frees
// nothing.
void Release() {
    if (PredefinedListInstance().block) GlobalFree(PredefinedListInstance().block);
    PredefinedListInstance() = PredefinedListState{};
}

const win32::ResetRegistration kResetPredefinedViews(Release);

std::string NameText(const Name& name) {
    return name.string ? std::string(FindStringResource(0, name.string)) : std::string(name.fixed);
}

void FillEntry(uint8_t* entry, const Entry& e, int32_t n) {
    // The three codes lie side by side, each in a field of kCodeBytes.
    for (int i = 0; i < 3; ++i)
        bytes::store_text(entry, pv::kFirstCode + i * pv::kCodeBytes, pv::kCodeBytes, NameText(e.codes[i]));
    bytes::store_text(entry, pv::kFirstName, pv::kNameBytes, NameText(e.first));
    bytes::store_text(entry, pv::kSecondName, pv::kNameBytes, NameText(e.second));
    entry[pv::kFlag] = e.flag;
    // Entry 0 takes string 25100 and entry 15 takes 25100 + 1500 = 26600.
    const UINT title = kFirstTitleString + 100u * static_cast<UINT>(n);
    bytes::store_text(entry, pv::kTitle, pv::kNameBytes, FindStringResource(0, title));
}

}  // namespace

void BuildPredefinedViewList() {
    // Frees the earlier block before a rebuild. If the allocation then fails, the list is empty
    // and not the old one.
    Release();
    // 16 x 123 = 1968 bytes, zeroed so that bytes no field covers have a defined value.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pv::kCount * pv::kBytes);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return;
    }
    for (int32_t n = 0; n < pv::kCount; ++n) FillEntry(p + n * pv::kBytes, kPredefinedEntries[n], n);
    GlobalUnlock(block);
    // Set only now, when all entries are filled and the block is unlocked, so a failed build
    // leaves count 0.
    PredefinedListInstance().block = block;
    PredefinedListInstance().count = pv::kCount;
}

void FreePredefinedViewList() { Release(); }

int32_t PredefinedViewCount() { return PredefinedListInstance().count; }

bool ReadPredefinedView(int32_t n, uint8_t* out) {
    // With no list the count is 0 and every number is refused here, so a null handle is never
    // locked.
    if (n < 0 || n >= PredefinedListInstance().count || !out) return false;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(PredefinedListInstance().block));
    if (!p) return false;
    // Entry 2 starts at byte 246. `out` must have room for a full entry of kBytes, and the copy
    // stays valid after the list is freed.
    std::memcpy(out, p + n * pv::kBytes, pv::kBytes);
    GlobalUnlock(PredefinedListInstance().block);
    return true;
}

std::string PredefinedViewTitle(int32_t n) {
    uint8_t entry[pv::kBytes];
    // A number out of range gives an empty string, the same as an entry whose title is empty.
    return ReadPredefinedView(n, entry) ? bytes::load_text(entry, pv::kTitle, pv::kNameBytes) : std::string();
}
