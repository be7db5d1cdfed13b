// The partner-interface dialog's companions: the holds on its tables, the partner-role values its
// records take, the notes of its interface and the "PIPClass" control inside it.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace pip_companions_impl {

constexpr int32_t kPipTable = 16;
constexpr int32_t kPartnerRoleTable = 87;
constexpr int32_t kPhiTable = 12;
// Byte offset in a table 16 record of the int32 key that EditPipNotes looks up in table 12.
constexpr size_t kPipInterface = 4;
constexpr size_t kPhiName = 4, kPhiNotes = 102;
constexpr int32_t kInterfaceOwnerKind = 17;
// The holds in the order they are taken.
constexpr std::array<std::pair<int32_t, int32_t>, 4> kPipHolds{{{kPipTable, 0}, {kPipTable, 1}, {kPartnerRoleTable, 0}, {kPartnerRoleTable, 1}}};

// One state for the whole process, so the dialog and the control share it without passing
// pointers. It serves a single dialog at a time: a second hold or copy replaces the first.
struct PipCompanionState {
    // Failed doubles as "not held", which lets ReleasePipTables run at any time, even before the
    // first hold.
    std::array<int32_t, 4> holds{repo_lock::Failed, repo_lock::Failed, repo_lock::Failed, repo_lock::Failed};
    PipPartnerRoles copy;
    PipElementValues values;
    bool scripted = false;
    std::vector<std::vector<uint8_t>> script;
};
PipCompanionState& Pip() {
    static PipCompanionState state;
    return state;
}

// Resetting the pair along with the free keeps a later call from freeing the same block twice.
void FreeCopy() {
    auto& s = Pip();
    if (s.copy.block) GlobalFree(s.copy.block);
    s.copy = PipPartnerRoles{};
}

const win32::ResetRegistration kResetPipCompanions([] {
    // The block must go first: overwriting the state would only drop its handle.
    FreeCopy();
    Pip() = PipCompanionState{};
});

// The scripted answer as a new block; false without a script.
bool AnswerPartnerRoles(PipPartnerRoles* pair) {
    auto& s = Pip();
    if (!s.scripted || !pair) return false;
    const size_t count = s.script.size();
    // An empty script still allocates one zeroed record, because a movable block of size 0 cannot
    // be locked. The count stays 0, so an empty answer remains distinct from none.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (count == 0 ? 1 : count) * kPartnerRoleBytes);
    auto* records = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!records) {
        if (block) GlobalFree(block);
        return false;
    }
    // Shorter script records keep zeros in their tail and longer ones are cut at
    // kPartnerRoleBytes.
    for (size_t i = 0; i < count; ++i)
        std::memcpy(records + i * kPartnerRoleBytes, s.script[i].data(), std::min<size_t>(s.script[i].size(), kPartnerRoleBytes));
    GlobalUnlock(block);
    // The pair is written only on success, and its block then belongs to the requester.
    pair->count = static_cast<int32_t>(count);
    pair->block = block;
    return true;
}

void PaintPartnerRoles(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area{};
    GetClientRect(window, &area);
    // The count comes from the window's own extra bytes, since the shared copy is already freed
    // when painting starts.
    const int32_t pairs = static_cast<int32_t>(GetWindowLongA(window, 0));
    const std::string text = pairs == 1 ? "1 partner-role pair between the two partners."
                                        : std::to_string(pairs) + " partner-role pairs between the two partners.";
    SetBkMode(dc, TRANSPARENT);
    area.left += 4;
    area.top += 4;
    DrawTextA(dc, text.c_str(), -1, &area, DT_LEFT | DT_WORDBREAK);
    EndPaint(window, &paint);
}

}  // namespace pip_companions_impl

// All four holds or none. It begins by releasing, which also frees the partner-role copy, so
// SetPipPartnerRoleCopy has to come after it.
bool HoldPipTables() {
    using namespace pip_companions_impl;
    auto& s = Pip();
    ReleasePipTables();
    for (size_t i = 0; i < kPipHolds.size(); ++i) {
        s.holds[i] = LockRepoTable(kPipHolds[i].first, kPipHolds[i].second);
        if (s.holds[i] != repo_lock::Failed) continue;
        // If the third lock fails, for example, slots 3 and 2 are skipped and (16, 1), then (16,
        // 0), are released.
        ReleasePipTables();
        return false;
    }
    return true;
}

