/*
 * Brings a frame's menus into a known state and reads them back as text and flags, so tests can
 * compare whole popups. MenuSetsFixture creates the frame, installs the menu updater and sends the
 * start-up code; after that a test changes state through the helpers, and open() refreshes one
 * popup before handing out its live handle. The free functions only read a menu, by command id or
 * by position. ViewTablesStandIn swaps its own static function into the repository's entry point
 * for its lifetime, and finds its records through one shared pointer, so one instance at a time
 * can serve.
 */
#include "app/frame/tests/menu_sets_fixture.h"

#include "app/base/frame_state.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/frame/menu_state.h"
#include "app/orgdialogs/org_services.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/view_records.h"

#include <cstring>

namespace {

// GetMenuState's answer for an item that does not exist. All its bits are set, so a flag test
// without this comparison would report a missing item as greyed and checked.
constexpr UINT kAbsent = 0xFFFFFFFFu;

void Render(HMENU menu, const std::string& indent, std::vector<std::string>& out) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // A submenu's state holds its item count in the high byte: look at the low byte only.
        HMENU sub = GetSubMenu(menu, i);
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // MF_SEPARATOR is 0x0800, so a submenu of eight items would otherwise pass for a
        // separator: 0x0810 & 0xFF leaves 0x10, the popup flag alone.
        if (sub) state &= 0xFF;
        if (state & MF_SEPARATOR) {
            out.push_back(indent + "-");
            continue;
        }
        char text[256] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        std::string line = indent + text + (sub ? " >" : " #" + std::to_string(GetMenuItemID(menu, i)));
        if (state & MF_GRAYED) line += " (grey)";
        if (state & MF_CHECKED) line += " (check)";
        out.push_back(line);
        if (sub) Render(sub, indent + "  ", out);
    }
}

const records::TableDef* ViewTableDef(int32_t table) {
    switch (table) {
    case 33: return &records::view_definition::table;
    case 35: return &records::layout_record::table;
    case 38: return &records::criteria_set_record::table;
    default: return nullptr;
    }
}

}  // namespace

std::vector<std::string> RenderMenu(HMENU menu) {
    std::vector<std::string> out;
    Render(menu, "", out);
    return out;
}

// Lookup by command also searches the submenus, so a top-level popup answers for the items nested
// in it.
bool HasCommand(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) != kAbsent; }

std::string CommandText(HMENU menu, UINT id) {
    char text[256] = {};
    GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

// False for a missing item as well, so a false answer alone does not prove that the item is there.
bool IsGreyed(HMENU menu, UINT id) {
    const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    return state != kAbsent && (state & MF_GRAYED);
}

bool IsChecked(HMENU menu, UINT id) {
    const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    return state != kAbsent && (state & MF_CHECKED);
}

// Reaches submenus, which have no command id to look up.
bool IsGreyedAt(HMENU menu, int position) {
    UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (state != kAbsent && GetSubMenu(menu, position)) state &= 0xFF;
    return state != kAbsent && (state & MF_GRAYED);
}

std::vector<std::string> GreyedTexts(HMENU menu) {
    std::vector<std::string> greyed;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (IsGreyedAt(menu, i)) {
            char text[64] = {};
            GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            greyed.push_back(text);
        }
    return greyed;
}

void MenuSetsFixture::SetUp() {
    FrameFixture::SetUp();
    frame_ = makeFrame();
    ASSERT_TRUE(frame_);
    InstallMenuStateUpdater();
    ASSERT_EQ(UpdateMenuState(menu_code::Startup), 0);
}

void MenuSetsFixture::TearDown() {
    ResetViewServicesForTests();
    FrameFixture::TearDown();
}

// EXPECT rather than ASSERT, because a function that returns a value cannot hold a fatal
// assertion.
HMENU MenuSetsFixture::open(int position) {
    EXPECT_EQ(UpdateMenuState(menu_code::FirstPopup + position), 0);
    return TopLevelPopup(position);
}

void MenuSetsFixture::openOrganisation(bool readOnly, const std::string& fileName) {
    createOrganisation(fileName);
    if (!readOnly) return;
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(orgFolder(), fileName, false), 0);
    ASSERT_TRUE(Organisation().readOnly);
}

int32_t MenuSetsFixture::openProcess(const std::string& name, uint8_t kind) {
    const int32_t id = newProcess(name, kind);
    EXPECT_GT(id, 0);
    UpdateMenuState(menu_code::ProcessOpened);
    return id;
}

void MenuSetsFixture::setProcessRecord(int32_t id, uint8_t diagramKind, int32_t procedureKey) {
    namespace pr = records::process_record;
    std::vector<uint8_t> record(pr::size.bytes);
    ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
    records::RecordSpan r(record.data(), pr::size);
    r.set(pr::diagram_kind, diagramKind);
    r.set(pr::procedure, procedureKey);
    ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
}

// Only stores the mode; the menus show it after the next refresh, such as the one in open().
void MenuSetsFixture::setMode(int32_t mode) { OrgValues().editingMode = mode; }

HWND MenuSetsFixture::openView(uint8_t kind, const std::string& viewNumber) {
    HWND view = CreateGeneralPurposeChild(MdiClientWindow(), kind);
    EXPECT_TRUE(view);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLong(view, 0));
    if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
        bytes::store_text(r, 1, 4, viewNumber);
        GlobalUnlock(record);
    }
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, view, 0);
    return view;
}

// Serve is installed as a plain function without an object, so it reaches the tables through this
// pointer.
ViewTablesStandIn* ViewTablesStandIn::active_ = nullptr;

ViewTablesStandIn::ViewTablesStandIn(std::map<int32_t, std::vector<Record>> tables) : tables_(std::move(tables)) {
    active_ = this;
    previous_ = SetRepoServerEntry(Serve);
}

// Puts the earlier entry back before the pointer is cleared, the reverse of the constructor.
ViewTablesStandIn::~ViewTablesStandIn() {
    SetRepoServerEntry(previous_);
    active_ = nullptr;
}

// A table listed with no records is still answered here, with NoRecord; a table left out of the
// map goes to the real server. Tests use the first to get a view without layouts or filters.
void ViewTablesStandIn::Serve(const RepoRequest& request, RepoReply& reply) {
    const auto it = active_ ? active_->tables_.find(request.table) : std::map<int32_t, std::vector<Record>>::iterator{};
    if (!active_ || it == active_->tables_.end()) {
        DispatchRepoRequest(request, reply);
        return;
    }
    reply = RepoReply{};
    if (request.operation != repo_op::FindAll) return;  // loads, indexes and releases succeed
    const records::TableDef* def = ViewTableDef(request.table);
    const auto* key = static_cast<const uint8_t*>(ResolveAddressToken(request.key));
    if (!def || !key || request.field < 0 || static_cast<size_t>(request.field) >= def->fields.size()) {
        reply.status = repo_status::NoIndex;
        return;
    }
    const records::FieldLine& field = def->fields[static_cast<size_t>(request.field)];
    std::vector<uint8_t> found;
    int32_t count = 0;
    // Collects the matching records end to end in the order the test listed them. Each record must
    // reach at least to the end of the compared field.
    for (const Record& r : it->second)
        if (std::memcmp(r.data() + field.offset, key, field.length) == 0) {
            found.insert(found.end(), r.begin(), r.end());
            ++count;
        }
    if (count == 0) {
        reply.status = repo_status::NoRecord;
        return;
    }
    reply.block = GlobalAlloc(GMEM_MOVEABLE, found.size());
    std::memcpy(GlobalLock(reply.block), found.data(), found.size());
    GlobalUnlock(reply.block);
    reply.count = count;
}
