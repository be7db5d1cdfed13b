// The run's work files: the event tree in its TMW file and the job, queue and demand records, read
// back from the files themselves.
#include "libs/simulation/sim_event_tree.h"
#include "libs/simulation/sim_record_files.h"

#include "platform/testing/file_size_limit.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
int32_t I32At(const std::string& bytes, size_t offset) { return bytes::load_i32(bytes.data(), offset); }

struct TreeMessages {
    std::vector<std::string> texts;
    static void Sink(void* context, const char* text, const char* caption) {
        static_cast<TreeMessages*>(context)->texts.push_back(std::string(text) + "|" + caption);
    }
};

class EventTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(tree.Create(folder.file("CS2TMW00001")), 0);
        tree.SetMessageSink(&TreeMessages::Sink, &messages);
    }
    void Insert(int32_t time, int32_t record) {
        SimEventEntry e;
        e.time = time;
        e.record = record;
        e.type = 6;
        tree.Insert(e);
    }
    SimEventNode Node(int32_t n) {
        SimEventNode node;
        tree.ReadNode(n, node);
        return node;
    }
    TempFolder folder;
    SimEventTree tree;
    TreeMessages messages;
};

TEST_F(EventTreeTest, TheTwoHundredAndFirstInsertSplitsTheLeafUnderANewRoot) {
    for (int32_t i = 0; i < 200; ++i) Insert(1000 + i, i);
    EXPECT_EQ(tree.Root(), 0);
    EXPECT_EQ(EventNodeField(Node(0), 4800), 200);
    Insert(5000, 200);
    const SimEventNode root = Node(tree.Root());
    EXPECT_EQ(EventNodeField(root, 4800), 1);
    EXPECT_EQ(EventNodeField(root, 4808), -1);
    const int32_t left = LoadEventEntry(root, 0).child;
    const int32_t right = EventNodeField(root, 4812);
    EXPECT_EQ(right, 0);  // the split node keeps its number and the later half
    EXPECT_EQ(EventNodeField(Node(left), 4800), 100);
    EXPECT_EQ(EventNodeField(Node(right), 4800), 100);
    EXPECT_EQ(EventNodeField(Node(left), 4808), tree.Root());
    EXPECT_EQ(EventNodeField(Node(right), 4808), tree.Root());
    EXPECT_EQ(LoadEventEntry(root, 0).time, 1100);
    EXPECT_EQ(tree.LeftmostLeaf(), left);
    EXPECT_EQ(tree.Pending(), 201);

    // Node n lies at n x 4846 in the file: its own number at +4804, its count at +4800.
    ASSERT_EQ(tree.Sync(), 0);
    const std::string file = FileBytes(folder.file("CS2TMW00001"));
    for (int32_t n : {0, left, tree.Root()}) {
        EXPECT_EQ(I32At(file, static_cast<size_t>(n) * 4846 + 4804), n);
        EXPECT_EQ(I32At(file, static_cast<size_t>(n) * 4846 + 4800), EventNodeField(Node(n), 4800));
    }
    EXPECT_EQ(I32At(file, static_cast<size_t>(left) * 4846 + 0 * 24 + 12), 1000);
    EXPECT_EQ(I32At(file, static_cast<size_t>(left) * 4846 + 0 * 24 + 16), 1);  // the first stamp
}

TEST_F(EventTreeTest, EqualTimesLeaveInInsertionOrderAcrossSplitsAndDrainToAnEmptyRoot) {
    // Three levels: 30,000 events, times in a few blocks of equal values, shuffled blocks.
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t i = 0; i < 30000; ++i) {
        const int32_t time = 100 + ((i * 7919) % 13) * 10;
        Insert(time, i);
        expected.push_back({time, i});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_GT(tree.NodeCount(), 150);
    // Interleave more inserts while draining, always later than everything.
    SimEventEntry e;
    for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_FALSE(tree.TakeEarliest(e, false));
        ASSERT_FALSE(tree.TakeEarliest(e, true));
        ASSERT_EQ(e.time, expected[k].first) << k;
        ASSERT_EQ(e.record, expected[k].second) << k;
    }
    EXPECT_EQ(tree.Pending(), 0);
    const SimEventNode root = Node(tree.Root());
    EXPECT_EQ(EventNodeField(root, 4800), 0);
    EXPECT_EQ(EventNodeField(root, 4812), -1);
    EXPECT_EQ(tree.NodeCount(), 1);
    EXPECT_TRUE(tree.TakeEarliest(e, true));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(EventTreeTest, MixedInsertsAndTakesLeaveInOrderAndTheFileShowsEveryNodeAsTheTreeDoes) {
    // As a run uses the tree: events at or after the last one taken, many at equal times, inserts
    // and takes interleaved while the tree grows to three levels and shrinks back to its root.
    std::set<std::tuple<int32_t, int32_t, int32_t>> reference;  // time, stamp, record: in leaving order
    uint32_t random = 12345;
    auto next = [&random](uint32_t below) {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % below;
    };
    int32_t now = 0, stamp = 0, record = 0;
    auto fileShowsTree = [this]() {
        ASSERT_EQ(tree.Sync(), 0);
        const std::string file = FileBytes(folder.file("CS2TMW00001"));
        std::vector<int32_t> todo{tree.Root()};
        while (!todo.empty()) {
            const int32_t n = todo.back();
            todo.pop_back();
            const SimEventNode node = Node(n);
            const size_t at = static_cast<size_t>(n) * 4846;
            ASSERT_LE(at + 4846, file.size());
            const int32_t count = EventNodeField(node, 4800);
            for (uint32_t field : {4800u, 4804u, 4808u, 4812u})
                ASSERT_EQ(I32At(file, at + field), EventNodeField(node, field)) << n << " " << field;
            ASSERT_EQ(file.compare(at, static_cast<size_t>(count) * 24, std::string(node.begin(), node.begin() + count * 24)), 0) << n;
            if (EventNodeField(node, 4812) >= 0) {
                for (int32_t i = 0; i < count; ++i) todo.push_back(LoadEventEntry(node, i).child);
                todo.push_back(EventNodeField(node, 4812));
            }
        }
    };
    auto depth = [this]() {
        int32_t levels = 1;
        for (int32_t n = tree.Root(); EventNodeField(Node(n), 4812) >= 0; n = LoadEventEntry(Node(n), 0).child) ++levels;
        return levels;
    };
    for (int round = 0; round < 3; ++round) {
        // Growing (more inserts than takes: over 30,000 pending, three levels), then draining.
        for (int32_t op = 0; op < 80000; ++op) {
            const bool growing = op < 60000;
            if (op == 60000) {
                EXPECT_GE(depth(), 3);
            }
            if (reference.empty() || next(100) < (growing ? 80u : 25u)) {
                const int32_t time = now + static_cast<int32_t>(next(4) == 0 ? 0 : next(3000));
                Insert(time, ++record);
                reference.insert({time, ++stamp, record});
            } else {
                SimEventEntry peek, e;
                ASSERT_FALSE(tree.TakeEarliest(peek, false));
                ASSERT_FALSE(tree.TakeEarliest(e, true));
                ASSERT_EQ(peek.stamp, e.stamp);
                const auto [time, stampTaken, recordTaken] = *reference.begin();
                ASSERT_EQ(e.time, time) << op;
                ASSERT_EQ(e.stamp, stampTaken) << op;
                ASSERT_EQ(e.record, recordTaken) << op;
                now = e.time;
                reference.erase(reference.begin());
            }
            ASSERT_EQ(tree.Pending(), static_cast<int32_t>(reference.size()));
            if (op % 5000 == 4999) fileShowsTree();
        }
        if (round == 0) {
            EXPECT_GT(tree.NodeCount(), 20);
        }
        SimEventEntry e;
        while (!reference.empty()) {
            ASSERT_FALSE(tree.TakeEarliest(e, true));
            ASSERT_EQ(e.stamp, std::get<1>(*reference.begin()));
            reference.erase(reference.begin());
        }
        fileShowsTree();
        EXPECT_EQ(tree.NodeCount(), 1);
    }
    EXPECT_TRUE(messages.texts.empty());
}

