// The simulation view: construction and destruction, the elements, links and calendars it keeps,
// and the pending message lists of the waves. Its window side (tool bars, pane, messages, tool
// commands) is in sim_view_window.cpp.
#include "libs/simulation/sim_view.h"

#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_settings.h"

#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "libs/simulation/sim_view_pictures.h"
#include "platform/win32/bytes.h"
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_model_records.h"
#include "shared/diagramkit/kit_shapes.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <algorithm>
#include <cstdio>

namespace {

// Builds the view's drawing tools, diagram and first calendar, owns the elements and links handed
// to it, and releases them all in dependency order. Lookups of calendars and type pictures load on
// first request and answer from a list afterwards. Messages between elements wait in two queues,
// filled by PostSimMessage and emptied by RunPendingMessages, which calls each target's handler.
// Much of the rest of the state is plain pointers into the owning lists, so those lists must
// outlive their users.
constexpr int32_t kViewDefaultCalendar = 1;
constexpr int32_t kCellSize = 80;
constexpr int8_t kZoomStep = 10;
constexpr const char* kViewBitmaps[6] = {"AGENTE", "AGENTM", "AGENTH", "TRAY", "ErrorMARK", "STOPOL"};
// An index into kViewBitmaps and so into the loaded bitmaps, which keep the same order; reordering
// the names means changing it too.
constexpr int kStopPicture = 5;
constexpr size_t kPicturePixelsAt = 25;  // a bitmap library record's 32 x 32 pixels

}  // namespace

