// The animation export: the set-up call records the pace, a move call reads the block's items and
// moves them on the diagram window's device context, the screen behind them copied into memory
// bitmaps before the first step.
#include "libs/simtables/animate_call.h"
#include "libs/simtables/job_animation.h"
#include "libs/simtables/simtables.h"

#include "shared/drawing/stretch_bitmap.h"
#include "shared/grid/form_grid.h"
#include "shared/records/simulation_records.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <vector>

namespace {

int32_t& Pace() {
    static int32_t pace = 0;
    return pace;
}

std::function<void(int32_t)>& Waiter() {
    static std::function<void(int32_t)> waiter;
    return waiter;
}

// A memory context holding a bitmap of the given size, compatible with the target.
struct MemorySurface {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    void make(HDC target, int32_t width, int32_t height) {
        dc = CreateCompatibleDC(target);
        bitmap = CreateCompatibleBitmap(target, width, height);
        old = SelectObject(dc, bitmap);
    }
    void release() {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap) DeleteObject(bitmap);
    }
};

class DeviceCanvas : public AnimationCanvas {
public:
    DeviceCanvas(HDC target, std::vector<HBITMAP> bitmaps) : target_(target), bitmaps_(std::move(bitmaps)) {}
    ~DeviceCanvas() override {
        for (size_t i = 0; i < images_.size(); ++i) {
            images_[i].release();
            for (MemorySurface& sweep : sweeps_[i]) sweep.release();
        }
    }
    DeviceCanvas(const DeviceCanvas&) = delete;
    DeviceCanvas& operator=(const DeviceCanvas&) = delete;

    void prepare(const std::vector<AnimationPathItem>& items) override {
        images_.resize(items.size());
        sweeps_.resize(items.size());
        sizes_.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            const AnimationPathItem& item = items[i];
            sizes_.push_back(SIZE{item.width, item.height});
            images_[i].make(target_, item.width, item.height);
            StretchBitmapToDC(images_[i].dc, bitmaps_[i], 0, 0, item.width, item.height);
            for (size_t j = 0; j + 1 < item.points.size(); ++j) {
                const RECT sweep = SegmentSweep(item.points[j], item.points[j + 1], item.width, item.height);
                MemorySurface copy;
                copy.make(target_, sweep.right - sweep.left, sweep.bottom - sweep.top);
                BitBlt(copy.dc, 0, 0, sweep.right - sweep.left, sweep.bottom - sweep.top, target_, sweep.left, sweep.top,
                       SRCCOPY);
                sweeps_[i].push_back(copy);
            }
        }
    }
    void drawImage(size_t item, int32_t x, int32_t y) override {
        BitBlt(target_, x, y, sizes_[item].cx, sizes_[item].cy, images_[item].dc, 0, 0, SRCCOPY);
    }
    void restore(size_t item, size_t segment, const RECT& area, POINT from) override {
        if (segment >= sweeps_[item].size()) return;
        BitBlt(target_, area.left, area.top, area.right - area.left, area.bottom - area.top, sweeps_[item][segment].dc,
               from.x, from.y, SRCCOPY);
    }
    void wait(int32_t milliseconds) override {
        if (Waiter()) Waiter()(milliseconds);
        else WaitMilliseconds(milliseconds);
    }

private:
    HDC target_;
    std::vector<HBITMAP> bitmaps_;
    std::vector<SIZE> sizes_;
    std::vector<MemorySurface> images_;
    std::vector<std::vector<MemorySurface>> sweeps_;
};

