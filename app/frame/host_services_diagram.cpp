// Host services on the current process's diagram: its element array and selection, the phis
// connected to an element, grid cells and the tool box, the changed mark of the view, printing of
// the current window, the condition-expression builder and the change notices of the views.
#include "app/base/frame_state.h"
#include "app/calc/expression_services.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/model_validation.h"
#include "app/documents/process_slots.h"
#include "app/frame/host_service_dispatch.h"
#include "app/frame/host_settings.h"
#include "app/printing/window_printing.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_block_layouts.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace host_block;

// Indexes below this count as no selection in SelectedElement: 34 leaves the block untouched, 35
// is looked up.
constexpr int32_t kFirstElement = 35;
constexpr int32_t kPrintPages = 4;
constexpr int32_t kPrintOnPrinter = 0;
constexpr int32_t kPrintPreview = 1;

LRESULT ConditionExpression(HostCall& c) {
    namespace b = condition_expression;
    char* text = static_cast<char*>(c.block.get(b::text));
    char* second = static_cast<char*>(c.block.get(b::second_text));
    // The mode outlives this call, so it is set before the build and put back to 1 at the end.
    // Otherwise the next build would inherit this caller's mode.
    SetConditionBuilderMode(c.block.get(b::mode));
    BuildConditionExpression(c.block.get(b::item_count), c.block.get(b::items), c.block.get(b::owner_structure), text,
                             second, c.wParam);
    // Both texts were cleared and filled within their 1,500 bytes, so they end inside them.
    if (second != nullptr && text != nullptr) {
        // Where the first text is longer than the second, its tail completes the second. An empty
        // second text takes the whole first text, and one that is at least as long stays as it is.
        size_t first = std::strlen(text), own = std::strlen(second);
        if (own == 0) {
            std::memmove(second, text, first + 1);
        } else if (first > own) {
            // With "ABCDEF" and "XY", 6 - 2 + 1 = 5 bytes move ("CDEF" and the terminator), which
            // gives "XYCDEF".
            std::memmove(second + own, text + own, first - own + 1);
        }
    }
    SetConditionBuilderMode(1);
    return 0;
}

LRESULT DiagramElements(HostCall& c) {
    namespace b = diagram_elements;
    RepoReply reply = RunRepoRequest(repo_op::Access, kDiagramTable, 0, 0, nullptr);
    c.block.set(b::records, reply.records);
    c.block.set(b::count, reply.count);
    // The last connector comes from the process slots, not from the repository reply that supplies
    // the records and their count.
    c.block.set(b::last_connector, ProcessSlots().currentDiagram.lastConnector);
    return 0;
}

LRESULT PrintCurrentWindow(HostCall& c, uint8_t source) {
    namespace b = print_pages;
    // Printing takes two passes over the same block. This one obtains the page size in elements 2
    // and 3, and the last call prints with the page counts stored in between.
    std::array<int32_t, 4> page = PrintWindowContents(kPrintPages, HostFrameWindow(), c.block.data());
    int32_t width = page[2], height = page[3];
    // Both values are divisors below, so a zero size ends the service before any page count is
    // worked out or anything is printed.
    if (width == 0 || height == 0) return 0;
    c.block.set(b::page_width, width);
    c.block.set(b::page_height, height);
    // Rounds up to whole pages: a width of 2500 on pages of 1000 gives 3499 / 1000 = 3, and 2000
    // gives exactly 2.
    int32_t across = (c.block.get(b::width) + width - 1) / width;
    int32_t down = (c.block.get(b::height) + height - 1) / height;
    // An empty extent in both directions still asks for one page down. When just one count is 0,
    // it stays 0.
    if (across == 0 && down == 0) down = 1;
    c.block.set(b::pages_across, across);
    c.block.set(b::pages_down, down);
    c.block.set(b::source, source);
    // The block must be complete by now, as this call receives it whole. A nonzero wParam prints,
    // zero shows the preview.
    PrintWindowContents(c.wParam != 0 ? kPrintOnPrinter : kPrintPreview, HostFrameWindow(), c.block.data());
    return 0;
}

LRESULT PrintWindow(HostCall& c) { return PrintCurrentWindow(c, 2); }
LRESULT PrintWindowOwnMode(HostCall& c) { return PrintCurrentWindow(c, 1); }

LRESULT ImportFinished(HostCall&) {
    // The pending flag is up just for the length of the broadcast, so code that runs inside it can
    // tell an import from an ordinary change.
    SetViewChangesPending(true);
    BroadcastChangeNotice('O');
    SetViewChangesPending(false);
    return 0;
}

LRESULT SelectedElement(HostCall& c) {
    if (SelectedElementIndex() < kFirstElement) return 0;
    int32_t objectId = 0, kind = 0;
    GetSelectedElementRef(&objectId, &kind);
    // Packs the low 16 bits of the object id above the low 8 bits of the kind: id 0x12 with kind 5
    // gives 0x00120005. The unsigned cast keeps ids from 0x8000 up out of a signed shift.
    c.block.set(selected_element::ref, static_cast<int32_t>((static_cast<uint32_t>(objectId & 0xFFFF) << 16) |
                                                            (static_cast<uint32_t>(kind) & 0xFF)));
    return 0;
}

LRESULT ChangeNotice(HostCall& c) {
    BroadcastChangeNotice(static_cast<char>(c.block.get(change_notice::letter)));
    return 0;
}

