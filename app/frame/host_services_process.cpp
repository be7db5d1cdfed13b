// Host services on processes: the current process, opening, closing and creating processes, their
// headers and records, the work-file paths of the current process, and the fields of an open
// process's record that libraries read and write.
#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/documents/stored_names.h"
#include "app/frame/case_range_dialog.h"
#include "app/frame/frame_host_routines.h"
#include "app/frame/host_service_dispatch.h"
#include "app/frame/host_settings.h"
#include "app/frame/window_list_menu.h"
#include "app/repository/hierarchy_lookups.h"
#include "app/repository/process_removal.h"
#include "app/repository/process_windows.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_block_layouts.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace host_block;

// Lets a library find, open, create, show and change processes through numbered services. Handlers
// in the first group take their arguments from wParam and lParam and mostly answer through the
// return value; those in the second group read an argument block, put results back into it and
// return 0. Many of them share one piece of state, the current process: selecting changes it, and
// layout, view lookups and work-file paths then act on it, so a library selects before it asks for
// those. The table at the end binds each service number to its argument form, block size and
// handler.
constexpr size_t kGeneratedNameChars = 235;
constexpr size_t kSettingsByte = 20;  // of the diagram settings records, adjusted for a generated process

template <class T>
T* LAddress(const HostCall& c) {
    return static_cast<T*>(LParamAddress(c.lParam));
}

// ---- Values in wParam and lParam ----

