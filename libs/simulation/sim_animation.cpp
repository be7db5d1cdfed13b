// The animation of a run: the block the tables library plays in the view's diagram pane, set up
// with the options' animation values, and the item of a job that arrives at the end of a connector
// drawn in the diagram the view shows: the picture of the connector's phi along the drawn path.
#include "libs/simulation/sim_run.h"

#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_settings.h"
#include "libs/simulation/sim_view.h"

#include "libs/simtables/simtables.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/records/simulation_records.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kImageScale = 0.21f;  // of a cell, the moving picture's width and height

SimAnimator& Animator() {
    static SimAnimator animator = __Animate_;
    return animator;
}

// The pixel points of a grid link as it is drawn: its start, the two corners of its bend, its end.
void AddDrawnPoints(const CKitGrid& grid, const CKitLink& link, std::vector<POINT>& points) {
    auto add = [&points](POINT p) {
        if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    };
    add(grid.CellToPixel(link.fromRow, link.fromColumn));
    if (link.bendColumn >= 0) {
        add(grid.CellToPixel(link.fromRow, link.bendColumn));
        add(grid.CellToPixel(link.toRow, link.bendColumn));
    }
    add(grid.CellToPixel(link.toRow, link.toColumn));
}

}  // namespace

void SetSimAnimatorForTests(SimAnimator animator) { Animator() = animator != nullptr ? animator : __Animate_; }

void CSimRun::SetUpAnimation(HWND kitWindow) {
    if (animationBlock_ == 0) {
        HGLOBAL block = GlobalAlloc(GHND, animation_block::size);
        HGLOBAL items = GlobalAlloc(GHND, animation_item::size * animation_item::most);
        if (block == 0 || items == 0) {
            if (block != 0) GlobalFree(block);
            if (items != 0) GlobalFree(items);
            return;
        }
        if (auto* b = static_cast<uint8_t*>(GlobalLock(block))) {
            bytes::store_u32(b, animation_block::items, static_cast<uint32_t>(items));
            GlobalUnlock(block);
        }
        animationBlock_ = block;
    }
    auto* b = static_cast<uint8_t*>(GlobalLock(animationBlock_));
    if (b == nullptr) return;
    b[animation_block::one_at_a_time] = settings[sim_settings::animationOption];
    bytes::store_i32(b, animation_block::speed, bytes::load_i32(settings, sim_settings::animation));
    b[animation_block::call_kind] = 1;
    GlobalUnlock(animationBlock_);
    Animator()(animationBlock_, kitWindow);
    if ((b = static_cast<uint8_t*>(GlobalLock(animationBlock_))) != nullptr) {
        b[animation_block::call_kind] = 0;
        GlobalUnlock(animationBlock_);
    }
}

void CSimRun::freeAnimation() {
    if (animationBlock_ == 0) return;
    if (const auto* b = static_cast<const uint8_t*>(GlobalLock(animationBlock_))) {
        if (const HGLOBAL items = bytes::load_u32(b, animation_block::items)) GlobalFree(items);
        GlobalUnlock(animationBlock_);
    }
    GlobalFree(animationBlock_);
    animationBlock_ = 0;
}

void CSimRun::animateArrival(CSimLink* link, const SimJobRecord& job) {
    if (view == nullptr || view->animation < 0 || animationBlock_ == 0 || link == nullptr) return;
    // Only a phi with a picture of its own moves; the default picture stays on the connector.
    const CSimPhi* phi = link->phi;
    CKitGrid* grid = view->shownDiagram;
    if (phi == nullptr || phi->picture == 0 || grid == nullptr || grid->links() == nullptr) return;
    // Inside a repeated sub-process only the passes below its repeat count move.
    const CSimElement* source = link->sourceElement();
    const CSimProcess* process = source != nullptr ? source->owningProcess() : nullptr;
    if (process != nullptr && process->Repeats() > 0 && job.get(job_rec::repeatNumber) >= process->Repeats()) return;
    // The connector as the shown diagram draws it: to its phi's node and on from it, or straight.
    std::vector<POINT> points;
    const CKitLink* drawn = nullptr;
    for (CKitObject* mark : link->marks) {
        if (mark == nullptr || mark == drawn || grid->links()->SlotListFind(mark) < 0) continue;
        drawn = static_cast<const CKitLink*>(mark);
        AddDrawnPoints(*grid, *drawn, points);
    }
    if (points.empty()) return;
    if (points.size() > animation_item::most_points) points.resize(animation_item::most_points);

    auto* b = static_cast<uint8_t*>(GlobalLock(animationBlock_));
    if (b == nullptr) return;
    const HGLOBAL itemsBlock = bytes::load_u32(b, animation_block::items);
    auto* item = itemsBlock != 0 ? static_cast<uint8_t*>(GlobalLock(itemsBlock)) : nullptr;
    if (item == nullptr) {
        GlobalUnlock(animationBlock_);
        return;
    }
    std::fill(item, item + animation_item::size, uint8_t{0});
    bytes::store_u32(item, animation_item::bitmap, static_cast<uint32_t>(phi->picture));
    bytes::store_i32(item, animation_item::width, static_cast<int32_t>(static_cast<float>(grid->cellWidth) * kImageScale));
    bytes::store_i32(item, animation_item::height, static_cast<int32_t>(static_cast<float>(grid->cellHeight) * kImageScale));
    bytes::store_i32(item, animation_item::point_count, static_cast<int32_t>(points.size()));
    for (size_t p = 0; p < points.size(); ++p) {
        bytes::store_i32(item, animation_item::points + 8 * p, points[p].x);
        bytes::store_i32(item, animation_item::points + 8 * p + 4, points[p].y);
    }
    GlobalUnlock(itemsBlock);
    bytes::store_i32(b, animation_block::count, 1);
    const HWND paneWindow = view->pane != nullptr ? view->pane->window : 0;
    const HDC dc = paneWindow != 0 ? GetDC(paneWindow) : 0;
    bytes::store_u32(b, animation_block::dc, static_cast<uint32_t>(dc));
    GlobalUnlock(animationBlock_);
    Animator()(animationBlock_, view->window);
    if (dc != 0) ReleaseDC(paneWindow, dc);
    if ((b = static_cast<uint8_t*>(GlobalLock(animationBlock_))) != nullptr) {
        bytes::store_u32(b, animation_block::dc, 0);
        GlobalUnlock(animationBlock_);
    }
}
