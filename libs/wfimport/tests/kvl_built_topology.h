// The topology of the round trip's built organisation, made as a user of the main program makes it,
// and what an organisation file says of its topology by name.
#pragma once

#include "platform/win32/types.h"

#include <set>
#include <string>
#include <vector>

class ScriptedPresenter;

// The records a new organisation gets (the domain, group and system the main program makes, their
// server settings, the default node and queue manager), then through the dialogs of `_Call_fields`
// driven headless: the queue manager QM1 (queue-manager dialog), the node renamed Machine on
// Windows NT (node dialog), the domain and group renamed Dom and Grp, the group's audit queue
// (domain sheet), the system Sys on Machine and QM1 with an execution, a cleanup and a user-defined
// program execution server (domain sheet, its servers page and the server sheet). The texts of the
// message boxes shown on the way (none when every step was taken).
std::vector<std::string> BuildTopologyThroughDialogs(ScriptedPresenter& presenter, HWND frame, HWND host);

// The topology of an organisation file (its bytes) by name, one fact per field, ids resolved to names
// and texts: domains, groups, systems and agents (table 90), servers and the server settings of each
// level (table 91), queue managers, nodes and audit queues (table 92). Bytes that only mark whether
// another field is given (the tasking mode at 90:51, the block markers 90:149 to 157) are read
// through the fields they mark, not compared themselves.
std::set<std::string> TopologyFacts(const std::string& orgBytes);
