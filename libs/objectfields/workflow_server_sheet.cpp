// The workflow server sheet: its constants and hooks on the property sheet template, the general
// page with the note sections, the message-queuing page, the timing pages and the program-execution
// page, all served by one page procedure over one record buffer.
//
// Inheritable settings keep the value 10 in their mode byte while "Inherited" is checked. The boxes
// are hidden for a domain's own settings: a domain inherits from nothing.
#include "libs/objectfields/workflow_server_sheet.h"

#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/notes_pages.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/locale_date_formats.h"
#include "shared/calendar/notes_block.h"
#include "shared/calendar/settings_host.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"
#include "shared/notesxml/notes_xml.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// The number serves twice: as the kind in the sheet definition and as the owner kind that
// PrepareServerNotes puts into the notes block beside the record's key. Changing it for the sheet
// therefore also changes the owner under which the notes are requested.
constexpr int32_t kServerSheetKind = 38;
// Records are handled as flat 280-byte images. RunServerSheet copies exactly this many bytes in
// and, after a save, out again, so the caller's buffer must hold at least 280 bytes even though
// the highest offset named in srv_rec is 251.
constexpr int32_t kWfServerTable = 91, kServerRecordSize = 280;
constexpr int32_t kWfServerAdd = 1, kWfServerUpdate = 2;
constexpr uint8_t kInheritedMode = 10;
// Returned by a check that has already put up its own message box. Being nonzero, it still counts
// as a refusal, while RefuseServerPage does not take it for a catalog message number and show a
// second box.
constexpr int32_t kAlreadyShown = 25885;
constexpr int32_t kServerSections = 8;
// Owner id of a sheet opened on a server record itself. With it, saving writes the record and its
// notes to the repository; with another id the edits only go back to the caller's buffer.
constexpr int32_t kOwnerIsServer = -1;

namespace server_kind {
// These values are stored in the record's kind byte and are also added to 3020 to find the caption
// string, so program gives string 3023. Renumbering them would misread stored records and pick
// wrong captions.
constexpr int cleanup = 0, execution = 1, scheduling = 2, program = 3, user_program = 4;
}

namespace srv_rec {
// Byte offsets into the packed record. Many four-byte integers start at odd or otherwise unaligned
// offsets, such as the interval unit's neighbour at 66 or the note id at 19, so they must go
// through the bytes::load and store helpers. Text fields run right up to their neighbours: the
// context takes 36 bytes from 29 to 64 and the interval mode follows at 65; the queue takes 150 to
// 199 and the queue manager 200 to 249.
constexpr size_t key = 0, name = 4, name_bytes = 10, kind = 14, note = 19, instances_mode = 23, instances = 24,
                 control = 28, context = 29, context_bytes = 36, interval_mode = 65, interval = 66, interval_unit = 70,
                 start_mode = 71, start = 72, start_day = 73, start_time = 77, stop = 82, stop_day = 83, stop_time = 87,
                 time_bytes = 5, immediate = 92, navigation_mode = 93, navigation = 94, deletion_mode = 98,
                 deletion = 99, requests_mode = 103, requests = 104, notify_mode = 108, notify = 109,
                 notify_unit = 113, busy_mode = 120, busy = 121, busy_unit = 125, idle_mode = 126, idle = 127,
                 idle_unit = 131, implementation = 132, exe = 133, dll = 134, external = 135, dll_mode = 136,
                 dll_count = 137, tasking = 141, task_count = 142, user_support = 146, support_mode = 147,
                 platform = 148, queue = 150, queue_manager = 200, queue_bytes = 50, version = 250, format = 251;
}

namespace srvc {
// Control ids have to be unique within one page template, not across the sheet. The same page
// procedure serves each template, and PageOf tells them apart by ids, so an id that identifies a
// page must not be reused on another one.
constexpr int kName = 450, kInstances = 260, kInstancesLabel = 264, kInstancesInherited = 1112,
              kControlInherited = 1111, kControlNone = 2024, kControlWlm = 1044, kControlLabel = 111,
              kContext = 452, kContextLabel = 453, kControlFrame = 131, kSection = 2006, kNote = 2005,
              kVersion = 2001, kVersionLabel = 2002;
constexpr int kQueue = 1005, kQueueManager = 1006, kXml = 7788, kJms = 7799;
constexpr int kInterval = 458, kIntervalUnit = 1043, kIntervalInherited = 1113, kAutomatic = 2025, kManual = 2027,
              kSpecific = 2026, kModeInherited = 1114, kStartNone = 2031, kStartWeek = 2029, kStartDay = 2030,
              kStartDayNumber = 459, kStartTime = 465, kStartInherited = 1115, kStopNone = 2034, kStopWeek = 2032,
              kStopDay = 2033, kStopDayNumber = 461, kStopTime = 466, kStopInherited = 1116, kNotify = 462,
              kNotifyUnit = 1029, kNotifyInherited = 1120, kSuspension = 463, kSuspensionUnit = 1030,
              kSuspensionInherited = 1121, kThreshold = 460, kThresholdInherited = 1119, kImmediate = 1118,
              kImmediateInherited = 1117, kRequests = 464, kRequestsInherited = 1122, kThresholdLabel = 1021,
              kNotifyLabel = 1022, kSuspensionLabel = 1023, kRequestsLabel = 1024, kThresholdFrame = 135;
// kExternal has the value 1030, which kSuspensionUnit on the timing page also has. This works
// because the two controls sit on different templates; putting both on one page would make lookups
// by id ambiguous.
constexpr int kPlatform = 1056, kPlatformInherited = 1243, kAgent = 1054, kProgram = 1055, kSupportInherited = 1053,
              kNormal = 1052, kSafe = 1051, kModeSafeInherited = 1050, kExe = 1049, kDll = 1031, kExternal = 1030,
              kImplementationInherited = 1045;
}  // namespace srvc

// Which page a window is: by the controls its template carries.
enum class ServerPage { General, Queuing, Timing, Program };

// State shared by the hooks, the pages and RunServerSheet. The record is a working copy: showing a
// page reads it into controls, validating writes the controls back, and saving stores it or marks
// it changed. Note text takes a longer path, from the notes block into sections, from there into
// the edit box, and back through RebuildServerNotes into the block.
struct ServerSheetData {
    PropertySheetState sheet;
    std::vector<uint8_t> record = std::vector<uint8_t>(kServerRecordSize, 0);
    int32_t id = 0;
    int32_t changed = 0;
    int32_t kind = 0;
    int32_t page = 0;
    char caption[64] = {};
    int32_t lock0 = -1, lock1 = -1;
    std::array<std::string, kServerSections> sections;
    int32_t sectionShown = -1;  // -1 while no page with the note box has shown a section
};
// One static instance serves the whole sheet, because the dialog procedures and hooks receive no
// pointer to it. RunServerSheet resets it on entry, so a second sheet opened while one is running
// would overwrite the first one's state.
ServerSheetData& WfServers() {
    static ServerSheetData data;
    return data;
}

// The pointer is valid until the state is assigned anew, since that replaces the vector. The
// record is not resized while the sheet runs, so callers may keep the pointer for the length of a
// function.
uint8_t* ServerRecord() { return WfServers().record.data(); }
std::string ServerName() { return bytes::load_text(ServerRecord(), srv_rec::name, srv_rec::name_bytes); }
// The owner id -1 is tested first, so it is not used as a key into table 90. For other ids a zero
// flag marks a domain, whose Inherited boxes the set-up functions hide; a nonzero flag leaves them
// visible.
bool OwnerIsDomain() { return WfServers().id != kOwnerIsServer && GetTable90RecordFlag(WfServers().id) == 0; }

// The zero-filled buffer makes the result an empty string when the host writes nothing into it.
std::string ServerHostString(int32_t id) {
    char text[260] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}
// The buffer starts zeroed, so a control that does not exist on this page gives an empty string.
// Shared code relies on this, as a template may lack some of the controls it asks for.
std::string ServerItemText(HWND page, int id) {
    char text[260] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}