// How nodes reach the file is free, what the file holds is not: after a run of inserts and takes
// that grows the tree to three levels and shrinks it again, the file holds at each Sync, byte for
// byte (its slots past a node's count included), what it held when every change went straight to
// the node's place in the file (FNV-1a digests of the file's data, and its lengths).
TEST_F(EventTreeTest, AtEverySyncTheFileHoldsWhatEachChangeWrittenStraightToItLeft) {
    uint32_t random = 2024;
    auto next = [&random](uint32_t below) {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % below;
    };
    std::vector<std::pair<size_t, uint64_t>> seen;
    int32_t now = 0, record = 0;
    for (int32_t op = 0; op < 80000; ++op) {
        const uint32_t inserts = op < 60000 ? 75u : 20u;
        if (op == 60000) {
            const SimEventNode root = Node(tree.Root());
            ASSERT_GE(EventNodeField(root, 4812), 0);
            EXPECT_GE(EventNodeField(Node(EventNodeField(root, 4812)), 4812), 0) << "three levels";
        }
        if (tree.Pending() == 0 || next(100) < inserts) {
            Insert(now + static_cast<int32_t>(next(3) == 0 ? 0 : next(5000)), ++record);
        } else {
            SimEventEntry e;
            ASSERT_FALSE(tree.TakeEarliest(e, true));
            now = e.time;
        }
        if (op % 10000 == 9999) {
            ASSERT_EQ(tree.Sync(), 0);
            const std::string file = FileBytes(folder.file("CS2TMW00001"));
            const size_t length = tree.File().DataBytes();
            ASSERT_GE(file.size(), length);
            uint64_t h = 14695981039346656037ull;
            for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(file[i])) * 1099511628211ull;
            seen.push_back({length, h});
        }
    }
    const std::vector<std::pair<size_t, uint64_t>> expected = {
        {174456, 7151241376910710984ull},  {363450, 9828309217264495714ull},  {528214, 3693749395944596050ull},
        {726900, 6944345945277848450ull},  {935278, 14326934515504250754ull}, {1017660, 2163939462366946658ull},
        {1017660, 984143656722156227ull},  {1017660, 9090433555432583491ull},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(EventTreeTest, TheLastFreedNodeIsReusedBeforeTheFileGrows) {
    for (int32_t i = 0; i < 1000; ++i) Insert(i, i);
    const int32_t grown = tree.NodeCount();
    SimEventEntry e;
    for (int32_t i = 0; i < 300; ++i) tree.TakeEarliest(e, true);
    ASSERT_GE(tree.FreeLast(), 0);
    EXPECT_LT(tree.NodeCount(), grown);
    const int32_t lastFreed = tree.FreeLast();
    const size_t fileBytes = tree.File().DataBytes();
    // Later inserts into the rightmost leaf split it: the split takes the last freed node.
    for (int32_t i = 0; i < 200; ++i) Insert(5000 + i, i);
    SimEventNode root = Node(tree.Root());
    bool reused = false;
    for (int32_t i = 0; i < EventNodeField(root, 4800); ++i) reused |= LoadEventEntry(root, i).child == lastFreed;
    EXPECT_TRUE(reused);
    EXPECT_EQ(tree.File().DataBytes(), fileBytes);
}

// The earliest time is the one TakeEarliest gives next, whether the leftmost leaf is the root or
// below it, and with none left there is none.
TEST_F(EventTreeTest, TheEarliestTimeIsTheNextTakenOne) {
    int32_t time = -1;
    EXPECT_FALSE(tree.EarliestTime(time));
    for (int32_t i = 0; i < 450; ++i) Insert(100000 - 7 * i, i);
    for (int32_t left = 450; left > 0; --left) {
        ASSERT_TRUE(tree.EarliestTime(time)) << left;
        SimEventEntry e;
        ASSERT_FALSE(tree.TakeEarliest(e, true));
        EXPECT_EQ(time, e.time) << left;
    }
    EXPECT_FALSE(tree.EarliestTime(time));
    EXPECT_TRUE(messages.texts.empty());
}

// Taking at a time takes the earliest event only when it is at that time, ties in the order they
// came in, as TakeEarliest takes them: drained both ways from two levels to one, the events come
// out alike and the two files hold the same bytes.
TEST_F(EventTreeTest, TakingAtATimeTakesWhatTakingTheEarliestTakesAndNothingElse) {
    SimEventTree other;
    ASSERT_EQ(other.Create(folder.file("CS2TMW00002")), 0);
    SimEventEntry e, f;
    EXPECT_FALSE(tree.TakeEarliestAt(5, e));
    for (int32_t i = 0; i < 20000; ++i) {
        SimEventEntry in;
        in.time = 1000 + (i * 37 % 400) * 10;  // fifty events at each of 400 times
        in.record = i;
        tree.Insert(in);
        other.Insert(in);
    }
    int32_t taken = 0, lastTime = -1;
    while (tree.Pending() > 0) {
        int32_t time = 0;
        ASSERT_TRUE(tree.EarliestTime(time));
        ASSERT_GT(time, lastTime);
        lastTime = time;
        const int32_t pending = tree.Pending();
        ASSERT_FALSE(tree.TakeEarliestAt(time + 10, e));
        ASSERT_FALSE(tree.TakeEarliestAt(time - 10, e));
        ASSERT_EQ(tree.Pending(), pending);
        int32_t atTime = 0;
        while (tree.TakeEarliestAt(time, e)) {
            ASSERT_FALSE(other.TakeEarliest(f, true));
            ASSERT_EQ(std::tie(e.time, e.stamp, e.record), std::tie(f.time, f.stamp, f.record)) << taken;
            ASSERT_EQ(e.time, time);
            ++atTime;
            ++taken;
        }
        ASSERT_EQ(atTime, 50) << time;
    }
    EXPECT_EQ(taken, 20000);
    EXPECT_EQ(other.Pending(), 0);
    EXPECT_FALSE(tree.TakeEarliestAt(lastTime, e));
    ASSERT_EQ(tree.Sync(), 0);
    ASSERT_EQ(other.Sync(), 0);
    EXPECT_EQ(tree.File().DataBytes(), other.File().DataBytes());
    const std::string a = FileBytes(folder.file("CS2TMW00001")), b = FileBytes(folder.file("CS2TMW00002"));
    EXPECT_EQ(a.substr(0, tree.File().DataBytes()), b.substr(0, other.File().DataBytes()));
    EXPECT_TRUE(messages.texts.empty());
    other.CloseAndRemove();
}

TEST_F(EventTreeTest, AnEmptyTreeWithEventsStillCountedSaysSoOnce) {
    SimEventEntry e;
    EXPECT_TRUE(tree.TakeEarliest(e, true));
    EXPECT_TRUE(messages.texts.empty());
    Insert(10, 1);
    ASSERT_FALSE(tree.TakeEarliest(e, true));
    EXPECT_EQ(e.stamp, 1);
    EXPECT_TRUE(tree.TakeEarliest(e, true));
    EXPECT_TRUE(messages.texts.empty());
}

// A tree whose file can no longer give or take a node has failed, whatever it answers: a take finds
// nothing without calling the tree empty, and the failure names the file and what it could not do.
// Made again, the tree is sound.
TEST_F(EventTreeTest, ATreeWhoseFileCannotBeReadOrWrittenHasFailed) {
    const std::string path = folder.file("CS2TMW00001");
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "read" : "written");
        ASSERT_EQ(tree.Create(path), 0);
        // A tree of two levels to read from; into an empty one the first event is written unread.
        for (int32_t i = 0; reading && i < 300; ++i) Insert(1000 + i, i);
        EXPECT_FALSE(tree.Failed());
        tree.CloseAndRemove();
        SimEventEntry e;
        if (reading) EXPECT_TRUE(tree.TakeEarliest(e, true));
        else Insert(10, 1);
        EXPECT_TRUE(tree.Failed());
        EXPECT_EQ(tree.FailureText(),
                  "The simulation stopped: its work file \"" + path + "\" cannot be " + (reading ? "read." : "written."));
        EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    }
    ASSERT_EQ(tree.Create(path), 0);
    EXPECT_FALSE(tree.Failed());
}

