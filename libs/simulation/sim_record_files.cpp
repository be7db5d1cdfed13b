#include "libs/simulation/sim_record_files.h"

#include "platform/win32/bytes.h"

#include <cstring>

namespace {
void ClearLinks(uint8_t* record, uint32_t from, int32_t count) {
    for (int32_t i = 0; i < count; ++i) bytes::store_i32(record, from + 4u * static_cast<uint32_t>(i), -1);
}
}  // namespace

int32_t SimRunIds::lookUp(const void* object) {
    auto found = ids_.find(object);
    if (found != ids_.end()) return found->second;
    objects_.push_back(const_cast<void*>(object));
    count_ = static_cast<uint32_t>(objects_.size());
    const int32_t id = static_cast<int32_t>(count_);
    ids_.emplace(object, id);
    return id;
}

void SimRunIds::Forget(const void* object) {
    const auto found = ids_.find(object);
    if (found == ids_.end()) return;
    objects_[static_cast<size_t>(found->second) - 1] = nullptr;
    ids_.erase(found);
    forgetRecent();
}

int32_t SimRunRecords::Create(const std::string& jobPath, const std::string& queuePath, const std::string& demandPath) {
    faulted_ = false;
    firstJob = lastJob = -1;
    int32_t failed = 0;
    const size_t jobBlocks = SimWorkFile::BlockMemoryBytes(job_rec::kBytes);
    const size_t queueBlocks = SimWorkFile::BlockMemoryBytes(queue_rec::kBytes);
    const size_t demandBlocks = SimWorkFile::BlockMemoryBytes(demand_rec::kBytes);
    // The three files' blocks lie one after another in one piece (else each file has its own).
    uint8_t* blocks = blockMemory_.Reserve(jobBlocks + queueBlocks + demandBlocks);
    failed |= job.file.Create(jobPath, job_rec::kBytes, blocks);
    failed |= queue.file.Create(queuePath, queue_rec::kBytes, blocks ? blocks + jobBlocks : nullptr);
    failed |= demand.file.Create(demandPath, demand_rec::kBytes, blocks ? blocks + jobBlocks + queueBlocks : nullptr);
    for (SimRecordFileBook* book : {&job, &queue, &demand}) {
        book->count = 0;
        book->freedMarker = -1;
        book->freeHead = -1;
    }
    return failed ? 1 : 0;
}

void SimRunRecords::CloseAndRemove() {
    job.file.CloseAndRemove();
    queue.file.CloseAndRemove();
    demand.file.CloseAndRemove();
}

void SimRunRecords::fault(const char* text, const char* caption) {
    if (faulted_) return;
    faulted_ = true;
    // From here every record operation fails quietly: the files answer no slot.
    job.file.Refuse();
    queue.file.Refuse();
    demand.file.Refuse();
    owners_.RecordFault(text, caption);
}

void SimRunRecords::writeFailed(SimRecordFileBook& book) { fault(book.file.FailureText().c_str(), "Simulation"); }

int32_t SimRunRecords::slotFailed(SimRecordFileBook& book, const char* text, const char* caption) {
    if (book.file.Failed()) writeFailed(book);
    else fault(text, caption);
    return 1;
}

int32_t SimRunRecords::newNumberFailed(SimRecordFileBook& book) {
    slotFailed(book, "Read of a simulation work file failed", book.file.Path().c_str());
    return book.count;
}

template <class Record>
void SimRunRecords::freeRecord(SimRecordFileBook& book, Record& record, records::Int32Field number,
                               records::Int32Field link) {
    record.set(link, pushFree(book, record.get(number), link.offset, Record::kWriteNeededOffset));
}

