// The five operation families behind the dispatcher. Each takes the request and returns a whole
// reply; a code inside a family's range that the family does not define answers 999.
#pragma once

#include "app/store/repository.h"

RepoReply RunTableOperation(const RepoRequest& request);      // 101 .. 198
RepoReply RunRecordWrite(const RepoRequest& request);         // 201 .. 203
RepoReply RunRepoSearch(const RepoRequest& request);          // 301 .. 312
RepoReply RunFileIndexOperation(const RepoRequest& request);  // 1101 .. 1106
RepoReply RunFileIndexSearch(const RepoRequest& request);     // 1301 .. 1303

// A reply carrying the request's own values beside its status.
RepoReply EchoReply(const RepoRequest& request, int32_t status);
// The memory a request's key token stands for, null when the token does not resolve.
const uint8_t* RequestKey(const RepoRequest& request);
