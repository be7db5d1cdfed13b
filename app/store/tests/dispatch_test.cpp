// The dispatcher: statuses by code range, the request's values echoed where the reply carries them,
// the start (explicit, implicit, failed) and the stop.
#include "app/store/tests/repo_test.h"

namespace {

class DispatchTest : public RepoTest {};

// One operation code with the status it must answer.
struct StatusCase {
    int32_t operation;
    int32_t status;
    bool echoes;  // the other four fields carry the request's table, argument, field and key
};

// The ends of the ranges, such as 100 and 199, answer 99 with the request echoed, while the unused
// codes 150, 250, 350 and 1350 inside them answer 999 without the echo. 1102 and 1104 answer 999
// but do echo.
const StatusCase kStatusCases[] = {
    {150, 999, false},  {250, 999, false},  {350, 999, false},  {1350, 999, false}, {1102, 999, true},
    {1104, 999, true},  {500, 99, true},    {1200, 99, true},   {100, 99, true},    {199, 99, true},
    {200, 99, true},    {299, 99, true},    {300, 99, true},    {399, 99, true},    {1100, 99, true},
    {1199, 99, true},   {1300, 99, true},   {1399, 99, true},   {0, 99, true},      {-101, 99, true},
    {713, 0, true},
};

TEST_F(DispatchTest, DispatchRepoRequest_CodesByRange_AnswerTheirStatus) {
    ASSERT_EQ(startWith(SysFilesWriter::Standard()), 0);
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.operation);
        // Four different values, so that an echo in the wrong place shows: table 7 returns as
        // count, argument 11 as record number, field 3 as records and key 0x1234 as block.
        RepoRequest request{c.operation, 7, 11, 3, 0x1234};
        RepoReply reply;
        CallRepoServer(request, reply);
        EXPECT_EQ(reply.status, c.status);
        if (c.echoes) {
            EXPECT_EQ(reply.count, 7);
            EXPECT_EQ(reply.recordNumber, 11);
            EXPECT_EQ(reply.records, 3u);
            EXPECT_EQ(reply.block, 0x1234u);
        }
    }
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The file is put in place but no start is sent, so the load itself has to start the server. Table
// 52 has two records in the standard file.
TEST_F(DispatchTest, FirstRequest_WithoutStart_StartsTheServer) {
    writeSysFiles(SysFilesWriter::Standard().bytes());
    RepoReply reply = call(repo_op::LoadTable, 52);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.count, 2);
    EXPECT_NE(reply.records, 0u);
}

TEST_F(DispatchTest, MissingSysFiles_StartAndFirstRequest_Answer99Silently) {
    // Names a file that was never written. Unlike a damaged file, a missing one brings up no
    // message box.
    SetRepoSysFilesPath(folder_.file("sysfiles.dat"));
    RepoRequest request{repo_op::LoadTable, 52, 5, 2, 77};
    RepoReply reply;
    CallRepoServer(request, reply);
    EXPECT_EQ(reply.status, 99);
    EXPECT_EQ(reply.count, 52);
    EXPECT_EQ(reply.recordNumber, 5);
    EXPECT_EQ(reply.records, 2u);
    EXPECT_EQ(reply.block, 77u);
    EXPECT_EQ(call(repo_op::Start, 0).status, 99);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(DispatchTest, Stop_FreesEverything_AndTheNextRequestStartsAgain) {
    ASSERT_EQ(startWith(SysFilesWriter::Standard()), 0);
    // Counted before the index is built. Falling below this number shows that the stop freed
    // blocks from the start as well, not just those of the index.
    size_t blocksBefore = GlobalLiveCount();
    ASSERT_EQ(call(repo_op::IndexField, 52, 0).status, 0);
    EXPECT_EQ(call(repo_op::Stop, 0).status, 0);
    EXPECT_LT(GlobalLiveCount(), blocksBefore);
    EXPECT_EQ(call(repo_op::Access, 52, 0).status, 17);  // started again, the index is gone
}

TEST_F(DispatchTest, SecondStart_KeepsTheRunningServer) {
    ASSERT_EQ(startWith(SysFilesWriter::Standard()), 0);
    RecordImage message(120);
    message.i32(0, 5).u8(4, 1);
    ASSERT_EQ(call(repo_op::Add, 52, 0, message.data()).status, 0);
    EXPECT_EQ(call(repo_op::Start, 0).status, 0);
    // Two standard records and the added one. The addition was never written back, so a server
    // started afresh would answer 2.
    EXPECT_EQ(call(repo_op::LoadTable, 52).count, 3);
}

TEST_F(DispatchTest, ServerEntry_CanBeReplaced_AndRestored) {
    static int calls = 0;
    RepoServerEntryFn previous = SetRepoServerEntry([](const RepoRequest& q, RepoReply& r) {
        ++calls;
        r.status = q.operation + 1;
    });
    RepoRequest request{repo_op::Access, 1, 0, 0, 0};
    RepoReply reply;
    CallRepoServer(request, reply);
    // The replacement answers the operation plus one, and Access is 311.
    EXPECT_EQ(reply.status, 312);
    EXPECT_EQ(calls, 1);
    // Null restores the built-in dispatcher, which was also the entry handed back by the first
    // replacement.
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(RepoServerEntry(), &DispatchRepoRequest);
    EXPECT_EQ(previous, &DispatchRepoRequest);
}

// Tries a number just past table 52 and a negative one. The key points at a real integer, so
// operations that take a key have one to read.
TEST_F(DispatchTest, TableOutsideTheDirectory_AnswersNotLoaded) {
    ASSERT_EQ(startWith(SysFilesWriter::Standard()), 0);
    for (int32_t op : {101, 102, 105, 111, 112, 125, 201, 301, 311, 1101, 1105}) {
        SCOPED_TRACE(op);
        int32_t key = 0;
        EXPECT_EQ(call(op, 53, 0, &key).status, 1);
        EXPECT_EQ(call(op, -1, 0, &key).status, 1);
    }
}

}  // namespace
