// Message numbers of the host-services protocol that both sides name: the repository exchange in
// the shared block and the services that code on either side refers to by name (the client's
// one-message services carry their numbers in host_request_table.h).
#pragma once

#include "platform/win32/types.h"

namespace host_msg {
constexpr UINT RepoRequest = 1224;       // WM_USER + 200: the repository request in the block
constexpr UINT HoverTip = 1125;          // a library control joins or leaves the hover-tip table
constexpr UINT ReadProcessHeader = 1328;  // the header of an open process, over the caller's block
constexpr UINT WorkspaceProcessId = 1329;
constexpr UINT SelectProcess = 1330;
constexpr UINT OpenProcess = 1331;
constexpr UINT CloseProcess = 1333;
constexpr UINT WorkFilePaths = 1335;     // the two work-file paths of the current process
constexpr UINT OrgTextNote = 1341;       // the general note of an organisation long text
constexpr UINT ReadProcessRecord = 1342;
constexpr UINT ElementTaskNote = 4194;   // the general note of the task behind a process element
constexpr UINT EnterRepoTable = 1924;    // a table made available for keyed reading
constexpr UINT LeaveRepoTable = 1925;    // and released again with the code 1924 answered
constexpr UINT CreateDataStructure = 3026;
constexpr UINT CurrentProcessId = 1932;
constexpr UINT CurrentDiagramView = 1933;
constexpr UINT SelectedElement = 1934;
constexpr UINT FormatDateTime = 2024;
constexpr UINT HostInstance = 2048;
}  // namespace host_msg

// Size of the block kept in window long 0 of the host-services window; the first 20 bytes carry
// the request and the reply (five 32-bit values each).
constexpr int kHostCommBlockSize = 200;
constexpr int kHostCommExchangeSize = 20;