// A control missing from the page reads as unchecked. Validation depends on that, because one
// function reads several templates that carry different sets of boxes.
bool ServerChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void CheckServerItem(HWND page, int id, bool on) {
    SendDlgItemMessageA(page, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
// Ids that the current template does not carry are harmless here: GetDlgItem gives no window and
// ShowWindow then does nothing. Callers can therefore list the controls of several templates
// together.
void HideServerItems(HWND page, std::initializer_list<int> ids) {
    for (int id : ids) ShowWindow(GetDlgItem(page, id), SW_HIDE);
}
void EnableServerItem(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }
// The value is passed by address and formatted by the host as its type 1, so numbers appear in the
// host's format instead of plain printf digits. The timing page's day number is the exception and
// uses "%d".
void ShowServerNumber(HWND page, int id, int32_t value) {
    char text[64] = {};
    LibraryHost().RequestFormatTypedValue(1, &value, text, sizeof text);
    SetDlgItemTextA(page, id, text);
}
// The host trims in place, so the text is copied into a writable buffer first. The copy holds at
// most 511 characters and its terminator.
std::string ServerTrim(const std::string& text) {
    char work[512] = {};
    std::snprintf(work, sizeof work, "%s", text.c_str());
    LibraryHost().RequestTrimName(work, static_cast<int32_t>(std::strlen(work)));
    return work;
}
// An empty string counts as blank too, since no character other than a space is found in it. Tabs
// and other white space do not count as blank.
bool ServerBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Each test looks for a control that one kind of page carries: the queue name, the check interval
// or the platform list. Both timing templates contain the interval row and so give Timing. A
// template with none of the three counts as General, which covers both general templates; a new
// template without a test here would be treated as General too.
ServerPage PageOf(HWND page) {
    if (GetDlgItem(page, srvc::kQueue)) return ServerPage::Queuing;
    if (GetDlgItem(page, srvc::kInterval)) return ServerPage::Timing;
    if (GetDlgItem(page, srvc::kPlatform)) return ServerPage::Program;
    return ServerPage::General;
}

// A message number from a check: shown unless the page showed its own box.
int32_t RefuseServerPage(int32_t number, HWND page, int focus) {
    // Only numbers from 1 to 998 go to the catalog. The box is shown before the focus moves, so
    // that the field to correct has the focus once the user has closed the box.
    if (number != 0 && number < 999 && number != kAlreadyShown)
        LibraryHost().RequestShowCatalogError(WfServers().sheet.sheet, number, 0);
    if (focus) SetFocus(GetDlgItem(page, focus));
    // Zero is turned into 1, because callers return this result straight on as their own and a
    // refusal must not read as success.
    return number == 0 ? 1 : number;
}
// Like RefuseServerPage, but for text that is not in the message catalog. It returns kAlreadyShown
// so that the refusal is passed on without another message. A focus of 0 leaves the focus where it
// is, as SaveServerPage needs when the faulty field is on the other page.
int32_t RefuseServerWithBox(HWND page, const char* text, int focus) {
    ShowFieldsErrorBox(page, text, nullptr, MB_ICONERROR);
    if (focus) SetFocus(GetDlgItem(page, focus));
    return kAlreadyShown;
}

// ---- The hooks ----

// H1.
int32_t ServerStartCheck() {
    // Takes two locks on the server table and allocates the notes block before any page exists.
    // Returning 1 means the start failed. Each failing step gives back what the earlier ones took:
    // if the second lock is refused, the first is released, and if the allocation fails, both are
    // released.
    auto& d = WfServers();
    d.lock0 = LibraryHost().RequestLockRepoTable(kWfServerTable, 0);
    if (d.lock0 == -1) return 1;
    d.lock1 = LibraryHost().RequestLockRepoTable(kWfServerTable, 1);
    if (d.lock1 == -1) {
        LibraryHost().RequestReleaseRepoTable(d.lock0, kWfServerTable, 0);
        // Resetting the handle to -1 marks the lock as not held, which is what ServerFinish tests.
        // Without it a later call would release the same lock twice.
        d.lock0 = -1;
        return 1;
    }
    // The block is zero-filled, so its text handle starts out null and its length at 0.
    // PrepareServerNotes and CloseServerPage both test that handle before they use it.
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    if (!d.sheet.notes) {
        LibraryHost().RequestReleaseRepoTable(d.lock1, kWfServerTable, 1);
        LibraryHost().RequestReleaseRepoTable(d.lock0, kWfServerTable, 0);
        d.lock0 = d.lock1 = -1;
        return 1;
    }
    return 0;
}

// H4.
int32_t ServerFinish() {
    // Releases the locks in the reverse of the order in which ServerStartCheck took them, and
    // skips any marked -1. Since both are set to -1 afterwards, a repeated call does nothing.
    auto& d = WfServers();
    if (d.lock1 != -1) LibraryHost().RequestReleaseRepoTable(d.lock1, kWfServerTable, 1);
    if (d.lock0 != -1) LibraryHost().RequestReleaseRepoTable(d.lock0, kWfServerTable, 0);
    d.lock0 = d.lock1 = -1;
    return 0;
}

// Declared ahead of its definition because MakeServerPages hands it to the template for each page
// it creates.
INT_PTR TabNorvikServDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// H2.
void MakeServerPages(HWND sheet, LPARAM) {
    // The template names used here must be the ones RegisterServerPageTemplates registers. The
    // last argument is the page index, which comes back as lParam in WM_INITDIALOG and is kept in
    // the state by OpenServerPage.
    auto& d = WfServers();
    d.sheet.sheet = sheet;
    const int32_t kind = d.kind;
    // A server's own record gets the general page with the name, version and note sections. A
    // second page exists just for program servers (execution settings) and user programs (message
    // queuing). For the remaining kinds the page count is cut to 1, overriding the 2 in the sheet
    // definition.
    if (d.id == kOwnerIsServer) {
        CreatePropertySheetPage(d.sheet, 0, "TABNorvikSERVGENDOC", TabNorvikServDlgProc, 0);
        if (kind == server_kind::program) CreatePropertySheetPage(d.sheet, 1, "TABNorvikSERVPEA", TabNorvikServDlgProc, 1);
        else if (kind == server_kind::user_program)
            CreatePropertySheetPage(d.sheet, 1, "TABNorvikSERVPrexil", TabNorvikServDlgProc, 1);
        else d.sheet.pageCount = 1;
        return;
    }
    // For another owner the general page is the one with instances and external control, without
    // note controls. The second page is chosen by kind: a program server gets the execution
    // settings, an execution server the short timing template, and cleanup and scheduling servers
    // the full timing template.
    CreatePropertySheetPage(d.sheet, 0, "TABNorvikSERVGEN", TabNorvikServDlgProc, 0);
    const char* second = kind == server_kind::program     ? "TABNorvikSERVPEA"
                         : kind == server_kind::execution ? "TABNorvikSERVEXECTIME"
                                                          : "TABNorvikSERVTIME";
    CreatePropertySheetPage(d.sheet, 1, second, TabNorvikServDlgProc, 1);
}

// H3.
void LabelServerTabs(HWND sheet) {
    // Titles the second tab, index 1. The choice has to stay in step with the page that
    // MakeServerPages creates at that index for the same kind.
    const int32_t kind = WfServers().kind;
    SetPropertySheetTabText(sheet, 1, kind == server_kind::program        ? "Program Execution Server"
                                      : kind == server_kind::user_program ? "Message Queuing"
                                                                          : "Times");
}

// ---- Note sections ----

std::string ServerBlockString(HGLOBAL handle) {
    // Returns a copy, so the memory is unlocked again before the caller uses the text. A null
    // handle or a failed lock gives an empty string, which callers treat as no text.
    if (!handle) return {};
    const char* text = static_cast<const char*>(GlobalLock(handle));
    if (!text) return {};
    // GlobalSize bounds the search for the terminator, so a block without a zero byte is read to
    // its end and not beyond it.
    std::string out(text, strnlen(text, GlobalSize(handle)));
    GlobalUnlock(handle);
    return out;
}
// Writes text into a global block, resizing the one in *handle or allocating a new one when it is
// null. The extra bytes stay zero: with extra 1, a 5-character text gets 6 bytes and so keeps its
// terminator. GlobalReAlloc may move the block, so callers must go on with the handle written back
// and not with a copy they took earlier.
bool PutServerBlockText(HGLOBAL* handle, const std::string& text, size_t extra) {
    const size_t size = text.size() + extra;
    HGLOBAL h = *handle ? GlobalReAlloc(*handle, size, GMEM_MOVEABLE | GMEM_ZEROINIT)
                        : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h) return false;
    auto* to = static_cast<char*>(GlobalLock(h));
    if (!to) return false;
    // The zero-fill flag clears only bytes that are new in a grown block. Clearing the whole block
    // also removes leftovers of a previous text, so the extra bytes are zero in each case.
    std::memset(to, 0, size);
    std::memcpy(to, text.data(), text.size());
    GlobalUnlock(h);
    *handle = h;
    return true;
}

// Step 8.
void PrepareServerNotes() {
    // Ties the notes block to the record being edited. The ids come from the record buffer, so the
    // record must have been copied in before. For a new server both the key and possibly the note
    // id are still 0; SaveServerPage later copies the block's text id back into the record.
    auto& d = WfServers();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // Whatever the block held is released before the ids are replaced, so that text from an
    // earlier owner is not taken for this record's notes.
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::name, std::string());
    b.set(notes_block::kind_label, std::string("norvikserv"));
    b.set(notes_block::text_id, bytes::load_i32(ServerRecord(), srv_rec::note));
    b.set(notes_block::owner_kind, kServerSheetKind);
    b.set(notes_block::owner_key, bytes::load_i32(ServerRecord(), srv_rec::key));
    // The notes are requested only while the block has no text, and only after the fields above
    // are filled in, since they say whose notes are wanted.
    if (!b.get(notes_block::text)) LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

// Returns the section number kept as the entry's item data, not its position in the list. The two
// differ: the list holds two entries, and the second, at position 1, stands for section 7. With no
// selection the result is -1, which callers must test before using it as an index.
int32_t SectionOfEntry(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, srvc::kSection, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return -1;
    return static_cast<int32_t>(SendDlgItemMessageA(page, srvc::kSection, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Step 9: the block's notes split into the eight sections.
void LoadServerSections() {
    // The sections are emptied first, so a failed lock or a block without text leaves eight empty
    // strings and no text from before. All eight are split out although the list offers just two,
    // because RebuildServerNotes has to join the others back in unchanged.
    auto& d = WfServers();
    for (auto& s : d.sections) s.clear();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    const std::string whole = ServerBlockString(HostBlock(block, notes_block::size).get(notes_block::text));
    // Unlocking is possible this early because whole is a separate copy of the text.
    GlobalUnlock(d.sheet.notes);
    if (whole.empty()) return;
    for (int32_t i = 0; i < kServerSections; ++i) d.sections[static_cast<size_t>(i)] = ExtractNoteSection(whole, i);
}

// Moves the edit box's text into the section that sectionShown names. It must run before
// sectionShown changes and before RebuildServerNotes, or the user's last typing would be missing
// from the result.
void StoreShownSection(HWND page) {
    auto& d = WfServers();
    // Both tests are needed. On a page without the section list the list messages return 0, which
    // makes section 0 the shown one, and without the test for the note box an empty text would
    // then replace that section.
    if (d.sectionShown < 0 || !GetDlgItem(page, srvc::kNote)) return;
    const std::string text = ServerTrim(ServerItemText(page, srvc::kNote));
    // The trimmed text is written back so that the box and the stored section agree.
    SetDlgItemTextA(page, srvc::kNote, text.c_str());
    d.sections[static_cast<size_t>(d.sectionShown)] = text;
}

// Makes the list's current entry the shown section and fills the box from it. It does not keep
// what the box held before, so a caller that changes the section calls StoreShownSection first.
void ShowChosenSection(HWND page) {
    auto& d = WfServers();
    d.sectionShown = SectionOfEntry(page);
    SetDlgItemTextA(page, srvc::kNote, d.sectionShown < 0 ? "" : d.sections[static_cast<size_t>(d.sectionShown)].c_str());
}

// Step 9: the sections joined into the block's text, made valid notes XML.
void RebuildServerNotes() {
    // Wraps each non-empty section on its own and joins the results in section order, then
    // replaces the block's text. LoadServerSections can later split that text again when the
    // general page is shown.
    auto& d = WfServers();
    std::string joined;
    for (int32_t i = 0; i < kServerSections; ++i) {
        const std::string& text = d.sections[static_cast<size_t>(i)];
        if (text.empty()) continue;
        HGLOBAL copy = 0;
        // Each section gets a temporary block because the wrapping works on a global handle, which
        // it receives by address. The handle is therefore read and freed through copy after the
        // call, not through a value saved before it.
        if (!PutServerBlockText(&copy, text, 1)) continue;
        // The wrapping numbers the sections differently from the array: index 0 is the general
        // section with its own constant, and indexes 1 to 7 become 0 to 6. The documentation
        // entry, index 7, is thus wrapped as 6.
        LibraryHost().RequestWrapNoteText(&copy, i == 0 ? kGeneralNoteSection : i - 1);
        joined += ServerBlockString(copy);
        GlobalFree(copy);
    }
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    HGLOBAL text = b.get(notes_block::text);
    if (joined.empty()) {
        b.set(notes_block::length, 0);
    } else if (PutServerBlockText(&text, joined, 1)) {
        // EnsureNotesXml gets the handle by address, so the handle is stored and the length
        // measured only after it returns. The length counts the characters up to the terminator.
        EnsureNotesXml(&text);
        b.set(notes_block::text, text);
        b.set(notes_block::length, static_cast<int32_t>(ServerBlockString(text).size()));
    }
    GlobalUnlock(d.sheet.notes);
}

// ---- The general page ----

void SetUpServerGeneral(HWND page) {
    // Adapts the general page to the server's kind before any values are shown. It has to run
    // first, since it fills the version list from which ShowServerGeneral selects an entry.
    auto& d = WfServers();
    if (d.kind == server_kind::cleanup || d.kind == server_kind::scheduling) {
        HideServerItems(page, {srvc::kInstances, srvc::kInstancesLabel, srvc::kInstancesInherited,
                               srvc::kControlInherited, srvc::kControlNone, srvc::kControlWlm, srvc::kControlLabel,
                               srvc::kContext, srvc::kContextLabel, srvc::kControlFrame});
    } else if ((d.kind == server_kind::execution || d.kind == server_kind::program) && OwnerIsDomain()) {
        // Execution and program servers keep the instance and control fields, but under a domain
        // the two Inherited boxes go, because there is nothing above it to inherit from.
        HideServerItems(page, {srvc::kInstancesInherited, srvc::kControlInherited});
    }
    HWND version = GetDlgItem(page, srvc::kVersion);
    // The version number is kept as item data, so validation can read it without knowing the
    // list's order. Version 5 uses string 3005 and version 9 string 3009. Version 6 is selected
    // first and stays selected when the record holds no version from 5 to 9.
    for (int32_t v = 5; v <= 9; ++v) {
        const LRESULT at = SendMessageA(version, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ServerHostString(3000 + v).c_str()));
        SendMessageA(version, CB_SETITEMDATA, static_cast<WPARAM>(at), v);
        if (v == 6) SendMessageA(version, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    const bool versioned = d.kind == server_kind::user_program;
    // Visibility also carries meaning later: ValidateServerGeneral stores a version only if this
    // list is visible, so for other kinds the record's version byte stays as it was.
    ShowWindow(version, versioned ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, srvc::kVersionLabel), versioned ? SW_SHOW : SW_HIDE);
    // The name can be typed only for user programs, matching ValidateServerGeneral, which checks
    // and stores a name for that kind alone.
    EnableServerItem(page, srvc::kName, versioned);
}

void ApplyGeneralRules(HWND page) {
    // The count given to each helper must match the length of its array. The rule for the context
    // field comes last, because it depends on None as well as on Inherited and so has to settle
    // the state that the group rule before it left.
    CheckPair instances[] = {{srvc::kInstances, 0}};
    DisableGroupWhenChecked(page, srvc::kInstancesInherited, 1, -1, instances);
    CheckPair control[] = {{srvc::kControlNone, 0}, {srvc::kControlWlm, 0}, {srvc::kContext, 0}};
    DisableGroupWhenChecked(page, srvc::kControlInherited, 3, -1, control);
    CheckPair context[] = {{srvc::kControlNone, 0}, {srvc::kControlInherited, 0}};
    EnableByCheckStates(page, srvc::kContext, 2, context);
}

// Step 4.
void ShowServerGeneral(HWND page) {
    const uint8_t* r = ServerRecord();
    auto& d = WfServers();
    SetDlgItemTextA(page, srvc::kName, ServerName().c_str());
    if (d.kind == server_kind::execution || d.kind == server_kind::program) {
        // While the count is inherited, its number field stays empty and the stored number is not
        // shown. Validation follows the same split: mode 10 is stored with a count of 0.
        if (r[srv_rec::instances_mode] == kInheritedMode) CheckServerItem(page, srvc::kInstancesInherited, true);
        else ShowServerNumber(page, srvc::kInstances, bytes::load_i32(r, srv_rec::instances));
        const uint8_t control = r[srv_rec::control];
        CheckServerItem(page, srvc::kControlInherited, control == kInheritedMode);
        CheckServerItem(page, srvc::kControlNone, control == 0);
        CheckServerItem(page, srvc::kControlWlm, control == 1);
        // The context belongs to control value 1 alone, so for None or Inherited the field is left
        // empty.
        if (control == 1)
            SetDlgItemTextA(page, srvc::kContext, bytes::load_text(r, srv_rec::context, srv_rec::context_bytes).c_str());
    }
    SendDlgItemMessageA(page, srvc::kSection, CB_SETCURSEL, 0, 0);
    const std::string version = ServerHostString(3000 + r[srv_rec::version]);
    // The range test keeps a version outside the list from being looked up. A record with version
    // 0 keeps the default entry 6, and if the list is visible, validation then stores 6.
    if (r[srv_rec::version] >= 5 && r[srv_rec::version] <= 9)
        SendDlgItemMessageA(page, srvc::kVersion, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(version.c_str()));
    // This follows the selection of the first entry above, because the shown section is taken from
    // the list. The rules come after it, once all check boxes have their state.
    ShowChosenSection(page);
    ApplyGeneralRules(page);
}

// Step 5.
int32_t ValidateServerGeneral(HWND page) {
    // Reads the page into the record and returns 0, or a nonzero number once a field is refused.
    // Fields are written as they pass, so a refusal may leave the earlier ones already changed in
    // the working record. The caller's record is not touched by that, as it is overwritten only
    // after a save.
    auto& d = WfServers();
    uint8_t* r = ServerRecord();
    if (d.kind == server_kind::user_program) {
        std::memset(r + srv_rec::name, 0, srv_rec::name_bytes);
        // A nonzero result is passed on as already shown, so no second message follows.
        if (_Validate_Platform_Attributes(page, srvc::kName, 0, 1, 1) != 0) return kAlreadyShown;
        const std::string typed = ServerItemText(page, srvc::kName).substr(0, 50);
        const std::string name = ServerTrim(typed);
        // The field has 10 bytes, so 9 characters are the longest name that leaves room for the
        // terminator. An empty name is refused as well, with the same message.
        if (name.empty() || name.size() > 9) return RefuseServerPage(2, page, srvc::kName);
        // The name is padded with zeros to the full 10 bytes, since the search is given the whole
        // field and not just the typed characters.
        char stored[srv_rec::name_bytes] = {};
        std::memcpy(stored, name.data(), name.size());
        const FoundHostRecords found = FindHostRecords(kWfServerTable, 1, stored, sizeof stored);
        for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
            const uint8_t* other = found.record(i);
            // A duplicate is another record of the same kind with the same name. Comparing keys
            // leaves out the record being edited, so saving it under its own name is allowed. A
            // new record has key 0, so a stored server of this kind with a different key makes the
            // name count as taken. Servers of different kinds may share a name.
            if (other[srv_rec::kind] == d.kind &&
                bytes::load_i32(other, srv_rec::key) != bytes::load_i32(r, srv_rec::key))
                return RefuseServerPage(4, page, srvc::kName);
        }
        std::memcpy(r + srv_rec::name, stored, sizeof stored);
    }
    if (d.kind == server_kind::execution || d.kind == server_kind::program) {
        // Count and mode are reset first, so an empty field means 0 instances and not inherited. A
        // typed count such as 12 gives mode 0 and 12; with Inherited checked the mode is 10 and
        // the count 0, whatever the field holds.
        bytes::store_i32(r, srv_rec::instances, 0);
        r[srv_rec::instances_mode] = 0;
        if (ServerChecked(page, srvc::kInstancesInherited)) {
            r[srv_rec::instances_mode] = kInheritedMode;
        } else if (const std::string typed = ServerItemText(page, srvc::kInstances); !typed.empty()) {
            const std::string number = ServerTrim(typed).substr(0, 5);
            double value = 0;
            // The parser's status is tested before the value, as the value means nothing after a
            // failed parse. The bounds include both ends, so 0 and 99 pass and 100 is refused.
            if (LibraryHost().RequestParseNumberField(number.c_str(), &value, 0) != 0 || value > 99 || value < 0)
                return RefuseServerWithBox(page, "The number of initial server instances must be integer and should not exceed 99",
                                           srvc::kInstances);
            bytes::store_i32(r, srv_rec::instances, static_cast<int32_t>(value));
        }
        // The box for inheriting is tested before WLM, so it wins if both are checked. With
        // neither checked the value stays 0, which stands for None.
        r[srv_rec::control] = 0;
        if (ServerChecked(page, srvc::kControlInherited)) {
            r[srv_rec::control] = kInheritedMode;
        } else if (ServerChecked(page, srvc::kControlWlm)) {
            r[srv_rec::control] = 1;
            const std::string context = ServerItemText(page, srvc::kContext);
            if (!context.empty()) {
                // The context is checked as typed, without trimming or changing case, so a leading
                // space or a small letter is refused.
                if (!IsValidWlmContext(context.c_str())) return RefuseServerPage(2, page, srvc::kContext);
                bytes::store_text(r, srv_rec::context, srv_rec::context_bytes, context);
            }
        }
    }
    if (IsWindowVisible(GetDlgItem(page, srvc::kVersion))) {
        const LRESULT at = SendDlgItemMessageA(page, srvc::kVersion, CB_GETCURSEL, 0, 0);
        // With no entry selected the version becomes 0, since CB_ERR has no item data to read.
        // Otherwise the item data, 5 to 9, fits the single byte.
        r[srv_rec::version] = at == CB_ERR ? 0
                                           : static_cast<uint8_t>(SendDlgItemMessageA(page, srvc::kVersion, CB_GETITEMDATA,
                                                                                      static_cast<WPARAM>(at), 0));
    }
    // The order matters: the visible text must be in its section before the sections are joined.
    // This comes after the checks, so a refused page leaves the notes block as it was.
    StoreShownSection(page);
    RebuildServerNotes();
    return 0;
}

// ---- The message-queuing page ----

void ShowServerQueuing(HWND page) {
    // The format byte is treated as a yes or no: 0 shows XML and any other value shows JMS, so
    // exactly one of the two buttons is checked. Validation writes back 0 or 1.
    const uint8_t* r = ServerRecord();
    SetDlgItemTextA(page, srvc::kName, ServerName().c_str());
    SetDlgItemTextA(page, srvc::kQueue, bytes::load_text(r, srv_rec::queue, srv_rec::queue_bytes).c_str());
    SetDlgItemTextA(page, srvc::kQueueManager, bytes::load_text(r, srv_rec::queue_manager, srv_rec::queue_bytes).c_str());
    CheckServerItem(page, srvc::kXml, r[srv_rec::format] == 0);
    CheckServerItem(page, srvc::kJms, r[srv_rec::format] != 0);
}

// One queue field: a non-blank name must be valid and is stored.
int32_t StoreQueueField(HWND page, int id, size_t offset, const char* refusal) {
    // A blank field returns success and leaves the record's field alone. What blank means is
    // decided by the caller: ValidateServerQueuing refuses it for the queue and clears the
    // record's field for the manager.
    const std::string text = ServerItemText(page, id);
    if (ServerBlank(text)) return 0;
    if (!IsValidQueueName(text.c_str())) return RefuseServerWithBox(page, refusal, id);
    bytes::store_text(ServerRecord(), offset, srv_rec::queue_bytes, text);
    return 0;
}

// Step 6.
int32_t ValidateServerQueuing(HWND page) {
    uint8_t* r = ServerRecord();
    // The queue name is required, so blank is refused here before StoreQueueField could accept it.
    // The queue manager is optional, and its 50 bytes are zeroed because StoreQueueField would
    // otherwise leave the old name in place.
    if (ServerBlank(ServerItemText(page, srvc::kQueue))) return RefuseServerPage(91, page, srvc::kQueue);
    if (const int32_t n = StoreQueueField(page, srvc::kQueue, srv_rec::queue, "Invalid Queue Name")) return n;
    if (ServerBlank(ServerItemText(page, srvc::kQueueManager))) std::memset(r + srv_rec::queue_manager, 0, srv_rec::queue_bytes);
    else if (const int32_t n = StoreQueueField(page, srvc::kQueueManager, srv_rec::queue_manager, "Invalid Queue Manager Name"))
        return n;
    r[srv_rec::format] = ServerChecked(page, srvc::kJms) ? 1 : 0;
    return 0;
}

// ---- The timing page ----

void FillServerUnits(HWND page, int id) {
    // Execution servers use a template that has only the interval's unit list, so the other ids
    // give no window here and are passed over.
    HWND box = GetDlgItem(page, id);
    if (!box) return;
    // The list is emptied before filling, so repeated calls do not add entries twice. The position
    // of an entry, 0 to 4, is the unit value in the record, which is why the strings 539 to 543
    // must be added in this order.
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (int32_t u = 0; u < 5; ++u)
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ServerHostString(539 + u).c_str()));
}

// T1.
void SetUpServerTiming(HWND page) {
    // Prepares the timing page before ShowServerTiming fills it: hides what the kind or owner has
    // no use for, renames shared labels and fills the unit lists. The lists must be full by then,
    // because showing a duration selects a unit by its position.
    const int32_t kind = WfServers().kind;
    // The None buttons are hidden for each kind, so the user chooses between a weekly and a daily
    // schedule. ShowServerSchedule accordingly shows a stored 0 as daily.
    HideServerItems(page, {srvc::kStartNone, srvc::kStopNone});
    if (OwnerIsDomain())
        HideServerItems(page, {srvc::kIntervalInherited, srvc::kModeInherited, srvc::kStartInherited, srvc::kStopInherited,
                               srvc::kImmediateInherited, srvc::kThresholdInherited, srvc::kNotifyInherited,
                               srvc::kSuspensionInherited, srvc::kRequestsInherited});
    if (kind == server_kind::cleanup) {
        HideServerItems(page, {srvc::kThreshold, srvc::kThresholdInherited, srvc::kThresholdLabel, srvc::kRequestsLabel,
                               srvc::kRequests, srvc::kRequestsInherited, srvc::kImmediate, srvc::kImmediateInherited,
                               srvc::kThresholdFrame});
        // The notification and suspension rows are reused for cleanup servers' busy and idle
        // times. The labels change here, and ShowServerTiming and ValidateServerTiming switch
        // these controls to the busy and idle offsets for the same kind.
        SetDlgItemTextA(page, srvc::kNotifyLabel, "Cleanup Busy time");
        SetDlgItemTextA(page, srvc::kSuspensionLabel, "Cleanup Idle time");
    } else if (kind == server_kind::scheduling) {
        HideServerItems(page, {srvc::kImmediate, srvc::kImmediateInherited, srvc::kSuspension, srvc::kSuspensionInherited,
                               srvc::kSuspensionUnit, srvc::kSuspensionLabel});
        SetDlgItemTextA(page, srvc::kThresholdLabel, "Deletion Notification Threshold");
    }
    for (int id : {srvc::kNotifyUnit, srvc::kSuspensionUnit, srvc::kIntervalUnit}) FillServerUnits(page, id);
}

void ShowServerDuration(HWND page, int inherited, int value, int unit, const uint8_t* r, size_t mode, size_t amount,
                        size_t unitAt) {
    // Any nonzero mode is shown as inherited here, while the schedules test for 10 exactly. When
    // the page is read back, a checked box is stored as 10.
    CheckServerItem(page, inherited, r[mode] != 0);
    SendDlgItemMessageA(page, unit, CB_SETCURSEL, r[unitAt], 0);
    ShowServerNumber(page, value, bytes::load_i32(r, amount));
}

// Shows one schedule, start or stop, from its three fields. The schedule byte is 10 for inherited,
// 2 for weekly, and the remaining values appear as daily. A stored 0 therefore shows as Every Day,
// and reading the page back turns it into 1.
void ShowServerSchedule(HWND page, int inherited, int week, int day, int dayNumber, int time, const uint8_t* r,
                        size_t schedule, size_t dayAt, size_t timeAt) {
    CheckServerItem(page, inherited, r[schedule] == kInheritedMode);
    CheckServerItem(page, week, r[schedule] == 2);
    CheckServerItem(page, day, r[schedule] != kInheritedMode && r[schedule] != 2);
    char number[16] = {};
    std::snprintf(number, sizeof number, "%d", bytes::load_i32(r, dayAt));
    SetDlgItemTextA(page, dayNumber, number);
    const std::string stored = bytes::load_text(r, timeAt, srv_rec::time_bytes);
    char shown[64] = {};
    // An empty time is not sent to the formatter, so the field stays blank instead of showing some
    // formatted default.
    if (!stored.empty()) FormatValueViaHost(5, stored.c_str(), shown, sizeof shown);
    SetDlgItemTextA(page, time, shown);
}

void ApplyScheduleRules(HWND page, int inherited, int week, int day, int dayNumber, int time) {
    // The group rule covers the four controls, then the narrower rules settle the two edits: the
    // day number depends on both Inherited and Every Day, the time on Inherited alone. Running the
    // narrower rules first would let the group rule undo them.
    CheckPair group[] = {{time, 0}, {week, 0}, {day, 0}, {dayNumber, 0}};
    DisableGroupWhenChecked(page, inherited, 4, -1, group);
    CheckPair dayRule[] = {{inherited, 0}, {day, 0}};
    EnableByCheckStates(page, dayNumber, 2, dayRule);
    CheckPair timeRule[] = {{inherited, 0}};
    EnableByCheckStates(page, time, 1, timeRule);
}

// T3; `clicked` lets the start mode fall back to "Automatic".
void ApplyTimingRules(HWND page, bool clicked) {
    // Works from the check boxes alone, so it can run after the page is filled and after each
    // click. Ids missing from the template give no window, which lets execution servers with their
    // short page go through the same code.
    const int32_t kind = WfServers().kind;
    CheckPair interval[] = {{srvc::kInterval, 0}, {srvc::kIntervalUnit, 0}};
    DisableGroupWhenChecked(page, srvc::kIntervalInherited, 2, -1, interval);
    CheckPair immediate[] = {{srvc::kImmediate, 0}};
    DisableGroupWhenChecked(page, srvc::kImmediateInherited, 1, -1, immediate);
    CheckPair mode[] = {{srvc::kAutomatic, 1}, {srvc::kSpecific, 1}, {srvc::kManual, 1}};
    // Index 0 is the Automatic button, the fallback after a click. When the page is first shown,
    // -1 is passed instead, so that merely opening it does not change what was loaded from the
    // record.
    DisableGroupWhenChecked(page, srvc::kModeInherited, 3, clicked ? 0 : -1, mode);
    ApplyScheduleRules(page, srvc::kStartInherited, srvc::kStartWeek, srvc::kStartDay, srvc::kStartDayNumber, srvc::kStartTime);
    ApplyScheduleRules(page, srvc::kStopInherited, srvc::kStopWeek, srvc::kStopDay, srvc::kStopDayNumber, srvc::kStopTime);
    if (kind == server_kind::cleanup || kind == server_kind::scheduling) {
        CheckPair notify[] = {{srvc::kNotify, 0}, {srvc::kNotifyUnit, 0}};
        DisableGroupWhenChecked(page, srvc::kNotifyInherited, 2, -1, notify);
        CheckPair suspension[] = {{srvc::kSuspension, 0}, {srvc::kSuspensionUnit, 0}};
        DisableGroupWhenChecked(page, srvc::kSuspensionInherited, 2, -1, suspension);
        const bool specific = ServerChecked(page, srvc::kSpecific);
        // Start and stop schedules matter only in the Specific start mode. This has to follow the
        // ApplyScheduleRules calls, which may have enabled some of these controls. For Specific,
        // only the two Inherited boxes need enabling, since those calls have already set the
        // fields below them.
        if (!specific) {
            for (int id : {srvc::kStartInherited, srvc::kStartWeek, srvc::kStartDay, srvc::kStartDayNumber, srvc::kStartTime,
                           srvc::kStopInherited, srvc::kStopWeek, srvc::kStopDay, srvc::kStopDayNumber, srvc::kStopTime})
                EnableServerItem(page, id, false);
        } else {
            EnableServerItem(page, srvc::kStartInherited, true);
            EnableServerItem(page, srvc::kStopInherited, true);
        }
    }
    if (kind == server_kind::execution || kind == server_kind::scheduling) {
        CheckPair threshold[] = {{srvc::kThreshold, 0}};
        DisableGroupWhenChecked(page, srvc::kThresholdInherited, 1, -1, threshold);
        CheckPair requests[] = {{srvc::kRequests, 0}};
        DisableGroupWhenChecked(page, srvc::kRequestsInherited, 1, -1, requests);
    }
}

// T2.
void ShowServerTiming(HWND page) {
    // Fills the page from the record and applies the rules last, when the boxes they depend on are
    // set. The name is shown but not read back by this page.
    const uint8_t* r = ServerRecord();
    const int32_t kind = WfServers().kind;
    SetDlgItemTextA(page, srvc::kName, ServerName().c_str());
    ShowServerDuration(page, srvc::kIntervalInherited, srvc::kInterval, srvc::kIntervalUnit, r, srv_rec::interval_mode,
                       srv_rec::interval, srv_rec::interval_unit);
    const uint8_t mode = r[srv_rec::start_mode];
    CheckServerItem(page, srvc::kModeInherited, mode == kInheritedMode);
    CheckServerItem(page, srvc::kAutomatic, mode == 0);
    CheckServerItem(page, srvc::kSpecific, mode == 1);
    // Manual is the catch-all: validation writes it as 2, but any value other than 0, 1 and 10 is
    // shown as Manual too, so one of the four controls is checked whatever the byte holds.
    CheckServerItem(page, srvc::kManual, mode != 0 && mode != 1 && mode != kInheritedMode);
    ShowServerSchedule(page, srvc::kStartInherited, srvc::kStartWeek, srvc::kStartDay, srvc::kStartDayNumber,
                       srvc::kStartTime, r, srv_rec::start, srv_rec::start_day, srv_rec::start_time);
    ShowServerSchedule(page, srvc::kStopInherited, srvc::kStopWeek, srvc::kStopDay, srvc::kStopDayNumber, srvc::kStopTime, r,
                       srv_rec::stop, srv_rec::stop_day, srv_rec::stop_time);
    if (kind == server_kind::cleanup) {
        // The same two rows are bound to other record fields by kind: busy and idle times for
        // cleanup, the notification interval for scheduling. The offsets here must match those in
        // ValidateServerTiming, or a value would be shown from one field and saved to another.
        ShowServerDuration(page, srvc::kNotifyInherited, srvc::kNotify, srvc::kNotifyUnit, r, srv_rec::busy_mode, srv_rec::busy,
                           srv_rec::busy_unit);
        ShowServerDuration(page, srvc::kSuspensionInherited, srvc::kSuspension, srvc::kSuspensionUnit, r, srv_rec::idle_mode,
                           srv_rec::idle, srv_rec::idle_unit);
    } else if (kind == server_kind::scheduling) {
        ShowServerDuration(page, srvc::kNotifyInherited, srvc::kNotify, srvc::kNotifyUnit, r, srv_rec::notify_mode,
                           srv_rec::notify, srv_rec::notify_unit);
        CheckServerItem(page, srvc::kThresholdInherited, r[srv_rec::deletion_mode] != 0);
        ShowServerNumber(page, srvc::kThreshold, bytes::load_i32(r, srv_rec::deletion));
        CheckServerItem(page, srvc::kRequestsInherited, r[srv_rec::requests_mode] != 0);
        ShowServerNumber(page, srvc::kRequests, bytes::load_i32(r, srv_rec::requests));
    } else if (kind == server_kind::execution) {
        // The threshold row stands for the navigation threshold here and for the deletion
        // threshold in the scheduling branch above.
        CheckServerItem(page, srvc::kThresholdInherited, r[srv_rec::navigation_mode] != 0);
        ShowServerNumber(page, srvc::kThreshold, bytes::load_i32(r, srv_rec::navigation));
        CheckServerItem(page, srvc::kImmediate, false);
        CheckServerItem(page, srvc::kImmediateInherited, r[srv_rec::immediate] == kInheritedMode);
        CheckServerItem(page, srvc::kImmediate, r[srv_rec::immediate] == 1);
    }
    ApplyTimingRules(page, false);
}

// A duration: mode 10 while inherited, else the whole amount and the unit from the controls.
int32_t ReadServerDuration(HWND page, int inherited, int value, int unit, size_t mode, size_t amount, size_t unitAt) {
    // The three fields are cleared first, so an inherited duration is stored as mode 10 with
    // amount 0 and unit 0, and no old amount stays behind it.
    uint8_t* r = ServerRecord();
    r[mode] = 0;
    bytes::store_i32(r, amount, 0);
    r[unitAt] = 0;
    if (ServerChecked(page, inherited)) {
        r[mode] = kInheritedMode;
        return 0;
    }
    uint8_t read[8] = {};
    if (const int32_t n = LibraryHost().RequestReadDurationControls(page, value, unit, read); n != 0)
        return RefuseServerPage(n, page, value);
    // The host fills an 8-byte result: a float amount in the first four bytes and the unit in byte
    // 4. The cast drops any fraction, so 15.0 is stored as 15.
    bytes::store_i32(r, amount, static_cast<int32_t>(bytes::load_f32(read, 0)));
    r[unitAt] = read[4];
    return 0;
}

// T4 steps 4 and 5.
int32_t ReadServerSchedule(HWND page, int inherited, int week, int day, int dayNumber, int time, size_t schedule,
                           size_t dayAt, size_t timeAt) {
    // The three fields are cleared before the page is read, so whatever is not entered ends up
    // zero. An inherited schedule keeps just the 10 in its schedule byte. The execution template
    // has no schedule controls, so there the boxes read as unchecked and the fields end as zeros.
    uint8_t* r = ServerRecord();
    r[schedule] = 0;
    bytes::store_i32(r, dayAt, 0);
    std::memset(r + timeAt, 0, srv_rec::time_bytes);
    if (ServerChecked(page, inherited)) {
        r[schedule] = kInheritedMode;
        return 0;
    }
    if (ServerChecked(page, week)) {
        r[schedule] = 2;
        const std::string typed = ServerTrim(ServerItemText(page, dayNumber));
        // A weekly schedule without a day number is accepted and keeps day 0. For a daily schedule
        // the number is not read at all, so the day stays 0 there as well.
        if (!typed.empty()) {
            double value = 0;
            if (LibraryHost().RequestParseCurrencyAmount(typed.c_str(), &value, 0, 0) != 0)
                return RefuseServerPage(744, page, dayNumber);
            // The fraction is cut off before the range test, so the test and the stored number
            // agree. Days run from 0 to 6, so 6 is accepted and 7 is refused with message 744.
            const double whole = std::trunc(value);
            if (whole < 0 || whole > 6) return RefuseServerPage(744, page, dayNumber);
            bytes::store_i32(r, dayAt, static_cast<int32_t>(whole));
        }
    } else if (ServerChecked(page, day)) {
        r[schedule] = 1;
    }
    // The time is read for weekly and daily schedules alike, and an empty field leaves the stored
    // time empty.
    const std::string typed = ServerTrim(ServerItemText(page, time));
    if (!typed.empty()) {
        char picture[64] = {};
        // The picture comes from the host's settings, so the time is parsed in the format the user
        // has configured and not in a fixed one.
        GetTimeFormatPicture(QueryHostSetting(18381), static_cast<char>(QueryHostSetting(18383)), picture);
        SYSTEMTIME read{};
        if (ParseTimeText(typed.c_str(), &read, picture) <= 0 || IsInvalidDateTime(read, 1) != 0)
            return RefuseServerPage(744, page, time);
        char digits[8] = {};
        // The stored form is four digits without a separator, so 9:05 becomes "0905" and with its
        // terminator fills the 5-byte field exactly. The remainders keep each part to two digits.
        // Seconds are dropped.
        std::snprintf(digits, sizeof digits, "%02d%02d", read.wHour % 100, read.wMinute % 100);
        bytes::store_text(r, timeAt, srv_rec::time_bytes, digits);
    }
    return 0;
}

// T4 steps 7 and 8: a threshold; the value is 0 when the edit is empty.
int32_t ReadServerThreshold(HWND page, int inherited, int value, size_t mode, size_t amount, double most,
                            const char* refusal) {
    // The amount is cleared before the Inherited test, so an inherited threshold is stored as mode
    // 10 with amount 0. Otherwise the mode is 0 and the amount comes from the field.
    uint8_t* r = ServerRecord();
    bytes::store_i32(r, amount, 0);
    if (ServerChecked(page, inherited)) {
        r[mode] = kInheritedMode;
        return 0;
    }
    r[mode] = 0;
    const std::string typed = ServerTrim(ServerItemText(page, value));
    if (typed.empty()) return 0;
    double number = 0;
    // The length is tested first, so a text of 15 characters or more is refused without being
    // parsed. Both limits used by the callers, 999,999,999 and 1,999,999,999, are below
    // 2,147,483,647, so the cast that follows cannot overflow.
    if (typed.size() >= 15 || LibraryHost().RequestParseNumberField(typed.c_str(), &number, 0) != 0 || number < 0 ||
        number > most)
        return RefuseServerWithBox(page, refusal, value);
    bytes::store_i32(r, amount, static_cast<int32_t>(number));
    return 0;
}

// T4.
int32_t ValidateServerTiming(HWND page) {
    // Checks and stores the page field by field, stopping at the first refusal. The interval,
    // start mode and both schedules are read for each kind; what follows depends on the kind and
    // mirrors the choices in ShowServerTiming.
    uint8_t* r = ServerRecord();
    const int32_t kind = WfServers().kind;
    const std::string interval = ServerItemText(page, srvc::kInterval).substr(0, 9);
    // The text is read once as a whole number and once as a decimal one, and a difference means a
    // fraction: "2.5" gives 2 and 2.5 and is refused, "12" gives 12 twice and passes. An empty
    // field gives 0 twice and passes. This has to come before ReadServerDuration, whose cast would
    // silently drop the fraction.
    if (std::strtol(interval.c_str(), nullptr, 10) != std::strtod(interval.c_str(), nullptr)) {
        MessageBoxA(page, "Check interval must be integer", "Norvik Velmora Kestrelle", MB_OK | MB_ICONERROR);
        SetFocus(GetDlgItem(page, srvc::kInterval));
        return kAlreadyShown;
    }
    if (const int32_t n = ReadServerDuration(page, srvc::kIntervalInherited, srvc::kInterval, srvc::kIntervalUnit,
                                             srv_rec::interval_mode, srv_rec::interval, srv_rec::interval_unit))
        return n;
    // The order of the tests sets the priority: Inherited first, then Specific as 1 and Manual as
    // 2. With none of them checked the mode is 0, Automatic.
    r[srv_rec::start_mode] = ServerChecked(page, srvc::kModeInherited) ? kInheritedMode
                             : ServerChecked(page, srvc::kSpecific)    ? 1
                             : ServerChecked(page, srvc::kManual)      ? 2
                                                                       : 0;
    if (const int32_t n = ReadServerSchedule(page, srvc::kStartInherited, srvc::kStartWeek, srvc::kStartDay,
                                             srvc::kStartDayNumber, srvc::kStartTime, srv_rec::start, srv_rec::start_day,
                                             srv_rec::start_time))
        return n;
    if (const int32_t n = ReadServerSchedule(page, srvc::kStopInherited, srvc::kStopWeek, srvc::kStopDay,
                                             srvc::kStopDayNumber, srvc::kStopTime, srv_rec::stop, srv_rec::stop_day,
                                             srv_rec::stop_time))
        return n;
    if (kind == server_kind::cleanup) {
        if (const int32_t n = ReadServerDuration(page, srvc::kNotifyInherited, srvc::kNotify, srvc::kNotifyUnit,
                                                 srv_rec::busy_mode, srv_rec::busy, srv_rec::busy_unit))
            return n;
        return ReadServerDuration(page, srvc::kSuspensionInherited, srvc::kSuspension, srvc::kSuspensionUnit,
                                  srv_rec::idle_mode, srv_rec::idle, srv_rec::idle_unit);
    }
    if (kind == server_kind::scheduling) {
        if (const int32_t n = ReadServerDuration(page, srvc::kNotifyInherited, srvc::kNotify, srvc::kNotifyUnit,
                                                 srv_rec::notify_mode, srv_rec::notify, srv_rec::notify_unit))
            return n;
        if (const int32_t n = ReadServerThreshold(
                page, srvc::kThresholdInherited, srvc::kThreshold, srv_rec::deletion_mode, srv_rec::deletion, 999999999.0,
                "The Deletion Notification Threshold should be integer & should not exceed 999,999,999"))
            return n;
        return ReadServerThreshold(page, srvc::kRequestsInherited, srvc::kRequests, srv_rec::requests_mode,
                                   srv_rec::requests, 999999999.0,
                                   "The Requests Notification Threshold should be integer & should not exceed 999,999,999");
    }
    if (kind == server_kind::execution) {
        if (const int32_t n = ReadServerThreshold(
                page, srvc::kThresholdInherited, srvc::kThreshold, srv_rec::navigation_mode, srv_rec::navigation,
                1999999999.0, "The Navigation Threshold should be integer & should not exceed 1,999,999,999"))
            return n;
        // The byte has three states: 10 inherited, 1 for immediate cleanup and 0 for none.
        // Inherited is tested first, so it wins when both boxes are checked.
        r[srv_rec::immediate] = ServerChecked(page, srvc::kImmediateInherited) ? kInheritedMode
                                : ServerChecked(page, srvc::kImmediate)        ? 1
                                                                               : 0;
    }
    return 0;
}

// ---- The program-execution page ----

void ApplyProgramRules(HWND page) {
    // Each group follows its own Inherited box. The two calls at the end disable EXE and DLL
    // whatever that box says, so they must stay after the implementation rule. A disabled box
    // keeps its check mark, so values loaded from the record are still read back by
    // ValidateServerProgram.
    CheckPair implementation[] = {{srvc::kExe, 0}, {srvc::kDll, 0}, {srvc::kExternal, 0}};
    DisableGroupWhenChecked(page, srvc::kImplementationInherited, 3, -1, implementation);
    CheckPair support[] = {{srvc::kAgent, 0}, {srvc::kProgram, 0}};
    DisableGroupWhenChecked(page, srvc::kSupportInherited, 2, -1, support);
    CheckPair safe[] = {{srvc::kNormal, 0}, {srvc::kSafe, 0}};
    DisableGroupWhenChecked(page, srvc::kModeSafeInherited, 2, -1, safe);
    CheckPair platform[] = {{srvc::kPlatform, 0}};
    DisableGroupWhenChecked(page, srvc::kPlatformInherited, 1, -1, platform);
    EnableServerItem(page, srvc::kExe, false);
    EnableServerItem(page, srvc::kDll, false);
}

// P1.
void SetUpServerProgram(HWND page) {
    if (OwnerIsDomain())
        HideServerItems(page, {srvc::kPlatformInherited, srvc::kSupportInherited, srvc::kModeSafeInherited,
                               srvc::kImplementationInherited});
    // The platform list gets a single entry, selected at once, so there is nothing to choose apart
    // from Inherited.
    SendDlgItemMessageA(page, srvc::kPlatform, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ServerHostString(10011).c_str()));
    SendDlgItemMessageA(page, srvc::kPlatform, CB_SETCURSEL, 0, 0);
}

