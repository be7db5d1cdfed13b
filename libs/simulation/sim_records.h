// The three record layouts of a run's work files: SimJobRecord (JOB), SimQueueRecord (QUS, one
// visit of a job family to an element) and SimActivityResourceRecord (ARS, one resource demand of a
// visit). Each has a full form and a short form that leaves the trailing link fields on disk as they
// are. Records live in fixed byte images on the stack and are reached through named offsets.
// Element and requirement fields hold ids of the run's object table (SimRunIds), not addresses.
#pragma once

#include "libs/simulation/sim_byte_moves.h"
#include "libs/simulation/sim_time.h"

#include "shared/records/record_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace job_rec {
using namespace records;
constexpr size_t kBytes = 155;
constexpr size_t kShortBytes = 123;
constexpr Int32Field recordNumber{0};
constexpr Int32Field familyRoot{4};
constexpr Int32Field serial{8};
constexpr Int32Field parent{12};
constexpr ByteField state{16};
constexpr Int32Field processElement{17};
constexpr Int32Field repeatNumber{21};
constexpr uint32_t created = 25;
constexpr uint32_t completed = 61;
constexpr FloatField resourceWaitTime{97};
constexpr FloatField processingTime{101};
constexpr FloatField waitTime{105};
constexpr FloatField transferTime{109};
constexpr FloatField externalTime{113};
constexpr FloatField resourceCost{117};
constexpr ByteField withdrawalMark{121};
constexpr ByteField writeNeeded{122};
constexpr Int32Field nextJob{123};
constexpr Int32Field previousJob{127};  // in a free record: the next free record
constexpr Int32Field firstVisit{131};
constexpr Int32Field lastVisit{135};
constexpr Int32Field firstChild{139};
constexpr Int32Field lastChild{143};
constexpr Int32Field nextSibling{147};
constexpr Int32Field previousSibling{151};
}  // namespace job_rec

namespace queue_rec {
using namespace records;
constexpr size_t kBytes = 319;
constexpr size_t kShortBytes = 295;
constexpr size_t kMostArrivals = 200;
constexpr Int32Field element{0};
constexpr Int32Field job{4};
constexpr Int32Field familyRoot{8};
constexpr Int32Field childJob{12};
constexpr Int32Field passJob{16};
constexpr Int32Field choice{20};
constexpr Int32Field recordNumber{24};
constexpr ByteField state{28};
constexpr FloatField readyTime{29};
constexpr FloatField resourceWaitTime{33};
constexpr FloatField serviceTime{37};
constexpr FloatField offHoursTime{41};
constexpr FloatField resourceCost{45};
constexpr uint32_t stamp = 49;
constexpr uint32_t arrivals = 85;
constexpr ByteField demandsMade{285};
constexpr ByteField writeNeeded{286};
constexpr Int32Field eventStamp{287};
constexpr Int32Field pendingDeferred{291};
constexpr Int32Field nextAtElement{295};
constexpr Int32Field previousAtElement{299};  // in a free record: the next free record
constexpr Int32Field nextOfJob{303};
constexpr Int32Field previousOfJob{307};
constexpr Int32Field firstDemand{311};
constexpr Int32Field lastDemand{315};
}  // namespace queue_rec

namespace demand_rec {
using namespace records;
constexpr size_t kBytes = 75;
constexpr size_t kShortBytes = 59;
constexpr Int32Field requirement{0};
constexpr Int32Field recordNumber{4};
constexpr Int32Field queueRecord{8};
constexpr ByteField charged{12};
constexpr Int32Field workRequired{13};
constexpr Int32Field workDone{17};
constexpr ByteField state{21};  // 'W' waiting, 'K' holding, 'C' completed
constexpr uint32_t stamp = 22;
constexpr ByteField writeNeeded{58};
constexpr Int32Field nextAtResource{59};
constexpr Int32Field previousAtResource{63};  // in a free record: the next free record
constexpr Int32Field nextOfVisit{67};
constexpr Int32Field previousOfVisit{71};
}  // namespace demand_rec

// Names an image left unset because a read fills it at once (every event reads several).
struct SimRecordUnread {};
constexpr SimRecordUnread kSimRecordUnread{};

// A record image of a fixed size with named access, all zero when made; `Touch` raises the
// write-needed byte.
template <size_t N, uint32_t WriteNeededOffset>
struct SimRecordImage {
    static constexpr uint32_t kWriteNeededOffset = WriteNeededOffset;
    SimRecordImage() { Clear(); }
    explicit SimRecordImage(SimRecordUnread) {}
    std::array<uint8_t, N> bytes;

    // All bytes zero, in vector stores (see sim_bytes): every job and visit opened clears one.
    void Clear() { sim_bytes::Zero(bytes.data(), N); }