LRESULT RestoreDiagramFrame(HostCall&) {
    // The diagram frame is reached by climbing from the view: its parent is the frame, and the
    // frame's parent is the client window that sets the size. Without a view or either parent
    // nothing is moved.
    HWND view = GetProcessViewWindow(CurrentProcessId());
    HWND diagramFrame = view != 0 ? GetParent(view) : 0;
    HWND client = diagramFrame != 0 ? GetParent(diagramFrame) : 0;
    if (diagramFrame == 0 || client == 0) return 0;
    // A minimised frame is restored before it is sized, so that the new size applies to the
    // visible window and not to an icon.
    if (IsIconic(diagramFrame)) ShowWindow(diagramFrame, SW_RESTORE);
    RECT r;
    GetClientRect(client, &r);
    // The frame is put at 0,0 and given the whole client size; SWP_NOZORDER makes the call ignore
    // the insert-after argument, so the stacking order stays as it is.
    SetWindowPos(diagramFrame, 0, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
    return 0;
}

LRESULT ProcessHeaderIo(HostCall& c) {
    uint8_t* header = LAddress<uint8_t>(c);
    // The id stands in the first four bytes of the same buffer that receives the header, so it is
    // taken out before a read can overwrite it.
    int32_t id = bytes::load_i32(header, 0);
    // wParam 0 reads the header and 1 updates it. The answer is 0 on success and 1 on failure, and
    // any other wParam also gives 0 without touching anything.
    switch (c.wParam) {
    case 0: return ReadProcessHeader(id, header) == 0 ? 0 : 1;
    case 1: return UpdateProcessHeader(id, header) == 0 ? 0 : 1;
    default: return 0;
    }
}

LRESULT CurrentId(HostCall&) { return CurrentProcessId(); }

LRESULT SelectProcess(HostCall& c) { return SelectCurrentProcess(static_cast<int32_t>(c.wParam)); }

LRESULT OpenIntoSlot(HostCall& c) {
    // The library wants only the status here, so the header goes into a local buffer that is
    // dropped on return. OpenInBlock is the service that can hand the header over.
    std::array<uint8_t, kProcessHeaderSize> header{};
    return OpenProcess(static_cast<int32_t>(c.wParam), header.data(), false, false);
}

// The new process starts as a copy of the current one's header, with the name, kind and source id
// replaced before the slot is added. The answer is the new process's id, or 0 when there is no
// current process, its header cannot be read, the name is empty or the slot is not added.
LRESULT NewDerivedProcess(HostCall& c) {
    namespace h = records::process_header;
    std::array<uint8_t, kProcessHeaderSize> header{};
    int32_t current = CurrentProcessId();
    if (current == 0 || ReadProcessHeader(current, header.data()) != 0) return 0;
    std::string name = "(Generated) " + bytes::load_trimmed(header.data(), h::name.offset, h::name.width);
    // The prefix takes 12 characters, so at most 223 characters of the source name are kept: a
    // name of 230 would make 242 and is cut to 235.
    if (name.size() > kGeneratedNameChars) name.resize(kGeneratedNameChars);
    char edited[h::name.width] = {};
    std::memcpy(edited, name.data(), name.size());
    // Only wParam 0 and 3 let the name be edited; with other values the generated name is used as
    // it stands.
    if (c.wParam == 0 || c.wParam == 3) {
        // The installed editor is learnt by swapping in null, and it is put back at once, before
        // it is called, so that later calls still find it.
        ProcessNameEditor editor = SetProcessNameEditor(nullptr);
        SetProcessNameEditor(editor);
        if (editor != nullptr) {
            int32_t result = 0;
            editor(HostFrameWindow(), edited, &result, 0);
        }
    }
    // The editor writes straight into this buffer, so the last character is forced to zero before
    // the text is read as a string.
    edited[h::name.width - 1] = 0;
    // An empty name ends the service before anything is stored, so no process is added.
    if (edited[0] == 0) return 0;
    bytes::store_padded(header.data(), h::name.offset, h::name.width, edited);
    // wParam 3 gives kind 3, and every other value gives kind 2. The id of the source process is
    // recorded beside it.
    bytes::store_u8(header.data(), h::process_kind.offset, c.wParam == 3 ? 3 : 2);
    bytes::store_i32(header.data(), h::generated_from.offset, current);
    if (AddProcessSlot(header.data()) != 0) return 0;
    // The id is read only after AddProcessSlot has succeeded, from the header that was passed to
    // it.
    return bytes::load_i32(header.data(), h::id.offset);
}

LRESULT CloseProcessService(HostCall& c) {
    CloseProcess(static_cast<int32_t>(c.wParam));
    return 0;
}

// The generated process is laid out and shown in its window and view, titled as the library asks;
// the view is marked changed and zoomed out one step, and its diagram settings adjusted. A process
// that has its window already keeps it.
LRESULT ShowGeneratedProcess(HostCall& c) {
    const int32_t id = static_cast<int32_t>(c.wParam);
    // The process must become current first, because LayoutGeneratedProcess takes no id and the
    // view below is looked up through the current process. A failed selection leaves everything as
    // it was.
    if (SelectCurrentProcess(id) != 0) return 0;
    LayoutGeneratedProcess();
    const char* title = static_cast<const char*>(LParamAddress(c.lParam));
    if (!GetProcessWindow(id) && !ShowProcessInWindow(id, title ? title : "")) return 0;
    if (HWND view = GetProcessViewWindow(CurrentProcessId())) {
        SetDialogChanged(view);
        ZoomDiagram(0);
    }
    const RepoTableEntry* table = FindRepoTable(kDiagramTable);
    if (table != nullptr && table->records != 0) {
        if (uint8_t* settings = static_cast<uint8_t*>(GlobalLock(table->records))) {
            // The block must reach past byte 20; that also covers the four-byte value at offset 16
            // read below.
            if (GlobalSize(table->records) > kSettingsByte) {
                // The byte goes down by one, then drops to 0 if the value at offset 16 is 40 or
                // less. A byte of 3 becomes 2 when that value is 60, and 0 when it is 40.
                settings[kSettingsByte] = static_cast<uint8_t>(settings[kSettingsByte] - 1);
                if (bytes::load_i32(settings, 16) <= 40) settings[kSettingsByte] = 0;
            }
            GlobalUnlock(table->records);
        }
    }
    // The repaint comes after the settings have changed, so the view is drawn with the new values;
    // UpdateWindow has it painted now instead of when the message queue next runs empty.
    if (HWND view = GetProcessViewWindow(CurrentProcessId())) {
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
    }
    return 0;
}

LRESULT WorkFilePaths(HostCall& c) {
    namespace b = work_file_paths;
    // With wParam 0 the user picks the number in a dialog, which starts from the case count in the
    // block. The choice replaces that count, and a negative one ends the service with both paths
    // left unset.
    if (c.wParam == 0) {
        int32_t chosen = SelectCaseRangeDialog(c.block.get(b::owner), c.block.get(b::case_count));
        c.block.set(b::case_count, chosen);
        if (chosen < 0) return 0;
    }
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(CurrentProcessId(), record.data()) != 0) return 0;
    namespace p = records::process_record;
    // The work files take the process file's name with its first three characters replaced:
    // ABC0012.DAT gives CS10012.DAT and CS20012.DAT. An empty stored name passes as plain and
    // gives just CS1 and CS2.
    std::string file = bytes::load_text(record.data(), p::file_name.offset, p::file_name.width);
    // Made from a stored name: a name that is not plain gives no paths, so no work file lands outside.
    const std::string rest = file.size() > 3 ? file.substr(3) : std::string();
    const bool plain = file.empty() || IsPlainStoredName(file, kProcessFileNameChars);
    const std::string& folder = Organisation().folder;
    c.block.set(b::first_path, plain ? StoredNamePath(folder, "CS1" + rest, kMadeFileNameChars) : std::string());
    c.block.set(b::second_path, plain ? StoredNamePath(folder, "CS2" + rest, kMadeFileNameChars) : std::string());
    // This runs last because it overwrites the first path: with wParam 1 the library gets the
    // process's name in that field, while the second path stays.
    if (c.wParam == 1) c.block.set(b::first_path, bytes::load_text(record.data(), p::name.offset, p::name.width));
    return 0;
}

