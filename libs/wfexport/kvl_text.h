// The text primitives that every KVL section writer of the export shares: the line writer over the
// one line buffer, the section banner, the quoted KVL name of an object, quote doubling in
// conditions, the DESCRIPTION, DOCUMENTATION and ENVIRONMENT lines from the host's texts, the
// duration phrases, the layout coordinates of a node and of a connector's bend, and the member path
// of a container member.
//
// Every line leaves through WriteKvlLine, which adds CR LF and writes it in one call. A line that
// does not reach its file is noted (KvlLineFailure) and writing goes on; the file writer reports it
// once and does not place the file.
#pragma once

#include "libs/wfmodel/kvl_writer.h"
#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CKitGrid;
class CKitElement;
class CKitLink;
class CKvlExportObjects;
class HostServiceClient;
struct KvlStructure;

constexpr size_t kKvlLineBufferBytes = 4504;

// The line buffer that the section writers compose a line in (without its line end).
char* KvlLineBuffer();
// Appends CR LF to the text in the line buffer and writes both in one write; the bytes written.
int32_t WriteKvlLine(HFILE file);
// The text (cut to the buffer) through the line buffer.
int32_t WriteKvlLine(HFILE file, std::string_view text);
// The first failed write since the last reset: 0 when every line reached its file.
DWORD KvlLineFailure();
void ResetKvlLineFailure();

// "/*" and 46 "=", the name right-aligned in 30 characters, 48 "=" and "*/".
void WriteSectionBanner(HFILE file, const char* name);

// Names, descriptions and nodes are cut by the model library's CutAtCharacter (kvl_writer.h).

// The quoted KVL name: an apostrophe, at most 32 bytes of the name as the host normalises it
// (service 1339), an apostrophe; at most 35 bytes in all. `name` holds at least 36 bytes.
void MakeKvlName(const HostServiceClient& host, char* name);
std::string MakeKvlName(const HostServiceClient& host, const std::string& name);

// The structure's KVL name; 'Default Data Structure' for none or a nameless one.
std::string KvlStructureName(const KvlStructure* structure);

// Doubles every double quote of the text in place, reading at most limit - 1 bytes; the new
// length. The buffer holds `limit` bytes and the result is cut at a character within it.
int32_t DoubleConditionQuotes(char* text, int32_t limit);

// Writes one DESCRIPTION (kinds 0, 3, 4, 5), ENVIRONMENT (1) or DOCUMENTATION (2, 6) line from the
// host's text of that id; kinds 3 and 6 end with ";". False when it wrote a line, true when there
// was nothing to write.
bool WriteHostTextLine(HFILE file, const HostServiceClient& host, int32_t textId, int32_t kind,
                       const char* environment = "");
// The DESCRIPTION line (service 1541, 254 bytes) and the DOCUMENTATION line (1441, 4096 bytes) of
// an activity's text id.
void WriteActivityTexts(HFILE file, const HostServiceClient& host, int32_t textId);

// " %d DAYS", " %d HOURS" or " %d MINUTES" for a process-level duration (units 0 weeks, 1 days,
// 2 hours, 3 minutes, 4 seconds); empty for other units and for less than a minute of seconds.
std::string FormatProcessDuration(float value, int32_t unit);
// The same for an activity's duration with the host's units (1 days, 2 hours, 3 minutes, 4
// seconds, 9 weeks).
std::string FormatActivityDuration(float value, int32_t unit);

// XPOS and YPOS of an element's cell in the grid; false, and the outputs unchanged, without a cell.
bool NodeLayoutPosition(const CKitGrid* grid, const CKitElement* element, int32_t* xpos, int32_t* ypos);
// The bend of a connector's route as KVL coordinates; all four 0 for a straight connector.
void ConnectorBendPoints(const CKitLink* route, int32_t* x1, int32_t* y2, int32_t* x2, int32_t* y1);

// The path of names from the structure down to the member with that data-field id, depth first
// through structure-typed members; 'Order.Customer.Name' at depth 0. False, `out` unchanged, when
// no member has the id.
bool FindMemberPath(const KvlStructure& structure, const CKvlExportObjects& objects, int32_t memberId, int32_t depth,
                    std::string* out);
