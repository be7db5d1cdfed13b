// SimRunRecords: the JOB, QUS and ARS work files of one run with their bookkeeping (live count,
// freed marker, free-list head; the list of jobs under way), and the record operations: numbering,
// freeing, reading and writing full or short, opening a visit, adding and deleting a demand,
// deleting a job and the visits of a job. What the operations need of the run's objects (the two
// visit lists of an element, the demand list of a requirement's availability entry, the totals a
// deleted visit adds to) comes through SimRecordOwners.
//
// A failed read or write is reported to the owners once (the run stops there); later operations
// fail quietly.
#pragma once

#include "libs/simulation/sim_block_memory.h"
#include "libs/simulation/sim_records.h"
#include "libs/simulation/sim_work_file.h"

#include "platform/win32/bytes.h"

#include <cstdint>
#include <cstring>
#include <string>

// The two visit lists of an element: the arrival list takes new visits, the entered list the ones
// whose arrivals are in.
struct SimVisitLists {
    int32_t* arrivalHead;
    int32_t* arrivalTail;
    int32_t* enteredHead;
    int32_t* enteredTail;
};

// The demand list of an availability entry.
struct SimDemandList {
    int32_t* head;
    int32_t* tail;
    int32_t* count;
};

class SimRecordOwners {
public:
    virtual ~SimRecordOwners() = default;
    virtual SimVisitLists VisitListsOf(int32_t elementId) = 0;
    virtual SimDemandList DemandListOf(int32_t requirementId) = 0;
    // A visit of the job is deleted with accumulation: the job's and the element's totals grow. The
    // image holds the visit's fields up to its totals and its links; its arrivals are not read in.
    virtual void AccumulateVisit(const SimQueueRecord& visit, SimJobRecord& job) = 0;
    // The first read or write that failed: one message, the run stops.
    virtual void RecordFault(const char* text, const char* caption) = 0;
};

struct SimRecordFileBook {
    SimWorkFile file;
    int32_t count = 0;         // live records
    int32_t freedMarker = -1;  // -1 until a record is freed in the run
    int32_t freeHead = -1;
};

class SimRunRecords {
public:
    explicit SimRunRecords(SimRecordOwners& owners) : owners_(owners) {}

    // Creates the three files empty and resets the bookkeeping; 0, or 1 when a file failed.
    int32_t Create(const std::string& jobPath, const std::string& queuePath, const std::string& demandPath);
    void CloseAndRemove();
    bool Faulted() const { return faulted_; }

    // Reads: 0 on success, 1 on failure. Writes set the image's write-needed byte to 0 first.
    // In the header: every event reads and writes several records.
    int32_t ReadJob(int32_t number, SimJobRecord& out) {
        return read(job, number, out.bytes.data(), job_rec::kBytes, "Read_J_Rec Failed", "Read_J_Rec");
    }
    // A visit without its arrivals (see SimQueueRecord): the rest is a third of the record.
    int32_t ReadQueue(int32_t number, SimQueueRecord& out) {
        const uint8_t* stored = storedVisit(number);
        if (!stored) return 1;
        std::memcpy(out.bytes.data(), stored, kArrivalsFrom);
        std::memcpy(out.bytes.data() + kArrivalsTo, stored + kArrivalsTo, queue_rec::kBytes - kArrivalsTo);
        out.arrivalState = SimQueueRecord::Arrivals::NotHeld;
        return 0;
    }
    // Brings a visit's arrivals into its image from its stored record, when not there yet; 0, or 1
    // (reported as ReadQueue reports it) when the record cannot be read.
    int32_t HoldArrivals(SimQueueRecord& visit) {
        if (visit.ArrivalsHeld()) return 0;
        const uint8_t* stored = storedVisit(visit.get(queue_rec::recordNumber));
        if (!stored) return 1;
        sim_bytes::Copy(arrivalBytes(visit), stored + kArrivalsFrom, kArrivalsTo - kArrivalsFrom);
        visit.arrivalState = SimQueueRecord::Arrivals::Held;
        return 0;
    }
    int32_t ReadDemand(int32_t number, SimActivityResourceRecord& out) {
        return read(demand, number, out.bytes.data(), demand_rec::kBytes, "Read_AR_Rec Failed", "Read_AR_Rec");
    }
    size_t WriteJob(SimJobRecord& r, bool full) {
        r.set(job_rec::writeNeeded, uint8_t{0});
        const int32_t number = r.get(job_rec::recordNumber);
        // Each length a known size of copy.
        return full ? write(job, number, r.bytes.data(), job_rec::kBytes)
                    : write(job, number, r.bytes.data(), job_rec::kShortBytes);
    }
    // Sets the kind that came in over input i of the visit, its arrivals brought in first; 0, or 1
    // (reported as ReadQueue reports it) when its record cannot be read, the image unchanged.
    int32_t SetArrival(SimQueueRecord& visit, int32_t i, uint8_t kind) {
        if (HoldArrivals(visit) != 0) return 1;
        visit.setArrival(i, kind);
        visit.Touch();
        return 0;
    }
    // The kind that came in over input i of the visit: from its image when held there, else from its
    // stored record (0 where that cannot be read, reported as ReadQueue reports it).
    uint8_t ArrivalOf(const SimQueueRecord& visit, int32_t i) {
        if (visit.ArrivalsHeld() || i < 0 || i >= static_cast<int32_t>(queue_rec::kMostArrivals)) return visit.arrival(i);
        const uint8_t* stored = storedVisit(visit.get(queue_rec::recordNumber));
        return stored ? stored[kArrivalsFrom + static_cast<size_t>(i)] : uint8_t{0};
    }
    // Arrivals not changed in the image are the stored record's: they stay as they are.
    size_t WriteQueue(SimQueueRecord& r, bool full) {
        return full ? writeQueue(r, queue_rec::kBytes) : writeQueue(r, queue_rec::kShortBytes);
    }
    // The stored demand for a reader that only looks at it, without a copy; null (reported as
    // ReadDemand reports it) where it cannot be read. Valid until a record is added.
    records::RecordView PeekDemand(int32_t number, bool& ok) {
        const uint8_t* stored = demand.file.Slot(number);
        ok = stored != nullptr;
        if (!ok) slotFailed(demand, "Read_AR_Rec Failed", "Read_AR_Rec");
        return records::RecordView(stored, stored ? demand_rec::kBytes : 0);
    }
    // 0, or 1 when fewer bytes than asked were written.
    int32_t WriteDemand(SimActivityResourceRecord& r, bool full) {
        r.set(demand_rec::writeNeeded, uint8_t{0});
        const int32_t number = r.get(demand_rec::recordNumber);
        if (full) return write(demand, number, r.bytes.data(), demand_rec::kBytes) == demand_rec::kBytes ? 0 : 1;
        return write(demand, number, r.bytes.data(), demand_rec::kShortBytes) == demand_rec::kShortBytes ? 0 : 1;
    }

