#include "libs/wfimport/tests/kvl_built_topology.h"

#include "app/repository/default_records.h"
#include "libs/objectfields/objectfields.h"
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/wfimport/tests/dialog_drivers.h"
#include "libs/wfimport/tests/organisation_tables.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kOk = 407, kCancel = 2, kNext = 402, kName = 450;

// The page of a property sheet that holds the control.
HWND PageWith(HWND sheet, int id) {
    for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetDlgItem(w, id)) return w;
    return 0;
}

// The domain sheet's general page (it holds the notes section combo 2006) for the kind: renamed,
// and driven further by `more`, then OK.
void RenameLevel(ScriptedPresenter& presenter, HWND frame, HWND host, int32_t kind, const std::string& name,
                 const std::function<void(HWND)>& more = {}) {
    RunFieldsDialog(presenter, frame, host, "DOMAINSAMPLE", 37, 0, kind, [name, more](HWND sheet) {
        HWND general = PageWith(sheet, 2006);
        if (!general) return;
        TypeInto(general, kName, name);
        if (more) more(general);
        ClickItem(general, kOk);
    });
}

}  // namespace

std::vector<std::string> BuildTopologyThroughDialogs(ScriptedPresenter& presenter, HWND frame, HWND host) {
    presenter.clear();
    // What the main program gives every new organisation.
    EnsureDefaultWorkflowSystem();
    EnsureDefaultQueueManager();
    SetCommWndFields(host);
    // The queue manager QM1 beside the default one: New, name, its own name and a description, Next.
    RunFieldsDialog(presenter, frame, host, "QUEUE", 39, 0, 1, [](HWND dialog) {
        ClickItem(dialog, 1);  // New: the dialog opens on the default queue manager
        TypeInto(dialog, kName, "QM1");
        TypeInto(dialog, 2004, "QMONE");
        TypeInto(dialog, 2005, "First");
        ClickItem(dialog, kNext);
    });
    // The node: the default one renamed, on Windows NT.
    RunFieldsDialog(presenter, frame, host, "NODE", 39, 0, 0, [](HWND dialog) {
        TypeInto(dialog, kName, "Machine");
        for (int id = 1002; id <= 1008; ++id) CheckDlgButton(dialog, id, id == 1006 ? BST_CHECKED : BST_UNCHECKED);
        ClickItem(dialog, kOk);
    });
    RenameLevel(presenter, frame, host, 0, "Dom", [](HWND general) { TypeInto(general, 2005, "The domain"); });
    RenameLevel(presenter, frame, host, 1, "Grp", [](HWND general) {
        TypeInto(general, 1005, "AUDIT.Q");
        TypeInto(general, 1006, "QM.ONE");
    });
    // The system Sys under Grp on Machine and QM1, stored with Next, chosen again, and its servers.
    presenter.onDialog("NorvikSERVERSAMPLE", [](HWND server) {
        HWND general = 0;
        for (HWND w = GetWindow(server, GW_CHILD); w && !general; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, kName)) general = w;
        if (!general) return;
        if (IsWindowEnabled(GetDlgItem(general, kName))) {
            // A user-defined program execution server names itself, its version and its queue on
            // the message queuing tab.
            TypeInto(general, kName, "UPES");
            ChooseComboEntry(general, 2001, 3);
            SendMessageA(GetDlgItem(server, 109), TCM_SETCURFOCUS, 1, 0);
            for (HWND w = GetWindow(server, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                if (GetDlgItem(w, 1005) && GetDlgItem(w, 1006)) {
                    TypeInto(w, 1005, "Q.IN");
                    TypeInto(w, 1006, "QMONE");
                    general = w;
                }
        }
        ClickItem(general, kOk);
        if (IsWindow(server)) EndDialog(server, IDCANCEL);
    });
    RunFieldsDialog(presenter, frame, host, "DOMAINSAMPLE", 37, 0, 2, [](HWND sheet) {
        HWND general = PageWith(sheet, 2006);
        if (!general) return;
        TypeInto(general, kName, "Sys");
        TypeInto(general, 2007, "7");
        ChooseComboNamed(general, 2002, "Grp");
        ChooseComboNamed(general, 2003, "Machine");
        ChooseComboNamed(general, 2004, "QM1");
        ClickItem(general, kNext);
        SelectListEntry(general, "Sys");
        HWND servers = PageWith(sheet, 1064);
        if (!servers) return;
        for (int open : {1064, 1068, 1070}) ClickItem(servers, open);
        if (IsWindow(sheet) && PageWith(sheet, 2006)) ClickItem(PageWith(sheet, 2006), kCancel);
    });
    SetCommWndFields(0);
    std::vector<std::string> shown;
    for (const auto& box : presenter.boxes()) shown.push_back(box.text);
    presenter.clear();
    return shown;
}

namespace {

// One field of a topology or server record as its reader takes it: a byte or number (10 in `marker`
// meaning not given), a time value (marker, number, unit byte behind it), or a text. A field inside a
// settings block whose block marker is 10 is not given either: the engine takes the block from the
// enclosing level.
enum class Kind { Byte, Number, Time, Text };
struct Field {
    const char* name;
    size_t at;
    Kind kind;
    int marker = -1;  // the byte whose 10 says the field is not given; -1 the field's own byte, -2 none
    int block = -1;
    size_t width = 0;  // texts
};

// Table 90: domains, groups, systems and agents.
const Field kLevelFields[] = {
    {"primary", 15, Kind::Byte},
    {"identifier", 36, Kind::Number, -2},
    {"version", 40, Kind::Byte},
    {"message size", 41, Kind::Number, -2},
    {"unlimited", 45, Kind::Byte},
    {"DLL load mode", 46, Kind::Byte, -1, 152},
    {"DLLs loaded", 47, Kind::Number, -2, 152},
    {"tasks started", 52, Kind::Number, 51, 152},
    {"input access", 56, Kind::Byte, -1, 155},
    {"output access", 57, Kind::Byte, -1, 155},
    {"keep loaded", 58, Kind::Byte, -1, 155},
    {"fenced", 59, Kind::Byte, -1, 155},
    {"DLL v2", 60, Kind::Byte, -1, 155},
    {"execution user", 61, Kind::Byte, -1, 155},
    {"execution mode", 62, Kind::Byte, -1, 155},
    {"qualifier", 64, Kind::Text, 63, 149, 10},
    {"error retain", 74, Kind::Time, -1, 149},
    {"session check", 80, Kind::Time, -1, 150},
    {"session expiration", 86, Kind::Time, -1, 150},
    {"unified logon", 92, Kind::Byte, -1, 150},
    {"overwrite", 93, Kind::Byte, -1, 156},
    {"refresh interval", 94, Kind::Time, -1, 157},
    {"query message size", 101, Kind::Number, 100, 157},
    {"message retain", 105, Kind::Time, -1, 157},
    {"client expiration", 111, Kind::Time, -1, 157},
    {"full autonomy", 117, Kind::Byte, -1, 153},
    {"audit", 118, Kind::Byte, -1, 153},
    {"refresh policy", 119, Kind::Byte, -1, 153},
    {"notification mode", 120, Kind::Byte, -1, 153},
    {"keep work items", 121, Kind::Time, -1, 153},
    {"keep processes", 127, Kind::Time, -1, 153},
    {"check-out", 133, Kind::Byte, -1, 154},
    {"process assignment", 134, Kind::Byte, -1, 154},
    {"local users", 135, Kind::Byte, -1, 154},
    {"non-absent users", 136, Kind::Byte, -1, 154},
    {"substitution", 137, Kind::Byte, -1, 154},
    {"notification substitution", 138, Kind::Byte, -1, 154},
    {"duplicate notification", 139, Kind::Byte, -1, 154},
    {"default", 140, Kind::Byte},
    {"execution settings", 145, Kind::Byte},
    {"scheduling settings", 146, Kind::Byte},
    {"cleanup settings", 147, Kind::Byte},
    {"program execution settings", 148, Kind::Byte},
    {"staff autonomy", 141, Kind::Byte, -1, 153},
    {"notification autonomy", 142, Kind::Byte, -1, 153},
    {"administration autonomy", 143, Kind::Byte, -1, 153},
    {"control autonomy", 144, Kind::Byte, -1, 153},
    {"trusted", 158, Kind::Byte, -1, 155},
    {"retry limit", 160, Kind::Number, 159, 157},
    {"external restart", 164, Kind::Byte, -1, 157},
    {"messaging audit", 169, Kind::Byte, -1, 153},
};

// Table 91: servers and the server settings of each level, the fields of each server kind (0 cleanup,
// 1 execution, 2 scheduling, 3 program execution, 4 user-defined program execution).
struct ServerField {
    Field field;
    const char* kinds;  // the kinds that have the field, as digits
};
const ServerField kServerFields[] = {
    {{"instances", 24, Kind::Number, 23}, "13"},
    {{"external control", 28, Kind::Byte}, "13"},
    {{"context", 29, Kind::Text, 28, -1, 36}, "13"},
    {{"check interval", 65, Kind::Time}, "0123"},
    {{"start mode", 71, Kind::Byte}, "02"},
    {{"start periodicity", 72, Kind::Byte}, "02"},
    {{"start weekday", 73, Kind::Number, -2}, "02"},
    {{"start time", 77, Kind::Text, -2, -1, 5}, "02"},
    {{"stop periodicity", 82, Kind::Byte}, "02"},
    {{"stop weekday", 83, Kind::Number, -2}, "02"},
    {{"stop time", 87, Kind::Text, -2, -1, 5}, "02"},
    {{"immediate cleanup", 92, Kind::Byte}, "1"},
    {{"navigation threshold", 94, Kind::Number, 93}, "1"},
    {{"delete threshold", 99, Kind::Number, 98}, "2"},
    {{"create threshold", 104, Kind::Number, 103}, "2"},
    {{"notification check", 108, Kind::Time}, "2"},
    {{"cleanup time", 120, Kind::Time}, "0"},
    {{"cleanup delay", 126, Kind::Time}, "0"},
    {{"implementation support", 133, Kind::Text, 132, -1, 3}, "3"},
    {{"value 136", 136, Kind::Byte}, "3"},
    {{"number 137", 137, Kind::Number, -2}, "3"},
    {{"value 141", 141, Kind::Byte}, "3"},
    {{"tasks started", 142, Kind::Number, -2}, "3"},
    {{"user support", 146, Kind::Byte}, "3"},
    {{"support mode", 147, Kind::Byte}, "3"},
    {{"platform", 148, Kind::Byte}, "3"},
    {{"physical queue", 150, Kind::Text, -2, -1, 50}, "4"},
    {{"queue manager", 200, Kind::Text, -2, -1, 50}, "4"},
    {{"version", 250, Kind::Byte}, "4"},
    {{"message format", 251, Kind::Byte}, "4"},
};

// The level's marker of the settings of a server kind (10: taken from the enclosing level).
size_t SettingsMarkerOf(uint8_t kind) {
    switch (kind) {
    case 1: return 145;
    case 2: return 146;
    case 0: return 147;
    default: return 148;
    }
}

constexpr uint8_t kNotGiven = 10;

std::string FieldValue(const std::string& r, const Field& f) {
    const auto byteAt = [&](size_t at) { return static_cast<uint8_t>(r[at]); };
    if (f.block >= 0 && byteAt(static_cast<size_t>(f.block)) == kNotGiven) return "-";
    if (f.marker >= 0 && byteAt(static_cast<size_t>(f.marker)) == kNotGiven) return "-";
    switch (f.kind) {
    case Kind::Byte: return byteAt(f.at) == kNotGiven && f.marker == -1 ? "-" : std::to_string(byteAt(f.at));
    case Kind::Number: return std::to_string(I32(r, f.at));
    case Kind::Time:
        if (byteAt(f.at) == kNotGiven) return "-";
        return std::to_string(I32(r, f.at + 1)) + " unit " + std::to_string(byteAt(f.at + 5));
    case Kind::Text: return "'" + Trimmed(std::string(r.data() + f.at, strnlen(r.data() + f.at, f.width))) + "'";
    }
    return "";
}

// One fact per field: "<what>: <field> <value>".
void AddFields(std::set<std::string>& facts, const std::string& what, const std::string& r, const Field* begin, const Field* end) {
    for (const Field* f = begin; f != end; ++f) facts.insert(what + ": " + f->name + " " + FieldValue(r, *f));
}

void AddServerFields(std::set<std::string>& facts, const std::string& what, const std::string& r) {
    const char kind = static_cast<char>('0' + r[14]);
    for (const ServerField& f : kServerFields)
        if (std::strchr(f.kinds, kind)) facts.insert(what + ": " + f.field.name + " " + FieldValue(r, f.field));
}

}  // namespace

std::set<std::string> TopologyFacts(const std::string& orgBytes) {
    std::set<std::string> facts;
    const Table levels = TableOf(orgBytes, 90), servers = TableOf(orgBytes, 91), queues = TableOf(orgBytes, 92);
    const std::map<int32_t, std::string> texts = LongTexts(orgBytes);
    const auto nameIn = [](const Table& table, size_t nameAt, int32_t id) -> std::string {
        if (id == 0) return "";
        for (const std::string& r : table.records)
            if (I32(r, 0) == id) return Trimmed(Text(r, nameAt));
        return "#" + std::to_string(id);
    };
    // A text id as its text: 0 none, -1 the enclosing level's.
    const auto textOf = [&](int32_t id) -> std::string {
        if (id == 0 || id == -1) return std::to_string(id);
        const auto t = texts.find(id);
        return t == texts.end() ? "#" + std::to_string(id) : "'" + t->second + "'";
    };
    for (const std::string& r : levels.records) {
        const std::string what = "topology " + Text(r, 4);
        facts.insert(what + " kind " + std::to_string(r[14]));
        for (const auto& [name, value] :
             {std::pair<const char*, std::string>{"in", nameIn(levels, 4, I32(r, 16))},
              {"node", nameIn(queues, 4, I32(r, 20))},
              {"queue manager", nameIn(queues, 4, I32(r, 24))},
              {"person", std::to_string(I32(r, 32))},
              {"notes", textOf(I32(r, 28))},
              {"restart context", textOf(I32(r, 165))},
              {"messaging filter", textOf(I32(r, 170))},
              {"audit filter", textOf(I32(r, 174))},
              {"audit queue", nameIn(queues, 4, I32(r, 178)) + " of " + nameIn(queues, 46, I32(r, 178))},
              {"topic", textOf(I32(r, 182))}})
            facts.insert(what + ": " + name + " " + value);
        AddFields(facts, what, r, std::begin(kLevelFields), std::end(kLevelFields));
    }
    for (const std::string& r : servers.records) {
        // The settings of a level (149 = 1) are known by their kind, and count only where the level
        // does not take them from the enclosing one; their name is no server's.
        const bool settings = r[149] == 1;
        if (settings) {
            bool inForce = false;
            for (const std::string& level : levels.records)
                if (I32(level, 0) == I32(r, 15)) inForce = static_cast<uint8_t>(level[SettingsMarkerOf(r[14])]) != kNotGiven;
            if (!inForce) continue;
        }
        const std::string what = (settings ? std::string("server settings") : "server " + Text(r, 4)) + " kind " +
                                 std::to_string(r[14]) + " of " + nameIn(levels, 4, I32(r, 15));
        facts.insert(what);
        facts.insert(what + ": notes " + textOf(I32(r, 19)));
        AddServerFields(facts, what, r);
    }
    // Queue managers and nodes; a group's audit queue is a fact of its group.
    for (const std::string& r : queues.records) {
        if (r[40] != 0 && r[40] != 1) continue;
        const std::string what = "queue " + Trimmed(Text(r, 4)) + " kind " + std::to_string(r[40]);
        facts.insert(what);
        facts.insert(what + ": name " + Trimmed(Text(r, 46)));
        facts.insert(what + ": node " + nameIn(queues, 4, I32(r, 82)));
        facts.insert(what + ": notes " + textOf(I32(r, 41)));
        facts.insert(what + ": system " + std::to_string(r[45]));
        facts.insert(what + ": default " + std::to_string(r[86]));
    }
    return facts;
}