CSimulationView::CSimulationView(HWND hostServices, HWND child)
    : CKitWindow(nullptr, 0), hostWindow(hostServices), mdiChild(child) {
    host.setMakesMissingBlock(true);
    host.setHostWindow(hostServices);
    // Loaded only after the host connection is set up, since the load goes through it. Calendar(1)
    // then finds this entry instead of loading again.
    calendars.emplace_back(kViewDefaultCalendar, CSimCalendar::LoadSimCalendar(host, kViewDefaultCalendar));
    // Zeroed first, so that a view without a child window starts with a size of 0 by 0.
    RECT client{};
    if (child != 0) GetClientRect(child, &client);
    x = 0;
    y = 0;
    width = client.right - client.left;
    height = client.bottom - client.top;
    parentWindow = child;
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    makeToolBars();
    font = CreateFontA(14, 5, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
    gridPen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    KitGridSettings settings;
    settings.cellSize = kCellSize;
    settings.zoomStep = kZoomStep;
    // The grid draws with this pen but the view deletes it, in destroyView after the grid is gone.
    settings.gridPen = gridPen;
    expandedDiagram = std::make_unique<CKitGrid>(this, settings);
    shownDiagram = expandedDiagram.get();
    const HINSTANCE module = GetModuleHandleA("Simvex");
    // One name is probed for the whole set: if it loads, the pictures are taken as registered
    // already. The probe is a bitmap of its own and is deleted; the loop below loads the ones that
    // are kept.
    if (HBITMAP probe = LoadBitmapA(module, kViewBitmaps[0])) DeleteObject(probe);
    else RegisterSimViewPictures(module);
    for (int i = 0; i < 6; ++i) bitmaps[i] = LoadBitmapA(module, kViewBitmaps[i]);
    // Must follow the loading of the bitmaps, because the stop shape takes one of them.
    makeShapes();
}

CSimulationView::~CSimulationView() {
    *alive = false;
    destroyView();
    // Bars whose windows were never made go with the view; the others went with their windows.
    for (CKitToolBar** bar : {&processBar, &caseBar, &simulationBar}) {
        if (*bar != nullptr && (*bar)->window == 0) delete *bar;
        *bar = nullptr;
    }
    if (pane != nullptr && pane->window == 0) delete pane;
    pane = nullptr;
}

void CSimulationView::destroyView() {
    // The run goes first: its files are removed and it names elements by id only.
    if (run) run->Close();
    run.reset();
    // The cases and the case table's rows live only as long as the window.
    casesFile.CloseAndRemove();
    // Closed before it is deleted, as Windows normally refuses to delete a file that is still
    // open.
    if (caseRowsFile != HFILE_ERROR) {
        _lclose(caseRowsFile);
        caseRowsFile = HFILE_ERROR;
        DeleteFileA(caseRowsPath.c_str());
    }
    caseIndex.clear();
    // A layout file still out with the auto-arrange program is not read back any more.
    if (!layoutPath.empty()) DeleteFileA(layoutPath.c_str());
    layoutPath.clear();
    layoutGrid = nullptr;
    arrangePending = false;
    // The settings pointer is dropped together with its block, so nothing reads through it after
    // the free.
    if (settingsBlock != 0) {
        GlobalUnlock(settingsBlock);
        FreeSimSettings(settingsBlock);
        settingsBlock = 0;
        settings = nullptr;
    }
    // The pane and the shown-diagram pointer let go before the diagrams they may refer to are
    // freed below.
    if (pane != nullptr) pane->SetContent(nullptr);
    shownDiagram = nullptr;
    // Queued messages and the loop guard's list hold plain element pointers, so they are emptied
    // while the elements still exist.
    firstPending.clear();
    secondPending.clear();
    visited.reset();
    // Grids first: their cells point at elements, never the other way round once they are gone.
    expandedDiagram.reset();
    caseDiagram.reset();
    for (CSimProcess* process : processes) process->ownGrid.reset();
    decisionLinks.clear();
    links.clear();
    // Elements are destroyed newest first, in place; the clear afterwards only removes empty
    // slots. Clearing alone would not promise that order.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) it->reset();
    elements.clear();
    ownBases.clear();
    leader = nullptr;
    goTos.clear();
    decisions.clear();
    decisionBases.clear();
    calendars.clear();
    freeDisplaySettings();
    if (processHeader != 0) {
        GlobalFree(processHeader);
        processHeader = 0;
    }
    for (HBITMAP& b : bitmaps) {
        if (b != 0) DeleteObject(b);
        b = 0;
    }
    // Entries without a bitmap are pictures that could not be loaded. The shapes the entries name
    // belong to the shapes list and go with it.
    for (const PhiPictureEntry& entry : phiPictures)
        if (entry.bitmap != 0) DeleteObject(entry.bitmap);
    phiPictures.clear();
    if (font != 0) DeleteObject(font);
    font = 0;
    if (gridPen != 0) DeleteObject(gridPen);
    gridPen = 0;
    shapes.clear();
}

// The shapes list owns every shape, and the named members keep plain pointers to them. Those
// pointers survive the list's growth, because each shape is its own allocation, and end when
// destroyView clears it.
void CSimulationView::makeShapes() {
    auto add = [this](std::unique_ptr<CKitShape> shape) {
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    };
    taskShapes[0] = add(std::make_unique<CFlowIconShape>());
    taskShapes[1] = add(std::make_unique<CBarredHexagonShape>());
    taskShapes[2] = add(std::make_unique<COctagonShape>());
    externalProcessShape = add(std::make_unique<CSpindleShape>());
    externalEntityShape = add(std::make_unique<CTwinEllipseShape>());
    processShape = add(std::make_unique<CCutCornerShape>());
    decisionShape = add(std::make_unique<CDiamondShape>());
    goToShape = add(std::make_unique<CRingShape>());
    // A stop is its picture, as in the process diagram; a bare rectangle read as an empty box.
    auto stop = std::make_unique<CBitmapShape>(0.2f);
    stop->SetBitmap(bitmaps[kStopPicture]);
    stopShape = add(std::move(stop));
    choiceShape = add(std::make_unique<CEllipseShape>());
    phiShape = add(std::make_unique<CNotchedShape>());
}

// Goes from the type's record to its 16-bit picture key, then to the picture itself. Answers 0 for
// a key of 0 or less, a missing or too short type record, or a type without a picture. The bitmap
// stays the view's, so callers must not delete it.
HBITMAP CSimulationView::PhiPicture(int32_t phiTypeKey) {
    namespace phi_type = records::phi_type_table;
    if (phiTypeKey <= 0) return 0;
    const FoundHostRecords type = FindHostRecordsByKey(host, phi_type::table.number, 0, phiTypeKey);
    if (type.status != 0 || type.count() == 0 || type.recordSize < phi_type::bitmap.offset + 2) return 0;
    const int32_t pictureKey = bytes::load_u16(type.record(0), phi_type::bitmap.offset);
    if (pictureKey == 0) return 0;
    // Kept by picture key, not by type, so two types with the same picture share one bitmap and
    // one shape.
    for (const PhiPictureEntry& entry : phiPictures)
        if (entry.key == pictureKey) return entry.bitmap;
    const FoundHostRecords found = FindHostRecordsByKey(host, records::bitmap_table::table.number, 0, pictureKey);
    PhiPictureEntry entry;
    entry.key = pictureKey;
    if (found.status == 0 && found.count() > 0 && found.recordSize >= kPicturePixelsAt + kKitPixelBlockBytes)
        entry.bitmap = MakeKitPixelBlockBitmap(found.record(0) + kPicturePixelsAt);
    if (entry.bitmap != 0) {
        auto shape = std::make_unique<CBitmapShape>();
        shape->SetBitmap(entry.bitmap);
        entry.shape = shape.get();
        shapes.push_back(std::move(shape));
    }
    // Stored even when no bitmap was made, so a picture that failed is not asked of the host again
    // and later calls answer 0 from here.
    phiPictures.push_back(entry);
    return entry.bitmap;
}

// A zero handle finds nothing, although the entries of failed pictures hold one.
CKitShape* CSimulationView::PhiPictureShape(HBITMAP picture) const {
    for (const PhiPictureEntry& entry : phiPictures)
        if (picture != 0 && entry.bitmap == picture) return entry.shape;
    return nullptr;
}

HostRepoReply CSimulationView::RepositoryRequest(int32_t operation, int32_t table, int32_t argument, int32_t field,
                                                 uint32_t key) {
    return host.SendHostRequest({operation, table, argument, field, key});
}

// Takes ownership and returns the same pointer; null passes through unstored. An element must be
// adopted once only, or it would be deleted twice.
CSimElement* CSimulationView::AdoptElement(CSimElement* element) {
    if (element == nullptr) return nullptr;
    elements.emplace_back(element);
    return element;
}

CSimLink* CSimulationView::AdoptLink(CSimLink* link) {
    if (link == nullptr) return nullptr;
    links.emplace_back(link);
    return link;
}

// Whatever the load answers is kept under the key asked for, so each key is loaded once. The
// pointer holds until destroyView clears the list.
CSimCalendar* CSimulationView::Calendar(int32_t key) {
    for (auto& [asked, calendar] : calendars)
        if (asked == key) return calendar.get();
    calendars.emplace_back(key, CSimCalendar::LoadSimCalendar(host, key));
    return calendars.back().second.get();
}

void CSimulationView::PostSimMessage(const PendingSimMessage& message) {
    const bool second = message.kind == sim_kind::AssignBypassed || message.kind == sim_kind::RearmLoop ||
                        message.kind == sim_kind::RearmLoopStart;
    (second ? secondPending : firstPending).push_back(message);
}

// Mode 1 empties the second queue, mode 9 the first with the second emptied before each of its
// messages, and other modes the first alone. In mode 9, with A and B in the first and S in the
// second, the order is S, A, whatever A posted to the second, then B.
void CSimulationView::RunPendingMessages(int32_t mode) {
    std::deque<PendingSimMessage>& queue = mode == 1 ? secondPending : firstPending;
    for (;;) {
        if (mode == 9) RunPendingMessages(1);
        if (queue.empty()) break;
        // Copied and removed before it is handled, because the handler may post more or start
        // another pass. What it adds to this queue is handled in the same pass, after those
        // already waiting.
        const PendingSimMessage item = queue.front();
        queue.pop_front();
        SimMessage message{item.sender, item.context, item.kind, item.status, item.data};
        if (item.target != nullptr) item.target->HandleMessage(message);
    }
    queue.clear();
}

// Without a visited list the guard is off and accepts everything. With one, an element is accepted
// at counts 0, 1 and 2 and refused from the fourth time on; a refusal is not recorded.
bool CSimulationView::LoopGuardAccepts(CSimElement* element) {
    if (visited == nullptr) return true;
    if (std::count(visited->begin(), visited->end(), element) > 2) return false;
    visited->push_back(element);
    return true;
}
