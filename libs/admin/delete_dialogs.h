// The modal delete dialog (the unreferenced objects of a type, deleted on confirmation) and the
// consolidate dialog (the objects of a type as sources and as the destination).
#pragma once

#include "shared/hostclient/host_client.h"

#include "platform/win32/types.h"

namespace delete_id {
constexpr int Template = 207;
constexpr int Group = 19013;
constexpr int TypeCombo = 19000;
constexpr int ObjectList = 19001;
constexpr int Delete = 19002;
constexpr int Close = 19003;
constexpr int SelectAll = 19005;
constexpr int DeselectAll = 19006;
}  // namespace delete_id

namespace consolidate_id {
constexpr int Template = 209;
constexpr int TypeCombo = 19000;
constexpr int SourceGroup = 19016;
constexpr int Sources = 19015;
constexpr int Consolidate = 19014;
constexpr int DestinationGroup = 19017;
constexpr int Destination = 19002;
constexpr int Close = 19003;
}  // namespace consolidate_id

void RunDeleteObjectsDialog(const HostServiceClient& host, HWND parent);
void RunConsolidateDialog(const HostServiceClient& host, HWND parent);