// The caller's list holds 60 entries (kWalkListEntries): the walks stop there.
template <int32_t (*List)(int32_t, int32_t*, int32_t)>
LRESULT PhiIds(HostCall& c) {
    namespace b = phi_ids;
    // The list belongs to the caller and is filled in place. A null address skips the walk and
    // reports a count of 0.
    auto* ids = static_cast<int32_t*>(c.block.get(b::ids));
    c.block.set(b::count, ids != nullptr ? List(c.block.get(b::element), ids, kWalkListEntries) : 0);
    return 0;
}

LRESULT InputPhiIds(HostCall& c) {
    namespace b = phi_ids;
    // Unlike PhiIds, this continues a list already begun: count_so_far goes in and the new total
    // comes out. With a null list the count comes back unchanged, so 12 stays 12.
    auto* ids = static_cast<int32_t*>(c.block.get(b::ids));
    c.block.set(b::count, ids != nullptr ? AppendInputPhiIds(c.block.get(b::element), ids, c.block.get(b::count_so_far),
                                                             kWalkListEntries)
                                         : c.block.get(b::count_so_far));
    return 0;
}

template <void (*Collect)(int32_t, int32_t*, int32_t*, int32_t, int32_t)>
LRESULT PhiElements(HostCall& c) {
    namespace b = phi_elements;
    auto* indexes = static_cast<int32_t*>(c.block.get(b::indexes));
    auto* count = static_cast<int32_t*>(c.block.get(b::count));
    // Here the count is an address too, not a block field, so both pointers must be present before
    // the walk may write through them.
    if (indexes != nullptr && count != nullptr)
        Collect(c.block.get(b::element), indexes, count, c.block.get(b::skip), kWalkListEntries);
    return 0;
}

LRESULT GridCell(HostCall& c) {
    auto* x = static_cast<int32_t*>(c.block.get(grid_point::first));
    auto* y = static_cast<int32_t*>(c.block.get(grid_point::second));
    // The two values are converted in place: the caller's point goes in and the cell replaces it.
    if (x != nullptr && y != nullptr) PointToGridCell(x, y);
    return 0;
}

LRESULT ToolboxOffset(HostCall& c) {
    // Shares the layout of GridCell, but here the first address takes the height and the second
    // the width.
    auto* height = static_cast<int32_t*>(c.block.get(grid_point::first));
    auto* width = static_cast<int32_t*>(c.block.get(grid_point::second));
    if (height != nullptr && width != nullptr) GetToolboxOffset(height, width);
    return 0;
}

LRESULT MarkViewChanged(HostCall&) {
    int32_t id = CurrentProcessId();
    // Id 0 means no current process. The view lookup is then skipped, and a process without a view
    // window is left alone as well.
    HWND view = id != 0 ? GetProcessViewWindow(id) : 0;
    if (view != 0) SetDialogChanged(view);
    return 0;
}

// The drawing and model checks of the current process for a library: their number and their lines,
// one a finding, in a movable block that passes to the caller.
LRESULT ModelCheckLines(HostCall& c) {
    namespace b = model_check_report;
    std::vector<std::string> lines;
    int32_t count = model_check::kNotChecked;
    if (CurrentProcessId() != 0) {
        std::vector<std::string> model;
        // This count serves just to detect kNotChecked, in which case the drawing checks are
        // skipped too. Otherwise the line total replaces it: 2 drawing findings and 3 model lines
        // report 5.
        count = ModelCheckReport(&model);
        if (count != model_check::kNotChecked) {
            lines = DrawingCheckFindings();
            lines.insert(lines.end(), model.begin(), model.end());
            count = static_cast<int32_t>(lines.size());
        }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    HGLOBAL block = 0;
    // One byte more than the text holds the terminator. Without lines, or when the allocation
    // fails, the handle stays 0, so the caller must test it apart from the count.
    if (!text.empty() && (block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) != 0) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
        }
    }
    c.block.set(b::count, count);
    c.block.set(b::text, block);
    return 0;
}

// HostServiceFn does not tie a function to its block, so the size in an entry must be that of the
// layout its function reads. The args kind also decides whether the function's return value
// reaches the sender.
constexpr HostServiceEntry kDiagramServiceEntries[] = {
    {1337, HostArgs::ValuesBlock, condition_expression::size, ConditionExpression},
    {1724, HostArgs::ValuesBlock, diagram_elements::size, DiagramElements},
    {1827, HostArgs::ValuesBlock, print_pages::size, PrintWindow},
    {1874, HostArgs::Values, kNoBlockSize, ImportFinished},
    {1934, HostArgs::ValuesBlock, selected_element::size, SelectedElement},
    {2069, HostArgs::Block, change_notice::size, ChangeNotice},
    {2070, HostArgs::Block, phi_ids::size, PhiIds<ListConnectedPhiIds>},
    {2082, HostArgs::Block, phi_ids::size, PhiIds<ListOutputThenInputPhiIds>},
    {2166, HostArgs::NoBlock, kNoBlockSize, MarkViewChanged},
    {2186, HostArgs::Block, grid_point::size, GridCell},
    {2187, HostArgs::Block, grid_point::size, ToolboxOffset},
    {2205, HostArgs::Block, phi_ids::size, PhiIds<ListOutputPhiIds>},
    {2206, HostArgs::Block, phi_ids::size, InputPhiIds},
    {2207, HostArgs::Block, phi_elements::size, PhiElements<CollectDownstreamPhiElements>},
    {2208, HostArgs::Block, phi_elements::size, PhiElements<CollectUpstreamPhiElements>},
    {2218, HostArgs::Block, model_check_report::size, ModelCheckLines},
    {9057, HostArgs::ValuesBlock, print_pages::size, PrintWindowOwnMode},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const HostServiceEntry> DiagramHostServices() { return kDiagramServiceEntries; }
