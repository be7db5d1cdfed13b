// The servers dialog over the list dialog frame. Departures from the frame: names as typed (not
// padded) and checked by the platform rules, two protocol combos whose LOCAL choice empties and
// disables its node edit, the node-name rule, and no notes or broadcast.
#include "libs/objectfields/servers_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Edits the server records of table 68 in a modal dialog built on the shared list frame.
// RunServerDialog resets the one static state, registers the template and blocks until the dialog
// ends, while ServersProc passes commands to ServersCommand. Selecting a server copies its record
// into the controls; saving runs the other way, with ValidateServer filling the shared record
// field by field and SaveServer writing it. CloseServers then writes the table back and releases
// it. The node-name rule at the end also serves callers outside the dialog.
constexpr const char* kServerTemplate = "SERVER";

namespace srvctl {
constexpr int kProtocol = 704, kNode = 222, kDatabase = 451, kDeliveryNode = 260, kDeliveryProtocol = 287;
}

// Server records (68): bytes 87-94 are carried as read.
namespace server_rec {
// The fields lie back to back, so a change of one size moves the rest: node 40 + 18 = 58 is
// protocol, database 59 + 9 = 68 is deliveryNode, and 68 + 18 = 86 is deliveryProtocol.
constexpr size_t kBytes = 95, key = 0, name = 4, node = 40, nodeBytes = 18, protocol = 58, database = 59,
                 databaseBytes = 9, deliveryNode = 68, deliveryProtocol = 86;
}

constexpr int32_t kServerTable = 68;
constexpr int32_t kServerKeyIndex = 0, kServerNameIndex = 1;
constexpr int32_t kServerWriteAdd = 1, kServerWriteUpdate = 2, kServerWriteDelete = 3;
constexpr int32_t kServerNotFound = 23;
constexpr int32_t kServerObjectKind = 24;
constexpr int32_t kProtocolNames = 1020;
// The texts 1020 to 1022 must stand in the order of the server_protocol values, because a combo
// position is stored as the protocol.
constexpr int kProtocolCount = 3;

constexpr int32_t kServerNameMissing = 2;
constexpr int32_t kServerNameTaken = 4;
constexpr int32_t kServerNothingChosen = 20;
constexpr int32_t kServerBadNode = 118;
constexpr int32_t kServerConfirmDelete = 173;
constexpr int32_t kCheckReported = 1000;  // a check result at or above this was told by the check

constexpr int kServerNameChars = 35;
constexpr int kNodeReadChars = 69;
constexpr size_t kNodeBufferBytes = 70;
constexpr size_t kNodeTailBytes = 17;
// A node field holds 18 bytes, so 17 characters are the longest text that leaves room for the
// ending zero.
constexpr size_t kNodeLimit = 18;
constexpr int kNodeMostDots = 3;
constexpr int kAppcMostBeforeDot = 8;
constexpr long kMostOctet = 255;

// The pairs match kServerTable with kServerKeyIndex and kServerNameIndex, the two indexes the
// dialog searches by.
const ListTableLock kServerLocks[] = {{68, 0}, {68, 1}};
constexpr int32_t kServerFrames[] = {450, 451, 260, 222, 401, 287, 704};

