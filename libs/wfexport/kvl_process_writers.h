// The writers of the Processes section: the process and block headers of both dialects, the body of
// a process, the activity statements, and the workflow settings lines of processes and activities.
// Staff, notification, initial-value and data-connector lines belong to writers of their own.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

class CKvlActivity;
class CKvlExportView;
class CKvlProcess;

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

// An activity statement in the earlier dialect and in the messaging dialect.
void WriteEarlierActivity(CKvlActivity* activity, HFILE file);
void WriteActivity(CKvlActivity* activity, HFILE file);
