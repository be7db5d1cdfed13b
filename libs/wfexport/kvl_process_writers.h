// The writers of the Processes section: the process and block headers of both dialects, the body of
// a process, the activity statements, and the workflow settings lines of processes and activities.
// Staff, notification, initial-value and data-connector lines belong to writers of their own.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

class CKvlActivity;
class CKvlExportView;
class CKvlProcess;
struct KvlDataConnector;

// The process's settings (audit, notification mode, refresh, keep periods, autonomy) and then its
// activities' defaults; `settings` 28 bytes, `audit` 9.
void WriteProcessSettings(CKvlExportView* view, HFILE file, const uint8_t* settings, const uint8_t* audit, int32_t release);
// The audit filter lines (with a messaging audit block) and the activity flag lines.
void WriteActivitySettings(CKvlExportView* view, HFILE file, const uint8_t* settings, const uint8_t* audit);

// The earlier dialect's header of a process or block (nothing above release 30000).
void WriteEarlierProcessHeader(CKvlProcess* process, HFILE file);
// The messaging dialect's header and body of a process or block.
void WriteProcessHeader(CKvlProcess* process, HFILE file);
void WriteProcessBody(CKvlProcess* process, HFILE file);
// The earlier dialect's walk of a process: activities in walk order, blocks, connectors, END.
void WriteEarlierProcess(CKvlProcess* process, HFILE file);

// The member's path in the activity's input structure, else in its output structure; false, `out`
// unchanged, when neither has it.
bool FindActivityMemberPath(const CKvlActivity* activity, int32_t member, std::string* out);

// Who does the work and whom the engine tells (kvl_staff_lines.cpp): the DONE_BY lines, the NOTIFY
// line of the earlier dialect, and the NOTIFICATION, SECOND_NOTIFICATION and EXPIRATION lines.
void WriteEarlierStaff(const CKvlActivity* activity, HFILE file);
void WriteStaff(const CKvlActivity* activity, HFILE file);
void WriteEarlierNotify(const CKvlActivity* activity, HFILE file);
void WriteNotification(const CKvlActivity* activity, HFILE file);
void WriteExpiration(const CKvlActivity* activity, HFILE file);
// The text naming the activity (node id) of a process (0: the activity's own) whose starter is
// meant; empty when it cannot be named.
std::string StarterReference(const CKvlActivity* activity, int32_t processKey, int32_t nodeId);
// Whether the activity's notification is one the earlier dialect writes.
bool HasEarlierNotification(const CKvlActivity* activity);

// The data connectors from A to B (kvl_data_connectors.cpp); `globalForm` 1 writes the global
// container's form. The header line of the ordinary form, and the member paths of a connector
// without apostrophes.
void WriteDataConnectors(HFILE file, const CKvlActivity* a, const CKvlActivity* b, int32_t globalForm);
std::string DataConnectorHeader(const CKvlActivity* a, const CKvlActivity* b, bool loop);
void DataConnectorPaths(const KvlDataConnector& connector, std::string* source, std::string* target);

// An activity statement in the earlier dialect and in the messaging dialect.
void WriteEarlierActivity(CKvlActivity* activity, HFILE file);
// A block's data connectors (its loop and default connectors, those to the SINK and from the SOURCE
// of its process), written after its content in the earlier dialect.
void WriteBlockDataConnectors(const CKvlActivity* block, HFILE file);
void WriteActivity(CKvlActivity* activity, HFILE file);