    records::RecordSpan span() { return records::RecordSpan(bytes.data(), N); }
    records::RecordView view() const { return records::RecordView(bytes.data(), N); }
    template <class Field>
    auto get(Field f) const {
        return view().get(f);
    }
    template <class Field, class Value>
    void set(Field f, Value v) {
        span().set(f, v);
    }
    uint8_t writeNeeded() const { return bytes[WriteNeededOffset]; }
    void Touch() { ++bytes[WriteNeededOffset]; }
    SimTime time(uint32_t offset) const;
    void setTime(uint32_t offset, const SimTime& t);
};

using SimJobRecord = SimRecordImage<job_rec::kBytes, 122>;
// A visit's image. Its 200 arrival bytes are needed by the join of its inputs and withdrawal alone:
// a read leaves them in the file (ArrivalsHeld false) and a write of such an image leaves the file's
// as they are. SimRunRecords::HoldArrivals brings them in; one set in the image goes out with it.
struct SimQueueRecord : SimRecordImage<queue_rec::kBytes, 286> {
    enum class Arrivals : uint8_t { NotHeld, Held, Changed };
    SimQueueRecord() = default;
    explicit SimQueueRecord(SimRecordUnread unread) : SimRecordImage(unread), arrivalState(Arrivals::NotHeld) {}
    // All bytes zero, the arrivals too: a write takes them.
    void Clear() {
        SimRecordImage::Clear();
        arrivalState = Arrivals::Changed;
    }
    bool ArrivalsHeld() const { return arrivalState != Arrivals::NotHeld; }
    // The kind that came in over input i (0 none; inputs past the record's 200 read as none).
    uint8_t arrival(int32_t i) const {
        return i >= 0 && i < static_cast<int32_t>(queue_rec::kMostArrivals) ? bytes[queue_rec::arrivals + i] : uint8_t{0};
    }
    void setArrival(int32_t i, uint8_t kind) {
        if (i < 0 || i >= static_cast<int32_t>(queue_rec::kMostArrivals)) return;
        bytes[queue_rec::arrivals + i] = kind;
        arrivalState = Arrivals::Changed;
    }
    Arrivals arrivalState = Arrivals::Changed;  // made all zero
};
using SimActivityResourceRecord = SimRecordImage<demand_rec::kBytes, 58>;

// The nine integers of a broken-down time at a record offset.
SimTime LoadSimTime(const uint8_t* record, uint32_t offset);
void StoreSimTime(uint8_t* record, uint32_t offset, const SimTime& time);

template <size_t N, uint32_t W>
SimTime SimRecordImage<N, W>::time(uint32_t offset) const {
    return LoadSimTime(bytes.data(), offset);
}
template <size_t N, uint32_t W>
void SimRecordImage<N, W>::setTime(uint32_t offset, const SimTime& t) {
    StoreSimTime(bytes.data(), offset, t);
}

// The run's table of the objects that work-file records name (elements, requirements): an id is a
// position + 1, 0 none. Filled when the run is set up; an id stays valid while its object stands.
class SimRunIds {
public:
    // Adds the object when it is new; 0 for null. The last few answers are kept: every event asks
    // for the ids of the same few objects (the element, its process, a requirement).
    int32_t IdOf(const void* object) {
        if (!object) return 0;
        for (int i = 0; i < kRecent; ++i)
            if (object == recent_[i]) return recentIds_[i];
        const int32_t id = lookUp(object);
        recent_[next_] = object;
        recentIds_[next_] = id;
        next_ = (next_ + 1) % kRecent;
        return id;
    }
    // Every event asks for its element and requirements by id: one comparison with the count kept
    // beside the table (an id of 0 or below wraps past it).
    void* ObjectOf(int32_t id) const {
        const uint32_t at = static_cast<uint32_t>(id) - 1;
        return at < count_ ? objects_[at] : nullptr;
    }
    void Clear() {
        objects_.clear();
        count_ = 0;
        ids_.clear();
        forgetRecent();
    }
    size_t Count() const { return objects_.size(); }
    // Drops an object that is being deleted: its id names nothing from then on, and a new object
    // at its address gets an id of its own. Told at once by the deleting side, before the address
    // can be handed out again.
    void Forget(const void* object);

private:
    static constexpr int kRecent = 4;
    int32_t lookUp(const void* object);
    void forgetRecent() {
        for (const void*& r : recent_) r = nullptr;
        next_ = 0;
    }
    std::vector<void*> objects_;
    uint32_t count_ = 0;  // objects_.size()
    std::unordered_map<const void*, int32_t> ids_;
    const void* recent_[kRecent] = {};
    int32_t recentIds_[kRecent] = {};
    int next_ = 0;
};