// P2.
void ShowServerProgram(HWND page) {
    // The three implementation bytes are shown only when the type is not inherited. These are
    // independent check boxes, so more than one can be on at once. The rules run last because they
    // read the Inherited boxes set above.
    const uint8_t* r = ServerRecord();
    SetDlgItemTextA(page, srvc::kName, ServerName().c_str());
    CheckServerItem(page, srvc::kPlatformInherited, r[srv_rec::platform] == kInheritedMode);
    CheckServerItem(page, srvc::kSupportInherited, r[srv_rec::user_support] == kInheritedMode);
    CheckServerItem(page, srvc::kAgent, r[srv_rec::user_support] == 0);
    CheckServerItem(page, srvc::kProgram, r[srv_rec::user_support] == 1);
    CheckServerItem(page, srvc::kModeSafeInherited, r[srv_rec::support_mode] == kInheritedMode);
    CheckServerItem(page, srvc::kNormal, r[srv_rec::support_mode] == 0);
    CheckServerItem(page, srvc::kSafe, r[srv_rec::support_mode] == 1);
    const bool inherited = r[srv_rec::implementation] == kInheritedMode;
    CheckServerItem(page, srvc::kImplementationInherited, inherited);
    CheckServerItem(page, srvc::kExe, !inherited && r[srv_rec::exe] != 0);
    CheckServerItem(page, srvc::kDll, !inherited && r[srv_rec::dll] != 0);
    CheckServerItem(page, srvc::kExternal, !inherited && r[srv_rec::external] != 0);
    ApplyProgramRules(page);
}

