#include "libs/simulation/sim_record_files.h"

#include "platform/win32/bytes.h"

#include <algorithm>

namespace {
void ClearLinks(uint8_t* record, uint32_t from, int32_t count) {
    for (int32_t i = 0; i < count; ++i) bytes::store_i32(record, from + 4u * static_cast<uint32_t>(i), -1);
}
}  // namespace

SimTime LoadSimTime(const uint8_t* record, uint32_t offset) {
    // Field by field, in the order they lie: every event reads a stamp or two.
    const uint8_t* p = record + offset;
    SimTime t;
    t.second = bytes::load_i32(p, 0);
    t.minute = bytes::load_i32(p, 4);
    t.hour = bytes::load_i32(p, 8);
    t.day = bytes::load_i32(p, 12);
    t.month = bytes::load_i32(p, 16);
    t.year = bytes::load_i32(p, 20);
    t.weekday = bytes::load_i32(p, 24);
    t.yearDay = bytes::load_i32(p, 28);
    t.daylight = bytes::load_i32(p, 32);
    return t;
}

void StoreSimTime(uint8_t* record, uint32_t offset, const SimTime& t) {
    uint8_t* p = record + offset;
    bytes::store_i32(p, 0, t.second);
    bytes::store_i32(p, 4, t.minute);
    bytes::store_i32(p, 8, t.hour);
    bytes::store_i32(p, 12, t.day);
    bytes::store_i32(p, 16, t.month);
    bytes::store_i32(p, 20, t.year);
    bytes::store_i32(p, 24, t.weekday);
    bytes::store_i32(p, 28, t.yearDay);
    bytes::store_i32(p, 32, t.daylight);
}

int32_t SimRunIds::lookUp(const void* object) {
    auto found = ids_.find(object);
    if (found != ids_.end()) return found->second;
    objects_.push_back(const_cast<void*>(object));
    const int32_t id = static_cast<int32_t>(objects_.size());
    ids_.emplace(object, id);
    return id;
}

void SimRunIds::Retain(const std::unordered_set<const void*>& live) {
    for (void*& object : objects_) {
        if (!object || live.count(object)) continue;
        ids_.erase(object);
        object = nullptr;
    }
    forgetRecent();
}

int32_t SimRunRecords::Create(const std::string& jobPath, const std::string& queuePath, const std::string& demandPath) {
    faulted_ = false;
    firstJob = lastJob = -1;
    int32_t failed = 0;
    failed |= job.file.Create(jobPath, job_rec::kBytes);
    failed |= queue.file.Create(queuePath, queue_rec::kBytes);
    failed |= demand.file.Create(demandPath, demand_rec::kBytes);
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
    owners_.RecordFault(text, caption);
}

int32_t SimRunRecords::readFailed(const char* text, const char* caption) {
    fault(text, caption);
    return 1;
}

void SimRunRecords::writeFailed(SimRecordFileBook& book) { fault(book.file.FailureText().c_str(), "Simulation"); }

int32_t SimRunRecords::linkFailed(SimRecordFileBook& book, const char* text, const char* caption) {
    if (faulted_) return 1;
    if (book.file.Failed()) writeFailed(book);
    else fault(text, caption);
    return 1;
}

int32_t SimRunRecords::newNumber(SimRecordFileBook& book) {
    if (book.freedMarker < 0 || book.freeHead < 0) return book.count;
    const int32_t number = book.freeHead;
    // The free-list link of each file is the field its records use for "previous"; only it is read.
    const uint32_t link = &book == &job ? job_rec::previousJob.offset
                          : &book == &queue ? queue_rec::previousAtElement.offset
                                            : demand_rec::previousAtResource.offset;
    const uint8_t* freed = book.file.StoredSlot(number);
    if (!freed) {
        if (book.file.Failed()) writeFailed(book);
        else fault("Read of a simulation work file failed", book.file.Path().c_str());
        return book.count;
    }
    book.freeHead = bytes::load_i32(freed, link);
    return number;
}

template <class Record>
void SimRunRecords::freeRecord(SimRecordFileBook& book, Record& record, records::Int32Field number,
                               records::Int32Field link) {
    const int32_t own = record.get(number);
    if (book.freeHead < 0) {
        record.set(link, -1);
        book.freedMarker = own;
    } else {
        // The forward link of a free record is the field just before its free-list link.
        setLink(book, book.freeHead, records::Int32Field{link.offset - 4}, own, Record::kWriteNeededOffset,
                "Read of a simulation work file failed", book.file.Path().c_str());
        record.set(link, book.freeHead);
    }
    book.freeHead = own;
    --book.count;
}