LRESULT ReadOpenRecord(HostCall& c) {
    return ReadOpenProcessRecord(static_cast<int32_t>(c.wParam), LAddress<uint8_t>(c)) == 0 ? 0 : 1;
}

// The process opens for writing and is shown in its window and view, while the caller's process
// stays current; one that does not open (open already, or failing) is brought forward through the
// frame's window list.
LRESULT OpenAndShow(HostCall& c) {
    const int32_t id = static_cast<int32_t>(c.wParam);
    if (id == 0) return 0;
    // Remembered before opening, so that the selection can be put back once the process has its
    // window.
    const int32_t previous = CurrentProcessId();
    std::array<uint8_t, kProcessHeaderSize> header{};
    if (OpenProcess(id, header.data(), true, false) != 0) {
        // The window list entry of a process is its id added to the first entry's command number.
        // WM_COMMAND carries that number in the low word, and a high word of 0 marks a menu
        // choice.
        SendMessage(HostFrameWindow(), WM_COMMAND, LOWORD(window_list_menu::kFirstEntry + id), 0);
        return 0;
    }
    namespace h = records::process_header;
    const std::string name = bytes::load_trimmed(header.data(), h::name.offset, h::name.width);
    ShowProcessInWindow(id, name.c_str());
    // With no process current beforehand there is nothing to go back to, so the selection is left
    // as opening made it.
    if (previous != 0) SelectCurrentProcess(previous);
    return 0;
}

LRESULT DiagramView(HostCall&) {
    int32_t id = CurrentProcessId();
    return id == 0 ? 0 : static_cast<LRESULT>(GetProcessViewWindow(id));
}

// ---- Argument blocks ----

LRESULT ProcessName(HostCall& c) {
    // No length travels with the buffer, so the library must supply one large enough for the name
    // that ReadProcessName writes.
    char* buffer = static_cast<char*>(c.block.get(process_name::buffer));
    if (buffer != nullptr) ReadProcessName(c.block.get(process_name::id), buffer);
    return 0;
}