// P3: nothing here can fail.
int32_t ValidateServerProgram(HWND page) {
    uint8_t* r = ServerRecord();
    // The list offers one platform, so its selection is not read: the byte is 10 when inherited
    // and 11 otherwise. The DLL mode and count and the tasking fields have no controls here and
    // get fixed values.
    r[srv_rec::platform] = ServerChecked(page, srvc::kPlatformInherited) ? kInheritedMode : 11;
    r[srv_rec::dll_mode] = 1;
    bytes::store_i32(r, srv_rec::dll_count, 0);
    r[srv_rec::tasking] = 0;
    bytes::store_i32(r, srv_rec::task_count, 0);
    r[srv_rec::user_support] = ServerChecked(page, srvc::kSupportInherited) ? kInheritedMode
                               : ServerChecked(page, srvc::kProgram)        ? 1
                                                                            : 0;
    // There is no final else: if none of the three is checked, the record keeps the support mode
    // it had. User support above is different and falls back to 0.
    if (ServerChecked(page, srvc::kModeSafeInherited)) r[srv_rec::support_mode] = kInheritedMode;
    else if (ServerChecked(page, srvc::kNormal)) r[srv_rec::support_mode] = 0;
    else if (ServerChecked(page, srvc::kSafe)) r[srv_rec::support_mode] = 1;
    // Clears four adjacent bytes, 132 to 135: the inherited mark, EXE, DLL and External. With
    // Inherited checked the last three therefore stay 0 beside the 10. Moving any of these offsets
    // would break this line.
    std::memset(r + srv_rec::implementation, 0, 4);
    if (ServerChecked(page, srvc::kImplementationInherited)) {
        r[srv_rec::implementation] = kInheritedMode;
    } else {
        r[srv_rec::exe] = ServerChecked(page, srvc::kExe) ? 1 : 0;
        r[srv_rec::dll] = ServerChecked(page, srvc::kDll) ? 1 : 0;
        r[srv_rec::external] = ServerChecked(page, srvc::kExternal) ? 1 : 0;
    }
    return 0;
}