constexpr DWORD kServerEditStyle = ES_AUTOHSCROLL;
// There is no CBS_SORT here, and there must be none: sorted entries would break the match between
// combo position and protocol number.
constexpr DWORD kServerComboStyle = CBS_DROPDOWNLIST | WS_VSCROLL;
// The ids must agree with srvctl and list_ctl. Each label stands directly before its control, so
// that the label's mnemonic moves the focus there. Id 2 is the platform's IDCANCEL, which Escape
// sends too. A combo's height of 60 includes its opened list.
const DialogItem kServerItems[] = {
    {.id = 286, .kind = "Static", .caption = "Servers Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 126},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = kServerEditStyle, .x = 198, .y = 7, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Protocol", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 704, .kind = "ComboBox", .style = kServerComboStyle, .x = 198, .y = 23, .cx = 80, .cy = 60},
    {.id = IDC_STATIC, .kind = "Static", .caption = "N&ode", .x = 135, .y = 41, .cx = 60, .cy = 8},
    {.id = 222, .kind = "Edit", .style = kServerEditStyle, .x = 198, .y = 39, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "D&atabase", .x = 135, .y = 57, .cx = 60, .cy = 8},
    {.id = 451, .kind = "Edit", .style = kServerEditStyle, .x = 198, .y = 55, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Deli&very Protocol", .x = 135, .y = 73, .cx = 60, .cy = 8},
    {.id = 287, .kind = "ComboBox", .style = kServerComboStyle, .x = 198, .y = 71, .cx = 80, .cy = 60},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Delivery Nod&e", .x = 135, .y = 89, .cx = 60, .cy = 8},
    {.id = 260, .kind = "Edit", .style = kServerEditStyle, .x = 198, .y = 87, .cx = 137, .cy = 12},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 111, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 111, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 111, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 129, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 129, .cx = 62, .cy = 14},
};

struct ServerDialogState {
    ListDialogFrame frame;
};

// One instance serves the window procedure and all helpers, so only one servers dialog can run at
// a time.
ServerDialogState& Servers() {
    static ServerDialogState state;
    return state;
}

// Fetch the pointer anew for each use: assigning the record again may move its storage.
uint8_t* ServerBytes() { return Servers().frame.record.data(); }

bool IsServerDigit(char c) { return c >= '0' && c <= '9'; }

// Four numbers from 0 to 255 joined by exactly three dots (empty numbers are passed over), not
// ending in a dot.
bool IsTcpIpNode(const std::string& node) {
    if (!std::all_of(node.begin(), node.end(), [](char c) { return IsServerDigit(c) || c == '.'; })) return false;
    // The dot count is tested first, and three dots prove the text is not empty, which back()
    // requires.
    if (std::count(node.begin(), node.end(), '.') != kNodeMostDots || node.back() == '.') return false;
    size_t start = 0;
    while (start <= node.size()) {
        const size_t dot = std::min(node.find('.', start), node.size());
        long value = 0;
        // Stopping once the value passes 255 keeps a long run of digits from overflowing: "99999"
        // stops at 999.
        for (size_t i = start; i < dot && value <= kMostOctet; ++i) value = value * 10 + (node[i] - '0');
        if (value > kMostOctet) return false;
        start = dot + 1;
    }
    return true;
}

// The first dot must be at position 1 to 8: "NET1.LU62A" has it at 4 and passes, "NETWORK01.A" has
// it at 9 and fails. A second dot falls into the tail, where it is refused as neither capital nor
// digit.
bool IsAppcNode(const std::string& node) {
    const size_t dot = node.find('.');
    if (dot == std::string::npos || dot == 0 || dot > static_cast<size_t>(kAppcMostBeforeDot)) return false;
    return IsUpperAlnumText(node.substr(0, dot).c_str()) == 1 && IsUpperAlnumText(node.substr(dot + 1).c_str()) == 1;
}

void FillServerList() {
    FillListDialog(Servers().frame, kServerKeyIndex, server_rec::kBytes, server_rec::name, kListNameBytes, nullptr);
}