LRESULT SetProcessProcedureField(HostCall& c) {
    namespace b = two_values_result;
    c.block.set(b::result, SetProcessProcedure(c.block.get(b::first), c.block.get(b::second)));
    return 0;
}

// Uses the block of the two-value services but reads only its first value; the second is ignored.
LRESULT ProcessMultiProcedure(HostCall& c) {
    namespace b = two_values_result;
    c.block.set(b::result, GetProcessMultiProcedure(c.block.get(b::first)));
    return 0;
}

LRESULT ProcessStructureField(HostCall& c) {
    namespace b = two_values_result;
    c.block.set(b::result, GetProcessStructure(c.block.get(b::first), c.block.get(b::second)));
    return 0;
}

LRESULT ProcessDiagramKind(HostCall& c) {
    // The block field is one byte wide, so only the low eight bits of the kind reach the library.
    c.block.set(process_byte::value, static_cast<uint8_t>(GetProcessDiagramKind(c.block.get(process_byte::process_id))));
    return 0;
}

LRESULT CurrentIdInBlock(HostCall& c) {
    c.block.set(out_value::value, CurrentProcessId());
    return 0;
}

// The block's single value is input here, though CurrentIdInBlock uses the same field as output.
// The selection status is not reported; SelectProcess returns it.
LRESULT SelectInBlock(HostCall& c) {
    SelectCurrentProcess(c.block.get(out_value::value));
    return 0;
}

LRESULT OpenInBlock(HostCall& c) {
    namespace b = open_process;
    uint8_t* header = static_cast<uint8_t*>(c.block.get(b::header));
    std::array<uint8_t, kProcessHeaderSize> scratch{};
    // A library that passes no header address still gets its process opened; the header then lands
    // in the scratch buffer. The first option is the argument with which OpenAndShow asks for
    // writing.
    int32_t status = OpenProcess(c.block.get(b::id), header != nullptr ? header : scratch.data(),
                                 c.block.get(b::option) != 0, c.block.get(b::second_option) != 0);
    c.block.set(b::status, status);
    return 0;
}

LRESULT CloseInBlock(HostCall& c) {
    CloseProcess(c.block.get(out_value::value));
    return 0;
}

LRESULT HeaderWord(HostCall& c) {
    c.block.set(header_word::result, GetProcessHeaderWord(c.block.get(header_word::process_id)));
    return 0;
}

LRESULT SetHeaderWord(HostCall& c) {
    SetProcessHeaderWord(c.block.get(header_word::process_id), c.block.get(header_word::value));
    return 0;
}

LRESULT HeaderFlag(HostCall& c) {
    c.block.set(header_word::result, GetProcessHeaderFlag(c.block.get(header_word::process_id)));
    return 0;
}

LRESULT SetHeaderValue(HostCall& c) {
    SetProcessHeaderValue(c.block.get(header_word::process_id), c.block.get(header_word::value));
    return 0;
}

LRESULT HeaderInBlock(HostCall& c) {
    uint8_t* header = static_cast<uint8_t*>(c.block.get(process_header_read::header));
    // The read status is not passed on, so a library that must know whether the read succeeded
    // uses ProcessHeaderIo instead.
    if (header != nullptr) ReadProcessHeader(c.block.get(process_header_read::id), header);
    return 0;
}

LRESULT OpenList(HostCall& c) {
    OpenProcessList(HostFrameWindow(), c.block.get(process_list::list), c.block.get(process_list::count));
    return 0;
}

LRESULT WriteRecordOfOpen(HostCall& c) {
    namespace b = process_record_io;
    const uint8_t* record = static_cast<const uint8_t*>(c.block.get(b::record));
    // The whole condition decides between 0 and 1: a null record is never handed to the write and
    // reports 1, just as a failed write does.
    c.block.set(b::result, record != nullptr && WriteOpenProcessRecord(c.block.get(b::id), record) == 0 ? 0 : 1);
    return 0;
}

