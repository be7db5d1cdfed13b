// The domain sheet (code 37) as a user meets it: the general page's checks on the domain and on a
// system, storing a new system with its four server-settings records, a group's audit queue, the
// servers page of a system, and a failing settings write that ends the store.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace domain_sheet_test {

// Control ids handed to the dialog helpers. kOk is also clicked on the restart page and in the
// server dialog, so it is not tied to the general page.
constexpr int kName = 450, kIdentifier = 2007, kUnlimited = 1026, kMessageSize = 2008, kOk = 407, kCancel = 2,
              kNext = 402, kDelete = 404, kAuditQueue = 1005, kAuditManager = 1006;
// Keys in table 90. SetUp stores the domain and the group; the two system keys exist only in tests
// that add those records themselves.
constexpr int32_t kDomain = 1, kGroup = 2, kFirstSystem = 3, kSecondSystem = 4;

// A hook on the host window: sees every host message first; answering true keeps it from the host.
using DomainHostHook = std::function<bool(UINT message, uint8_t* block)>;
// A non-null `previous` also marks the hook as installed, which unhookHost relies on.
struct DomainHookState {
    WNDPROC previous = nullptr;
    DomainHostHook hook;
};
// A window procedure is a plain function pointer and cannot capture a fixture, so the state is
// static. That allows one hooked window at a time.
DomainHookState& DomainHook() {
    static DomainHookState state;
    return state;
}
LRESULT DomainHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = DomainHook();
    // lParam is cast to a block pointer, so only messages 2000 to 2999 with a nonzero lParam reach
    // the hook. Others, such as painting, go straight on. A hook that answers true must have
    // written its own status into the block, because the host never sees the message.
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