void ReleasePipTables() {
    using namespace pip_companions_impl;
    auto& s = Pip();
    // The test comes before the decrement, so the unsigned index runs 3, 2, 1, 0 and stops,
    // undoing the holds in reverse order.
    for (size_t i = kPipHolds.size(); i-- > 0;) {
        if (s.holds[i] != repo_lock::Failed) ReleaseRepoTable(s.holds[i], kPipHolds[i].first, kPipHolds[i].second);
        s.holds[i] = repo_lock::Failed;
    }
    FreeCopy();
}

// Takes over the block: it is freed by the next copy, by ReleasePipTables or when the control is
// created, so the caller must not free it.
void SetPipPartnerRoleCopy(const PipPartnerRoles& copy) {
    using namespace pip_companions_impl;
    FreeCopy();
    Pip().copy = copy;
}

void SetPipElementValues(const PipElementValues& values) { pip_companions_impl::Pip().values = values; }

// Overwrites just these seven fields and leaves the other bytes alone. The record needs at least
// 66 bytes, as the last value occupies 62 to 65.
void FillPipElementValues(uint8_t* record) {
    if (!record) return;
    const PipElementValues& v = pip_companions_impl::Pip().values;
    bytes::store_i32(record, 4, v.source);
    bytes::store_i32(record, 13, v.target);
    bytes::store_i32(record, 42, v.pip);
    bytes::store_i32(record, 50, v.sourcePartnerRole);
    bytes::store_i32(record, 54, v.sourcePartnerType);
    bytes::store_i32(record, 58, v.targetPartnerRole);
    bytes::store_i32(record, 62, v.targetPartnerType);
}

int32_t EditPipNotes(const uint8_t* pipRecord, HWND window) {
    using namespace pip_companions_impl;
    const int32_t phi = pipRecord ? bytes::load_i32(pipRecord, kPipInterface) : 0;
    std::vector<std::vector<uint8_t>> found;
    // Answers 20 when there is no interface to edit. The size check demands 106 bytes, which
    // covers both the name and the notes key at 102.
    if (phi == 0 || !FindRecordsLocked(kPhiTable, 0, phi, found) || found.empty() || found.front().size() < kPhiNotes + 4) return 20;
    std::array<uint8_t, object_notes::kBlockBytes> block{};
    std::memcpy(block.data(), found.front().data() + kPhiName, 35);
    bytes::store_padded(block.data(), 236, 24, "PIP");
    // Text key and owner come from the interface record, so partner-interface records naming the
    // same interface share one note.
    bytes::store_i32(block.data(), object_notes::kTextKey, bytes::load_i32(found.front().data(), kPhiNotes));
    bytes::store_i32(block.data(), object_notes::kOwnerKind, kInterfaceOwnerKind);
    bytes::store_i32(block.data(), object_notes::kOwnerKey, phi);
    EditObjectNotes(window, block.data());
    FreeObjectNotes(block.data());
    return 0;
}

LRESULT PipClassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace pip_companions_impl;
    switch (message) {
    case WM_CREATE:
        // The copy prepared by the dialog is this control's from now on: it keeps the count to show.
        SetWindowLongA(window, 0, Pip().copy.count);
        FreeCopy();
        return 0;
    case WM_PAINT: PaintPartnerRoles(window); return 0;
    case kPipPartnerRolesRequest:
        // Without a script the request falls through to DefWindowProcA.
        if (AnswerPartnerRoles(reinterpret_cast<PipPartnerRoles*>(lParam))) return 1;
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPipClass(HINSTANCE instance) {
    WNDCLASSA known{};
    // Makes repeated calls harmless, as registering an existing class would fail.
    if (GetClassInfoA(instance, "PIPClass", &known)) return;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = PipClassWndProc;
    // Room for the one 32-bit count that WM_CREATE stores at index 0 and painting reads back.
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "PIPClass";
    RegisterClassA(&wc);
}

// Passing true with no records scripts an answer of zero pairs; passing false drops the records
// and leaves requests unanswered.
void ScriptPipClassAnswer(bool answers, const std::vector<std::vector<uint8_t>>& records) {
    auto& s = pip_companions_impl::Pip();
    s.scripted = answers;
    s.script = answers ? records : std::vector<std::vector<uint8_t>>{};
}