// Owners of the record operations: two elements and one availability entry.
struct Owners : SimRecordOwners {
    int32_t lists[3][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    int32_t demandHead = -1, demandTail = -1, demandCount = 0;
    std::vector<std::string> faults;
    float accumulatedService = 0;
    SimVisitLists VisitListsOf(int32_t id) override {
        int32_t* l = lists[id];
        return {&l[0], &l[1], &l[2], &l[3]};
    }
    SimDemandList DemandListOf(int32_t) override { return {&demandHead, &demandTail, &demandCount}; }
    void AccumulateVisit(const SimQueueRecord& visit, SimJobRecord& job) override {
        accumulatedService += visit.get(queue_rec::serviceTime);
        job.set(job_rec::processingTime, job.get(job_rec::processingTime) + visit.get(queue_rec::serviceTime));
    }
    void RecordFault(const char* text, const char* caption) override {
        faults.push_back(std::string(text) + "|" + caption);
    }
};

class RecordFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run.Create(folder.file("JOB"), folder.file("QUS"), folder.file("ARS")), 0);
    }
    std::string Disk(const char* name) {
        run.job.file.Sync();
        run.queue.file.Sync();
        run.demand.file.Sync();
        return FileBytes(folder.file(name));
    }
    SimTime now{0, 30, 9, 14, 11, 126, 1, 347, 0};
    TempFolder folder;
    Owners owners;
    SimRunRecords run{owners};
};