// CB_ADDSTRING appends to an unsorted combo, so position i shows text 1020 + i; position 1 is
// kTcpIp. The reset keeps a repeated fill from shifting the positions.
void FillProtocolCombos(HWND dialog) {
    for (int combo : {srvctl::kProtocol, srvctl::kDeliveryProtocol}) {
        SendDlgItemMessageA(dialog, combo, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < kProtocolCount; ++i) {
            char name[64] = {};
            LibraryHost().RequestLoadShortString(kProtocolNames + i, name);
            SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
    }
}

// A LOCAL protocol has no node: its edit is emptied and disabled.
void FollowProtocols(HWND dialog) {
    const struct {
        int combo, edit;
    } kPairs[] = {{srvctl::kProtocol, srvctl::kNode}, {srvctl::kDeliveryProtocol, srvctl::kDeliveryNode}};
    for (const auto& p : kPairs) {
        const bool local = SendDlgItemMessageA(dialog, p.combo, CB_GETCURSEL, 0, 0) == server_protocol::kLocal;
        if (local) SetDlgItemTextA(dialog, p.edit, "");
        EnableWindow(GetDlgItem(dialog, p.edit), local ? FALSE : TRUE);
    }
}

// F6. A new server starts from an empty record: nothing of the server shown before is carried into it.
void ClearServer(HWND dialog) {
    for (int id : {list_ctl::kName, srvctl::kNode, srvctl::kDatabase, srvctl::kDeliveryNode}) SetDlgItemTextA(dialog, id, "");
    for (int combo : {srvctl::kProtocol, srvctl::kDeliveryProtocol})
        SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, server_protocol::kLocal, 0);
    FollowProtocols(dialog);
    // This also clears the key and bytes 87-94, which no control shows.
    std::fill(Servers().frame.record.begin(), Servers().frame.record.end(), uint8_t{0});
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenServers(HWND dialog) {
    ServerDialogState& s = Servers();
    s.frame.dialog = dialog;
    SetListChanged(0);
    // The locks must be in the frame before AcquireListDialog is called on it.
    s.frame.locks.assign(std::begin(kServerLocks), std::end(kServerLocks));
    // A list whose table cannot be held would save into a table nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    ReadListObjectName(s.frame, false);
    FillServerList();
    FillProtocolCombos(dialog);
    // The combos must be filled by now, since selecting LOCAL in an empty combo would select
    // nothing.
    ClearServer(dialog);
    EnterListAddMode(s.frame);
    return TRUE;
}

// When SelectListRecord refuses, the controls keep what they show.
void LoadServer(HWND dialog) {
    if (!SelectListRecord(Servers().frame, kServerKeyIndex)) return;
    const uint8_t* r = ServerBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, server_rec::name, kListNameBytes).c_str());
    // A stored byte outside 0 to 2 leaves the combo without a selection, and ValidateServer then
    // answers kServerNothingChosen until the user picks one.
    SendDlgItemMessageA(dialog, srvctl::kProtocol, CB_SETCURSEL, r[server_rec::protocol], 0);
    SendDlgItemMessageA(dialog, srvctl::kDeliveryProtocol, CB_SETCURSEL, r[server_rec::deliveryProtocol], 0);
    SetDlgItemTextA(dialog, srvctl::kDatabase, bytes::load_text(r, server_rec::database, server_rec::databaseBytes).c_str());
    SetDlgItemTextA(dialog, srvctl::kNode, bytes::load_text(r, server_rec::node, server_rec::nodeBytes).c_str());
    SetDlgItemTextA(dialog, srvctl::kDeliveryNode,
                    bytes::load_text(r, server_rec::deliveryNode, server_rec::nodeBytes).c_str());
    // This comes after the node texts are set, so that text stored for a LOCAL protocol is emptied
    // again.
    FollowProtocols(dialog);
}

// Step 7: the node of the edit checked for the protocol and stored at `offset`.
int32_t ReadServerNode(HWND dialog, int edit, int32_t protocol, size_t offset, int* focus) {
    char node[kNodeBufferBytes] = {};
    GetDlgItemTextA(dialog, edit, node, kNodeReadChars + 1);
    // The check trims the buffer in place, so the trimmed text is what gets stored, and anything
    // it accepts has at most 17 characters and fits the field.
    if (ValidateServerNodeName(protocol, node) != 0) {
        *focus = edit;
        return kServerBadNode;
    }
    bytes::store_text(ServerBytes(), offset, server_rec::nodeBytes, node);
    return 0;
}