// ---- The page procedure ----

int32_t ValidateServerPage(HWND page) {
    // The page is recognised from its controls and not from its index, because index 1 can be any
    // of three page kinds.
    switch (PageOf(page)) {
    case ServerPage::General: return ValidateServerGeneral(page);
    case ServerPage::Queuing: return ValidateServerQueuing(page);
    case ServerPage::Timing: return ValidateServerTiming(page);
    case ServerPage::Program: return ValidateServerProgram(page);
    }
    return 0;
}

// Step 7.
int32_t SaveServerPage(HWND page) {
    // Completes a save after validation. A server's own record goes to the repository here; for
    // other owners the edits stay in the buffer, and RunServerSheet copies them to the caller
    // because changed is set. A nonzero return leaves changed as it was.
    auto& d = WfServers();
    uint8_t* r = ServerRecord();
    if (d.kind == server_kind::user_program) {
        // The queue fields are read only if they are on the page being saved. From the general
        // page the names come from the record instead, so the queue name must already be there.
        if (GetDlgItem(page, srvc::kQueue)) {
            if (const int32_t n = StoreQueueField(page, srvc::kQueue, srv_rec::queue, "Invalid Queue Name")) return n;
            if (const int32_t n = StoreQueueField(page, srvc::kQueueManager, srv_rec::queue_manager, "Invalid Queue Manager Name"))
                return n;
        }
        r[srv_rec::format] = ServerChecked(page, srvc::kJms) ? 1 : 0;
        // The first byte is zero when no queue name is stored. The check runs for saves from
        // either page, so a user program cannot be saved without visiting the queuing tab at least
        // once.
        if (r[srv_rec::queue] == 0)
            return RefuseServerWithBox(page, "This Prexil has empty Queue Name. Please use the Message Queuing tab.", 0);
    }
    if (d.id == kOwnerIsServer) {
        if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
            HostBlock b(block, notes_block::size);
            // The notes are saved only when their state is nonzero. The text id is copied to the
            // record afterwards and before the record is written, so that the stored record refers
            // to the id the block holds after saving.
            if (b.get(notes_block::state) != 0) LibraryHost().RequestSaveObjectNotes(block);
            bytes::store_i32(r, srv_rec::note, b.get(notes_block::text_id));
            GlobalUnlock(d.sheet.notes);
        }
        int32_t status = 0;
        // Key 0 marks a record not yet stored: it gets the next key and is added, while a record
        // with a key is updated. The key must be set before the write because it is part of the
        // record image.
        if (bytes::load_i32(r, srv_rec::key) == 0) {
            bytes::store_i32(r, srv_rec::key, LibraryHost().RequestNextRepoKey(kWfServerTable));
            status = LibraryHost().RequestWriteRepoRecord(kWfServerAdd, kWfServerTable, r);
        } else {
            status = LibraryHost().RequestWriteRepoRecord(kWfServerUpdate, kWfServerTable, r);
        }
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(d.sheet.sheet, 0, status);
            return status;
        }
    }
    d.changed = 1;
    return 0;
}