    // One link field of a stored record set in place, its write-needed byte cleared: what reading
    // the record, setting the field and writing it in full leaves, without copying the record twice.
    // 0, or 1 (reported as the read would be) when the record cannot be read.
    int32_t SetJobLink(int32_t number, records::Int32Field field, int32_t value) {
        return setLink(job, number, field, value, job_rec::writeNeeded.offset, "Read_J_Rec Failed", "Read_J_Rec");
    }
    int32_t SetQueueLink(int32_t number, records::Int32Field field, int32_t value) {
        return setLink(queue, number, field, value, queue_rec::writeNeeded.offset, "Read_Q_Rec Failed", "Read_Q_Rec");
    }
    int32_t SetDemandLink(int32_t number, records::Int32Field field, int32_t value) {
        return setLink(demand, number, field, value, demand_rec::writeNeeded.offset, "Read_AR_Rec Failed",
                       "Read_AR_Rec");
    }

    // The free-list link of each file is the field its records use for "previous".
    int32_t NewJobNumber() { return newNumber(job, job_rec::previousJob.offset); }
    int32_t NewQueueNumber() { return newNumber(queue, queue_rec::previousAtElement.offset); }
    int32_t NewDemandNumber() { return newNumber(demand, demand_rec::previousAtResource.offset); }