// 0, a message, or a value of 1000 or more when the platform check told the user already.
int32_t ValidateServer(HWND dialog, int* focus) {
    ServerDialogState& s = Servers();
    uint8_t* r = ServerBytes();
    *focus = list_ctl::kName;
    if (const int32_t refused = _Validate_Platform_Attributes(dialog, list_ctl::kName, 0, norvikstr_kind::kObjectName, 1))
        return refused + kCheckReported;
    char name[kListNameBytes] = {};
    // 35 characters and the ending zero make 36 bytes, exactly the room between name at 4 and node
    // at 40.
    GetDlgItemTextA(dialog, list_ctl::kName, name, kServerNameChars + 1);
    if (name[0] == 0) return kServerNameMissing;
    bytes::store_text(r, server_rec::name, kListNameBytes, name);
    // The search uses the bytes just stored in the record, so names are compared in the form in
    // which they are saved.
    const FoundHostRecords same = FindHostRecords(kServerTable, kServerNameIndex, r + server_rec::name, kListNameBytes);
    // A match with the record's own key is the server being edited, which may keep its name; a
    // match with another key is a duplicate. A non-zero status skips the loop.
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
        if (bytes::load_i32(same.record(i), server_rec::key) != s.frame.recordKey()) return kServerNameTaken;

    const LRESULT protocol = SendDlgItemMessageA(dialog, srvctl::kProtocol, CB_GETCURSEL, 0, 0);
    const LRESULT delivery = SendDlgItemMessageA(dialog, srvctl::kDeliveryProtocol, CB_GETCURSEL, 0, 0);
    // A combo without a selection gives -1, which must be caught before the cast to a byte would
    // turn it into 255.
    if (protocol < 0 || delivery < 0) return kServerNothingChosen;
    r[server_rec::protocol] = static_cast<uint8_t>(protocol);
    r[server_rec::deliveryProtocol] = static_cast<uint8_t>(delivery);

    *focus = srvctl::kDatabase;
    if (const int32_t refused = _Validate_Platform_Attributes(dialog, srvctl::kDatabase, 0, norvikstr_kind::kDatabaseName, 1))
        return refused + kCheckReported;
    char database[kListNameBytes] = {};
    GetDlgItemTextA(dialog, srvctl::kDatabase, database, sizeof database);
    if (database[0] != 0) {
        std::string upper = TrimmedText(database);
        // toupper is undefined for negative values, so a character above 127 has to pass through
        // unsigned char first.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The platform check allows no more than the field holds.
        bytes::store_text(r, server_rec::database, server_rec::databaseBytes, upper);
    }

    // The nodes come last because their rule depends on the protocols read above.
    if (int32_t error = ReadServerNode(dialog, srvctl::kNode, static_cast<int32_t>(protocol), server_rec::node, focus))
        return error;
    return ReadServerNode(dialog, srvctl::kDeliveryNode, static_cast<int32_t>(delivery), server_rec::deliveryNode, focus);
}

// An update keeps the key that came with the loaded record; only an added server is given a new
// key, just before its write.
int32_t SaveServer() {
    uint8_t* r = ServerBytes();
    if (Servers().frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kServerWriteUpdate, kServerTable, r);
    bytes::store_i32(r, server_rec::key, LibraryHost().RequestNextRepoKey(kServerTable));
    return LibraryHost().RequestWriteRepoRecord(kServerWriteAdd, kServerTable, r);
}

bool ValidateAndSaveServer(HWND dialog) {
    const auto check = [](HWND d, int* focus) {
        const int32_t error = ValidateServer(d, focus);
        // Platform refusals are folded into one value here: a refusal of 3 arrives as 1003 and
        // leaves as kAlreadyReported, while kServerNameTaken (4) passes unchanged.
        return error >= kCheckReported ? kAlreadyReported : error;
    };
    return CheckAndSaveListRecord(dialog, check, [](HWND) { return SaveServer(); });
}

// A failed save returns early and leaves the typed values in place. After a good one the list is
// read again to show the server, and the New command clears the controls for the next.
void NextServer(HWND dialog) {
    if (!ValidateAndSaveServer(dialog)) return;
    FillServerList();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
}

void DeleteServer(HWND dialog) {
    const int32_t key = Servers().frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kServerNothingChosen, 0);
        return;
    }
    if (!ListObjectFreeOfProcesses(dialog, kServerObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kServerConfirmDelete, 0) != IDOK) return;
    // The record is read afresh because the shared one may hold edits from a save that was
    // refused; the delete is given the stored bytes.
    FoundHostRecords stored = FindHostRecordsByKey(kServerTable, kServerKeyIndex, key);
    int32_t status = stored.status;
    // A search that succeeds without a record becomes an error here, so record(0) is never read
    // from an empty result.
    if (status == 0 && stored.count() == 0) status = kServerNotFound;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kServerWriteDelete, kServerTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    FillServerList();
}