void SimRunRecords::CreateJob(int32_t serial, SimJobRecord* parent, const SimTime& now, SimJobRecord& out) {
    out.Clear();
    const int32_t number = NewJobNumber();
    out.set(job_rec::recordNumber, number);
    out.set(job_rec::serial, serial);
    out.set(job_rec::parent, -1);
    out.setTime(job_rec::created, now);
    ClearLinks(out.bytes.data(), job_rec::nextJob.offset, 8);
    if (parent) takeStoredLinks(*parent);  // its image is written in full below
    if (parent && lastJob >= 0 && parent->get(job_rec::recordNumber) == lastJob) {
        // The parent is the last job: the chain link goes into its image.
        parent->set(job_rec::nextJob, number);
        out.set(job_rec::previousJob, lastJob);
    } else if (lastJob >= 0) {
        SetJobLink(lastJob, job_rec::nextJob, number);
        out.set(job_rec::previousJob, lastJob);
    }
    lastJob = number;
    if (firstJob < 0) firstJob = number;
    if (parent) {
        out.set(job_rec::parent, parent->get(job_rec::recordNumber));
        out.set(job_rec::familyRoot, parent->get(job_rec::familyRoot));
        const int32_t lastChild = parent->get(job_rec::lastChild);
        if (parent->get(job_rec::firstChild) < 0) {
            parent->set(job_rec::firstChild, number);
        } else {
            SetJobLink(lastChild, job_rec::nextSibling, number);
            out.set(job_rec::previousSibling, lastChild);
        }
        parent->set(job_rec::lastChild, number);
        parent->Touch();
        WriteJob(*parent, true);
    } else {
        out.set(job_rec::familyRoot, number);
    }
    WriteJob(out, true);
    ++job.count;
}

void SimRunRecords::OpenVisit(int32_t elementId, SimJobRecord& j, SimQueueRecord& out) {
    const int32_t number = NewQueueNumber();
    int32_t previousAtElement = -1, previousOfJob = -1;
    SimVisitLists lists = owners_.VisitListsOf(elementId);
    if (*lists.arrivalTail >= 0) {
        SetQueueLink(*lists.arrivalTail, queue_rec::nextAtElement, number);
        previousAtElement = *lists.arrivalTail;
    } else {
        *lists.arrivalHead = number;
    }
    *lists.arrivalTail = number;
    takeStoredLinks(j);  // its image is written in full below
    const int32_t lastVisit = j.get(job_rec::lastVisit);
    if (lastVisit >= 0) {
        SetQueueLink(lastVisit, queue_rec::nextOfJob, number);
        previousOfJob = lastVisit;
    } else {
        j.set(job_rec::firstVisit, number);
    }
    j.set(job_rec::lastVisit, number);
    j.Touch();
    WriteJob(j, true);
    // The new visit is all zero but for its ids, its state (1) and its links. It is put together in
    // its image and in its slot alike, instead of copying the image into the slot: the copy would
    // read back the fields just stored in the image, which the processor cannot forward to it.
    const int32_t jobNumber = j.get(job_rec::recordNumber);
    const int32_t familyRoot = j.get(job_rec::familyRoot);
    const auto opened = [&](uint8_t* r) {
        sim_bytes::Zero(r, queue_rec::kBytes);
        bytes::store_i32(r, queue_rec::element.offset, elementId);
        bytes::store_i32(r, queue_rec::job.offset, jobNumber);
        bytes::store_i32(r, queue_rec::familyRoot.offset, familyRoot);
        bytes::store_i32(r, queue_rec::recordNumber.offset, number);
        r[queue_rec::state.offset] = 1;
        ClearLinks(r, queue_rec::nextAtElement.offset, 6);
        bytes::store_i32(r, queue_rec::previousAtElement.offset, previousAtElement);
        bytes::store_i32(r, queue_rec::previousOfJob.offset, previousOfJob);
    };
    opened(out.bytes.data());
    out.arrivalState = SimQueueRecord::Arrivals::Changed;
    uint8_t* slot = faulted_ ? nullptr : queue.file.WholeSlotToWrite(number);
    if (slot) {
        opened(slot);
        out.arrivalState = SimQueueRecord::Arrivals::Held;
    } else if (!faulted_) {
        writeFailed(queue);
    }
    ++queue.count;
}