    // A new job: number, serial, parent (none: -1 record) and creation time; chained after the last
    // job and, with a parent, after the parent's last child. The job is written.
    void CreateJob(int32_t serial, SimJobRecord* parent, const SimTime& now, SimJobRecord& out);
    // A new visit of element E (its id) for the job; E's lists grow, the job is written.
    void OpenVisit(int32_t elementId, SimJobRecord& job, SimQueueRecord& out);
    // A new demand of the visit on the requirement (the caller set charged, work and state).
    void AddDemand(SimQueueRecord& visit, int32_t requirementId, const SimTime& now, SimActivityResourceRecord& demand);
    void DeleteDemand(SimQueueRecord& visit, int32_t demandNumber);
    // 1 (refused) while the job has children or visits; else the job is freed, 0.
    int32_t DeleteJob(SimJobRecord& job);
    // Delete_Job_Q_Recs: frees every visit of the job and their demands, accumulating when asked.
    void DeleteJobVisits(SimJobRecord& job, bool accumulate);

private:
    // Before the files, which use it while they stand.
    SimBlockMemory blockMemory_;

public:
    SimRecordFileBook job, queue, demand;
    int32_t firstJob = -1, lastJob = -1;

private:
    static constexpr size_t kArrivalsFrom = queue_rec::arrivals;
    static constexpr size_t kArrivalsTo = queue_rec::arrivals + queue_rec::kMostArrivals;
    static uint8_t* arrivalBytes(SimQueueRecord& visit) { return visit.bytes.data() + kArrivalsFrom; }
    // WriteQueue for one of the two lengths, each copied as a known size.
    size_t writeQueue(SimQueueRecord& r, size_t bytes) {
        r.set(queue_rec::writeNeeded, uint8_t{0});
        if (r.arrivalState == SimQueueRecord::Arrivals::Changed) {
            const size_t written = write(queue, r.get(queue_rec::recordNumber), r.bytes.data(), bytes);
            if (written == bytes) r.arrivalState = SimQueueRecord::Arrivals::Held;
            return written;
        }
        if (faulted_) return 0;
        const size_t written =
            queue.file.WriteAround(r.get(queue_rec::recordNumber), r.bytes.data(), bytes, kArrivalsFrom, kArrivalsTo);
        if (written != bytes) writeFailed(queue);
        return written;
    }
    // A visit's stored bytes; null (reported as ReadQueue reports it) where they cannot be read.
    const uint8_t* storedVisit(int32_t number) {
        const uint8_t* stored = queue.file.Slot(number);
        if (!stored) slotFailed(queue, "Read_Q_Rec Failed", "Read_Q_Rec");
        return stored;
    }
    // The head of the file's free list, taken off it, else the next number at the end. In the header:
    // every visit and demand opened asks for one.
    int32_t newNumber(SimRecordFileBook& book, uint32_t freeLinkOffset) {
        if (book.freedMarker < 0 || book.freeHead < 0) return book.count;
        const uint8_t* freed = book.file.Slot(book.freeHead);
        if (!freed) return newNumberFailed(book);
        const int32_t number = book.freeHead;
        book.freeHead = bytes::load_i32(freed, freeLinkOffset);
        return number;
    }
    [[gnu::cold]] int32_t newNumberFailed(SimRecordFileBook& book);
    int32_t read(SimRecordFileBook& book, int32_t number, uint8_t* out, size_t bytes, const char* text,
                 const char* caption) {
        if (book.file.Read(number, out, bytes) == 0) return 0;
        return slotFailed(book, text, caption);
    }
    size_t write(SimRecordFileBook& book, int32_t number, const uint8_t* in, size_t bytes) {
        if (faulted_) return 0;
        const size_t written = book.file.Write(number, in, bytes);
        if (written != bytes) writeFailed(book);
        return written;
    }
    // A failed write, kept out of its way: reported once.
    [[gnu::cold]] void writeFailed(SimRecordFileBook& book);
    // A stored record that cannot be reached (read, looked at or changed in place), kept out of the
    // way: 1, reported once. A block that could not go to the file fails the look-up that needed its
    // place: then the user is told why the file failed (a full disk), else `text` and `caption`.
    [[gnu::cold]] int32_t slotFailed(SimRecordFileBook& book, const char* text, const char* caption);
    void fault(const char* text, const char* caption);
    // In the header: an event sets a dozen links.
    int32_t setLink(SimRecordFileBook& book, int32_t number, records::Int32Field field, int32_t value,
                    uint32_t writeNeededOffset, const char* text, const char* caption) {
        uint8_t* slot = book.file.StoredSlot(number);
        if (!slot) return slotFailed(book, text, caption);
        bytes::store_i32(slot, field.offset, value);
        slot[writeNeededOffset] = 0;
        return 0;
    }
    // Two link fields of one stored record set in place at one look-up, as two setLink calls leave it.
    int32_t setTwoLinks(SimRecordFileBook& book, int32_t number, records::Int32Field first, int32_t firstValue,
                        records::Int32Field second, int32_t secondValue, uint32_t writeNeededOffset,
                        const char* text, const char* caption) {
        uint8_t* slot = book.file.StoredSlot(number);
        if (!slot) return slotFailed(book, text, caption);
        bytes::store_i32(slot, first.offset, firstValue);
        bytes::store_i32(slot, second.offset, secondValue);
        slot[writeNeededOffset] = 0;
        return 0;
    }
    // Pushes record `own` on its file's free list, whose link field lies at `linkOffset` (the forward
    // link just before it): answers what that field of the freed record is to hold.
    // In the header: every visit and demand freed takes this way.
    int32_t pushFree(SimRecordFileBook& book, int32_t own, uint32_t linkOffset, uint32_t writeNeededOffset) {
        int32_t link = -1;
        if (book.freeHead < 0) {
            book.freedMarker = own;
        } else {
            setLink(book, book.freeHead, records::Int32Field{linkOffset - 4}, own, writeNeededOffset,
                    "Read of a simulation work file failed", book.file.Path().c_str());
            link = book.freeHead;
        }
        book.freeHead = own;
        --book.count;
        return link;
    }
    // The same for a record's image: its free-list field is set; `number` is its own number field.
    template <class Record>
    void freeRecord(SimRecordFileBook& book, Record& record, records::Int32Field number, records::Int32Field link);
    void unlinkFromElement(SimQueueRecord& visit);
    // A job image about to be written in full takes its links from the file first, so that none set
    // since the image was read (through another image of the job, or in place) is lost. In the header:
    // every visit opened and every job's visits deleted take them.
    void takeStoredLinks(SimJobRecord& j) {
        const uint8_t* stored = job.file.Slot(j.get(job_rec::recordNumber));
        if (!stored) {
            slotFailed(job, "Read_J_Rec Failed", "Read_J_Rec");
            return;
        }
        sim_bytes::Copy(j.bytes.data() + job_rec::kShortBytes, stored + job_rec::kShortBytes,
                        job_rec::kBytes - job_rec::kShortBytes);
    }

    SimRecordOwners& owners_;
    bool faulted_ = false;
};