// Fixture that plays the user on the sheet and then checks the stored bytes. A test seeds tables
// 90, 91 and 92, calls run with a callback that types and clicks while the sheet is open, and
// afterwards compares the message boxes and the records read back through rows. Records are raw
// byte vectors addressed by offset, so the offsets in the add helpers and in the expectations must
// agree.
class DomainSheetTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addLevel(kDomain, "DOMAIN", 0, 0);
        addLevel(kGroup, "GROUP", 1, kDomain);
        // Records of table 92 take 110 bytes: key at 0, name at 4, kind at 40. The node keeps kind
        // 0 and the manager gets 1; audit queues are told apart later by kind 2.
        std::vector<uint8_t> node(110), manager(110);
        bytes::store_i32(node.data(), 0, 1);
        bytes::store_text(node.data(), 4, 36, "NODE1");
        bytes::store_i32(manager.data(), 0, 2);
        bytes::store_text(manager.data(), 4, 36, "QM1");
        manager[40] = 1;
        ASSERT_EQ(addOrgRecord(92, node), 0);
        ASSERT_EQ(addOrgRecord(92, manager), 0);
        callFields(0);
        // Drops what the presenter has recorded so far, so that a test's box list starts empty.
        presenter_->clear();
    }
    void TearDown() override {
        // Unhooks before the base teardown while the fixture still has its host window. It also
        // covers a test that an ASSERT ended early with its hook in place.
        unhookHost();
        FieldsFixture::TearDown();
    }
    // Kind is 0 for the domain, 1 for a group and 2 for a system, the same numbers that run takes.
    // Bytes not set here stay zero, including the audit-queue key at 178.
    void addLevel(int32_t key, const std::string& name, uint8_t kind, int32_t parent) {
        std::vector<uint8_t> r(200);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_text(r.data(), 4, 9, name);
        r[14] = kind;
        bytes::store_i32(r.data(), 16, parent);
        ASSERT_EQ(addOrgRecord(90, r), 0);
    }
    // The owner sits at offset 15, right after the kind byte and unaligned, hence the byte
    // helpers. A settingsMark of 1 makes the row a settings record, 0 a real server.
    void addServer(int32_t key, uint8_t kind, int32_t owner, uint8_t settingsMark, const std::string& name) {
        std::vector<uint8_t> r(280);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_text(r.data(), 4, 10, name);
        r[14] = kind;
        bytes::store_i32(r.data(), 15, owner);
        r[149] = settingsMark;
        ASSERT_EQ(addOrgRecord(91, r), 0);
    }
    void hookHost(DomainHostHook hook) {
        // Call unhookHost before hooking again: a second install would save DomainHookedHostProc
        // as its own `previous`, and forwarded messages would recurse without end.
        DomainHook().hook = std::move(hook);
        DomainHook().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DomainHookedHostProc)));
    }
    void unhookHost() {
        // Does nothing without an installed hook, so TearDown may call it after a test has already
        // unhooked.
        if (!DomainHook().previous) return;
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DomainHook().previous));
        DomainHook() = DomainHookState{};
    }
    // Runs the sheet of the kind; `drive` gets the general page; a sheet left open is cancelled.
    void run(int32_t kind, const std::function<void(HWND general)>& drive) {
        // The handler is registered before callFields, which opens the sheet. The lambda may refer
        // to `drive` because callFields is called before run returns.
        presenter_->onDialog("DOMAINSAMPLE", [&](HWND sheet) {
            // Must be set before `drive` runs, since pageWith and the tests search from sheet_.
            sheet_ = sheet;
            drive(pageWith(2006));
            // A successful OK may already have closed the sheet, so the handle is tested first.
            // EndDialog is the last resort if Cancel leaves it open; otherwise the modal call
            // might not return.
            if (IsWindow(sheet) && pageWith(2006)) ClickItem(pageWith(2006), kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 0);
        });
        callFields(37, 0, kind);
    }
    // The page that holds control `id`.
    HWND pageWith(int id) const {
        // Looks at direct children, hidden ones included, and takes the first match. Pass an id
        // that a single page owns, such as 2006 for the general page or 1064 for the servers page.
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, id)) return w;
        return 0;
    }
    // Copies the table under its lock, so the result stays valid after the release and does not
    // follow later writes. Rows come in index order; callers use back() for a record just stored
    // and so rely on it sorting last.
    std::vector<std::vector<uint8_t>> rows(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // Gives an empty vector when the key is absent, which the delete tests check with empty().
    // Reading offsets from the result needs a record that exists.
    std::vector<uint8_t> level(int32_t key) {
        for (auto& r : rows(90))
            if (bytes::load_i32(r.data(), 0) == key) return r;
        return {};
    }
    // Returns servers and settings records alike; byte 149 tells them apart.
    std::vector<std::vector<uint8_t>> ownedServers(int32_t owner) {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : rows(91))
            if (bytes::load_i32(r.data(), 15) == owner) out.push_back(r);
        return out;
    }
    // A new system typed on the general page and stored with Next.
    static void typeSystem(HWND general, const std::string& name, const std::string& identifier = "7") {
        // Names must be new to the table for the store to succeed. The default identifier "7" is
        // what the defaults test expects at offset 36.
        TypeInto(general, kName, name);
        TypeInto(general, kIdentifier, identifier);
        ClickItem(general, kNext);
    }

    // Not reset when the sheet closes, so use it only inside `drive` or after an IsWindow check.
    HWND sheet_ = 0;
};

