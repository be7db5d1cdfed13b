// The domain sheet: its constants and hooks on the property sheet template, the page procedure that
// all seven pages share, the general page (list, notes, audit queue, storing and deleting the
// record), the four server-settings records kept with each level, and a system's servers page.
//
// The settings pages (tabs 1 to 5) see the record buffer and the settings records through a view;
// every message of theirs goes to them first, and what they leave is answered here.
#include "libs/objectfields/domain_sheet.h"

#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/domain_settings_pages.h"
#include "libs/objectfields/event_filters_dialog.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/workflow_server_sheet.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace spm = sheet_page_message;

namespace {

constexpr int32_t kDomainSheetKind = 37;
constexpr int32_t kDomainTable = 90, kDomainServerTable = 91, kDomainQueueTable = 92;
constexpr int32_t kDomainWriteAdd = 1, kDomainWriteUpdate = 2, kDomainWriteDelete = 3;
constexpr size_t kDomainRecordBytes = 200, kDomainServerBytes = 280, kAuditQueueBytes = 110;
// A check answers with this code when the page must be refused but no catalog box is wanted.
// ShowDomainCheckCode skips the box for it and still returns 1, as it does for every other nonzero
// code.
constexpr int32_t kDomainAlreadyShown = 25885;
// Section ids run from 0 to 7. The section combo offers just 0 and 7, so slots 1 to 6 are read
// from the notes document and joined back in without being shown.
constexpr int32_t kDomainSections = 8;
// A record byte with this value takes its setting from the level above. ComputeDomainMarks tests
// the setting bytes for it, and the restart byte is compared with it before the context text is
// kept.
constexpr uint8_t kDomainInherited = 10;
constexpr int32_t kServersTab = 6;
// Both ends are allowed sizes. The minimum also serves as the size shown when the record holds 0
// and the unlimited box is off.
constexpr int32_t kDomainMessageMin = 1000000, kDomainMessageMax = 100663296;
// Eight characters and the terminator fill the nine bytes of dom_rec::name_bytes, so the two
// constants have to change together.
constexpr int32_t kDomainNameChars = 8;

namespace domlevel_kind {
// The numeric order matters: SetUpDomainGeneral takes kind - 1 as the kind of the possible
// parents, and the caption's string id is 3010 plus the kind.
constexpr int32_t domain = 0, group = 1, system = 2;
}

namespace dom_rec {
// Byte offsets into the 200-byte record. Four-byte fields can start at odd places: message_size
// takes bytes 41 to 44 and the unlimited byte follows at 45. Reads and writes therefore go through
// the bytes helpers instead of a struct. The marks take nine bytes, 149 to 157.
constexpr size_t key = 0, name = 4, name_bytes = 9, kind = 14, primary = 15, parent = 16, node = 20,
                 queue_manager = 24, note = 28, identifier = 36, version = 40, message_size = 41, unlimited = 45,
                 protect = 140, settings_inherited = 145, marks = 149, restart = 164, restart_note = 165, messaging_events = 170,
                 db_events = 174, audit_queue = 178, topic_note = 182;
}

namespace domaudit_rec {
// The queue name fills bytes 4 to 39, right up to the kind byte at 40, so a name has at most 35
// characters plus its terminator.
constexpr size_t key = 0, queue = 4, kind = 40, manager = 46, name_bytes = 36;
constexpr uint8_t audit_kind = 2;
}

namespace domsrv_rec {
// Table 91 holds two sorts of record, told apart by settings_mark: 1 is a level's default
// settings, 0 a real server of a system. Code that reads the table by owner has to test the mark,
// or settings would turn up as servers.
constexpr size_t key = 0, name = 4, name_bytes = 10, kind = 14, owner = 15, settings_mark = 149;
}

// The four server-settings records, in their order in module storage: execution, scheduling,
// cleanup, program execution (server kinds 1, 2, 0, 3).
constexpr uint8_t kSettingsKinds[4] = {1, 2, 0, 3};
namespace domsrv_kind {
// These values index kServerNames in DefaultServerRecord, so the names there must stay in this
// order.
constexpr uint8_t cleanup = 0, execution = 1, scheduling = 2, program = 3, user_program = 4;
}

namespace domc {
constexpr int kName = 450, kIdentifier = 2007, kVersion = 2001, kPrimary = 1025, kUnlimited = 1026,
              kMessageSize = 2008, kListLabel = 85, kList = 401, kSection = 2006, kNotes = 2005, kParent = 2002,
              kParentLabel = 419, kNode = 2003, kNodeLabel = 820, kManager = 2004, kManagerLabel = 500,
              kAuditQueue = 1005, kAuditManager = 1006, kTopic = 5566, kTopicLabel = 501, kListFrame = 133,
              kIdentifierLabel = 3101, kVersionLabel = 3102, kMessageLabel = 3103, kEvents = 4055;
// The servers page.
constexpr int kExecOpen = 1064, kExecDelete = 406, kProgramOpen = 1063, kProgramDelete = 405,
              kSchedOpen = 1067, kSchedDelete = 408, kCleanOpen = 1068, kCleanDelete = 409, kServerList = 403,
              kUserList = 410, kUserNew = 1070, kUserOpen = 1069, kUserDelete = 411;
// The restart page's context text.
constexpr int kRestartContext = 452;
constexpr size_t kRestartContextRead = 49;
}  // namespace domc

// One table and one of its index fields, locked as a pair from DomainStartCheck until
// ReleaseDomainLocks.
struct DomainLock {
    int32_t table, field;
};
// The pairs match the searches made while the sheet is open: table 90 by key (0) and by name (1),
// tables 91 and 92 by key. Entry i belongs to DomainSheetData::locks[i], so both arrays need the
// same length.
constexpr DomainLock kDomainLocks[] = {{90, 0}, {90, 1}, {91, 0}, {92, 0}};

// The whole state of the open sheet, shared by its pages. Pages edit the buffers here; the host
// tables change only through the store and delete functions, or through the server sheet opened
// from the servers page.
struct DomainSheetData {
    PropertySheetState sheet;
    std::vector<uint8_t> record = std::vector<uint8_t>(kDomainRecordBytes, 0);
    int32_t kind = 0;
    int32_t objectId = 0;
    // The tab last named by a sheet message. PageTab falls back on it for an unlisted window, and
    // LoadDomainRecord redraws the general page only while it is 0.
    int32_t page = 0;
    // Lock codes in the order of kDomainLocks; -1 means that the lock is not held.
    std::array<int32_t, 4> locks = {-1, -1, -1, -1};
    HGLOBAL restart = 0, topic = 0;          // the general notes block is the template's sheet notes block
    // Allocated when the general page opens, after its first reset, so code that can run earlier
    // tests both handles for null.
    HGLOBAL dbEvents = 0, messagingEvents = 0;
    std::array<std::string, kDomainSections> sections;
    int32_t section = 0;  // the slot shown in the notes edit: 0 Description, 7 Documentation
    // In the order of kSettingsKinds. DomainView hands out pointers into these vectors, so they
    // must be filled before a settings page gets its first message.
    std::array<std::vector<uint8_t>, 4> settings;
    // Working copy of a system group's audit-queue record. It stays all zero when the group has
    // none, which shows as two blank names.
    std::vector<uint8_t> auditQueue = std::vector<uint8_t>(kAuditQueueBytes, 0);
    char caption[64] = {};
};
// The dialog procedures receive no context pointer of their own, so they reach the state through
// this single instance. Two domain sheets open at once would share and overwrite it.
DomainSheetData& Domains() {
    static DomainSheetData data;
    return data;
}

uint8_t* DomainRecordBytes() { return Domains().record.data(); }
int32_t DomainKey() { return bytes::load_i32(DomainRecordBytes(), dom_rec::key); }
std::string DomainNameText() { return bytes::load_text(DomainRecordBytes(), dom_rec::name, dom_rec::name_bytes); }
HWND DomainSheetWindow() { return Domains().sheet.sheet; }

std::string DomainHostString(int32_t id) {
    char text[260] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}
// `chars` leaves out the terminator: 49 gives a 50-byte buffer. Longer text is cut by
// GetDlgItemTextA, so a caller that wants to refuse overlong input has to ask for more characters
// than it accepts.
std::string DomainItemText(HWND page, int id, size_t chars) {
    std::vector<char> text(chars + 1, '\0');
    GetDlgItemTextA(page, id, text.data(), static_cast<int>(chars + 1));
    return text.data();
}
bool DomainChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
// The control's own visible style: the checks run while the page may still be hidden.
bool DomainItemShown(HWND page, int id) {
    HWND item = GetDlgItem(page, id);
    return item && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}
void ShowDomainItems(HWND page, std::initializer_list<int> ids, bool show) {
    // Ids that the page's template lacks are skipped, which lets one list of ids serve pages with
    // different controls.
    for (int id : ids)
        if (HWND item = GetDlgItem(page, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}
void EnableDomainItem(HWND page, int id, bool on) {
    if (HWND item = GetDlgItem(page, id)) EnableWindow(item, on ? TRUE : FALSE);
}
void FocusDomainItem(HWND page, int id) {
    // An id without a control moves no focus. CheckDomainGeneral relies on this when it passes 0
    // because no field is to blame.
    if (HWND item = GetDlgItem(page, id)) SetFocus(item);
}

// ---- The server-settings records and the servers of a system ----

// A record of table 91 with the defaults of its kind: a level's settings (mark 1) or a server (0).
std::vector<uint8_t> DefaultServerRecord(uint8_t kind, int32_t owner, uint8_t mark) {
    static const char* const kServerNames[] = {"CLEANSVR", "EXECSVR", "SCHEDSVR", "PESERVER", ""};
    // The key at offset 0 stays 0, which StoreLevelServerSettings reads as never stored.
    std::vector<uint8_t> r(kDomainServerBytes, 0);
    uint8_t* p = r.data();
    bytes::store_text(p, domsrv_rec::name, domsrv_rec::name_bytes, kind <= domsrv_kind::user_program ? kServerNames[kind] : "");
    p[domsrv_rec::kind] = kind;
    bytes::store_i32(p, domsrv_rec::owner, owner);
    // A few defaults depend on the kind: this field is 2 for an execution server and 5 for the
    // others, and byte 71 is 1 for cleanup and 2 otherwise.
    bytes::store_i32(p, 24, kind == domsrv_kind::execution ? 2 : 5);
    bytes::store_i32(p, 66, 5);
    p[70] = 3;
    p[71] = kind == domsrv_kind::cleanup ? 1 : 2;
    p[72] = 1;
    p[82] = 1;
    bytes::store_i32(p, 83, 0);
    bytes::store_text(p, 87, 5, "0600");
    bytes::store_i32(p, 94, 1999999999);
    bytes::store_i32(p, 99, 100);
    // The sheet's level decides here, not the server's kind: 10 on the domain sheet, 100 on the
    // group and system sheets. Domains().kind must therefore be set before any default record is
    // built.
    bytes::store_i32(p, 104, Domains().kind == domlevel_kind::domain ? 10 : 100);
    bytes::store_i32(p, 109, 1);
    p[113] = 2;
    p[119] = 4;
    bytes::store_i32(p, 121, 7);
    p[125] = 1;
    bytes::store_i32(p, 127, 1);
    p[131] = 2;
    p[135] = 1;
    bytes::store_i32(p, 142, 1);
    p[146] = 0;
    p[147] = 1;
    p[domsrv_rec::settings_mark] = mark;
    return r;
}

// The records of table 91 that the level owns.
std::vector<std::vector<uint8_t>> OwnedServerRecords(int32_t owner) {
    std::vector<std::vector<uint8_t>> out;
    // Key 0 belongs to a level that is not stored yet. It owns nothing, so its settings come out
    // as plain defaults.
    if (owner == 0) return out;
    // The sheet holds no lock on the owner index: the search takes its own.
    const int32_t code = LibraryHost().RequestLockRepoTable(kDomainServerTable, 3);
    const FoundHostRecords found = FindHostRecordsByKey(kDomainServerTable, 3, owner);
    // A code of -1 means that no lock was granted, so there is nothing to give back.
    if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kDomainServerTable, 3);
    // The records are copied out, so the result outlives the search. Each copy has exactly 280
    // bytes: longer host records are cut, and a table with shorter ones yields an empty list
    // rather than a read past their end.
    for (size_t i = 0; found.status == 0 && found.recordSize >= kDomainServerBytes && i < found.count(); ++i)
        out.emplace_back(found.record(i), found.record(i) + kDomainServerBytes);
    return out;
}

// V1: the defaults of each kind, replaced by the level's stored settings record of that kind.
void LoadLevelServerSettings() {
    auto& d = Domains();
    const int32_t key = DomainKey();
    // One search serves all four kinds. It uses the key in the record buffer, so the buffer must
    // already hold the level whose settings are wanted.
    const auto owned = OwnedServerRecords(key);
    for (size_t i = 0; i < 4; ++i) {
        // The defaults go in first, so a kind without a stored record still ends up complete, with
        // key 0. If several stored records match, the first one wins.
        d.settings[i] = DefaultServerRecord(kSettingsKinds[i], key, 1);
        for (const auto& r : owned) {
            if (r[domsrv_rec::kind] == kSettingsKinds[i] && r[domsrv_rec::settings_mark] == 1) {
                d.settings[i] = r;
                break;
            }
        }
    }
}

// V2. A settings record never stored (a level stored without them) is added in update mode too.
int32_t StoreLevelServerSettings(bool add) {
    auto& d = Domains();
    const int32_t key = DomainKey();
    for (auto& r : d.settings) {
        uint8_t* p = r.data();
        // The owner is written on each store because a new level gets its key only in
        // StoreDomainRecord, after these records were built with owner 0.
        bytes::store_i32(p, domsrv_rec::owner, key);
        int32_t status = 0;
        if (add || bytes::load_i32(p, domsrv_rec::key) == 0) {
            // The record needs its own key before the write. Since the key stays in the buffer, a
            // later store in update mode takes the update branch.
            bytes::store_i32(p, domsrv_rec::key, LibraryHost().RequestNextRepoKey(kDomainServerTable));
            status = LibraryHost().RequestWriteRepoRecord(kDomainWriteAdd, kDomainServerTable, p);
        } else {
            status = LibraryHost().RequestWriteRepoRecord(kDomainWriteUpdate, kDomainServerTable, p);
        }
        // The first failure ends the loop, so settings records earlier in the order are already
        // stored while later ones are not.
        if (status != 0) return status;
    }
    return 0;
}

// V4.
void FillDomainServerLists(HWND page) {
    // Both lists are emptied and read again from the table, which lets DomainServerCommand call
    // this after any action without tracking what changed.
    SendDlgItemMessageA(page, domc::kServerList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(page, domc::kUserList, LB_RESETCONTENT, 0, 0);
    for (const auto& r : OwnedServerRecords(DomainKey())) {
        // Settings records of the level share its owner key and must not be listed as servers.
        if (r[domsrv_rec::settings_mark] != 0) continue;
        const int list = r[domsrv_rec::kind] == domsrv_kind::user_program ? domc::kUserList : domc::kServerList;
        const std::string name = bytes::load_text(r.data(), domsrv_rec::name, domsrv_rec::name_bytes);
        const LRESULT at = SendDlgItemMessageA(page, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The lists are sorted, so the returned index is the only link to the new entry. A
        // negative index means that nothing was added and there is no entry to attach the key to.
        if (at >= 0)
            SendDlgItemMessageA(page, list, LB_SETITEMDATA, static_cast<WPARAM>(at),
                                bytes::load_i32(r.data(), domsrv_rec::key));
    }
    // The list of fixed servers is absent here on purpose: OpenDomainPage disables it and it stays
    // a display, while the user-program list must accept a selection.
    for (int id : {domc::kExecOpen, domc::kExecDelete, domc::kProgramOpen, domc::kProgramDelete, domc::kSchedOpen,
                   domc::kSchedDelete, domc::kCleanOpen, domc::kCleanDelete, domc::kUserNew, domc::kUserOpen,
                   domc::kUserDelete, domc::kUserList})
        EnableDomainItem(page, id, true);
}

// The system's server of a fixed kind, if it has one.
bool FindSystemServer(uint8_t kind, std::vector<uint8_t>& out) {
    // `out` changes only on a match. DomainServerCommand uses this by passing in a default record:
    // afterwards it holds either the stored server or the untouched defaults.
    for (auto& r : OwnedServerRecords(DomainKey())) {
        if (r[domsrv_rec::kind] == kind && r[domsrv_rec::settings_mark] == 0) {
            out = r;
            return true;
        }
    }
    return false;
}

// Another system already runs a server of the kind.
bool AnotherSystemHasServer(uint8_t kind) {
    const int32_t own = DomainKey();
    std::vector<int32_t> owners;
    // The walk only collects owner keys; the lookups in table 90 follow once it has ended.
    WalkHostTable(kDomainServerTable, 0, static_cast<int32_t>(kDomainServerBytes), [&](const uint8_t* r) {
        if (r[domsrv_rec::kind] == kind && r[domsrv_rec::settings_mark] == 0) owners.push_back(bytes::load_i32(r, domsrv_rec::owner));
    });
    for (int32_t owner : owners)
        if (owner != own && GetTable90RecordFlag(owner) == domlevel_kind::system) return true;
    return false;
}

int32_t DeleteDomainServerByKey(int32_t key) {
    // The record is searched again and the host's current copy goes to the delete, not one the
    // caller may have held for a while. No match answers 20.
    FoundHostRecords found = FindHostRecordsByKey(kDomainServerTable, 0, key);
    if (found.status != 0) return found.status;
    if (found.count() == 0) return 20;
    return LibraryHost().RequestWriteRepoRecord(kDomainWriteDelete, kDomainServerTable, found.record(0));
}

// V5.
void DomainServerCommand(HWND page, int id) {
    struct FixedServer {
        int open, remove;
        uint8_t kind;
    };
    static const FixedServer kFixedServers[] = {{domc::kExecOpen, domc::kExecDelete, domsrv_kind::execution},
                                                {domc::kProgramOpen, domc::kProgramDelete, domsrv_kind::program},
                                                {domc::kSchedOpen, domc::kSchedDelete, domsrv_kind::scheduling},
                                                {domc::kCleanOpen, domc::kCleanDelete, domsrv_kind::cleanup}};
    // A server record points to its system by key. Before the system is stored there is no key to
    // write as owner, so both adding and deleting stop here.
    if (DomainKey() == 0) {
        MessageBoxA(page, "Please Add the system before adding the servers", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    const HWND sheet = DomainSheetWindow();
    for (const FixedServer& f : kFixedServers) {
        // Each table row answers for two buttons, open and delete. The first row that knows the id
        // handles it, refills the lists and returns.
        if (id != f.open && id != f.remove) continue;
        std::vector<uint8_t> record = DefaultServerRecord(f.kind, DomainKey(), 0);
        // From here `record` is the stored server or the defaults of the kind. Opening therefore
        // edits an existing server or starts a new one through the same call.
        const bool stored = FindSystemServer(f.kind, record);
        if (id == f.remove) {
            // With no server of the kind the status is 0, so Delete passes without a message.
            const int32_t status = stored ? DeleteDomainServerByKey(bytes::load_i32(record.data(), domsrv_rec::key)) : 0;
            if (status != 0) LibraryHost().RequestShowCatalogError(sheet, 0, status);
        } else if (!stored && (f.kind == domsrv_kind::scheduling || f.kind == domsrv_kind::cleanup) &&
                   AnotherSystemHasServer(f.kind)) {
            // Scheduling and cleanup servers may run in one system only. The test covers new
            // servers, so one this system already has can still be opened, and execution and
            // program servers are exempt.
            LibraryHost().RequestShowCatalogError(sheet, 1065, 0);
        } else {
            RunServerSheet(sheet, -1, record.data());
        }
        FillDomainServerLists(page);
        return;
    }
    // A system can have many user-program servers, so New never looks for an existing one and Open
    // and Delete work on the entry selected in the list.
    if (id == domc::kUserNew) {
        std::vector<uint8_t> record = DefaultServerRecord(domsrv_kind::user_program, DomainKey(), 0);
        RunServerSheet(sheet, -1, record.data());
    } else {
        const int32_t key = LibraryHost().RequestGetListSelKey(page, domc::kUserList);
        // Without a usable selection the focus goes to the list and nothing is refilled, because
        // nothing changed.
        if (key == 0 || key == -1) {
            FocusDomainItem(page, domc::kUserList);
            return;
        }
        FoundHostRecords found = FindHostRecordsByKey(kDomainServerTable, 0, key);
        // The list may still show a server whose record is gone. The size test also protects the
        // 280-byte copy below.
        if (found.status != 0 || found.count() == 0 || found.recordSize < kDomainServerBytes) {
            LibraryHost().RequestShowCatalogError(sheet, 20, 0);
        } else if (id == domc::kUserOpen) {
            std::vector<uint8_t> record(found.record(0), found.record(0) + kDomainServerBytes);
            RunServerSheet(sheet, -1, record.data());
        } else if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDomainWriteDelete, kDomainServerTable, found.record(0))) {
            LibraryHost().RequestShowCatalogError(sheet, 0, status);
        }
    }
    FillDomainServerLists(page);
}

// This is more than a shortcut: in DomainServerCommand an id that is neither a fixed-server button
// nor New or Open ends in the delete branch. An id must pass this test before it gets there.
bool IsDomainServerButton(int id) {
    switch (id) {
    case domc::kExecOpen: case domc::kExecDelete: case domc::kProgramOpen: case domc::kProgramDelete:
    case domc::kSchedOpen: case domc::kSchedDelete: case domc::kCleanOpen: case domc::kCleanDelete:
    case domc::kUserNew: case domc::kUserOpen: case domc::kUserDelete:
        return true;
    default: return false;
    }
}

// ---- Notes blocks ----

// Resets a notes block to the record's text of `textId`, loaded.
void PrepareDomainNotes(HGLOBAL handle, const char* label, int32_t textId) {
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // The old text is released before the fields are rewritten, since they describe the text that
    // the load at the end is to fetch.
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::kind_label, std::string(label));
    // Name and key come from the record buffer, so a record must be copied in before its notes are
    // prepared, as LoadDomainRecord does.
    b.set(notes_block::name, TrimmedText(DomainNameText()));
    b.set(notes_block::text_id, textId);
    b.set(notes_block::owner_kind, kDomainSheetKind);
    b.set(notes_block::owner_key, DomainKey());
    b.set(notes_block::inherited, 0);
    // The load comes last, when the text id and owner are in place, and is skipped if the block
    // still holds a text.
    if (!b.get(notes_block::text)) LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(handle);
}

// An event filter block: a negative text id marks it inherited and leaves its id 0.
void PrepareDomainEvents(HGLOBAL handle, int32_t textId) {
    // For example, -1 gives id 0 with the inherited mark set, 0 gives id 0 without it, and 57
    // gives id 57 without it. The mark is set afterwards because PrepareDomainNotes clears it.
    PrepareDomainNotes(handle, "EVENT", textId < 0 ? 0 : textId);
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    if (!block) return;
    HostBlock(block, notes_block::size).set(notes_block::inherited, textId < 0 ? 1 : 0);
    GlobalUnlock(handle);
}

std::string DomainBlockText(HGLOBAL handle) {
    std::string out;
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    if (!block) return out;
    HGLOBAL text = HostBlock(block, notes_block::size).get(notes_block::text);
    GlobalUnlock(handle);
    if (!text) return out;
    if (const char* chars = static_cast<const char*>(GlobalLock(text))) {
        // The length is bounded by the size of the allocation, so a text without a terminator is
        // not read past its end. The caller gets a copy; the handle stays with the block.
        out.assign(chars, strnlen(chars, GlobalSize(text)));
        GlobalUnlock(text);
    }
    return out;
}

// Puts `text` as the block's text (length 0 when empty); `asNotes` makes it a notes document.
void PutDomainBlockText(HGLOBAL handle, const std::string& text, bool asNotes) {
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    if (text.empty()) {
        b.set(notes_block::length, 0);
        GlobalUnlock(handle);
        return;
    }
    HGLOBAL held = b.get(notes_block::text);
    const size_t size = text.size() + 1;
    // If growing fails, the block keeps its old handle and length, because a failed GlobalReAlloc
    // leaves the old memory valid. On success the handle can differ, so it is stored again below.
    HGLOBAL grown = held ? GlobalReAlloc(held, size, GMEM_MOVEABLE | GMEM_ZEROINIT) : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (grown) {
        if (auto* to = static_cast<char*>(GlobalLock(grown))) {
            std::memcpy(to, text.c_str(), size);
            GlobalUnlock(grown);
        }
        // The call gets the address of the handle and can replace both handle and text. The handle
        // is therefore stored after it, and the length is measured anew.
        if (asNotes) EnsureNotesXml(&grown);
        b.set(notes_block::text, grown);
        // For plain text the length counts the terminator, so "ABC" gives 4. A notes document gets
        // the number of characters before the terminator instead.
        int32_t length = static_cast<int32_t>(size);
        if (asNotes) {
            const char* chars = static_cast<const char*>(GlobalLock(grown));
            length = chars ? static_cast<int32_t>(strnlen(chars, GlobalSize(grown))) : 0;
            GlobalUnlock(grown);
        }
        b.set(notes_block::length, length);
    }
    GlobalUnlock(handle);
}

// Saves a block whose state says it holds something; its text id afterwards.
int32_t SaveDomainBlock(HGLOBAL handle, int32_t* textId, bool deleteText) {
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    if (!block) return 0;
    HostBlock b(block, notes_block::size);
    int32_t status = 0;
    if (deleteText) b.set(notes_block::state, notes_state::delete_text);
    // A block in which nothing was loaded is not saved, but its text id is still handed back, so
    // the record keeps the reference it had.
    if (b.get(notes_block::state) != notes_state::nothing_loaded) status = LibraryHost().RequestSaveObjectNotes(block);
    if (textId) *textId = b.get(notes_block::text_id);
    GlobalUnlock(handle);
    return status;
}

void FreeDomainBlock(HGLOBAL& handle) {
    if (!handle) return;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(handle))) {
        HostBlock b(block, notes_block::size);
        // The block holds only a handle to its text, so the text must be freed before the block.
        // Setting the caller's handle to 0 makes a second call harmless.
        if (HGLOBAL text = b.get(notes_block::text)) GlobalFree(text);
        b.set(notes_block::text, HGLOBAL{0});
        GlobalUnlock(handle);
    }
    GlobalFree(handle);
    handle = 0;
}

// ---- Note sections of the general notes ----

int32_t SelectedDomainSection(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, domc::kSection, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(page, domc::kSection, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void SplitDomainNotes(HWND page) {
    auto& d = Domains();
    const std::string whole = DomainBlockText(d.sheet.notes);
    // All eight slots are kept, including those the combo does not offer, since CheckDomainGeneral
    // rebuilds the whole document from them and a slot missing here would be lost on save.
    for (int32_t i = 0; i < kDomainSections; ++i) d.sections[static_cast<size_t>(i)] = ExtractNoteSection(whole, i);
    d.section = SelectedDomainSection(page);
    SetDlgItemTextA(page, domc::kNotes, d.sections[static_cast<size_t>(d.section)].c_str());
}

void StoreShownDomainSection(HWND page) {
    auto& d = Domains();
    const HWND edit = GetDlgItem(page, domc::kNotes);
    // The buffer is sized from the edit's current length, so long notes are not cut.
    const std::string text = TrimmedText(DomainItemText(page, domc::kNotes, static_cast<size_t>(GetWindowTextLengthA(edit))));
    // The slot is d.section, the one shown so far, not the combo's selection, which may already
    // have moved on.
    d.sections[static_cast<size_t>(d.section)] = text;
}

// D11.
void SwitchDomainSection(HWND page) {
    auto& d = Domains();
    // Storing must come before d.section changes. Going from 0 to 7, the edit's text goes into
    // slot 0 first and only then does slot 7 replace it on screen.
    StoreShownDomainSection(page);
    d.section = SelectedDomainSection(page);
    SetDlgItemTextA(page, domc::kNotes, d.sections[static_cast<size_t>(d.section)].c_str());
}

// ---- The general page ----

void SelectComboByData(HWND page, int id, int32_t data) {
    const LRESULT n = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // Entries are found by their data because most of these combos are sorted, so a position
        // says nothing about the key.
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    // No match clears the selection. CheckDomainGeneral then refuses a visible parent, node or
    // manager combo with code 20 instead of storing an unrelated key.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}
// Selects the entry with the data when there is one; otherwise the combo keeps its selection, or
// shows its first entry when it has none.
void SelectComboIfHeld(HWND page, int id, int32_t data) {
    const LRESULT n = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    if (SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0) == CB_ERR) SendDlgItemMessageA(page, id, CB_SETCURSEL, 0, 0);
}
bool ComboSelectionData(HWND page, int id, int32_t& data) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return false;
    // `data` is written only when something is selected, so the caller has to look at the return
    // value first.
    data = static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    return true;
}

void ShowMessageSize(HWND page, int32_t value) {
    char text[64] = {};
    LibraryHost().RequestFormatTypedValue(1, &value, text, sizeof text);
    SetDlgItemTextA(page, domc::kMessageSize, text);
}

// D10.
void ApplyUnlimitedMessages(HWND page) {
    if (DomainChecked(page, domc::kUnlimited)) {
        // The field is emptied and locked while the box is ticked. After unticking, an empty field
        // gets the minimum of 1000000, and a field with text keeps it.
        SetDlgItemTextA(page, domc::kMessageSize, "");
        EnableDomainItem(page, domc::kMessageSize, false);
        return;
    }
    EnableDomainItem(page, domc::kMessageSize, true);
    if (GetWindowTextLengthA(GetDlgItem(page, domc::kMessageSize)) == 0) ShowMessageSize(page, kDomainMessageMin);
}

// The controls each kind shows (the table of the general page); `general` adds tab 0's own.
void ApplyDomainVisibility(HWND page, bool general) {
    const int32_t kind = Domains().kind;
    const bool system = kind == domlevel_kind::system;
    // Only systems are picked from a list and can be added or deleted here. For the other two
    // kinds the list stays filled but hidden, and OpenDomainPage loads its first entry.
    ShowDomainItems(page, {sheet_ctl::kNew, sheet_ctl::kApply, sheet_ctl::kDelete, domc::kList, domc::kListLabel,
                           domc::kListFrame},
                    system);
    if (!general) return;
    ShowDomainItems(page, {domc::kUnlimited, domc::kMessageSize, domc::kMessageLabel}, kind == domlevel_kind::domain);
    // The node and manager combos belong to systems while their labels also show for groups, where
    // the audit edits take the combos' places.
    ShowDomainItems(page, {domc::kIdentifier, domc::kIdentifierLabel, domc::kVersion, domc::kVersionLabel, domc::kNode,
                           domc::kManager},
                    system);
    ShowDomainItems(page, {domc::kParent, domc::kParentLabel, domc::kNodeLabel, domc::kManagerLabel},
                    kind != domlevel_kind::domain);
    ShowDomainItems(page, {domc::kPrimary, domc::kAuditQueue, domc::kAuditManager, domc::kTopic, domc::kTopicLabel},
                    kind == domlevel_kind::group);
    // The primary box is a display: it can be shown for a group but never clicked.
    EnableDomainItem(page, domc::kPrimary, false);
}

// The new system's parent, node and queue manager are preselected where the combos hold them.
void PreselectNewSystem(HWND page) {
    const uint8_t* r = DomainRecordBytes();
    for (const auto& [combo, offset] : {std::pair{domc::kParent, dom_rec::parent}, std::pair{domc::kNode, dom_rec::node},
                                        std::pair{domc::kManager, dom_rec::queue_manager}})
        SelectComboIfHeld(page, combo, bytes::load_i32(r, offset));
}

// A system group's audit-queue record: the record of that key when it is an audit queue (kind 2),
// else none, so a key that another queue record has taken since is never read, changed or deleted.
FoundHostRecords FindGroupAuditQueue(int32_t key) {
    FoundHostRecords found;
    // Key 0 means that the group has no audit queue. Callers take an empty result as none and test
    // only count().
    if (key == 0) return found;
    found = FindHostRecordsByKey(kDomainQueueTable, 0, key);
    // The count and record size are checked first, because the kind byte at offset 40 may be read
    // only in a record known to be long enough.
    if (found.status != 0 || found.count() == 0 || found.recordSize < kAuditQueueBytes ||
        found.record(0)[domaudit_rec::kind] != domaudit_rec::audit_kind)
        return FoundHostRecords{};
    return found;
}

// D4 step 4.
void ShowDomainGeneral(HWND page) {
    auto& d = Domains();
    const uint8_t* r = DomainRecordBytes();
    SetDlgItemTextA(page, domc::kName, TrimmedText(DomainNameText()).c_str());
    CheckDlgButton(page, domc::kPrimary, r[dom_rec::primary] ? BST_CHECKED : BST_UNCHECKED);
    const bool unlimited = r[dom_rec::unlimited] == 1;
    CheckDlgButton(page, domc::kUnlimited, unlimited ? BST_CHECKED : BST_UNCHECKED);
    const int32_t size = bytes::load_i32(r, dom_rec::message_size);
    if (unlimited) SetDlgItemTextA(page, domc::kMessageSize, "");
    else ShowMessageSize(page, size == 0 ? kDomainMessageMin : size);
    EnableDomainItem(page, domc::kMessageSize, !unlimited);
    // A new system gets suggestions, falling back to the first entry of a combo. A stored record
    // shows exactly its own keys, and a key that is gone leaves the combo empty.
    if (DomainKey() == 0) {
        PreselectNewSystem(page);
    } else {
        SelectComboByData(page, domc::kNode, bytes::load_i32(r, dom_rec::node));
        SelectComboByData(page, domc::kManager, bytes::load_i32(r, dom_rec::queue_manager));
        SelectComboByData(page, domc::kParent, bytes::load_i32(r, dom_rec::parent));
    }
    const int32_t identifier = bytes::load_i32(r, dom_rec::identifier);
    SetDlgItemTextA(page, domc::kIdentifier, std::to_string(identifier).c_str());
    SelectComboByData(page, domc::kVersion, r[dom_rec::version]);
    SplitDomainNotes(page);
    // The buffer is cleared before the search, so a level without an audit queue does not show the
    // names of the one displayed before.
    std::fill(d.auditQueue.begin(), d.auditQueue.end(), uint8_t{0});
    const FoundHostRecords found = FindGroupAuditQueue(bytes::load_i32(r, dom_rec::audit_queue));
    if (found.count() > 0) std::memcpy(d.auditQueue.data(), found.record(0), kAuditQueueBytes);
    SetDlgItemTextA(page, domc::kAuditQueue, TrimmedText(bytes::load_text(d.auditQueue.data(), domaudit_rec::queue, domaudit_rec::name_bytes)).c_str());
    SetDlgItemTextA(page, domc::kAuditManager,
                    TrimmedText(bytes::load_text(d.auditQueue.data(), domaudit_rec::manager, domaudit_rec::name_bytes)).c_str());
    SetDlgItemTextA(page, domc::kTopic, ExtractNoteSection(DomainBlockText(d.topic), 0).c_str());
}

void FillDomainList(HWND page) {
    SendDlgItemMessageA(page, domc::kList, LB_RESETCONTENT, 0, 0);
    FillListFromTable90(page, domc::kList, Domains().kind);
}

// D5.
void SetNewDomainDefaults(uint8_t* r) {
    // The caller has zeroed the record, so bytes not set here stay 0. The values must fit the
    // settings pages and ComputeDomainMarks, which read the same offsets.
    bytes::store_text(r, 64, 10, "TWC");
    bytes::store_i32(r, 75, 7);
    r[79] = 1;
    r[46] = 2;
    r[51] = 2;
    bytes::store_i32(r, 81, 1);
    r[85] = 2;
    bytes::store_i32(r, 87, 20);
    r[91] = 2;
    bytes::store_i32(r, 95, 1);
    r[99] = 2;
    bytes::store_i32(r, 106, 7);
    r[110] = 1;
    bytes::store_i32(r, 112, 15);
    r[116] = 3;
    for (size_t at = 56; at <= 59; ++at) r[at] = 1;
    r[126] = 12;
    r[132] = 12;
    r[144] = 0;
    // These bytes and 137 and 139 below make up the range 133 to 139, one group of
    // ComputeDomainMarks. As none of them is 10, a new system starts with its own values there,
    // not inherited ones.
    for (size_t at : {133, 134, 135, 136, 138}) r[at] = 1;
    r[137] = 0;
    r[139] = 0;
    r[158] = kDomainInherited;
    r[159] = kDomainInherited;
    bytes::store_i32(r, 160, 0);
    // Node 1 and queue manager 2 are only suggestions: PreselectNewSystem picks them if the combos
    // hold those keys.
    bytes::store_i32(r, dom_rec::node, 1);
    bytes::store_i32(r, dom_rec::queue_manager, 2);
    bytes::store_i32(r, dom_rec::identifier, 1);
    r[dom_rec::version] = 4;
}

// D3 for tab 0.
void ResetDomainGeneral(HWND page) {
    auto& d = Domains();
    PrepareDomainNotes(d.sheet.notes, "Domain", 0);
    for (auto& s : d.sections) s.clear();
    // From here the key is 0, which marks the record as new for the rest of the sheet.
    std::fill(d.record.begin(), d.record.end(), uint8_t{0});
    uint8_t* r = DomainRecordBytes();
    r[dom_rec::kind] = domlevel_kind::system;
    r[dom_rec::protect] = 0;
    bytes::store_i32(r, dom_rec::parent, LibraryHost().RequestFindMarkedTable90Record(1));
    SetNewDomainDefaults(r);
    // This has to follow the clearing: with key 0 no stored settings are found, so the four
    // records go back to their defaults instead of keeping those of the previous system.
    LoadLevelServerSettings();
    for (int id : {domc::kName, domc::kMessageSize, domc::kIdentifier, domc::kNotes, domc::kAuditQueue, domc::kAuditManager,
                   domc::kTopic})
        SetDlgItemTextA(page, id, "");
    CheckDlgButton(page, domc::kUnlimited, BST_UNCHECKED);
    EnableDomainItem(page, domc::kMessageSize, true);
    PreselectNewSystem(page);
    // On the first reset, run from OpenDomainPage, the event blocks are not allocated yet. Later
    // resets give both an empty filter that is not inherited.
    if (d.dbEvents) PrepareDomainEvents(d.dbEvents, 0);
    if (d.messagingEvents) PrepareDomainEvents(d.messagingEvents, 0);
    PrepareDomainNotes(d.topic, "Domain", bytes::load_i32(r, dom_rec::topic_note));
    std::fill(d.auditQueue.begin(), d.auditQueue.end(), uint8_t{0});
}

// D4: the record with the key, when it can be read.
void LoadDomainRecord(HWND page, int32_t key) {
    auto& d = Domains();
    for (HGLOBAL block : {d.sheet.notes, d.restart, d.topic})
        if (auto* bytesOf = static_cast<uint8_t*>(GlobalLock(block))) {
            LibraryHost().RequestFreeObjectNotes(bytesOf);
            GlobalUnlock(block);
        }
    for (auto& s : d.sections) s.clear();
    const FoundHostRecords found = FindHostRecordsByKey(kDomainTable, 0, key);
    // An unreadable or short record ends the load before the buffer is touched, so the copy below
    // always has 200 bytes to read.
    if (key == 0 || found.status != 0 || found.count() == 0 || found.recordSize < kDomainRecordBytes) return;
    // The copy has to come before the blocks are prepared and the settings loaded, since both take
    // the key, and the blocks also the name, from this buffer.
    std::memcpy(d.record.data(), found.record(0), kDomainRecordBytes);
    const uint8_t* r = DomainRecordBytes();
    PrepareDomainNotes(d.topic, "Domain", bytes::load_i32(r, dom_rec::topic_note));
    PrepareDomainNotes(d.restart, "Domain", bytes::load_i32(r, dom_rec::restart_note));
    PrepareDomainNotes(d.sheet.notes, "Domain", bytes::load_i32(r, dom_rec::note));
    // The other tabs are not redrawn from here; they read the buffer again when the sheet sends
    // them PageShown.
    if (d.page == 0) ShowDomainGeneral(page);
    LoadLevelServerSettings();
    // A stored id of -1 goes through unchanged, and PrepareDomainEvents turns it into the
    // inherited mark.
    if (d.dbEvents) PrepareDomainEvents(d.dbEvents, bytes::load_i32(r, dom_rec::db_events));
    if (d.messagingEvents) PrepareDomainEvents(d.messagingEvents, bytes::load_i32(r, dom_rec::messaging_events));
}

// D2.
void SetUpDomainGeneral(HWND page) {
    auto& d = Domains();
    FillDomainList(page);
    CheckDlgButton(page, domc::kPrimary, BST_UNCHECKED);
    // The parents are one kind up: a group (1) lists domains (0) and a system (2) lists groups
    // (1). A domain has no parent to offer.
    if (d.kind != domlevel_kind::domain) FillComboFromTable90(page, domc::kParent, d.kind - 1);
    SendDlgItemMessageA(page, domc::kParent, CB_SETCURSEL, 0, 0);
    FillComboFromTable92(page, domc::kNode, 0);
    FillComboFromTable92(page, domc::kManager, 1);
    // The texts are host strings 3000 to 3008, and the version number itself is the entry's data,
    // so version 7 shows string 3007 and is stored as 7.
    for (int32_t v = 0; v <= 8; ++v) {
        const LRESULT at = SendDlgItemMessageA(page, domc::kVersion, CB_ADDSTRING, 0,
                                               reinterpret_cast<LPARAM>(DomainHostString(3000 + v).c_str()));
        SendDlgItemMessageA(page, domc::kVersion, CB_SETITEMDATA, static_cast<WPARAM>(at), v);
    }
    SelectComboByData(page, domc::kVersion, 7);
    // Groups reuse the node and manager labels for the audit queue, whose edits lie at the same
    // places as the two combos.
    if (d.kind == domlevel_kind::group) {
        SetDlgItemTextA(page, domc::kParentLabel, "Parent Domain");
        SetDlgItemTextA(page, domc::kNodeLabel, "Audit Queue Name");
        SetDlgItemTextA(page, domc::kManagerLabel, "Audit Queue Manager Name");
    }
    std::fill(d.auditQueue.begin(), d.auditQueue.end(), uint8_t{0});
    // The limit equals the 128 characters that CheckDomainGeneral reads, so typed text is never
    // cut on save.
    SendDlgItemMessageA(page, domc::kTopic, EM_LIMITTEXT, 128, 0);
}

int32_t RefuseDomainWithBox(HWND page, const char* text, int focus) {
    // The box comes before the focus change, and the returned code keeps ShowDomainCheckCode from
    // showing a second one.
    ShowFieldsErrorBox(page, text, nullptr, MB_ICONERROR);
    FocusDomainItem(page, focus);
    return kDomainAlreadyShown;
}
int32_t RefuseDomainField(HWND page, int32_t code, int focus) {
    FocusDomainItem(page, focus);
    return code;
}

// D6 step 7: an audit name into its field; over the field's 35 characters it is refused too.
int32_t ReadAuditName(HWND page, int id, size_t offset, std::string& name) {
    // Up to 69 characters are read so that an overlong name is noticed and refused, not silently
    // cut: 35 characters pass, 36 do not. An empty name is accepted and stored as blank.
    name = TrimmedText(DomainItemText(page, id, 69));
    if (!name.empty() && (!IsValidQueueName(name.c_str()) || name.size() >= domaudit_rec::name_bytes))
        return RefuseDomainField(page, 2, id);
    bytes::store_text(Domains().auditQueue.data(), offset, domaudit_rec::name_bytes, name);
    return 0;
}

// D6.
int32_t CheckDomainGeneral(HWND page) {
    auto& d = Domains();
    uint8_t* r = DomainRecordBytes();
    // Neither adding nor holding a stored record means that there is nothing to update.
    if (d.sheet.addFlag == 0 && DomainKey() == 0) return RefuseDomainField(page, 20, 0);
    // Reading 49 characters lets the length test below see names that are too long: eight
    // characters pass, nine are refused.
    const std::string name = TrimmedText(DomainItemText(page, domc::kName, 49));
    if (name.empty()) return RefuseDomainField(page, 2, domc::kName);
    if (name.size() > static_cast<size_t>(kDomainNameChars))
        return RefuseDomainWithBox(page, "The length of the Domain Name should not exceed 8 bytes", domc::kName);
    // The buffer is zeroed and the name has at most eight characters, so the terminator is always
    // there and the search gets a full nine-byte key padded with zeros.
    char stored[dom_rec::name_bytes] = {};
    std::memcpy(stored, name.data(), name.size());
    const FoundHostRecords same = FindHostRecords(kDomainTable, 1, stored, dom_rec::name_bytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        const uint8_t* other = same.record(i);
        // A name may repeat across kinds but not within one. The record's own key is no conflict;
        // a new record still has key 0, so any stored record of its kind with the name refuses it.
        if (other[dom_rec::kind] == r[dom_rec::kind] && bytes::load_i32(other, dom_rec::key) != DomainKey())
            return RefuseDomainField(page, 4, domc::kName);
    }
    if (CheckShortObjectName(stored) != 0) return RefuseDomainField(page, kDomainAlreadyShown, domc::kName);
    std::memcpy(r + dom_rec::name, stored, sizeof stored);
    if (DomainItemShown(page, domc::kPrimary)) r[dom_rec::primary] = DomainChecked(page, domc::kPrimary) ? 1 : 0;
    struct Picked {
        int combo;
        size_t offset;
    };
    for (const Picked& p : {Picked{domc::kParent, dom_rec::parent}, Picked{domc::kNode, dom_rec::node},
                            Picked{domc::kManager, dom_rec::queue_manager}}) {
        // A hidden combo is not a field of this kind of level, so the value in the record stays as
        // it is.
        if (!DomainItemShown(page, p.combo)) continue;
        int32_t key = 0;
        if (!ComboSelectionData(page, p.combo, key)) return RefuseDomainField(page, 20, p.combo);
        bytes::store_i32(r, p.offset, key);
    }
    if (DomainItemShown(page, domc::kIdentifier)) {
        const std::string typed = TrimmedText(DomainItemText(page, domc::kIdentifier, 49));
        int32_t identifier = 0;
        // An empty field counts as 0. Otherwise at most four characters that form a whole number
        // of 0 or more pass: "0042" is stored as 42, while "12345" fails on its length and "12.5"
        // on its fraction.
        if (!typed.empty()) {
            double value = 0;
            if (typed.size() >= 5 || LibraryHost().RequestParseNumberField(typed.c_str(), &value, 0) != 0 || value < 0 ||
                value != std::floor(value))
                return RefuseDomainWithBox(page, "The system identifier should be an integer of 4 digits at most", domc::kIdentifier);
            identifier = static_cast<int32_t>(value);
        }
        bytes::store_i32(r, dom_rec::identifier, identifier);
    }
    if (DomainItemShown(page, domc::kVersion)) {
        int32_t version = 0;
        if (ComboSelectionData(page, domc::kVersion, version)) r[dom_rec::version] = static_cast<uint8_t>(version);
    }
    if (DomainChecked(page, domc::kUnlimited)) {
        r[dom_rec::unlimited] = 1;
        bytes::store_i32(r, dom_rec::message_size, 0);
    } else {
        r[dom_rec::unlimited] = 0;
        const std::string typed = TrimmedText(DomainItemText(page, domc::kMessageSize, 49));
        // An empty field leaves the size already in the record unchanged.
        if (!typed.empty()) {
            double value = 0;
            if (LibraryHost().RequestParseCurrencyAmount(typed.c_str(), &value, 0, 0) != 0)
                return RefuseDomainField(page, 134, domc::kMessageSize);
            // Both limits pass, so 1000000 and 100663296 are accepted and 999999 gives 1143. The
            // code is shown by ShowDomainCheckCode, and the focus stays where it was.
            if (value < kDomainMessageMin || value > kDomainMessageMax) return 1143;
            bytes::store_i32(r, dom_rec::message_size, static_cast<int32_t>(value));
        }
    }
    if (DomainItemShown(page, domc::kAuditQueue)) {
        std::string queue, manager;
        if (const int32_t code = ReadAuditName(page, domc::kAuditQueue, domaudit_rec::queue, queue)) return code;
        if (const int32_t code = ReadAuditName(page, domc::kAuditManager, domaudit_rec::manager, manager)) return code;
        // A queue without a manager is accepted, but a manager without a queue is not.
        if (queue.empty() && !manager.empty()) return RefuseDomainField(page, 2, domc::kAuditQueue);
    }
    PutDomainBlockText(d.topic, TrimmedText(DomainItemText(page, domc::kTopic, 128)), false);
    // The edit's text must reach its slot before the sections are joined, or the last edits to the
    // visible section would be missing from the saved document.
    StoreShownDomainSection(page);
    PutDomainBlockText(d.sheet.notes, JoinNoteSections(std::vector<std::string>(d.sections.begin(), d.sections.end())), true);
    return 0;
}

// The summary marks: 10 where every byte of the group is inherited.
void ComputeDomainMarks(uint8_t* r) {
    // Row m lists the record bytes summed up by mark byte 149 + m. For row 0, byte 149 becomes 10
    // only if bytes 63 and 74 are both 10; if either has its own value, it becomes 0.
    static const std::vector<size_t> kMarkGroups[9] = {
        {63, 74},
        {80, 86, 92},
        {145, 146, 147, 148},
        {46},
        {117, 118, 119, 120, 121, 127},
        {133, 134, 135, 136, 137, 138, 139},
        {56, 57, 58, 59, 60, 61, 62},
        {93},
        {94, 100, 159, 105, 111},
    };
    for (size_t m = 0; m < 9; ++m) {
        bool all = true;
        for (size_t at : kMarkGroups[m]) all = all && r[at] == kDomainInherited;
        if (m == 5)
            all = all && bytes::load_i32(r, dom_rec::db_events) == -1 && bytes::load_i32(r, dom_rec::messaging_events) == -1;
        r[dom_rec::marks + m] = all ? kDomainInherited : 0;
    }
}

// D7 step 2: an inherited filter deletes its stored text and keeps -1.
int32_t SaveDomainEvents(HGLOBAL handle, size_t offset) {
    if (!handle) return 0;
    bool inherited = false;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(handle))) {
        HostBlock b(block, notes_block::size);
        inherited = b.get(notes_block::inherited) != 0;
        // Only a loaded text is marked for deletion. If nothing was loaded, the state stays as it
        // is and SaveDomainBlock does not save the block.
        if (inherited && b.get(notes_block::state) == notes_state::loaded) b.set(notes_block::state, notes_state::delete_text);
        GlobalUnlock(handle);
    }
    int32_t id = 0;
    const int32_t status = SaveDomainBlock(handle, &id, false);
    // The record gets -1 for an inherited filter whatever id the block returned, and otherwise
    // that id. PrepareDomainEvents reads the same convention back on the next load.
    bytes::store_i32(DomainRecordBytes(), offset, inherited ? -1 : id);
    return status;
}