TEST_F(RecordFilesTest, RecordSizesAndWriteNeededOnDisk) {
    const struct {
        const char* file;
        size_t full, shortForm, writeNeeded;
        std::function<size_t(SimRunRecords&, bool)> write;
    } cases[] = {
        {"JOB", 155, 123, 122,
         [](SimRunRecords& r, bool full) {
             SimJobRecord j;
             j.set(job_rec::recordNumber, 0);
             j.Touch();
             j.Touch();
             return r.WriteJob(j, full);
         }},
        {"QUS", 319, 295, 286,
         [](SimRunRecords& r, bool full) {
             SimQueueRecord q;
             q.set(queue_rec::recordNumber, 0);
             q.Touch();
             return r.WriteQueue(q, full);
         }},
        {"ARS", 75, 59, 58,
         [](SimRunRecords& r, bool full) {
             SimActivityResourceRecord d;
             d.set(demand_rec::recordNumber, 0);
             d.Touch();
             return r.WriteDemand(d, full) == 0 ? static_cast<size_t>(full ? 75 : 59) : 0;
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.write(run, true), c.full) << c.file;
        EXPECT_EQ(c.write(run, false), c.shortForm) << c.file;
        const std::string disk = Disk(c.file);
        EXPECT_EQ(disk[c.writeNeeded], 0) << c.file;
        EXPECT_EQ(run.job.file.SlotBytes() + run.queue.file.SlotBytes() + run.demand.file.SlotBytes(), 155u + 319 + 75);
    }
}

TEST_F(RecordFilesTest, AShortWriteKeepsTheTrailingLinks) {
    SimJobRecord job;
    run.CreateJob(1, nullptr, now, job);
    SimQueueRecord visit;
    run.OpenVisit(1, job, visit);
    visit.set(queue_rec::nextAtElement, 7);
    visit.set(queue_rec::lastDemand, 9);
    run.WriteQueue(visit, true);
    visit.set(queue_rec::nextAtElement, 70);
    visit.set(queue_rec::lastDemand, 90);
    visit.set(queue_rec::state, uint8_t{4});
    visit.Touch();
    run.WriteQueue(visit, false);
    const std::string disk = Disk("QUS");
    EXPECT_EQ(disk[28], 4);
    EXPECT_EQ(I32At(disk, 295), 7);
    EXPECT_EQ(I32At(disk, 315), 9);
    EXPECT_EQ(disk[286], 0);
    EXPECT_EQ(visit.writeNeeded(), 0);
}

// A visit read without its arrivals writes the rest around them: a second image's arrival stays in
// the file through the first's short and full writes, reads back from the stored record, and one
// set in a held image goes out with it.
TEST_F(RecordFilesTest, AVisitReadWithoutItsArrivalsLeavesTheStoredOnes) {
    SimJobRecord job;
    run.CreateJob(1, nullptr, now, job);
    SimQueueRecord opened;
    run.OpenVisit(1, job, opened);
    SimQueueRecord first, second;
    ASSERT_EQ(run.ReadQueue(0, first), 0);
    ASSERT_EQ(run.ReadQueue(0, second), 0);
    EXPECT_FALSE(first.ArrivalsHeld());
    ASSERT_EQ(run.HoldArrivals(second), 0);
    second.setArrival(3, 6);
    second.setArrival(199, 27);
    run.WriteQueue(second, false);
    for (bool full : {false, true}) {
        first.set(queue_rec::serviceTime, full ? 2.0f : 1.0f);
        first.set(queue_rec::previousOfJob, full ? 5 : 4);
        first.Touch();
        EXPECT_EQ(run.WriteQueue(first, full), full ? 319u : 295u);
        const std::string disk = Disk("QUS");
        EXPECT_EQ(disk[85 + 3], 6) << full;
        EXPECT_EQ(disk[85 + 199], 27) << full;
        EXPECT_EQ(bytes::load_f32(disk.data(), 37), full ? 2.0f : 1.0f) << full;
        EXPECT_EQ(I32At(disk, 307), full ? 5 : -1) << full;
        EXPECT_EQ(disk[286], 0) << full;
    }
    EXPECT_EQ(run.ArrivalOf(first, 3), 6);
    EXPECT_EQ(run.ArrivalOf(first, 199), 27);
    EXPECT_EQ(run.ArrivalOf(first, 200), 0);
    ASSERT_EQ(run.HoldArrivals(first), 0);
    EXPECT_EQ(first.arrival(3), 6);
    first.setArrival(3, 0);
    run.WriteQueue(first, false);
    EXPECT_EQ(Disk("QUS")[85 + 3], 0);
    EXPECT_TRUE(owners.faults.empty());
}

// A child made from a parent's image keeps the job chain as the file holds it: whether the parent
// is the last job (its image takes the link to the child) or an image read before later jobs came.
TEST_F(RecordFilesTest, AChildFromAParentsImageKeepsTheJobChain) {
    SimJobRecord first, stale, second, child, grandchild;
    run.CreateJob(1, nullptr, now, first);
    ASSERT_EQ(run.ReadJob(0, stale), 0);
    run.CreateJob(2, nullptr, now, second);
    run.CreateJob(3, &stale, now, child);  // job 0's image was read before job 1 came
    run.CreateJob(4, &child, now, grandchild);  // job 2 is the last job
    std::vector<int32_t> chain;
    for (int32_t n = run.firstJob; n >= 0 && chain.size() < 10;) {
        SimJobRecord j;
        ASSERT_EQ(run.ReadJob(n, j), 0);
        chain.push_back(n);
        n = j.get(job_rec::nextJob);
    }
    EXPECT_EQ(chain, (std::vector<int32_t>{0, 1, 2, 3}));
    ASSERT_EQ(run.ReadJob(2, child), 0);
    EXPECT_EQ(child.get(job_rec::firstChild), 3);
    EXPECT_EQ(child.get(job_rec::previousJob), 1);
}

// Job 0 with a visit (0) opened through its image `older` and one (1) through a fresher image, then
// job 1 and a child of job 0 (job 2): `older` knows nothing of the last three.
void MakeOlderImage(SimRunRecords& run, const SimTime& now, SimJobRecord& older) {
    SimJobRecord fresh, next, child;
    run.CreateJob(1, nullptr, now, older);
    SimQueueRecord first, second;
    run.OpenVisit(1, older, first);
    ASSERT_EQ(run.ReadJob(0, fresh), 0);
    run.OpenVisit(2, fresh, second);
    run.CreateJob(2, nullptr, now, next);
    run.CreateJob(3, &fresh, now, child);
}

// Job 0's links, in the file and in the image: next and previous job, first and last visit, first and
// last child, next sibling.
void ExpectJobLinks(SimRunRecords& run, const SimJobRecord& image, const std::vector<int32_t>& values) {
    SimJobRecord stored;
    ASSERT_EQ(run.ReadJob(0, stored), 0);
    const char* names[] = {"next job", "previous job", "first visit", "last visit", "first child", "last child",
                           "next sibling"};
    ASSERT_EQ(values.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(bytes::load_i32(stored.bytes.data(), 123 + 4 * i), values[i]) << names[i];
        EXPECT_EQ(bytes::load_i32(image.bytes.data(), 123 + 4 * i), values[i]) << names[i] << " (image)";
    }
}

// A visit opened from a job's image keeps what the file gained since the image was read: a visit
// opened through another image of the job, the next job and a child.
TEST_F(RecordFilesTest, AVisitOpenedFromAnOlderImageOfItsJobKeepsTheLinksTheFileGained) {
    SimJobRecord older;
    MakeOlderImage(run, now, older);
    SimQueueRecord third;
    run.OpenVisit(3, older, third);
    ExpectJobLinks(run, older, {1, -1, 0, 2, 2, 2, -1});
    // The job's visits, first to last, and back.
    std::vector<int32_t> forward, backward;
    for (int32_t n = 0; n >= 0 && forward.size() < 10;) {
        SimQueueRecord v;
        ASSERT_EQ(run.ReadQueue(n, v), 0);
        forward.push_back(n);
        n = v.get(queue_rec::nextOfJob);
    }
    for (int32_t n = 2; n >= 0 && backward.size() < 10;) {
        SimQueueRecord v;
        ASSERT_EQ(run.ReadQueue(n, v), 0);
        backward.push_back(n);
        n = v.get(queue_rec::previousOfJob);
    }
    EXPECT_EQ(forward, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(backward, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_TRUE(owners.faults.empty());
}

// Deleting a job's visits from an older image of it frees the visits the file gained since (opened
// through another image) and keeps the links the file gained (the next job, a child).
TEST_F(RecordFilesTest, DeletingTheVisitsOfAnOlderImageOfAJobKeepsWhatTheFileGained) {
    SimJobRecord older;
    MakeOlderImage(run, now, older);
    run.DeleteJobVisits(older, false);
    ExpectJobLinks(run, older, {1, -1, -1, -1, 2, 2, -1});
    EXPECT_EQ(run.queue.count, 0);
    for (int32_t element : {1, 2}) {
        EXPECT_EQ(owners.lists[element][0], -1) << element;
        EXPECT_EQ(owners.lists[element][1], -1) << element;
    }
    EXPECT_TRUE(owners.faults.empty());
}

TEST_F(RecordFilesTest, JobsChainVisitsAndChildrenAndFreedNumbersComeBack) {
    SimJobRecord first, second;
    run.CreateJob(1, nullptr, now, first);
    run.CreateJob(2, nullptr, now, second);
    EXPECT_EQ(second.get(job_rec::recordNumber), 1);
    EXPECT_EQ(second.get(job_rec::familyRoot), 1);
    EXPECT_EQ(second.get(job_rec::previousJob), 0);
    ASSERT_EQ(run.ReadJob(0, first), 0);
    EXPECT_EQ(first.get(job_rec::nextJob), 1);

    // A child and a visit: the job cannot go while either is there.
    SimJobRecord child;
    run.CreateJob(3, &first, now, child);
    EXPECT_EQ(child.get(job_rec::parent), 0);
    EXPECT_EQ(child.get(job_rec::familyRoot), 0);
    EXPECT_EQ(first.get(job_rec::firstChild), 2);
    EXPECT_EQ(run.DeleteJob(first), 1);

    SimQueueRecord visit;
    run.OpenVisit(2, child, visit);
    EXPECT_EQ(owners.lists[2][0], 0);
    EXPECT_EQ(child.get(job_rec::firstVisit), 0);
    EXPECT_EQ(run.DeleteJob(child), 1);

    // A demand on the visit, then the visits go with accumulation.
    SimActivityResourceRecord demand;
    demand.set(demand_rec::state, uint8_t{'W'});
    run.AddDemand(visit, 5, now, demand);
    EXPECT_EQ(owners.demandCount, 1);
    EXPECT_EQ(visit.get(queue_rec::firstDemand), 0);
    visit.set(queue_rec::serviceTime, 12.5f);
    visit.Touch();
    run.WriteQueue(visit, false);
    run.DeleteJobVisits(child, true);
    EXPECT_FLOAT_EQ(owners.accumulatedService, 12.5f);
    EXPECT_FLOAT_EQ(child.get(job_rec::processingTime), 12.5f);
    EXPECT_EQ(owners.lists[2][0], -1);
    EXPECT_EQ(owners.lists[2][1], -1);
    EXPECT_EQ(owners.demandCount, 0);
    EXPECT_EQ(owners.demandHead, -1);
    EXPECT_EQ(run.queue.count, 0);
    EXPECT_EQ(run.demand.count, 0);

    EXPECT_EQ(run.DeleteJob(child), 0);
    ASSERT_EQ(run.ReadJob(0, first), 0);
    EXPECT_EQ(first.get(job_rec::firstChild), -1);
    EXPECT_EQ(run.DeleteJob(first), 0);
    EXPECT_EQ(run.firstJob, 1);
    EXPECT_EQ(run.job.count, 1);
    // The last freed comes back first, then the one before it, then the count.
    EXPECT_EQ(run.NewJobNumber(), 0);
    ++run.job.count;
    EXPECT_EQ(run.NewJobNumber(), 2);
    ++run.job.count;
    EXPECT_EQ(run.NewJobNumber(), 3);
    // Visit and demand numbers come back too.
    SimQueueRecord again;
    run.OpenVisit(1, second, again);
    EXPECT_EQ(again.get(queue_rec::recordNumber), 0);
    EXPECT_TRUE(owners.faults.empty());
}

// A link set in place leaves each file as reading the record, setting the link and writing it in
// full would: the other bytes as they were (a touched image's write-needed byte cleared too), and a
// record that cannot be read reported as its read is.
TEST_F(RecordFilesTest, ALinkSetInPlaceLeavesTheFileAsAFullRewrite) {
    TempFolder otherFolder;
    Owners otherOwners;
    SimRunRecords twin{otherOwners};
    ASSERT_EQ(twin.Create(otherFolder.file("JOB"), otherFolder.file("QUS"), otherFolder.file("ARS")), 0);
    for (SimRunRecords* r : {&run, &twin}) {
        SimJobRecord job;
        r->CreateJob(1, nullptr, now, job);
        SimQueueRecord visit;
        r->OpenVisit(1, job, visit);
        visit.set(queue_rec::serviceTime, 3.5f);
        visit.Touch();
        r->WriteQueue(visit, false);
        visit.Touch();  // the write-needed byte raised on disk
        r->job.file.Write(0, job.bytes.data(), job.bytes.size());
        r->queue.file.Write(0, visit.bytes.data(), visit.bytes.size());
        SimActivityResourceRecord demand;
        demand.set(demand_rec::state, uint8_t{'W'});
        demand.Touch();
        r->AddDemand(visit, 5, now, demand);
        r->demand.file.Write(0, demand.bytes.data(), demand.bytes.size());
    }
    EXPECT_EQ(run.SetJobLink(0, job_rec::nextSibling, 41), 0);
    EXPECT_EQ(run.SetQueueLink(0, queue_rec::nextAtElement, 42), 0);
    EXPECT_EQ(run.SetDemandLink(0, demand_rec::previousOfVisit, 43), 0);
    SimJobRecord j;
    ASSERT_EQ(twin.ReadJob(0, j), 0);
    j.set(job_rec::nextSibling, 41);
    twin.WriteJob(j, true);
    SimQueueRecord q;
    ASSERT_EQ(twin.ReadQueue(0, q), 0);
    q.set(queue_rec::nextAtElement, 42);
    twin.WriteQueue(q, true);
    SimActivityResourceRecord d;
    ASSERT_EQ(twin.ReadDemand(0, d), 0);
    d.set(demand_rec::previousOfVisit, 43);
    twin.WriteDemand(d, true);
    for (const char* name : {"JOB", "QUS", "ARS"}) {
        twin.job.file.Sync();
        twin.queue.file.Sync();
        twin.demand.file.Sync();
        EXPECT_EQ(Disk(name), FileBytes(otherFolder.file(name))) << name;
    }
    const std::string qus = Disk("QUS");
    EXPECT_EQ(I32At(qus, 295), 42);
    EXPECT_EQ(qus[286], 0);
    EXPECT_TRUE(owners.faults.empty());

    EXPECT_EQ(run.SetQueueLink(3, queue_rec::nextAtElement, 1), 1);
    EXPECT_EQ(run.SetJobLink(7, job_rec::nextJob, 1), 1);
    ASSERT_EQ(owners.faults.size(), 1u);
    EXPECT_EQ(owners.faults[0], "Read_Q_Rec Failed|Read_Q_Rec");
    EXPECT_EQ(run.SetDemandLink(0, demand_rec::nextOfVisit, 1), 1) << "nothing after the fault";
}

TEST_F(RecordFilesTest, RecordsWrittenWhileTheFileGrowsReadBackAndShowOnDisk) {
    // 6,000 jobs of 155 bytes: the file grows several times on the way to 930,000 bytes.
    SimJobRecord job;
    for (int32_t i = 1; i <= 6000; ++i) run.CreateJob(i, nullptr, now, job);
    ASSERT_FALSE(run.Faulted());
    EXPECT_EQ(run.job.file.DataBytes(), 6000u * 155);
    const std::string disk = Disk("JOB");
    ASSERT_GE(disk.size(), 6000u * 155);
    for (int32_t n : {0, 1, 421, 422, 845, 846, 1690, 3381, 5999}) {
        SimJobRecord back;
        ASSERT_EQ(run.ReadJob(n, back), 0) << n;
        EXPECT_EQ(back.get(job_rec::recordNumber), n);
        EXPECT_EQ(back.get(job_rec::serial), n + 1);
        EXPECT_EQ(back.get(job_rec::previousJob), n - 1);
        EXPECT_EQ(back.get(job_rec::nextJob), n < 5999 ? n + 1 : -1) << n;
        EXPECT_EQ(disk.compare(static_cast<size_t>(n) * 155, 155, reinterpret_cast<const char*>(back.bytes.data()), 155), 0)
            << n;
    }
    // Past the data the file runs on in zeros.
    EXPECT_EQ(disk.find_first_not_of('\0', 6000u * 155), std::string::npos);
}

// The three files' blocks share one piece of memory: records written to all three in turn (the job and
// visit files running through more blocks than they hold), read back whole from every file and disk.
TEST_F(RecordFilesTest, TheThreeFilesRecordsStayApartInTheirSharedBlockMemory) {
    const auto pattern = [](int32_t file, int32_t n, size_t i) { return static_cast<uint8_t>(file * 89 + n * 7 + i); };
    constexpr int32_t kRecords = 6000;  // 930,000 job bytes, 1,914,000 visit and 450,000 demand bytes
    for (int32_t n = 0; n < kRecords; ++n) {
        SimJobRecord j;
        SimQueueRecord q;
        SimActivityResourceRecord d;
        for (size_t i = 0; i < 155; ++i) j.bytes[i] = pattern(0, n, i);
        for (size_t i = 0; i < 319; ++i) q.bytes[i] = pattern(1, n, i);
        for (size_t i = 0; i < 75; ++i) d.bytes[i] = pattern(2, n, i);
        j.set(job_rec::recordNumber, n);
        q.set(queue_rec::recordNumber, n);
        d.set(demand_rec::recordNumber, n);
        ASSERT_EQ(run.WriteJob(j, true), 155u);
        ASSERT_EQ(run.WriteQueue(q, true), 319u);
        ASSERT_EQ(run.WriteDemand(d, true), 0);
    }
    const std::string disks[] = {Disk("JOB"), Disk("QUS"), Disk("ARS")};
    const size_t sizes[] = {155, 319, 75};
    for (int32_t n = 0; n < kRecords; ++n) {
        SimJobRecord j{kSimRecordUnread};
        SimQueueRecord q{kSimRecordUnread};
        SimActivityResourceRecord d{kSimRecordUnread};
        ASSERT_EQ(run.ReadJob(n, j), 0);
        ASSERT_EQ(run.ReadQueue(n, q), 0);
        ASSERT_EQ(run.HoldArrivals(q), 0);
        ASSERT_EQ(run.ReadDemand(n, d), 0);
        const uint8_t* read[] = {j.bytes.data(), q.bytes.data(), d.bytes.data()};
        for (int32_t file = 0; file < 3; ++file) {
            std::string expected(sizes[file], '\0');
            for (size_t i = 0; i < sizes[file]; ++i) expected[i] = static_cast<char>(pattern(file, n, i));
            bytes::store_i32(reinterpret_cast<uint8_t*>(expected.data()), file == 0 ? 0 : file == 1 ? 24 : 4, n);
            expected[file == 0 ? 122 : file == 1 ? 286 : 58] = 0;  // write-needed
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(read[file]), sizes[file]), expected)
                << "file " << file << " record " << n;
            ASSERT_EQ(disks[file].compare(static_cast<size_t>(n) * sizes[file], sizes[file], expected), 0)
                << "file " << file << " record " << n;
        }
    }
    EXPECT_FALSE(run.Faulted());
}

// A record written short at the file's end, after slots written whole there and before one written
// whole after it: the rest of its slot reads as zeros, from the file's blocks and on disk, where the
// file's memory held bytes of an earlier run.
TEST_F(RecordFilesTest, ARecordWrittenShortAtTheEndReadsZerosInTheRestOfItsSlot) {
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_EQ(run.Create(folder.file("JOB"), folder.file("QUS"), folder.file("ARS")), 0);
        for (int32_t n = 0; n < 4; ++n) {
            SimJobRecord j;
            j.bytes.fill(static_cast<uint8_t>(0xA0 + n));
            j.set(job_rec::recordNumber, n);
            const bool full = round == 0 || n != 2;
            ASSERT_EQ(run.WriteJob(j, full), full ? 155u : 123u) << n;
        }
    }
    SimJobRecord back{kSimRecordUnread};
    ASSERT_EQ(run.ReadJob(2, back), 0);
    const std::string disk = Disk("JOB");
    ASSERT_GE(disk.size(), 4u * 155);
    for (size_t i = 123; i < 155; ++i) {
        EXPECT_EQ(back.bytes[i], 0) << i;
        EXPECT_EQ(disk[2 * 155 + i], 0) << i;
    }
    EXPECT_EQ(back.bytes[100], 0xA2);
    EXPECT_EQ(static_cast<uint8_t>(disk[3 * 155 + 100]), 0xA3);
}