void SimRunRecords::CreateJob(int32_t serial, SimJobRecord* parent, const SimTime& now, SimJobRecord& out) {
    out = SimJobRecord{};
    const int32_t number = NewJobNumber();
    out.set(job_rec::recordNumber, number);
    out.set(job_rec::serial, serial);
    out.set(job_rec::parent, -1);
    out.setTime(job_rec::created, now);
    ClearLinks(out.bytes.data(), job_rec::nextJob.offset, 8);
    if (parent) {
        // The parent's image is written in full below: its links are taken from the file first, so
        // that none made since it was read is lost.
        SimJobRecord stored;
        if (ReadJob(parent->get(job_rec::recordNumber), stored) == 0)
            std::copy(stored.bytes.begin() + job_rec::kShortBytes, stored.bytes.end(),
                      parent->bytes.begin() + job_rec::kShortBytes);
    }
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
    out = SimQueueRecord{};
    const int32_t number = NewQueueNumber();
    out.set(queue_rec::element, elementId);
    out.set(queue_rec::job, j.get(job_rec::recordNumber));
    out.set(queue_rec::familyRoot, j.get(job_rec::familyRoot));
    out.set(queue_rec::recordNumber, number);
    out.set(queue_rec::state, uint8_t{1});
    ClearLinks(out.bytes.data(), queue_rec::nextAtElement.offset, 6);
    SimVisitLists lists = owners_.VisitListsOf(elementId);
    if (*lists.arrivalTail >= 0) {
        SetQueueLink(*lists.arrivalTail, queue_rec::nextAtElement, number);
        out.set(queue_rec::previousAtElement, *lists.arrivalTail);
    } else {
        *lists.arrivalHead = number;
    }
    *lists.arrivalTail = number;
    const int32_t lastVisit = j.get(job_rec::lastVisit);
    if (lastVisit >= 0) {
        SetQueueLink(lastVisit, queue_rec::nextOfJob, number);
        out.set(queue_rec::previousOfJob, lastVisit);
    } else {
        j.set(job_rec::firstVisit, number);
    }
    j.set(job_rec::lastVisit, number);
    j.Touch();
    WriteJob(j, true);
    WriteQueue(out, true);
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
    if (last >= 0) {
        SetDemandLink(last, demand_rec::nextOfVisit, number);
        d.set(demand_rec::previousOfVisit, last);
    } else {
        visit.set(queue_rec::firstDemand, number);
        SetQueueLink(visitNumber, queue_rec::firstDemand, number);
    }
    visit.set(queue_rec::lastDemand, number);
    // The visit's links are set in its stored record too; its caller writes the rest once.
    SetQueueLink(visitNumber, queue_rec::lastDemand, number);
    visit.Touch();
    WriteDemand(d, true);
    ++demand.count;
}

void SimRunRecords::DeleteDemand(SimQueueRecord& visit, int32_t number) {
    SimActivityResourceRecord d;
    if (ReadDemand(number, d) != 0) return;
    const int32_t previousOfVisit = d.get(demand_rec::previousOfVisit);
    const int32_t nextOfVisit = d.get(demand_rec::nextOfVisit);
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

    SimDemandList list = owners_.DemandListOf(d.get(demand_rec::requirement));
    const int32_t previousAt = d.get(demand_rec::previousAtResource);
    const int32_t nextAt = d.get(demand_rec::nextAtResource);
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
    d.set(demand_rec::nextAtResource, -1);
    freeRecord(demand, d, demand_rec::recordNumber, demand_rec::previousAtResource);
    // Freed, the demand differs from its stored record in its two resource links only: they are set
    // in place rather than the whole record written again.
    SetDemandLink(number, demand_rec::nextAtResource, -1);
    SetDemandLink(number, demand_rec::previousAtResource, d.get(demand_rec::previousAtResource));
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
    const int32_t own = j.get(job_rec::recordNumber);
    for (int32_t number = j.get(job_rec::firstVisit); number >= 0;) {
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
        SetQueueLink(number, queue_rec::nextAtElement, -1);
        SetQueueLink(number, queue_rec::previousAtElement, visit.get(queue_rec::previousAtElement));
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