// D7 step 6.
int32_t StoreAuditQueue(bool add) {
    auto& d = Domains();
    uint8_t* r = DomainRecordBytes();
    uint8_t* q = d.auditQueue.data();
    if (!add) {
        // The lookup accepts audit queues only. If the key is 0 or now belongs to another sort of
        // queue, the code goes on below and adds a fresh record.
        FoundHostRecords found = FindGroupAuditQueue(bytes::load_i32(r, dom_rec::audit_queue));
        if (found.count() > 0) {
            uint8_t* stored = found.record(0);
            if (q[domaudit_rec::queue] == 0) {
                // The group forgets the key: the next record added to the table may take it.
                const int32_t status = LibraryHost().RequestWriteRepoRecord(kDomainWriteDelete, kDomainQueueTable, stored);
                if (status == 0) bytes::store_i32(r, dom_rec::audit_queue, 0);
                return status;
            }
            // Only the two names are copied into the stored record, so its other bytes keep their
            // values.
            std::memcpy(stored + domaudit_rec::queue, q + domaudit_rec::queue, domaudit_rec::name_bytes);
            std::memcpy(stored + domaudit_rec::manager, q + domaudit_rec::manager, domaudit_rec::name_bytes);
            return LibraryHost().RequestWriteRepoRecord(kDomainWriteUpdate, kDomainQueueTable, stored);
        }
    }
    // Without this kind byte FindGroupAuditQueue would not recognise the record on the next load.
    q[domaudit_rec::kind] = domaudit_rec::audit_kind;
    bytes::store_i32(q, domaudit_rec::key, LibraryHost().RequestNextRepoKey(kDomainQueueTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kDomainWriteAdd, kDomainQueueTable, q);
    // The key goes into the group's record in memory, which is why the audit queue is stored
    // before the table 90 record is written.
    bytes::store_i32(r, dom_rec::audit_queue, bytes::load_i32(q, domaudit_rec::key));
    return status;
}

// D7 in save mode: the first failing write ends the store and is the answer.
int32_t StoreDomainRecord() {
    auto& d = Domains();
    uint8_t* r = DomainRecordBytes();
    int32_t id = 0;
    const struct {
        HGLOBAL block;
        size_t offset;
    } notes[] = {{d.sheet.notes, dom_rec::note}, {d.restart, dom_rec::restart_note}, {d.topic, dom_rec::topic_note}};
    // The notes go first because saving can assign their text ids, and those ids are part of the
    // record written below.
    for (const auto& n : notes) {
        if (const int32_t status = SaveDomainBlock(n.block, &id, false)) return status;
        bytes::store_i32(r, n.offset, id);
    }
    if (const int32_t status = SaveDomainEvents(d.dbEvents, dom_rec::db_events)) return status;
    if (const int32_t status = SaveDomainEvents(d.messagingEvents, dom_rec::messaging_events)) return status;
    ComputeDomainMarks(r);
    const bool add = d.sheet.addFlag == 1;
    // A new level gets its key before its own write and before the settings are stored, since they
    // carry it as owner.
    if (add) bytes::store_i32(r, dom_rec::key, LibraryHost().RequestNextRepoKey(kDomainTable));
    if (r[dom_rec::kind] == domlevel_kind::group)
        if (const int32_t status = StoreAuditQueue(add)) return status;
    if (const int32_t status = LibraryHost().RequestWriteRepoRecord(add ? kDomainWriteAdd : kDomainWriteUpdate, kDomainTable, r))
        return status;
    // The settings come last, once the level that owns them is in table 90.
    return StoreLevelServerSettings(add);
}

// D8's store in delete mode.
int32_t DeleteDomainRecord() {
    auto& d = Domains();
    uint8_t* r = DomainRecordBytes();
    const int32_t key = DomainKey();
    int32_t id = 0;
    // This pass saves the blocks as they stand. The texts are deleted at the very end, so a table
    // write that fails in between leaves them in place.
    for (HGLOBAL block : {d.sheet.notes, d.restart, d.topic})
        if (const int32_t status = SaveDomainBlock(block, &id, false)) return status;
    if (const int32_t status = SaveDomainEvents(d.dbEvents, dom_rec::db_events)) return status;
    if (const int32_t status = SaveDomainEvents(d.messagingEvents, dom_rec::messaging_events)) return status;
    if (r[dom_rec::kind] == domlevel_kind::group) {
        FoundHostRecords found = FindGroupAuditQueue(bytes::load_i32(r, dom_rec::audit_queue));
        if (found.count() > 0)
            if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDomainWriteDelete, kDomainQueueTable, found.record(0)))
                return status;
    }
    // The mark is not tested here: both the level's settings and a system's real servers go with
    // it, so no record keeps an owner key that no longer exists.
    for (auto& server : OwnedServerRecords(key))
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDomainWriteDelete, kDomainServerTable, server.data()))
            return status;
    // The record is read again so that the delete gets the stored copy, not the buffer that the
    // pages may have edited.
    FoundHostRecords stored = FindHostRecordsByKey(kDomainTable, 0, key);
    if (stored.status != 0) return stored.status;
    if (stored.count() == 0) return 20;
    if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDomainWriteDelete, kDomainTable, stored.record(0)))
        return status;
    for (HGLOBAL block : {d.sheet.notes, d.restart, d.topic})
        if (const int32_t status = SaveDomainBlock(block, nullptr, true)) return status;
    return 0;
}