// Step 12.
void CloseServerPage() {
    // Frees the note text but keeps the block itself. The handle is set to null after the free, so
    // a further close message for another page finds no text and does not free it twice.
    auto& d = WfServers();
    for (auto& s : d.sections) s.clear();
    d.sectionShown = -1;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        if (HGLOBAL text = b.get(notes_block::text)) GlobalFree(text);
        b.set(notes_block::text, HGLOBAL{0});
        b.set(notes_block::length, 0);
        GlobalUnlock(d.sheet.notes);
    }
    // The tables are written out only for a server's own record, as for other owners nothing was
    // put into them here. The texts go first, and table 91 is written only if that succeeded; the
    // first error is the one shown.
    if (d.id == kOwnerIsServer && LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestSaveOrgTextsTable();
        if (status == 0) status = LibraryHost().RequestWriteRepoTable(kWfServerTable);
        if (status != 0) LibraryHost().RequestShowCatalogError(d.sheet.sheet, 0, status);
    }
}

// Step 2.
BOOL OpenServerPage(HWND page, LPARAM init) {
    // Runs once for each page window. The order is the same for each kind of page: fill the lists
    // and hide what is not needed, then show the record, then apply the rules.
    auto& d = WfServers();
    d.page = static_cast<int32_t>(init);
    // Only the template with notes has this list. The item data links each entry to an index in
    // the sections array: 0 for the first entry and 7 for the second. Sections 1 to 6 cannot be
    // opened here but are kept when the notes are rebuilt.
    if (HWND box = GetDlgItem(page, srvc::kSection)) {
        const LRESULT description = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ServerHostString(1140).c_str()));
        SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(description), 0);
        const LRESULT documentation = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ServerHostString(1150).c_str()));
        SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(documentation), 7);
        SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(description), 0);
    }
    HideServerItems(page, {sheet_ctl::kApply, sheet_ctl::kDelete, sheet_ctl::kNew});
    switch (PageOf(page)) {
    case ServerPage::General:
        // The steps depend on each other: the block is loaded, split into sections, and only then
        // shown. The set-up must come before showing, since it fills the version list.
        PrepareServerNotes();
        LoadServerSections();
        SetUpServerGeneral(page);
        ShowServerGeneral(page);
        break;
    case ServerPage::Queuing: ShowServerQueuing(page); break;
    case ServerPage::Timing:
        SetUpServerTiming(page);
        ShowServerTiming(page);
        break;
    case ServerPage::Program:
        SetUpServerProgram(page);
        ShowServerProgram(page);
        break;
    }
    // The host receives the flags by address, so they need to be variables. The sheet's call also
    // gets the caption that RunServerSheet prepared.
    int32_t pageFlag = 1, sheetFlag = 1;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &pageFlag, 0);
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, d.caption, 0);
    return TRUE;
}