LRESULT ReadRecordOfOpen(HostCall& c) {
    namespace b = process_record_io;
    uint8_t* record = static_cast<uint8_t*>(c.block.get(b::record));
    c.block.set(b::result, record != nullptr && ReadOpenProcessRecord(c.block.get(b::id), record) == 0 ? 0 : 1);
    return 0;
}

LRESULT RemoveProcess(HostCall& c) {
    c.block.set(remove_process::result, RemoveProcessFromOrganization(c.block.get(remove_process::process_id)));
    return 0;
}

LRESULT SlotCount(HostCall& c) {
    c.block.set(slot_count::result, CheckProcessSlots());
    return 0;
}

// Each entry gives the service number, how its arguments arrive, the block size and the handler.
// CurrentId is listed under 1329, 1932 and 1935, so a change to it alters all three.
constexpr HostServiceEntry kProcessServiceEntries[] = {
    {1327, HostArgs::Values, kNoBlockSize, RestoreDiagramFrame},
    {1328, HostArgs::ValuesBlock, Size{4}, ProcessHeaderIo},
    {1329, HostArgs::Values, kNoBlockSize, CurrentId},
    {1330, HostArgs::Values, kNoBlockSize, SelectProcess},
    {1331, HostArgs::Values, kNoBlockSize, OpenIntoSlot},
    {1332, HostArgs::Values, kNoBlockSize, NewDerivedProcess},
    {1333, HostArgs::Values, kNoBlockSize, CloseProcessService},
    {1334, HostArgs::Values, kNoBlockSize, ShowGeneratedProcess},
    {1335, HostArgs::ValuesBlock, work_file_paths::size, WorkFilePaths},
    {1342, HostArgs::ValuesBlock, Size{kProcessRecordSize}, ReadOpenRecord},
    {1725, HostArgs::Values, kNoBlockSize, OpenAndShow},
    {1932, HostArgs::Values, kNoBlockSize, CurrentId},
    {1933, HostArgs::Values, kNoBlockSize, DiagramView},
    {1935, HostArgs::Values, kNoBlockSize, CurrentId},
    {2135, HostArgs::Block, process_name::size, ProcessName},
    {2142, HostArgs::Block, two_values_result::size, SetProcessProcedureField},
    {2144, HostArgs::Block, two_values_result::size, ProcessMultiProcedure},
    {2178, HostArgs::Block, out_value::size, CurrentIdInBlock},
    {2179, HostArgs::Block, out_value::size, SelectInBlock},
    {2180, HostArgs::Block, open_process::size, OpenInBlock},
    {2181, HostArgs::Block, out_value::size, CloseInBlock},
    {2185, HostArgs::Block, two_values_result::size, ProcessStructureField},
    {2189, HostArgs::Block, header_word::size, HeaderWord},
    {2190, HostArgs::Block, header_word::size, SetHeaderWord},
    {2195, HostArgs::Block, process_header_read::size, HeaderInBlock},
    {2196, HostArgs::Block, process_list::size, OpenList},
    {2197, HostArgs::Block, header_word::size, HeaderFlag},
    {2198, HostArgs::Block, header_word::size, SetHeaderValue},
    {2199, HostArgs::Block, process_record_io::size, WriteRecordOfOpen},
    {2200, HostArgs::Block, process_record_io::size, ReadRecordOfOpen},
    {2211, HostArgs::Block, remove_process::size, RemoveProcess},
    {2214, HostArgs::Block, process_byte::size, ProcessDiagramKind},
    {2217, HostArgs::Block, slot_count::size, SlotCount},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run and callers need no
// copy.
std::span<const HostServiceEntry> ProcessHostServices() { return kProcessServiceEntries; }