// D8.
int32_t DeleteDomainPage() {
    const uint8_t* r = DomainRecordBytes();
    const HWND sheet = DomainSheetWindow();
    if (r[dom_rec::primary] != 0) return 0;
    if (DomainKey() == 0) {
        LibraryHost().RequestShowCatalogError(sheet, 20, 0);
        return 1;
    }
    // A protected record is left alone without a message.
    if (r[dom_rec::protect] != 0) return 1;
    // Cancel answers 1 just as a failure does, so past this point 0 means that the record was
    // really deleted.
    if (LibraryHost().RequestAskCatalogOkCancel(sheet, 173, 0) == IDCANCEL) return 1;
    if (const int32_t status = DeleteDomainRecord()) {
        LibraryHost().RequestShowCatalogError(sheet, 0, status);
        return 1;
    }
    return 0;
}

// D9.
void CloseDomainSheetPages() {
    auto& d = Domains();
    // The blocks are shared by all tabs, so this must run once per sheet; the page procedure calls
    // it for tab 0 only.
    FreeDomainBlock(d.dbEvents);
    FreeDomainBlock(d.messagingEvents);
    for (auto& s : d.sections) s.clear();
    LibraryHost().RequestSaveOrgTextsTable();
    FreeDomainBlock(d.restart);
    FreeDomainBlock(d.topic);
    FreeDomainBlock(d.sheet.notes);
    if (LibraryHost().RequestGetHostValue(1) != 0)
        for (int32_t table : {kDomainTable, kDomainServerTable, kDomainQueueTable})
            if (const int32_t status = LibraryHost().RequestWriteRepoTable(table))
                LibraryHost().RequestShowCatalogError(DomainSheetWindow(), 0, status);
}