// The items of the array, or none when the block holds no item or more than 10, or an item has
// no point or more than 7.
bool ReadItems(const uint8_t* array, size_t room, int32_t count, std::vector<AnimationPathItem>& items,
               std::vector<HBITMAP>& bitmaps) {
    if (count < 1 || count > static_cast<int32_t>(animation_item::most) ||
        room < static_cast<size_t>(count) * animation_item::size)
        return false;
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* item = array + static_cast<size_t>(k) * animation_item::size;
        const int32_t n = bytes::load_i32(item, animation_item::point_count);
        if (n < 1 || n > static_cast<int32_t>(animation_item::most_points)) return false;
        AnimationPathItem path;
        path.width = bytes::load_i32(item, animation_item::width);
        path.height = bytes::load_i32(item, animation_item::height);
        path.stay = bytes::load_i32(item, animation_item::stay) != 0;
        for (int32_t p = 0; p < n; ++p)
            path.points.push_back(POINT{bytes::load_i32(item, animation_item::points + 8 * p),
                                        bytes::load_i32(item, animation_item::points + 8 * p + 4)});
        items.push_back(std::move(path));
        bitmaps.push_back(bytes::load_u32(item, animation_item::bitmap));
    }
    return true;
}

void WritePoints(uint8_t* array, const std::vector<AnimationPathItem>& items, size_t first) {
    for (size_t k = 0; k < items.size(); ++k) {
        uint8_t* item = array + (first + k) * animation_item::size;
        for (size_t p = 0; p < items[k].points.size(); ++p) {
            bytes::store_i32(item, animation_item::points + 8 * p, items[k].points[p].x);
            bytes::store_i32(item, animation_item::points + 8 * p + 4, items[k].points[p].y);
        }
    }
}

}  // namespace

void SetAnimationWaitForTests(std::function<void(int32_t)> wait) { Waiter() = std::move(wait); }

int32_t AnimationPace() { return Pace(); }

void MoveAnimationBlock(HGLOBAL block) {
    auto* b = block != 0 && GlobalSize(block) >= animation_block::size ? static_cast<uint8_t*>(GlobalLock(block))
                                                                         : nullptr;
    if (b == nullptr) return;
    const HGLOBAL array = bytes::load_u32(b, animation_block::items);
    auto* items = array != 0 ? static_cast<uint8_t*>(GlobalLock(array)) : nullptr;
    if (items != nullptr) {
        const DWORD token = MakeAddressToken(items);
        bytes::store_u32(b, animation_block::items_address, token);
        std::vector<AnimationPathItem> paths;
        std::vector<HBITMAP> bitmaps;
        const HDC dc = bytes::load_u32(b, animation_block::dc);
        const int32_t restoreMode = bytes::load_i32(b, animation_block::restore_mode);
        const int32_t speed = bytes::load_i32(b, animation_block::speed);
        if (dc != 0 && ReadItems(items, GlobalSize(array), bytes::load_i32(b, animation_block::count), paths, bitmaps)) {
            if (b[animation_block::one_at_a_time] == 0) {
                DeviceCanvas canvas(dc, bitmaps);
                AnimateTogether(paths, restoreMode, speed, canvas);
                WritePoints(items, paths, 0);
            } else {
                for (size_t k = 0; k < paths.size(); ++k) {
                    std::vector<AnimationPathItem> one{paths[k]};
                    DeviceCanvas canvas(dc, {bitmaps[k]});
                    AnimateTogether(one, restoreMode, speed, canvas);
                    WritePoints(items, one, k);
                }
            }
        }
        ReleaseAddressToken(token);
        GlobalUnlock(array);
    }
    GlobalUnlock(block);
}

extern "C" void __Animate_(HGLOBAL block, HWND) {
    auto* b = block != 0 && GlobalSize(block) >= animation_block::size ? static_cast<uint8_t*>(GlobalLock(block))
                                                                         : nullptr;
    if (b == nullptr) return;
    const bool setUp = b[animation_block::call_kind] != 0;
    if (setUp) {
        const int32_t pace = bytes::load_i32(b, animation_block::speed) / 5 * 2;
        Pace() = pace <= 0 ? 1 : pace;
    }
    GlobalUnlock(block);
    if (!setUp) MoveAnimationBlock(block);
}