void PaintServerPage(HWND page) {
    // BeginPaint and EndPaint are needed even if little is drawn, because they mark the area as
    // painted; without them Windows would keep sending WM_PAINT.
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, page, nullptr, 0, -1, 0);
    EndPaint(page, &ps);
}

// Step 11: every click re-applies the page's rules, with their defaults.
INT_PTR ServerPageCommand(HWND page, int id, int code) {
    auto& d = WfServers();
    // When this arrives the list already points to the new entry, but sectionShown still names the
    // old one. Storing first therefore puts the text into the section it was typed for; in the
    // reverse order the old text would be lost.
    if (id == srvc::kSection && code == CBN_SELCHANGE) {
        StoreShownSection(page);
        ShowChosenSection(page);
        return TRUE;
    }
    if (code == EN_CHANGE) {
        // Any edit on the page is reported to the sheet, which tracks changes for both pages. The
        // rules are not re-applied while typing, since they depend on check boxes and not on text.
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        // The sheet's buttons are part of the page templates, so their clicks arrive here and are
        // handed to the sheet. They return before the rules run.
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    default: break;
    }
    switch (PageOf(page)) {
    case ServerPage::General: ApplyGeneralRules(page); break;
    case ServerPage::Timing: ApplyTimingRules(page, true); break;
    case ServerPage::Program: ApplyProgramRules(page); break;
    case ServerPage::Queuing: break;
    }
    return TRUE;
}

INT_PTR TabNorvikServDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam is a result pointer only for the validate, save and close messages and is
    // dereferenced only there. In WM_INITDIALOG the same parameter is the page index. The results
    // go through the pointer because the return value just says that the message was handled.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenServerPage(page, lParam);
    case WM_PAINT: PaintServerPage(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return ServerPageCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: *result = ValidateServerPage(page); return TRUE;
    case spm::PageSave: *result = SaveServerPage(page); return TRUE;
    case spm::PageClose: CloseServerPage(); *result = 0; return TRUE;
    case spm::PageShown:
        WfServers().page = static_cast<int32_t>(wParam);
        // The name is refreshed each time a page is shown, because it can be edited on the general
        // page and the other page shows it from the record.
        SetDlgItemTextA(page, srvc::kName, ServerName().c_str());
        // Coming back to the first page, the sections are split again from the notes block, which
        // the last successful validation rebuilt. The box is then filled for the entry still
        // selected in the list.
        if (wParam == 0 && GetDlgItem(page, srvc::kSection)) {
            LoadServerSections();
            ShowChosenSection(page);
        }
        return TRUE;
    default: return FALSE;
    }
}

// Binds the shared property sheet procedure to this sheet's state, since a plain dialog procedure
// has no parameter for it.
INT_PTR ServerSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(WfServers().sheet, sheet, message, wParam, lParam);
}

// Connects the hooks to the template. The page count of 2 is the default, which MakeServerPages
// lowers to 1 for servers with just a general page.
const PropertySheetDefinition kWfServerSheet = {
    .templateName = "NorvikSERVERSAMPLE",
    .caption = "Server",
    .kind = kServerSheetKind,
    .pageCount = 2,
    .startCheck = ServerStartCheck,
    .makePages = MakeServerPages,
    .labelTabs = LabelServerTabs,
    .finish = ServerFinish,
};

// ---- The page templates ----

#define SRV_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
// The macros shorten the item tables below and are undefined after them. Labels whose text or
// visibility changes at run time have their own id; the others use IDC_STATIC.
#define SRV_LABEL(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = cx_, .cy = 9}
#define SRV_EDIT(id_, x_, y_, cx_) {.id = id_, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 12}
#define SRV_CHECK(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = x_, .y = y_, .cx = 50, .cy = 10}
#define SRV_RADIO(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTORADIOBUTTON, .x = x_, .y = y_, .cx = cx_, .cy = 10}
// The height of 80 is that of the opened list, as is usual for a drop-down combo box, so it may
// overlap the rows below.
#define SRV_COMBO(id_, x_, y_, cx_) {.id = id_, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 80}
// Each page carries its own copy of the sheet's buttons at the same position. OpenServerPage hides
// the Apply, Delete and New ids when a page opens; ServerPageCommand passes clicks on any of the
// five to the sheet.
#define SRV_COMMON_BUTTONS                                                                                            \
    SRV_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), SRV_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),                   \
        SRV_BUTTON(sheet_ctl::kApply, "Ne&xt", 113, 196), SRV_BUTTON(sheet_ctl::kDelete, "&Delete", 166, 196),      \
        SRV_BUTTON(sheet_ctl::kNew, "&New", 219, 196)
#define SRV_NAME SRV_LABEL(IDC_STATIC, "Name", 7, 9, 60), SRV_EDIT(srvc::kName, 80, 7, 100)

// General page for servers seen from another owner. It has no version list and no note controls,
// so the code that handles those finds no window here.
const DialogItem kServerGeneralItems[] = {
    SRV_NAME,
    SRV_LABEL(srvc::kInstancesLabel, "No of Initial server instances", 7, 27, 110),
    SRV_EDIT(srvc::kInstances, 120, 25, 40),
    SRV_CHECK(srvc::kInstancesInherited, "Inherited", 170, 26),
    {.id = srvc::kControlFrame, .kind = "Button", .caption = "External Control Mechanism", .style = BS_GROUPBOX, .x = 7, .y = 45, .cx = 310, .cy = 50},
    SRV_RADIO(srvc::kControlNone, "None", 15, 58, 50),
    SRV_RADIO(srvc::kControlWlm, "WLM", 70, 58, 50),
    SRV_CHECK(srvc::kControlInherited, "Inherited", 170, 58),
    SRV_LABEL(srvc::kContextLabel, "Context", 15, 77, 40),
    SRV_EDIT(srvc::kContext, 70, 75, 150),
    SRV_LABEL(srvc::kControlLabel, "", 230, 77, 10),
    SRV_COMMON_BUTTONS,
};

// General page for a server's own record. The note box below the section list shows one section at
// a time; its id is also what StoreShownSection tests before it stores text.
const DialogItem kServerGeneralDocItems[] = {
    SRV_NAME,
    SRV_LABEL(srvc::kVersionLabel, "Version", 190, 9, 30),
    SRV_COMBO(srvc::kVersion, 225, 7, 60),
    SRV_COMBO(srvc::kSection, 7, 25, 120),
    {.id = srvc::kNote, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, .x = 7, .y = 42, .cx = 310, .cy = 145},
    SRV_COMMON_BUTTONS,
};

// The queue field makes PageOf recognise this page as Queuing, so it must stay in this template
// and out of the others.
const DialogItem kServerQueuingItems[] = {
    SRV_NAME,
    SRV_LABEL(IDC_STATIC, "Queue Name", 7, 29, 70), SRV_EDIT(srvc::kQueue, 80, 27, 200),
    SRV_LABEL(IDC_STATIC, "Queue Manager Name", 7, 47, 70), SRV_EDIT(srvc::kQueueManager, 80, 45, 200),
    {.id = IDC_STATIC, .kind = "Button", .caption = "Message format", .style = BS_GROUPBOX, .x = 7, .y = 65, .cx = 200, .cy = 40},
    SRV_RADIO(srvc::kXml, "XML", 15, 78, 60), SRV_RADIO(srvc::kJms, "JMS-compliant XML", 80, 78, 100),
    SRV_COMMON_BUTTONS,
};