// ---- The page procedure ----

int32_t PageTab(HWND page) {
    const auto& pages = Domains().sheet.pages;
    // A page's position in the sheet's list is its tab number.
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == page) return static_cast<int32_t>(i);
    return Domains().page;
}

DomainSettingsView DomainView() {
    auto& d = Domains();
    // The view is built for each message, not kept: loading a record replaces the settings
    // vectors, and pointers taken earlier would then refer to freed memory.
    DomainSettingsView view;
    view.sheet = d.sheet.sheet;
    view.record = d.record.data();
    view.kind = d.kind;
    for (size_t i = 0; i < 4; ++i) view.serverSettings[i] = d.settings[i].data();
    return view;
}

void ToggleDomainPage(HWND page, int32_t flag) {
    // The host gets the address of a local copy, so a tab other than the general page cannot
    // change the add flag that StoreDomainRecord reads.
    int32_t own = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &own, 0);
}

// D3 steps 2 and 3 for any page.
void RefreshDomainPage(HWND page, int32_t tab) {
    auto& d = Domains();
    if (tab == 0) ResetDomainGeneral(page);
    if (tab == 5) PrepareDomainNotes(d.restart, "Domain", bytes::load_i32(DomainRecordBytes(), dom_rec::restart_note));
    FocusDomainItem(page, domc::kName);
    // The list is filled again after the reset, so it shows records added or deleted since the
    // last fill.
    if (tab == 0) FillDomainList(page);
    ApplyDomainVisibility(page, tab == 0);
}

