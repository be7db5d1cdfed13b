// Internal: the tables that issue the layer's 32-bit handles.
// A handle packs a kind tag (4 bits), a generation (6 bits) and a slot index (22 bits), so a freed
// handle, a handle of another kind or a made-up number is refused instead of reaching freed memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

enum class HandleKind : uint32_t {
    Global = 1,
    Window = 2,
    Menu = 3,
    Accel = 4,
    Gdi = 5,
    Dc = 6,
    Instance = 7,
    Hook = 8,
    Key = 9,
    Process = 10,
    Token = 11,
    Icon = 12,
    Find = 13,
    Misc = 14,
    ImageList = 15,
};

// The live handles of one kind across every table of that kind, for the leak checks.
std::atomic<long>& LiveHandleCounter(uint32_t kind);

template <class T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind) : kind_(static_cast<uint32_t>(kind)) {}
    HandleTable(HandleTable&& other) noexcept
        : kind_(other.kind_), slots_(std::move(other.slots_)), free_(std::move(other.free_)), live_(other.live_) {
        other.slots_.clear();
        other.free_.clear();
        other.live_ = 0;
    }
    HandleTable& operator=(HandleTable&& other) noexcept {
        if (this == &other) return *this;
        clear();
        kind_ = other.kind_;
        slots_ = std::move(other.slots_);
        free_ = std::move(other.free_);
        live_ = other.live_;
        other.slots_.clear();
        other.free_.clear();
        other.live_ = 0;
        return *this;
    }
    ~HandleTable() { LiveHandleCounter(kind_) -= static_cast<long>(live_); }

    uint32_t add(std::unique_ptr<T> object) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        s.object = std::move(object);
        ++live_;
        ++LiveHandleCounter(kind_);
        return (kind_ << 28) | ((s.generation & kGenMask) << 22) | index;
    }

    T* get(uint32_t handle) const {
        const Slot* s = slot(handle);
        return s ? s->object.get() : nullptr;
    }

    // Takes the object out; the handle is dead afterwards.
    std::unique_ptr<T> remove(uint32_t handle) {
        Slot* s = const_cast<Slot*>(slot(handle));
        if (!s) return nullptr;
        std::unique_ptr<T> out = std::move(s->object);
        s->generation = (s->generation + 1) & kGenMask;
        free_.push_back(handle & kIndexMask);
        --live_;
        --LiveHandleCounter(kind_);
        return out;
    }

    size_t live() const { return live_; }

    template <class F>
    void forEach(F&& f) const {
        for (size_t i = 0; i < slots_.size(); ++i) {
            const Slot& s = slots_[i];
            if (s.object) {
                uint32_t h = (kind_ << 28) | ((s.generation & kGenMask) << 22) | static_cast<uint32_t>(i);
                f(h, *s.object);
            }
        }
    }

    void clear() {
        LiveHandleCounter(kind_) -= static_cast<long>(live_);
        slots_.clear();
        free_.clear();
        live_ = 0;
    }

private:
    static constexpr uint32_t kIndexMask = (1u << 22) - 1;
    static constexpr uint32_t kGenMask = 0x3F;
    static constexpr size_t kMaxSlots = kIndexMask;

    struct Slot {
        std::unique_ptr<T> object;
        uint32_t generation = 1;
    };

    const Slot* slot(uint32_t handle) const {
        if ((handle >> 28) != kind_) return nullptr;
        uint32_t index = handle & kIndexMask;
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        if (!s.object || ((handle >> 22) & kGenMask) != s.generation) return nullptr;
        return &s;
    }

    uint32_t kind_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace win32