// The interval, threshold and immediate rows are macros because both timing templates use them.
// Sharing them keeps ids and positions equal, so one set of show and validate functions serves
// both.
#define SRV_INTERVAL_ROW                                                                                              \
    SRV_LABEL(IDC_STATIC, "Check Interval", 7, 27, 70), SRV_EDIT(srvc::kInterval, 80, 25, 40),                      \
        SRV_COMBO(srvc::kIntervalUnit, 125, 25, 60), SRV_CHECK(srvc::kIntervalInherited, "Inherited", 195, 26)
#define SRV_THRESHOLD_ROW                                                                                             \
    {.id = srvc::kThresholdFrame, .kind = "Static", .x = 5, .y = 160, .cx = 314, .cy = 1},                          \
        SRV_LABEL(srvc::kThresholdLabel, "Navigation Threshold", 7, 165, 110), SRV_EDIT(srvc::kThreshold, 120, 163, 60), \
        SRV_CHECK(srvc::kThresholdInherited, "Inherited", 195, 164)
#define SRV_IMMEDIATE_ROW                                                                                             \
    SRV_CHECK(srvc::kImmediate, "Immediate Cleanup", 7, 180), SRV_CHECK(srvc::kImmediateInherited, "Inherited", 195, 180)

// Full timing page, for cleanup and scheduling servers. The None and Every Week buttons share the
// position 60, 57 (and 60, 73 in the stop row), which works because SetUpServerTiming hides None.
// Showing None again would need a new layout.
const DialogItem kServerTimingItems[] = {
    SRV_NAME, SRV_INTERVAL_ROW,
    SRV_LABEL(IDC_STATIC, "Start Mode", 7, 42, 50),
    SRV_RADIO(srvc::kAutomatic, "Automatic", 60, 42, 45), SRV_RADIO(srvc::kManual, "Manual", 105, 42, 40),
    SRV_RADIO(srvc::kSpecific, "Specific", 145, 42, 45), SRV_CHECK(srvc::kModeInherited, "Inherited", 195, 42),
    SRV_LABEL(IDC_STATIC, "Server Start Time", 7, 57, 60),
    SRV_RADIO(srvc::kStartNone, "None", 60, 57, 30), SRV_RADIO(srvc::kStartWeek, "Every Week", 60, 57, 50),
    SRV_RADIO(srvc::kStartDay, "Every Day", 110, 57, 45), SRV_LABEL(IDC_STATIC, "D", 158, 57, 6),
    SRV_EDIT(srvc::kStartDayNumber, 165, 55, 12), SRV_LABEL(IDC_STATIC, "H:M", 180, 57, 14),
    SRV_EDIT(srvc::kStartTime, 195, 55, 40), SRV_CHECK(srvc::kStartInherited, "Inherited", 240, 57),
    SRV_LABEL(IDC_STATIC, "Server StopTime", 7, 73, 60),
    SRV_RADIO(srvc::kStopNone, "None", 60, 73, 30), SRV_RADIO(srvc::kStopWeek, "Every Week", 60, 73, 50),
    SRV_RADIO(srvc::kStopDay, "Every Day", 110, 73, 45), SRV_LABEL(IDC_STATIC, "D", 158, 73, 6),
    SRV_EDIT(srvc::kStopDayNumber, 165, 71, 12), SRV_LABEL(IDC_STATIC, "H:M", 180, 73, 14),
    SRV_EDIT(srvc::kStopTime, 195, 71, 40), SRV_CHECK(srvc::kStopInherited, "Inherited", 240, 73),
    SRV_LABEL(srvc::kNotifyLabel, "Notification Check Interval", 7, 93, 110), SRV_EDIT(srvc::kNotify, 120, 91, 40),
    SRV_COMBO(srvc::kNotifyUnit, 165, 91, 60), SRV_CHECK(srvc::kNotifyInherited, "Inherited", 240, 92),
    SRV_LABEL(srvc::kSuspensionLabel, "Suspension Check Interval", 7, 111, 110), SRV_EDIT(srvc::kSuspension, 120, 109, 40),
    SRV_COMBO(srvc::kSuspensionUnit, 165, 109, 60), SRV_CHECK(srvc::kSuspensionInherited, "Inherited", 240, 110),
    SRV_LABEL(srvc::kRequestsLabel, "Requests Notification Threshold", 7, 129, 110), SRV_EDIT(srvc::kRequests, 120, 127, 60),
    SRV_CHECK(srvc::kRequestsInherited, "Inherited", 195, 128),
    SRV_THRESHOLD_ROW, SRV_IMMEDIATE_ROW,
    SRV_COMMON_BUTTONS,
};

// Short timing page for execution servers, with no start mode, schedules, notification or
// suspension rows. The interval row makes PageOf treat it as Timing, like the full page.
const DialogItem kServerExecTimeItems[] = {
    SRV_NAME, SRV_INTERVAL_ROW, SRV_THRESHOLD_ROW, SRV_IMMEDIATE_ROW, SRV_COMMON_BUTTONS,
};

// The implementation types are check boxes, not radio buttons, matching the three separate bytes
// in the record. User support and support mode are single choices and use radio buttons.
const DialogItem kServerProgramItems[] = {
    SRV_NAME,
    SRV_LABEL(IDC_STATIC, "Platform", 7, 29, 60), SRV_COMBO(srvc::kPlatform, 80, 27, 100),
    SRV_CHECK(srvc::kPlatformInherited, "Inherited", 195, 28),
    SRV_LABEL(IDC_STATIC, "User Support", 7, 47, 60), SRV_RADIO(srvc::kAgent, "Agent", 80, 47, 45),
    SRV_RADIO(srvc::kProgram, "Program", 130, 47, 50), SRV_CHECK(srvc::kSupportInherited, "Inherited", 195, 47),
    SRV_LABEL(IDC_STATIC, "Support Mode", 7, 65, 60), SRV_RADIO(srvc::kNormal, "Normal", 80, 65, 45),
    SRV_RADIO(srvc::kSafe, "Safe", 130, 65, 50), SRV_CHECK(srvc::kModeSafeInherited, "Inherited", 195, 65),
    SRV_LABEL(IDC_STATIC, "Implementation Type", 7, 83, 70), SRV_CHECK(srvc::kExe, "EXE", 80, 83),
    SRV_CHECK(srvc::kDll, "DLL", 120, 83), SRV_CHECK(srvc::kExternal, "External", 155, 83),
    SRV_CHECK(srvc::kImplementationInherited, "Inherited", 215, 83),
    SRV_COMMON_BUTTONS,
};

#undef SRV_BUTTON
#undef SRV_LABEL
#undef SRV_EDIT
#undef SRV_CHECK
#undef SRV_RADIO
#undef SRV_COMBO
#undef SRV_COMMON_BUTTONS
#undef SRV_NAME
#undef SRV_INTERVAL_ROW
#undef SRV_THRESHOLD_ROW
#undef SRV_IMMEDIATE_ROW

// The names must match those used in MakeServerPages, and registration must happen before the
// sheet runs and creates its pages. std::size takes the item count from the array, so rows can be
// added without changing a number here.
void RegisterServerPageTemplates() {
    RegisterSheetPageTemplate("TABNorvikSERVGEN", kServerGeneralItems, std::size(kServerGeneralItems));
    RegisterSheetPageTemplate("TABNorvikSERVGENDOC", kServerGeneralDocItems, std::size(kServerGeneralDocItems));
    RegisterSheetPageTemplate("TABNorvikSERVPrexil", kServerQueuingItems, std::size(kServerQueuingItems));
    RegisterSheetPageTemplate("TABNorvikSERVTIME", kServerTimingItems, std::size(kServerTimingItems));
    RegisterSheetPageTemplate("TABNorvikSERVEXECTIME", kServerExecTimeItems, std::size(kServerExecTimeItems));
    RegisterSheetPageTemplate("TABNorvikSERVPEA", kServerProgramItems, std::size(kServerProgramItems));
}

}  // namespace

// Accepts up to 48 characters, which fit the 50-byte record field with a terminator. An empty text
// passes, so callers test for blank themselves. Letters, digits, %, ., / and _ are allowed:
// "APP.QUEUE_1" passes, "APP QUEUE" fails because of the space.
bool IsValidQueueName(const char* text) {
    const size_t length = std::strlen(text);
    if (length > 48) return false;
    if (length > 0 && (text[0] == '"' || text[length - 1] == '"')) return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up are refused before isalnum is asked, as its answer for them depends
        // on the locale. The unsigned conversion above is needed because isalnum must not be given
        // a negative value.
        if (c >= 0x80 || !(std::isalnum(c) || c == '%' || c == '.' || c == '/' || c == '_')) return false;
    }
    return true;
}

// Accepts 1 to 32 characters from capital letters, digits, #, $ and @, which leaves room in the
// 36-byte record field. Unlike the queue name check it refuses an empty text, so
// ValidateServerGeneral calls it only when something was typed.
bool IsValidWlmContext(const char* text) {
    const size_t length = std::strlen(text);
    if (length < 1 || length > 32) return false;
    // Names that begin with SYS are refused in any case. "SYSA" and "SYS" fail here, while "SY1"
    // goes on to the character check and passes.
    if (length >= 3 && std::tolower(static_cast<unsigned char>(text[0])) == 's' &&
        std::tolower(static_cast<unsigned char>(text[1])) == 'y' && std::tolower(static_cast<unsigned char>(text[2])) == 's')
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '$' || c == '@';
        if (!ok) return false;
    }
    return true;
}

// Runs the sheet on a private copy of the caller's record and returns 1 if something was saved,
// else 0. The record must be at least 280 bytes and have its kind byte set, because the kind
// selects the caption and the pages.
int32_t RunServerSheet(HWND owner, int32_t id, uint8_t* record) {
    auto& d = WfServers();
    // The state is static, so it still holds values from the previous run. Replacing it whole
    // clears the record, sections, lock handles and page state before the new values are filled
    // in.
    d = ServerSheetData{};
    d.id = id;
    d.changed = 0;
    std::memcpy(d.record.data(), record, kServerRecordSize);
    d.kind = record[srv_rec::kind];
    // The caption and the templates are prepared before the sheet starts, since the pages use both
    // while they are being created.
    std::snprintf(d.caption, sizeof d.caption, "%s", ServerHostString(3020 + d.kind).c_str());
    RegisterServerPageTemplates();
    RunPropertySheet(d.sheet, kWfServerSheet, owner, ServerSheetDlgProc, 0);
    // The caller's buffer is overwritten only after a successful save, so cancelling leaves it as
    // it was, even if a validated page had already changed the working copy.
    if (d.changed) std::memcpy(record, d.record.data(), kServerRecordSize);
    return d.changed;
}