// D1.
BOOL OpenDomainPage(HWND page, int32_t tab) {
    auto& d = Domains();
    d.page = tab;
    // This runs before the event blocks are allocated and the combos are filled, so the reset has
    // to cope with null handles and empty combos.
    RefreshDomainPage(page, tab);
    if (tab == 0) {
        d.dbEvents = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
        d.messagingEvents = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
        SetUpDomainGeneral(page);
        // The reset above could not select anything in empty combos. Now that SetUpDomainGeneral
        // has filled them, the same choice is made again.
        PreselectNewSystem(page);
        const std::string description = DomainHostString(1140), documentation = DomainHostString(1150);
        const LRESULT first = SendDlgItemMessageA(page, domc::kSection, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
        // The entry's data is the slot number in d.sections, not its position: the second entry
        // carries 7.
        SendDlgItemMessageA(page, domc::kSection, CB_SETITEMDATA, static_cast<WPARAM>(first), 0);
        const LRESULT second = SendDlgItemMessageA(page, domc::kSection, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(documentation.c_str()));
        SendDlgItemMessageA(page, domc::kSection, CB_SETITEMDATA, static_cast<WPARAM>(second), 7);
        SendDlgItemMessageA(page, domc::kSection, CB_SETCURSEL, 0, 0);
        d.section = 0;
        ApplyDomainVisibility(page, true);
        if (d.kind != domlevel_kind::system) {
            // These kinds show no list, so the first entry of the hidden one is selected here and
            // its record is loaded at once.
            SendDlgItemMessageA(page, domc::kList, LB_SETCURSEL, 0, 0);
            LoadDomainRecord(page, LibraryHost().RequestGetListSelKey(page, domc::kList));
        }
    } else if (tab == kServersTab) {
        EnableDomainItem(page, domc::kName, false);
        EnableDomainItem(page, domc::kServerList, false);
    }
    std::snprintf(d.caption, sizeof d.caption, "%s", DomainHostString(3010 + d.kind).c_str());
    // A system sheet opens ready for a new record and passes 0, as PageRefresh does; the other
    // kinds have just loaded a record and pass 1, as PageSelect does.
    const int32_t flag = d.kind == domlevel_kind::system ? 0 : 1;
    ToggleDomainPage(page, flag);
    if (tab == 0) {
        // Only the general page touches the shared flag. The host gets its address, and
        // StoreDomainRecord later takes 1 as add and any other value as update.
        d.sheet.addFlag = flag;
        LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &d.sheet.addFlag, d.caption, 0);
    }
    return TRUE;
}