// A failed table write returns before the release, so the dialog stays open with its table still
// held and the user can close again.
void CloseServers(HWND dialog) {
    SetListChanged(1);
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kServerTable); status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(Servers().frame);
    EndDialog(dialog, 1);
}

BOOL ServersCommand(HWND dialog, int id, int code) {
    ServerDialogState& s = Servers();
    // While frame.notes is 0 every command is swallowed as handled, Cancel included.
    if (s.frame.notes == 0) return TRUE;
    // Setting an edit's text from code raises EN_CHANGE too, so ClearServer and LoadServer come
    // through here and refresh the buttons.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadServer(dialog);
        return TRUE;
    case srvctl::kProtocol: case srvctl::kDeliveryProtocol:
        if (code == CBN_SELCHANGE) FollowProtocols(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearServer(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextServer(dialog); return TRUE;
    case list_ctl::kOk:
        // OK closes through the Cancel command, and only after a good save; otherwise the dialog
        // stays open.
        if (ValidateAndSaveServer(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteServer(dialog); return TRUE;
    // Cancel drops only what is typed and not saved: servers already written by Next take the same
    // closing path as with OK.
    case list_ctl::kCancel: CloseServers(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ServersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenServers(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kServerFrames, static_cast<int32_t>(std::size(kServerFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // For the colour messages a dialog procedure returns the brush itself, not TRUE or FALSE.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return ServersCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Null and empty text both give 1, so a caller that needs some text must test for it separately.
int32_t IsUpperAlnumText(const char* text) {
    for (const char* p = text; p != nullptr && *p != 0; ++p) {
        const char c = *p;
        const bool upper = c >= 'A' && c <= 'Z';
        if (!upper && !IsServerDigit(c)) return 0;
    }
    return 1;
}

int32_t ValidateServerNodeName(int32_t protocol, char* text) {
    LibraryHost().RequestTrimName(text, static_cast<int32_t>(kNodeBufferBytes));
    const size_t length = std::strlen(text);
    // A text of 5 characters has bytes 5 to 16 zeroed, so nothing trimmed off remains within the
    // first 17 bytes.
    if (length < kNodeTailBytes) std::memset(text + length, 0, kNodeTailBytes - length);
    // Empty text is accepted before the protocol is looked at, which is why the LOCAL case below
    // can refuse whatever reaches it.
    if (length == 0) return 0;
    if (length >= kNodeLimit) return 1;
    const std::string node(text, length);
    switch (protocol) {
    case server_protocol::kLocal: return 1;
    case server_protocol::kTcpIp: return IsTcpIpNode(node) ? 0 : 1;
    case server_protocol::kAppc: return IsAppcNode(node) ? 0 : 1;
    // An unknown protocol has no form to check, so only the length limit applies.
    default: return 0;
    }
}

int32_t RunServerDialog(HWND owner, int32_t kind) {
    // This must come before anything else is set, as it wipes the key, record and locks left by an
    // earlier run.
    Servers() = ServerDialogState{};
    ServerDialogState& s = Servers();
    s.frame.table = kServerTable;
    s.frame.record.assign(server_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Servers";
    tpl.cx = 342;
    tpl.cy = 150;
    tpl.items = kServerItems;
    tpl.count = std::size(kServerItems);
    // DialogBoxParamA finds the template by this name, so it has to be registered first.
    RegisterDialogTemplate(FieldsModule().instance, kServerTemplate, tpl);
    // Only the low 16 bits of `kind` travel: a kind of 3 is passed as 0x00030000.
    DialogBoxParamA(FieldsModule().instance, kServerTemplate, owner, ServersProc,
                    static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(kind))));
    // This covers the exit where OpenServers could not acquire the table. After a normal close the
    // frame is already released, so ReleaseListDialog has to accept a second call.
    ReleaseListDialog(s.frame);
    return 1;
}