void SimRunRecords::AddDemand(SimQueueRecord& visit, int32_t requirementId, const SimTime& now,
                              SimActivityResourceRecord& d) {
    const int32_t number = NewDemandNumber();
    d.set(demand_rec::requirement, requirementId);
    d.set(demand_rec::recordNumber, number);
    d.set(demand_rec::queueRecord, visit.get(queue_rec::recordNumber));
    d.setTime(demand_rec::stamp, now);
    ClearLinks(d.bytes.data(), demand_rec::nextAtResource.offset, 4);
    SimDemandList list = owners_.DemandListOf(requirementId);
    ++*list.count;
    if (*list.tail >= 0) {
        SetDemandLink(*list.tail, demand_rec::nextAtResource, number);
        d.set(demand_rec::previousAtResource, *list.tail);
    } else {
        *list.head = number;
    }
    *list.tail = number;
    const int32_t last = visit.get(queue_rec::lastDemand);
    const int32_t visitNumber = visit.get(queue_rec::recordNumber);
    // The visit's links are set in its stored record too; its caller writes the rest once.
    if (last >= 0) {
        SetDemandLink(last, demand_rec::nextOfVisit, number);
        d.set(demand_rec::previousOfVisit, last);
        SetQueueLink(visitNumber, queue_rec::lastDemand, number);
    } else {
        visit.set(queue_rec::firstDemand, number);
        setTwoLinks(queue, visitNumber, queue_rec::firstDemand, number, queue_rec::lastDemand, number,
                    queue_rec::writeNeeded.offset, "Read_Q_Rec Failed", "Read_Q_Rec");
    }
    visit.set(queue_rec::lastDemand, number);
    visit.Touch();
    WriteDemand(d, true);
    ++demand.count;
}

void SimRunRecords::DeleteDemand(SimQueueRecord& visit, int32_t number) {
    // Only the demand's links and requirement are needed: read from its stored record, not copied. It
    // fails as ReadDemand does.
    const uint8_t* stored = demand.file.Slot(number);
    if (!stored) {
        slotFailed(demand, "Read_AR_Rec Failed", "Read_AR_Rec");
        return;
    }
    const records::RecordView d(stored, demand_rec::kBytes);
    const int32_t own = d.get(demand_rec::recordNumber);
    const int32_t requirement = d.get(demand_rec::requirement);
    const int32_t previousOfVisit = d.get(demand_rec::previousOfVisit);
    const int32_t nextOfVisit = d.get(demand_rec::nextOfVisit);
    const int32_t previousAt = d.get(demand_rec::previousAtResource);
    const int32_t nextAt = d.get(demand_rec::nextAtResource);
    const int32_t visitNumber = visit.get(queue_rec::recordNumber);
    // The visit's links change in its image and its stored record alike; its caller writes the rest.
    if (previousOfVisit >= 0) {
        SetDemandLink(previousOfVisit, demand_rec::nextOfVisit, nextOfVisit);
    } else {
        visit.set(queue_rec::firstDemand, nextOfVisit);
        SetQueueLink(visitNumber, queue_rec::firstDemand, nextOfVisit);
    }
    if (nextOfVisit >= 0) {
        SetDemandLink(nextOfVisit, demand_rec::previousOfVisit, previousOfVisit);
    } else {
        visit.set(queue_rec::lastDemand, previousOfVisit);
        SetQueueLink(visitNumber, queue_rec::lastDemand, previousOfVisit);
    }
    visit.Touch();

    SimDemandList list = owners_.DemandListOf(requirement);
    if (previousAt >= 0) {
        SetDemandLink(previousAt, demand_rec::nextAtResource, nextAt);
    } else {
        *list.head = nextAt;
    }
    if (nextAt >= 0) {
        SetDemandLink(nextAt, demand_rec::previousAtResource, previousAt);
    } else {
        *list.tail = previousAt;
    }
    --*list.count;
    const int32_t freeLink = pushFree(demand, own, demand_rec::previousAtResource.offset, demand_rec::writeNeeded.offset);
    // Freed, the demand differs from its stored record in its two resource links only: they are set
    // in place rather than the whole record written again.
    setTwoLinks(demand, number, demand_rec::nextAtResource, -1, demand_rec::previousAtResource, freeLink,
                demand_rec::writeNeeded.offset, "Read_AR_Rec Failed", "Read_AR_Rec");
}