void PaintDomainPage(HWND page) {
    PAINTSTRUCT ps{};
    // BeginPaint also clears the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(page, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, page, nullptr, 0, -1, 0);
    EndPaint(page, &ps);
}

// The events button: both filters of the level, without inheritance for the domain.
void RunDomainEvents() {
    auto& d = Domains();
    RunEventNotesDialog(DomainSheetWindow(), d.dbEvents, d.messagingEvents, d.kind == domlevel_kind::domain ? -1 : 0);
}

INT_PTR DomainPageCommand(HWND page, int32_t tab, int id, int code) {
    auto& d = Domains();
    const HWND sheet = DomainSheetWindow();
    // This applies to every edit, whatever its id. Text set by the program in a single-line edit
    // also raises EN_CHANGE, so filling a page reports changes too.
    if (code == EN_CHANGE) {
        SendMessageA(sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    // LBN_SELCHANGE and CBN_SELCHANGE have the same value, so the control id has to be tested with
    // the code here and below.
    if (id == domc::kList && code == LBN_SELCHANGE) {
        // The page does not load the record itself: the key goes to the sheet, and the load
        // happens in the PageSelect case of the page procedure.
        SendMessageA(sheet, spm::PageSelect, static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, domc::kList)), 0);
        return TRUE;
    }
    if (id == domc::kSection && code == CBN_SELCHANGE) {
        SwitchDomainSection(page);
        return TRUE;
    }
    if (code != BN_CLICKED) return FALSE;
    if (tab == 0 && id == domc::kUnlimited) ApplyUnlimitedMessages(page);
    if (tab == kServersTab && IsDomainServerButton(id)) {
        DomainServerCommand(page, id);
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        // The buttons exist on each page but their actions concern the whole sheet, so the command
        // is passed up unchanged.
        SendMessageA(sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case domc::kEvents: RunDomainEvents(); return TRUE;
    default: return TRUE;
    }
}

// Tab 5: the context edit shows the general note of the restart context block while ARM is chosen.
void ShowRestartContext(HWND page) {
    if (DomainRecordBytes()[dom_rec::restart] != 1) return;
    SetDlgItemTextA(page, domc::kRestartContext, ExtractNoteSection(DomainBlockText(Domains().restart), 0).c_str());
}

// After the page's checks: an own (not inherited) setting keeps the edit's trimmed text as the block's.
void StoreRestartContext(HWND page) {
    if (DomainRecordBytes()[dom_rec::restart] == kDomainInherited) return;
    PutDomainBlockText(Domains().restart,
                       TrimmedText(DomainItemText(page, domc::kRestartContext, domc::kRestartContextRead)), false);
}

// A code from a check, shown unless the page showed its own box.
int32_t ShowDomainCheckCode(int32_t code) {
    // Turns a check's code into the page's answer, 0 to go on or 1 to refuse.
    if (code == 0) return 0;
    if (code != kDomainAlreadyShown) LibraryHost().RequestShowCatalogError(DomainSheetWindow(), code, 0);
    return 1;
}

INT_PTR DomainPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& d = Domains();
    // lParam is a result pointer only for validate, save, close, delete and lists-changed. For
    // WM_INITDIALOG and PageRefresh it is a tab number, so it must not be dereferenced outside
    // those cases.
    auto* result = reinterpret_cast<int*>(lParam);
    const int32_t tab = message == WM_INITDIALOG ? static_cast<int32_t>(lParam) : PageTab(page);
    switch (message) {
    // The current tab is recorded before any handler runs, because LoadDomainRecord and PageTab
    // depend on it. Shown and save carry it in wParam, refresh in lParam.
    case WM_INITDIALOG: case spm::PageShown: case spm::PageSave: d.page = message == WM_INITDIALOG ? tab : static_cast<int32_t>(wParam); break;
    case spm::PageRefresh: d.page = static_cast<int32_t>(lParam); break;
    default: break;
    }
    if (tab >= 1 && tab <= 5) {
        DomainSettingsView view = DomainView();
        if (DomainSettingsPageProc(page, tab, message, wParam, lParam, view)) {
            // Only the settings page has handled the message so far, so the list and the New,
            // Apply and Delete buttons are still to be shown or hidden for the kind.
            if (message == WM_INITDIALOG || message == spm::PageRefresh) ApplyDomainVisibility(page, false);
            // The context text is taken over only after the page's own checks passed, so a refused
            // page leaves the block as it was.
            if (message == spm::PageValidate && tab == 5 && *result == 0) StoreRestartContext(page);
            return TRUE;
        }
    }
    switch (message) {
    case WM_INITDIALOG: return OpenDomainPage(page, tab);
    case WM_PAINT: PaintDomainPage(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return DomainPageCommand(page, tab, LOWORD(wParam), HIWORD(wParam));
    // A tab without checks here passes with 0.
    case spm::PageValidate: *result = tab == 0 ? ShowDomainCheckCode(CheckDomainGeneral(page)) : 0; return TRUE;
    case spm::PageSave:
        *result = 0;
        // One save writes the whole record, with what the settings pages put into the buffer.
        // Doing it on tab 0 alone keeps it from being stored once per page.
        if (tab == 0) {
            if (const int32_t status = StoreDomainRecord()) {
                LibraryHost().RequestShowCatalogError(DomainSheetWindow(), 0, status);
                *result = 1;
            }
        }
        return TRUE;
    case spm::PageClose:
        if (tab == 0) CloseDomainSheetPages();
        *result = 0;
        return TRUE;
    case spm::PageShown:
        SetDlgItemTextA(page, domc::kName, TrimmedText(DomainNameText()).c_str());
        if (tab == 0) ShowDomainGeneral(page);
        if (tab == kServersTab) FillDomainServerLists(page);
        if (tab == 5) ShowRestartContext(page);
        return TRUE;
    case spm::PageDelete: *result = tab == 0 ? DeleteDomainPage() : 0; return TRUE;
    case spm::PageRefresh:
        RefreshDomainPage(page, static_cast<int32_t>(lParam));
        // For the general page the shared flag starts from 0, the value passed for a new record.
        if (lParam == 0) {
            d.sheet.addFlag = 0;
            LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
        }
        return TRUE;
    case spm::PageSelect:
        // Only a message with lParam 0 loads the record, so the other pages can receive the
        // selection without reading it again.
        if (lParam == 0) LoadDomainRecord(page, static_cast<int32_t>(wParam));
        if (tab == 0) {
            d.sheet.addFlag = 1;
            LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
        } else {
            // Other tabs switch their own controls with a copy of the flag, leaving the shared one
            // to the general page.
            ToggleDomainPage(page, 1);
        }
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: *result = 0; return TRUE;
    default: return FALSE;
    }
}

// ---- The hooks ----

void ReleaseDomainLocks() {
    auto& d = Domains();
    for (size_t i = 0; i < d.locks.size(); ++i) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kDomainLocks[i].table, kDomainLocks[i].field);
        // Resetting the code makes a second call do nothing, so it can serve both a failed start
        // and the normal finish.
        d.locks[i] = -1;
    }
}

