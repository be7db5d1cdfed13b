// The one call through which everything reaches the repository, and the dispatcher that starts the
// server when needed and routes a request by its code's range.
#include "app/store/repo_handlers.h"
#include "app/store/repo_state.h"
#include "app/store/sysfiles_loader.h"

#include <new>

RepoReply EchoReply(const RepoRequest& request, int32_t status) {
    RepoReply reply;
    reply.status = status;
    reply.count = request.table;
    reply.recordNumber = request.argument;
    reply.records = static_cast<HGLOBAL>(request.field);
    reply.block = request.key;
    return reply;
}

const uint8_t* RequestKey(const RepoRequest& request) {
    return static_cast<const uint8_t*>(ResolveAddressToken(request.key));
}

void CallRepoServer(RepoRequest request, RepoReply& reply) {
    RepoReply answer;
    RepoServer().entry(request, answer);
    reply = answer;
}

RepoServerEntryFn RepoServerEntry() { return RepoServer().entry; }

RepoServerEntryFn SetRepoServerEntry(RepoServerEntryFn entry) {
    RepoServerEntryFn previous = RepoServer().entry;
    RepoServer().entry = entry ? entry : DispatchRepoRequest;
    return previous;
}

void SetRepoSysFilesPath(const std::string& path) { RepoServer().sysFilesPath = path; }

std::string RepoSysFilesPath() { return SysFilesPath(); }

void DispatchRepoRequest(const RepoRequest& request, RepoReply& reply) {
    auto& server = RepoServer();
    server.lastStatus = 0;
    const int32_t op = request.operation;
    if (op == repo_op::Start) {
        // The program starts the server once; a second start keeps the running one.
        int status = server.started ? 0 : LoadSysFiles();
        reply = EchoReply(request, status == 0 ? repo_status::Ok : repo_status::NotServed);
        return;
    }
    if (!server.started && LoadSysFiles() != 0) {
        reply = EchoReply(request, repo_status::NotServed);
        return;
    }
    try {
        if (op > 100 && op < 199)
            reply = RunTableOperation(request);
        else if (op > 200 && op < 299)
            reply = RunRecordWrite(request);
        else if (op > 300 && op < 399)
            reply = RunRepoSearch(request);
        else if (op > 1100 && op < 1199)
            reply = RunFileIndexOperation(request);
        else if (op > 1300 && op < 1399)
            reply = RunFileIndexSearch(request);
        else
            reply = EchoReply(request, repo_status::NotServed);
    } catch (const std::bad_alloc&) {
        // Memory that ran out inside a request (a table or a file larger than memory) is a refusal.
        reply = RepoReply{};
        reply.status = NoteRepoFailure(repo_status::NoMemory);
    }
}