void SimRunRecords::unlinkFromElement(SimQueueRecord& visit) {
    const int32_t own = visit.get(queue_rec::recordNumber);
    const int32_t previous = visit.get(queue_rec::previousAtElement);
    const int32_t next = visit.get(queue_rec::nextAtElement);
    SimVisitLists lists = owners_.VisitListsOf(visit.get(queue_rec::element));
    if (lists.arrivalHead) {
        if (*lists.arrivalHead == own) *lists.arrivalHead = next;
        if (*lists.arrivalTail == own) *lists.arrivalTail = previous;
        if (*lists.enteredHead == own) *lists.enteredHead = next;
        if (*lists.enteredTail == own) *lists.enteredTail = previous;
    }
    if (previous >= 0) SetQueueLink(previous, queue_rec::nextAtElement, next);
    if (next >= 0) SetQueueLink(next, queue_rec::previousAtElement, previous);
    visit.set(queue_rec::nextAtElement, -1);
    visit.set(queue_rec::previousAtElement, -1);
}

void SimRunRecords::DeleteJobVisits(SimJobRecord& j, bool accumulate) {
    // The visits are the file's (some may have been opened through another image of the job), and the
    // image is written in full below.
    takeStoredLinks(j);
    const int32_t own = j.get(job_rec::recordNumber);
    for (int32_t number = j.get(job_rec::firstVisit); number >= 0;) {
        // The visit is freed and never written whole again: read without its arrivals.
        SimQueueRecord visit{kSimRecordUnread};
        if (ReadQueue(number, visit) != 0) break;
        const int32_t next = visit.get(queue_rec::nextOfJob);
        if (visit.get(queue_rec::job) != own) {
            owners_.RecordFault("job_rec_no != rec_no", "Delete_Job_Q_Recs");
            number = next;
            continue;
        }
        if (accumulate) owners_.AccumulateVisit(visit, j);
        unlinkFromElement(visit);
        while (visit.get(queue_rec::firstDemand) >= 0 && !faulted_) DeleteDemand(visit, visit.get(queue_rec::firstDemand));
        freeRecord(queue, visit, queue_rec::recordNumber, queue_rec::previousAtElement);
        // Freed, the visit differs from its stored record in its two element links only (its demand
        // links were set in both): they are set in place rather than the whole record written again.
        setTwoLinks(queue, number, queue_rec::nextAtElement, -1, queue_rec::previousAtElement,
                    visit.get(queue_rec::previousAtElement), queue_rec::writeNeeded.offset, "Read_Q_Rec Failed",
                    "Read_Q_Rec");
        number = next;
    }
    j.set(job_rec::firstVisit, -1);
    j.set(job_rec::lastVisit, -1);
    j.Touch();
    WriteJob(j, true);
}

int32_t SimRunRecords::DeleteJob(SimJobRecord& j) {
    if (j.get(job_rec::firstChild) >= 0 || j.get(job_rec::firstVisit) >= 0) return 1;
    const int32_t own = j.get(job_rec::recordNumber);
    const int32_t previousSibling = j.get(job_rec::previousSibling);
    const int32_t nextSibling = j.get(job_rec::nextSibling);
    SimJobRecord other;
    if (j.get(job_rec::parent) >= 0 && ReadJob(j.get(job_rec::parent), other) == 0) {
        if (other.get(job_rec::firstChild) == own) other.set(job_rec::firstChild, nextSibling);
        if (other.get(job_rec::lastChild) == own) other.set(job_rec::lastChild, previousSibling);
        WriteJob(other, true);
    }
    if (previousSibling >= 0) SetJobLink(previousSibling, job_rec::nextSibling, nextSibling);
    if (nextSibling >= 0) SetJobLink(nextSibling, job_rec::previousSibling, previousSibling);
    const int32_t previous = j.get(job_rec::previousJob);
    const int32_t next = j.get(job_rec::nextJob);
    if (previous >= 0) {
        SetJobLink(previous, job_rec::nextJob, next);
    } else {
        firstJob = next;
    }
    if (next >= 0) {
        SetJobLink(next, job_rec::previousJob, previous);
    } else {
        lastJob = previous;
    }
    j.set(job_rec::nextJob, -1);
    j.set(job_rec::previousJob, -1);
    freeRecord(job, j, job_rec::recordNumber, job_rec::previousJob);
    WriteJob(j, true);
    return 0;
}