// H1. A refused lock or block gives back what was taken before it.
int32_t DomainStartCheck() {
    auto& d = Domains();
    for (size_t i = 0; i < d.locks.size(); ++i) {
        d.locks[i] = LibraryHost().RequestLockRepoTable(kDomainLocks[i].table, kDomainLocks[i].field);
        // If the third lock is refused, for example, its entry is -1, and the release gives back
        // the first two and skips the rest.
        if (d.locks[i] == -1) {
            ReleaseDomainLocks();
            return 1;
        }
    }
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    d.restart = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    d.topic = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    if (!d.sheet.notes || !d.restart || !d.topic) {
        for (HGLOBAL* h : {&d.sheet.notes, &d.restart, &d.topic})
            if (*h) GlobalFree(*h), *h = 0;
        ReleaseDomainLocks();
        return 1;
    }
    return 0;
}

// H4.
int32_t DomainFinish() {
    // Only the locks are left to release here; the notes blocks are freed when the general page
    // closes.
    ReleaseDomainLocks();
    return 0;
}

// H2.
void MakeDomainPages(HWND sheet, LPARAM) {
    auto& d = Domains();
    // The window must be known before the pages are created, because the general page uses it
    // while it opens.
    d.sheet.sheet = sheet;
    static const char* const kDomainPageTemplates[] = {"TABDOMAIN",       "TABDOMAINPEA", "TABDOMAINPROG",
                                                       "TABDOMAINPROCES", "TABDOMAINACT", "TABDOMAINMESS",
                                                       "TABDOMAINSERVERS"};
    // The index is the tab number and is also passed on as the page's parameter, which the page
    // procedure expects in WM_INITDIALOG. With six pages the last template, the servers page, is
    // not created.
    for (int32_t i = 0; i < d.sheet.pageCount && i < 7; ++i)
        CreatePropertySheetPage(d.sheet, i, kDomainPageTemplates[i], DomainPageDlgProc, i);
}