// The run's id table answers the objects it was given by their ids and nothing for any other id:
// none, negative, past the table, forgotten, or once the table is cleared.
TEST(SimRunIdsTest, OnlyTheIdsGivenOutNameTheirObjects) {
    int objects[3] = {};
    SimRunIds ids;
    EXPECT_EQ(ids.IdOf(&objects[0]), 1);
    EXPECT_EQ(ids.IdOf(&objects[1]), 2);
    EXPECT_EQ(ids.IdOf(&objects[2]), 3);
    EXPECT_EQ(ids.IdOf(&objects[1]), 2);
    ids.Forget(&objects[1]);
    const struct {
        int32_t id;
        const void* object;
    } cases[] = {{1, &objects[0]}, {2, nullptr},     {3, &objects[2]}, {4, nullptr},
                 {0, nullptr},     {-1, nullptr},    {INT32_MIN, nullptr}, {INT32_MAX, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(ids.ObjectOf(c.id), c.object) << c.id;
    ids.Clear();
    for (int32_t id : {1, 3}) EXPECT_EQ(ids.ObjectOf(id), nullptr) << id;
    EXPECT_EQ(ids.IdOf(&objects[2]), 1);
    EXPECT_EQ(ids.ObjectOf(1), &objects[2]);
}

// A work file that cannot be made says why, at the path it was to have.
TEST(WorkFileTest, AFileThatCannotBeMadeTellsTheSystemsReason) {
    TempFolder folder;
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"a folder", folder.path(), "Is a directory"},
        {"in a missing folder", folder.file("missing/JOB"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SimWorkFile file;
        EXPECT_EQ(file.Create(c.path, 155), 1) << c.name;
        EXPECT_TRUE(file.Failed()) << c.name;
        EXPECT_EQ(file.FailureText(), "The simulation stopped: its work file \"" + c.path + "\" cannot grow: " + c.reason + ".")
            << c.name;
    }
}

TEST_F(RecordFilesTest, AFailedReadOrWriteIsReportedOnce) {
    SimJobRecord job;
    EXPECT_EQ(run.ReadJob(4, job), 1);
    SimQueueRecord visit;
    EXPECT_EQ(run.ReadQueue(9, visit), 1);
    ASSERT_EQ(owners.faults.size(), 1u);
    EXPECT_EQ(owners.faults[0], "Read_J_Rec Failed|Read_J_Rec");
    EXPECT_TRUE(run.Faulted());
}

// Once one operation failed, every later one fails quietly, whichever file it reaches: no record is
// read, looked at or changed, and the files keep the bytes they had.
TEST_F(RecordFilesTest, AfterAFailureNoRecordIsReadOrChanged) {
    SimJobRecord job;
    run.CreateJob(1, nullptr, now, job);
    SimQueueRecord visit;
    run.OpenVisit(1, job, visit);
    SimActivityResourceRecord demand;
    run.AddDemand(visit, 2, now, demand);
    const std::string before = Disk("JOB") + Disk("QUS") + Disk("ARS");
    SimJobRecord missing;
    EXPECT_EQ(run.ReadJob(7, missing), 1);
    ASSERT_TRUE(run.Faulted());
    SimJobRecord jobBack{kSimRecordUnread};
    SimQueueRecord visitBack{kSimRecordUnread};
    SimActivityResourceRecord demandBack{kSimRecordUnread};
    EXPECT_EQ(run.ReadJob(0, jobBack), 1);
    EXPECT_EQ(run.ReadQueue(0, visitBack), 1);
    visitBack.set(queue_rec::recordNumber, 0);
    EXPECT_EQ(run.HoldArrivals(visitBack), 1);
    EXPECT_EQ(run.ReadDemand(0, demandBack), 1);
    bool ok = true;
    EXPECT_EQ(run.PeekDemand(0, ok).data(), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(run.SetJobLink(0, job_rec::nextSibling, 5), 1);
    EXPECT_EQ(run.SetQueueLink(0, queue_rec::nextOfJob, 5), 1);
    EXPECT_EQ(run.SetDemandLink(0, demand_rec::nextOfVisit, 5), 1);
    EXPECT_EQ(run.WriteJob(job, true), 0u);
    EXPECT_EQ(run.WriteQueue(visit, false), 0u);
    EXPECT_EQ(run.WriteDemand(demand, true), 1);
    run.DeleteDemand(visit, 0);
    run.DeleteJobVisits(job, false);
    EXPECT_EQ(Disk("JOB") + Disk("QUS") + Disk("ARS"), before);
    ASSERT_EQ(owners.faults.size(), 1u);
    EXPECT_EQ(owners.faults[0], "Read_J_Rec Failed|Read_J_Rec");
}

// Jobs created, or visits opened, past what the disk holds: one message, the full disk of that file.
TEST_F(RecordFilesTest, AFullDiskStopsTheRunWithOneMessage) {
    for (const char* file : {"JOB", "QUS"}) {
        TempFolder files;
        Owners told;
        SimRunRecords records{told};
        ASSERT_EQ(records.Create(files.file("JOB"), files.file("QUS"), files.file("ARS")), 0);
        SimJobRecord job;
        records.CreateJob(1, nullptr, now, job);
        {
            FileSizeLimit limit(size_t{1} << 20);
            ASSERT_TRUE(limit.active());
            SimQueueRecord visit;
            for (int32_t i = 2; i < 20000; ++i) {
                if (std::string(file) == "JOB") records.CreateJob(i, nullptr, now, job);
                else records.OpenVisit(1, job, visit);
            }
        }
        EXPECT_TRUE(records.Faulted()) << file;
        ASSERT_EQ(told.faults.size(), 1u) << file;
        EXPECT_EQ(told.faults[0], "The simulation stopped: its work file \"" + files.file(file) +
                                      "\" cannot grow: the disk is full.|Simulation")
            << file;
    }
}

// The disk fills after the files grew: the first block that then has to go to a file makes way for
// a record being looked up. Whichever operation looked, the one message is the file's own: the
// disk is full, not that a read failed.
TEST_F(RecordFilesTest, ADiskFullWhenARecordIsLookedUpIsToldAsTheFullDisk) {
    const struct {
        const char* operation;
        const char* file;
        std::function<void(SimRunRecords&, SimJobRecord&, SimQueueRecord&)> lookUp;
    } cases[] = {
        {"PeekDemand", "ARS",
         [](SimRunRecords& r, SimJobRecord&, SimQueueRecord&) {
             bool ok = true;
             EXPECT_EQ(r.PeekDemand(0, ok).data(), nullptr);
             EXPECT_FALSE(ok);
         }},
        {"DeleteDemand", "ARS", [](SimRunRecords& r, SimJobRecord&, SimQueueRecord& v) { r.DeleteDemand(v, 0); }},
        {"DeleteJobVisits", "QUS", [](SimRunRecords& r, SimJobRecord& j, SimQueueRecord&) { r.DeleteJobVisits(j, false); }},
    };
    for (const auto& c : cases) {
        TempFolder files;
        Owners told;
        SimRunRecords records{told};
        ASSERT_EQ(records.Create(files.file("JOB"), files.file("QUS"), files.file("ARS")), 0);
        SimJobRecord job;
        records.CreateJob(1, nullptr, now, job);
        // Some 1,000 kilobytes of demands or visits, into the sixteenth block of 64 kilobytes: more
        // than the file keeps in memory (eight), so that the first records are no longer there, and
        // the eight blocks held were all changed since the last went out (a block goes out with
        // the changed ones after it), so that their place is taken from a changed block.
        SimQueueRecord visit;
        const bool visits = std::string(c.file) == "QUS";
        records.OpenVisit(1, job, visit);
        for (int32_t i = 1; visits && i < 3200; ++i) records.OpenVisit(1, job, visit);
        for (int32_t i = 0; !visits && i < 13500; ++i) {
            SimActivityResourceRecord demand;
            demand.set(demand_rec::state, uint8_t{'W'});
            records.AddDemand(visit, 5, now, demand);
        }
        ASSERT_FALSE(records.Faulted()) << c.operation;
        {
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.active());
            c.lookUp(records, job, visit);
        }
        ASSERT_EQ(told.faults.size(), 1u) << c.operation;
        EXPECT_EQ(told.faults[0], "The simulation stopped: its work file \"" + files.file(c.file) +
                                      "\" cannot grow: the disk is full.|Simulation")
            << c.operation;
    }
}

}  // namespace