TEST_F(DomainSheetTest, DomainName_EightCharactersStoredUnfilled_NineRefused) {
    // The cases share one domain record and run in order, so each opens with the name the last
    // stored case left. "DOMAIN123" is tried while "DOM" is stored.
    const struct {
        std::string name;
        std::vector<std::string> boxes;  // empty: stored
    } cases[] = {
        {"DOMAIN12", {}},
        {"DOM", {}},
        {"DOMAIN123", {"The length of the Domain Name should not exceed 8 bytes"}},
        {"", {catalogueText(2)}},
        {"GROUP", {}},  // a name of another kind is no duplicate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        // Taken before the sheet opens: it supplies the name the page must show and the bytes a
        // refusal must leave alone.
        const std::vector<uint8_t> before = level(kDomain);
        run(0, [&](HWND general) {
            EXPECT_EQ(ItemTextOf(general, kName), bytes::load_text(before.data(), 4, 9));
            TypeInto(general, kName, c.name);
            ClickItem(general, kOk);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        const std::vector<uint8_t> after = level(kDomain);
        if (c.boxes.empty()) {
            // All nine bytes are compared, not just the text. After "DOMAIN12", storing "DOM" must
            // give three letters and six zero bytes; leftovers of the longer name or padding
            // blanks would fail here.
            std::string stored(c.name);
            stored.resize(9, '\0');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + 4), 9), stored);
        } else {
            // A refusal must leave the whole record as it was, not just the name.
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(DomainSheetTest, DomainMessageSize_RangeAndUnlimited) {
    // Both limits are inclusive: 1000000 and 100663296 are stored, while one less and one more are
    // refused. For refused cases `stored` and `unlimitedByte` are not looked at.
    const struct {
        const char* label;
        std::string size;
        bool unlimited;
        std::vector<std::string> boxes;
        int32_t stored;  // byte 41
        uint8_t unlimitedByte;  // byte 45
    } cases[] = {
        {"below the least", "999999", false, {catalogueText(1143)}, 0, 0},
        {"above the most", "100663297", false, {catalogueText(1143)}, 0, 0},
        {"not a number", "lots", false, {catalogueText(134)}, 0, 0},
        {"the least", "1000000", false, {}, 1000000, 0},
        {"the most", "100663296", false, {}, 100663296, 0},
        {"unlimited", "", true, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        run(0, [&](HWND general) {
            // One general page serves the three kinds and shows controls by kind: a domain has the
            // message size and no identifier, a system the reverse.
            EXPECT_TRUE(IsItemVisible(general, kMessageSize));
            EXPECT_FALSE(IsItemVisible(general, kIdentifier));
            if (c.unlimited) {
                // This case comes last on purpose for its expectation: the record still holds
                // 100663296 from the case before, so the 0 expected at offset 41 proves that the
                // old size was overwritten.
                SendDlgItemMessageA(general, kUnlimited, BM_CLICK, 0, 0);
                EXPECT_EQ(ItemTextOf(general, kMessageSize), "");
                EXPECT_FALSE(IsItemEnabled(general, kMessageSize));
            } else {
                TypeInto(general, kMessageSize, c.size);
            }
            ClickItem(general, kOk);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        if (c.boxes.empty()) {
            const std::vector<uint8_t> r = level(kDomain);
            EXPECT_EQ(bytes::load_i32(r.data(), 41), c.stored);
            EXPECT_EQ(r[45], c.unlimitedByte);
        }
    }
}

TEST_F(DomainSheetTest, SystemIdentifier_FourDigitsAtMost) {
    const std::string refusal = "The system identifier should be an integer of 4 digits at most";
    // Characters count, not the value: "01234" is refused although 1234 would fit. "1.5" is short
    // enough but not all digits. An empty identifier is accepted and stored as 0.
    const struct {
        std::string identifier;
        bool stored;
        int32_t value;
    } cases[] = {{"01234", false, 0}, {"12345", false, 0}, {"1.5", false, 0}, {"x", false, 0},
                 {"9999", true, 9999}, {"", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        presenter_->clear();
        const size_t before = rows(90).size();
        // The row count makes the name unique. Refused cases add no row and so reuse the same
        // name, which is still free; storing "9999" raises the count, and the last case gets the
        // next number.
        run(2, [&](HWND general) { typeSystem(general, "SYS" + std::to_string(rows(90).size()), c.identifier); });
        EXPECT_EQ(boxTexts(), c.stored ? std::vector<std::string>{} : std::vector<std::string>{refusal});
        EXPECT_EQ(rows(90).size(), before + (c.stored ? 1 : 0));
        if (c.stored) {
            EXPECT_EQ(bytes::load_i32(rows(90).back().data(), 36), c.value);
        }
    }
}

TEST_F(DomainSheetTest, NewSystem_StoredWithDefaultsAndItsFourSettingsRecords) {
    run(2, [&](HWND general) {
        EXPECT_TRUE(IsItemVisible(general, kIdentifier));
        EXPECT_FALSE(IsItemVisible(general, kMessageSize));
        typeSystem(general, "SYSA");
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const std::vector<uint8_t> r = rows(90).back();
    const int32_t key = bytes::load_i32(r.data(), 0);
    EXPECT_EQ(bytes::load_text(r.data(), 4, 9), "SYSA");
    // `word` selects a four-byte read at the offset, otherwise a single byte is compared. The
    // parent at 16 must be kGroup although the test never picks a group.
    const struct {
        size_t offset;
        int32_t value;
        bool word;
    } fields[] = {{14, 2, false}, {16, kGroup, true}, {20, 1, true},   {24, 2, true},   {36, 7, true},
                  {40, 4, false}, {46, 2, false},     {51, 2, false},  {75, 7, true},   {79, 1, false},
                  {87, 20, true}, {112, 15, true},    {116, 3, false}, {126, 12, false}, {158, 10, false},
                  {159, 10, false}, {137, 0, false},  {138, 1, false}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(f.word ? bytes::load_i32(r.data(), f.offset) : r[f.offset], f.value);
    }
    const auto servers = ownedServers(key);
    // ASSERT rather than EXPECT, because servers[2] is indexed below.
    ASSERT_EQ(servers.size(), 4u);
    std::vector<int> kinds;
    for (const auto& s : servers) {
        kinds.push_back(s[14]);
        EXPECT_EQ(s[149], 1);
        EXPECT_NE(bytes::load_i32(s.data(), 0), 0);
        EXPECT_EQ(bytes::load_i32(s.data(), 104), 100);
        // Two kinds differ from the rest: kind 0 has 1 at byte 71 where the others have 2, and
        // kind 1 has 2 at offset 24 where the others have 5.
        EXPECT_EQ(s[71], s[14] == 0 ? 1 : 2);
        EXPECT_EQ(bytes::load_i32(s.data(), 24), s[14] == 1 ? 2 : 5);
    }
    // Index order gives kinds 1, 2, 0, 3, so the record at position 2 is the kind 0 one whose name
    // is checked next.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(bytes::load_text(servers[2].data(), 4, 10), "CLEANSVR");
}

TEST_F(DomainSheetTest, FailingSettingsWrite_IsShownAndEndsTheStore) {
    int settingsAdds = 0;
    hookHost([&](UINT message, uint8_t* block) {
        // The second add of a server-settings record fails with status 7.
        if (message != 2077 || bytes::load_i32(block, 0) != 1 || bytes::load_i32(block, 4) != 91) return false;
        // The first add passes through to the host. The second is answered here with the status at
        // offset 8 and never reaches it. A third would be counted too, which is how the final
        // check on the count detects that the store went on.
        if (++settingsAdds != 2) return false;
        bytes::store_i32(block, 8, 7);
        return true;
    });
    bool stayedOpen = false;
    run(2, [&](HWND general) {
        typeSystem(general, "SYSB");
        // Read while the sheet is open, since run closes it right after this callback.
        stayedOpen = IsWindow(sheet_) && ItemTextOf(general, kName) == "SYSB";
    });
    unhookHost();
    // The 7 is the status the hook wrote, carried through to the message text.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(0, 7)});
    EXPECT_TRUE(stayedOpen);  // not returned to a new system: the store failed
    EXPECT_EQ(settingsAdds, 2);  // the later records were not tried
}

// The restart page's context is kept as the text of its own notes block and shown again on reopening.
TEST_F(DomainSheetTest, RestartContext_StoredTrimmedAndShownAgain) {
    const auto restartPage = [&] {
        // TCM_SETCURFOCUS is used because, unlike TCM_SETCURSEL, it makes the tab control notify
        // its parent, and the sheet needs that to switch pages. Index 5 counts from zero.
        SendMessageA(GetDlgItem(sheet_, 109), TCM_SETCURFOCUS, 5, 0);
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (IsWindowVisible(w) && GetDlgItem(w, 1044) && GetDlgItem(w, 452)) return w;
        // Typed as HWND so that both returns of the lambda deduce the same type.
        return HWND{0};
    };
    run(2, [&](HWND general) {
        typeSystem(general, "SYSC");
        // After Next the page stands on a new system again, so the stored one has to be picked
        // before its restart page is edited.
        SelectListEntry(general, "SYSC");
        HWND page = restartPage();
        ASSERT_NE(page, HWND{0});
        // A click toggles a check box, so it is sent only when the box is checked.
        if (IsDlgButtonChecked(page, 1111) == BST_CHECKED) SendDlgItemMessageA(page, 1111, BM_CLICK, 0, 0);
        SendDlgItemMessageA(page, 1044, BM_CLICK, 0, 0);
        TypeInto(page, 452, "  CTX1  ");
        ClickItem(page, kOk);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const std::vector<uint8_t> stored = rows(90).back();
    EXPECT_EQ(stored[164], 1);
    // Only the presence of a reference is checked here. The text itself is proved by the second
    // run, which opens a fresh sheet and expects "CTX1" without the blanks typed around it.
    EXPECT_NE(bytes::load_i32(stored.data(), 165), 0);

    std::string shown;
    run(2, [&](HWND general) {
        SelectListEntry(general, "SYSC");
        shown = ItemTextOf(restartPage(), 452);
    });
    EXPECT_EQ(shown, "CTX1");
}

TEST_F(DomainSheetTest, ServersPage_ButtonsOfSystems) {
    addLevel(kFirstSystem, "SYS1", 2, kGroup);
    addLevel(kSecondSystem, "SYS2", 2, kGroup);
    addServer(50, 0, kFirstSystem, 0, "CLEANSVR");
    addServer(51, 0, kSecondSystem, 1, "CLEANSVR");  // a settings record, no server

    // An unsaved system has no servers yet.
    run(2, [&](HWND) {
        // Control 1064 serves both to find the page and as one of the buttons. Four clicks must
        // give four equal boxes and leave the two seeded rows of table 91 alone.
        for (int button : {1064, 1068, 1070, 406}) ClickItem(pageWith(1064), button);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>(4, "Please Add the system before adding the servers"));
    EXPECT_EQ(rows(91).size(), 2u);

    // The second system: a cleanup server exists elsewhere, an execution server has no such limit.
    presenter_->clear();
    // Registered ahead of the clicks because the server dialog opens from inside one of them. The
    // handler looks for the child page with the name control and accepts it unchanged.
    presenter_->onDialog("NorvikSERVERSAMPLE", [&](HWND server) {
        for (HWND w = GetWindow(server, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, 450)) {
                ClickItem(w, kOk);
                break;
            }
    });
    std::vector<std::string> listed;
    run(2, [&](HWND general) {
        SelectListEntry(general, "SYS2");
        HWND servers = pageWith(1064);
        // Of these two clicks one is refused with text 1065 and the other adds EXECSVR. The
        // refusal stems from the server of SYS1; the CLEANSVR row of SYS2 is marked as settings
        // and must not appear in the list either.
        ClickItem(servers, 1068);
        ClickItem(servers, 1064);
        // LB_GETTEXT takes no buffer size, so the array must hold the longest entry. The name
        // field of a server has 10 bytes, well below 64.
        char text[64] = {};
        for (LRESULT i = 0; i < SendDlgItemMessageA(servers, 403, LB_GETCOUNT, 0, 0); ++i) {
            SendDlgItemMessageA(servers, 403, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(1065)});
    EXPECT_EQ(listed, std::vector<std::string>{"EXECSVR"});
    const auto owned = ownedServers(kSecondSystem);
    ASSERT_EQ(owned.size(), 2u);
    // Position 0 is the seeded settings record, position 1 the server just added: kind 1, settings
    // mark 0.
    EXPECT_EQ(owned[1][14], 1);
    EXPECT_EQ(owned[1][149], 0);

    // Deleting the second system takes its servers and settings records with it.
    presenter_->clear();
    // The answer is queued before the click, because the delete asks for confirmation first.
    presenter_->answer(IDOK);
    run(2, [&](HWND general) {
        SelectListEntry(general, "SYS2");
        ClickItem(general, kDelete);
    });
    EXPECT_TRUE(level(kSecondSystem).empty());
    EXPECT_TRUE(ownedServers(kSecondSystem).empty());
    // The other system's server must survive, so the delete has to go by owner.
    EXPECT_EQ(ownedServers(kFirstSystem).size(), 1u);
}

// A server delete that the repository refuses is shown as the sheet's other writes are, and the
// server stays stored.
TEST_F(DomainSheetTest, ServersPage_FailingDeleteIsShown) {
    addLevel(kFirstSystem, "SYS1", 2, kGroup);
    addLevel(kSecondSystem, "SYS2", 2, kGroup);
    addServer(60, 1, kFirstSystem, 0, "EXECSVR");
    addServer(61, 4, kSecondSystem, 0, "USERPGM");
    struct Case {
        const char* label;
        const char* system;
        int32_t owner;
        int button;
        const char* selected;  // the user program picked first (the lists filled by an empty delete), or none
    } cases[] = {{"execution server", "SYS1", kFirstSystem, 406, nullptr},
                 {"user program", "SYS2", kSecondSystem, 411, "USERPGM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        int deletes = 0;
        hookHost([&](UINT message, uint8_t* block) {
            // Operation 3 is a delete, as 1 is an add in the store test. Other messages still
            // reach the host, so the sheet can load its lists normally.
            if (message != 2077 || bytes::load_i32(block, 0) != 3 || bytes::load_i32(block, 4) != 91) return false;
            ++deletes;
            bytes::store_i32(block, 8, 7);
            return true;
        });
        run(2, [&](HWND general) {
            SelectListEntry(general, c.system);
            HWND servers = pageWith(1064);
            if (c.selected) {
                ClickItem(servers, 406);  // this system has no execution server: nothing to delete
                // A start index of -1 makes LB_SELECTSTRING search the whole list from the top; it
                // matches by prefix.
                SendDlgItemMessageA(servers, 410, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.selected));
            }
            ClickItem(servers, c.button);
        });
        // Removed in each round, because the hook refers to `deletes`, which ends with the round.
        unhookHost();
        // Exactly one: for the user program this also shows that the earlier click on 406 sent no
        // delete.
        EXPECT_EQ(deletes, 1);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(0, 7)});
        // The hook answered in place of the host, so the row must still be there.
        EXPECT_EQ(ownedServers(c.owner).size(), 1u);
    }
}

TEST_F(DomainSheetTest, GroupAuditQueue_NamesChecked_ClearedQueueDeleted) {
    // The cases build on each other: three refusals leave no record, "both names" creates one,
    // "names changed" must rewrite it rather than add a second, and "queue cleared" removes it.
    // The name field has 36 bytes, so 36 letters are already too many.
    const struct {
        const char* label;
        std::string queue, manager;
        std::vector<std::string> boxes;
        size_t auditRecords;  // kind-2 records of table 92 afterwards
    } cases[] = {
        {"manager without queue", "", "QMA", {catalogueText(2)}, 0},
        {"blank in the queue name", "AUDIT Q", "QMA", {catalogueText(2)}, 0},
        {"queue name over its field", std::string(36, 'Q'), "QMA", {catalogueText(2)}, 0},
        {"both names", "AUDIT.Q", "QMA", {}, 1},
        {"names changed", "AUDIT.R", "QMB", {}, 1},
        {"queue cleared", "", "", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        run(1, [&](HWND general) {
            EXPECT_TRUE(IsItemVisible(general, kAuditQueue));
            EXPECT_EQ(ItemTextOf(general, 820), "Audit Queue Name");
            TypeInto(general, kAuditQueue, c.queue);
            TypeInto(general, kAuditManager, c.manager);
            ClickItem(general, kOk);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        std::vector<std::vector<uint8_t>> audit;
        // Table 92 also holds NODE1 and QM1, so audit queues are picked by kind 2.
        for (auto& r : rows(92))
            if (r[40] == 2) audit.push_back(r);
        ASSERT_EQ(audit.size(), c.auditRecords);
        if (audit.empty()) continue;
        // The group keeps the key of its audit record at offset 178. Within that record the queue
        // name is at 4 and the manager name at 46.
        EXPECT_EQ(bytes::load_i32(level(kGroup).data(), 178), bytes::load_i32(audit[0].data(), 0));
        EXPECT_EQ(bytes::load_text(audit[0].data(), 4, 36), c.queue);
        EXPECT_EQ(bytes::load_text(audit[0].data(), 46, 36), c.manager);
    }
    // The group forgets the deleted record: the queue manager that takes its key next is not the
    // group's to delete.
    EXPECT_EQ(bytes::load_i32(level(kGroup).data(), 178), 0);
    int32_t freed = 0;
    // NODE1 and QM1 are left with keys 1 and 2, so `freed` ends at 2 and QM2 is stored under 3.
    for (auto& r : rows(92)) freed = std::max(freed, bytes::load_i32(r.data(), 0));
    std::vector<uint8_t> manager(110);
    bytes::store_i32(manager.data(), 0, freed + 1);
    bytes::store_text(manager.data(), 4, 36, "QM2");
    manager[40] = 1;
    ASSERT_EQ(addOrgRecord(92, manager), 0);
    presenter_->clear();
    std::string shown;
    run(1, [&](HWND general) {
        shown = ItemTextOf(general, kAuditQueue);
        // Storing the group with empty names is the step that would delete QM2 if the group still
        // held the old key.
        ClickItem(general, kOk);
    });
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    std::vector<std::string> names;
    // Leaves out audit queues, so the list shows that all three other records survived the last
    // OK.
    for (auto& r : rows(92))
        if (r[40] != 2) names.push_back(bytes::load_text(r.data(), 4, 36));
    EXPECT_EQ(names, (std::vector<std::string>{"NODE1", "QM1", "QM2"}));
}

// Deleting a system group takes its audit-queue record; deleting a system takes none, even when
// its record holds that key where a group keeps it.
TEST_F(DomainSheetTest, Delete_GroupTakesItsAuditQueue_SystemTakesNoQueueRecord) {
    // The queue is created through the sheet, so the group's record gets its reference the normal
    // way.
    run(1, [&](HWND general) {
        TypeInto(general, kAuditQueue, "AUDIT.Q");
        TypeInto(general, kAuditManager, "QMA");
        ClickItem(general, kOk);
    });
    const auto auditKeys = [&] {
        std::vector<int32_t> keys;
        for (auto& r : rows(92))
            if (r[40] == 2) keys.push_back(bytes::load_i32(r.data(), 0));
        return keys;
    };
    const std::vector<int32_t> audit = auditKeys();
    ASSERT_EQ(audit.size(), 1u);
    // Built by hand instead of with addLevel, because offset 178 has to carry the group's audit
    // key. The delete must therefore go by the kind at byte 14, not by a nonzero value at 178.
    std::vector<uint8_t> system(200);
    bytes::store_i32(system.data(), 0, kFirstSystem);
    bytes::store_text(system.data(), 4, 9, "SYS1");
    system[14] = 2;
    bytes::store_i32(system.data(), 16, kGroup);
    bytes::store_i32(system.data(), 178, audit[0]);
    ASSERT_EQ(addOrgRecord(90, system), 0);

    presenter_->clear();
    presenter_->answer(IDOK);
    run(2, [&](HWND general) {
        SelectListEntry(general, "SYS1");
        ClickItem(general, kDelete);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(173)});  // the question only
    EXPECT_TRUE(level(kFirstSystem).empty());
    // Same keys as before: the group's queue outlives the system that carried its key.
    EXPECT_EQ(auditKeys(), audit);

    presenter_->clear();
    presenter_->answer(IDOK);
    // No list selection is needed here: the page opens on the group, as it does when the audit
    // names are typed above.
    run(1, [&](HWND general) { ClickItem(general, kDelete); });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(173)});  // the question only
    EXPECT_TRUE(level(kGroup).empty());
    EXPECT_TRUE(auditKeys().empty());
    std::vector<std::string> names;
    for (auto& r : rows(92)) names.push_back(bytes::load_text(r.data(), 4, 36));
    // Just the group's own queue record is gone; the node and the manager stay.
    EXPECT_EQ(names, (std::vector<std::string>{"NODE1", "QM1"}));
}

}  // namespace domain_sheet_test