// H3.
void LabelDomainTabs(HWND sheet) {
    static const char* const kDomainTabTexts[] = {"PEA/Oper/Session", "Program/Import", "Process/Times",
                                                  "Activity/Server Settings", " Messages/Restart", " Servers"};
    // Tab i takes text i - 1, since the general tab keeps its own label. With six pages the loop
    // ends at " Messages/Restart".
    for (int32_t i = 1; i < Domains().sheet.pageCount && i < 7; ++i) SetPropertySheetTabText(sheet, i, kDomainTabTexts[i - 1]);
}

INT_PTR DomainSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(Domains().sheet, sheet, message, wParam, lParam);
}

const PropertySheetDefinition kDomainSheetDefinition = {
    .templateName = "DOMAINSAMPLE",
    .caption = "Domain",
    .kind = kDomainSheetKind,
    .pageCount = 6,
    .startCheck = DomainStartCheck,
    .makePages = MakeDomainPages,
    .labelTabs = LabelDomainTabs,
    .finish = DomainFinish,
};

// ---- The page templates ----

#define DOM_BUTTON(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 14}
#define DOM_LABEL(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = cx_, .cy = 9}
#define DOM_EDIT(id_, x_, y_, cx_) {.id = id_, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 12}
// These combos are sorted, so code that adds or looks up entries must go by item data. The version
// and section combos are written out without CBS_SORT and keep the order in which they are filled.
#define DOM_COMBO(id_, x_, y_, cx_) {.id = id_, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 80}
#define DOM_PAGE_BUTTONS                                                                                    \
    DOM_BUTTON(sheet_ctl::kOk, "&OK", 7, 196, 50), DOM_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196, 50), \
        DOM_BUTTON(sheet_ctl::kNew, "&New", 113, 196, 50), DOM_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196, 50), \
        DOM_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196, 50)

// The node combo and the audit queue edit share one position, as do the manager combo and the
// audit manager edit. ApplyDomainVisibility shows one of each pair, or neither for a domain, so
// both sides have to move together.
const DialogItem kDomainGeneralItems[] = {
    {.id = domc::kListFrame, .kind = "Button", .style = BS_GROUPBOX, .x = 4, .y = 3, .cx = 94, .cy = 186},
    DOM_LABEL(domc::kListLabel, "Systems List", 7, 9, 80),
    {.id = domc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, .x = 7, .y = 20, .cx = 88, .cy = 166},
    DOM_LABEL(IDC_STATIC, "Name", 105, 9, 55), DOM_EDIT(domc::kName, 165, 7, 70),
    {.id = domc::kPrimary, .kind = "Button", .caption = "Primary", .style = BS_AUTOCHECKBOX, .x = 245, .y = 8, .cx = 60, .cy = 10},
    DOM_LABEL(domc::kIdentifierLabel, "System Identifier", 105, 25, 66), DOM_EDIT(domc::kIdentifier, 172, 23, 33),
    DOM_LABEL(domc::kVersionLabel, "Version", 212, 25, 30),
    {.id = domc::kVersion, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 250, .y = 23, .cx = 67, .cy = 80},
    {.id = domc::kUnlimited, .kind = "Button", .caption = "Unlimited Mess", .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = 105, .y = 41, .cx = 65, .cy = 10},
    DOM_LABEL(domc::kMessageLabel, "Message Size", 175, 41, 50), DOM_EDIT(domc::kMessageSize, 230, 39, 87),
    DOM_LABEL(domc::kParentLabel, "Parent System Group", 105, 57, 90), DOM_COMBO(domc::kParent, 197, 55, 120),
    DOM_LABEL(domc::kNodeLabel, "Default Node", 105, 73, 90), DOM_COMBO(domc::kNode, 197, 71, 120),
    DOM_EDIT(domc::kAuditQueue, 197, 71, 120),
    DOM_LABEL(domc::kManagerLabel, "Queue Manager", 105, 89, 90), DOM_COMBO(domc::kManager, 197, 87, 120),
    DOM_EDIT(domc::kAuditManager, 197, 87, 120),
    DOM_LABEL(domc::kTopicLabel, "Audit  Topic Structure", 105, 105, 90), DOM_EDIT(domc::kTopic, 197, 103, 120),
    {.id = domc::kSection, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 105, .y = 121, .cx = 100, .cy = 60},
    {.id = domc::kNotes, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, .x = 105, .y = 137, .cx = 212, .cy = 52},
    DOM_PAGE_BUTTONS,
};

const DialogItem kDomainServerItems[] = {
    DOM_LABEL(IDC_STATIC, "Name", 7, 9, 40), DOM_EDIT(domc::kName, 50, 7, 70),
    DOM_LABEL(IDC_STATIC, "Execution Server", 7, 29, 100), DOM_BUTTON(domc::kExecOpen, ">>", 110, 27, 20),
    DOM_BUTTON(domc::kExecDelete, "Delete", 135, 27, 35),
    DOM_LABEL(IDC_STATIC, "Program Execution Server", 7, 47, 100), DOM_BUTTON(domc::kProgramOpen, ">>", 110, 45, 20),
    DOM_BUTTON(domc::kProgramDelete, "Delete", 135, 45, 35),
    DOM_LABEL(IDC_STATIC, "Scheduling Server", 7, 65, 100), DOM_BUTTON(domc::kSchedOpen, ">>", 110, 63, 20),
    DOM_BUTTON(domc::kSchedDelete, "Delete", 135, 63, 35),
    DOM_LABEL(IDC_STATIC, "Cleanup Server", 7, 83, 100), DOM_BUTTON(domc::kCleanOpen, ">>", 110, 81, 20),
    DOM_BUTTON(domc::kCleanDelete, "Delete", 135, 81, 35),
    {.id = domc::kServerList, .kind = "ListBox", .style = LBS_SORT | WS_VSCROLL, .x = 185, .y = 27, .cx = 132, .cy = 70},
    DOM_LABEL(IDC_STATIC, "User Program Execution Server", 7, 105, 130),
    {.id = domc::kUserList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, .x = 7, .y = 116, .cx = 170, .cy = 72},
    DOM_BUTTON(domc::kUserNew, "New", 185, 116, 40), DOM_BUTTON(domc::kUserOpen, ">>", 185, 134, 40),
    DOM_BUTTON(domc::kUserDelete, "Delete", 185, 152, 40),
    DOM_PAGE_BUTTONS,
};

#undef DOM_BUTTON
#undef DOM_LABEL
#undef DOM_EDIT
#undef DOM_COMBO
#undef DOM_PAGE_BUTTONS

}  // namespace

void RunDomainSheet(HWND owner, int32_t objectId, int32_t kind) {
    auto& d = Domains();
    // A fresh state drops everything from an earlier run, including its handles, so those must
    // have been freed when that sheet closed.
    d = DomainSheetData{};
    // The kind must be set before the default records are built below, because DefaultServerRecord
    // reads it.
    d.kind = kind;
    d.objectId = objectId;
    d.record[dom_rec::kind] = static_cast<uint8_t>(kind);
    // Gives the settings pages valid 280-byte records from their first message on, even before a
    // level is loaded.
    for (size_t i = 0; i < 4; ++i) d.settings[i] = DefaultServerRecord(kSettingsKinds[i], 0, 1);
    RegisterSheetPageTemplate("TABDOMAIN", kDomainGeneralItems, std::size(kDomainGeneralItems));
    RegisterSheetPageTemplate("TABDOMAINSERVERS", kDomainServerItems, std::size(kDomainServerItems));
    RegisterDomainSettingsPageTemplates();
    // The shared definition is constant, so the page count is set in a copy: systems get the
    // servers page as a seventh tab.
    PropertySheetDefinition definition = kDomainSheetDefinition;
    definition.pageCount = kind == domlevel_kind::system ? 7 : 6;
    RunPropertySheet(d.sheet, definition, owner, DomainSheetDlgProc, 0);
}
