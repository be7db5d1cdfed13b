// The engine settings of the topology as the export fills them from the host's records: the seven
// settings objects of a domain, group or system from its topology record (table 90), the server
// settings of a node from a server-settings record (table 91), time intervals and periods from a
// record's marker, count and unit, description and documentation of model elements from the
// host's texts; and the program execution settings of a program (table 93) with the MAINVAULT
// EXTERNAL statement the programs section writes from them.
//
// A settings object whose marker byte is 10 is inherited: its flag is set and its values stay as
// they were; otherwise its flag is cleared and every value the writer reads is filled.
#pragma once

#include "platform/win32/types.h"
#include "shared/records/record_fields.h"

#include <cstdint>
#include <string>

class CGroupNode;
class CModelElement;
class CTimeInterval;
class CTimePeriod;
class HostServiceClient;

// Resets the interval; unless the not-set marker is 10, the count goes to weeks, days, hours,
// minutes, seconds, years or months by the unit 0 to 6 and the interval is valid.
void MakeInterval(CTimeInterval& interval, uint8_t unit, int32_t count, uint8_t notSet);
// The period of a record's marker, count and unit (11 forever, 12 never).
CTimePeriod MakePeriod(const records::RecordView& record, uint32_t marker, uint32_t count, uint32_t unit);

// The node's settings from its topology record (200 bytes); for a system group also its audit
// queue (table 92).
void FillGroupNodeSettings(CGroupNode& node, const records::RecordView& topology, const HostServiceClient& host);
// The settings of one server kind of the node from a server-settings record (280 bytes), unless
// the topology record marks that kind inherited.
void FillServerSettings(CGroupNode& node, const records::RecordView& server, const records::RecordView& topology);
// Documentation (service 1441) and description (1341) of the element from the text id at byte 19
// of a server record, or from the text id given; whole, a zero byte inside kept.
void SetHostTexts(CModelElement& element, const records::RecordView& server, const HostServiceClient& host);
void SetHostTexts(CModelElement& element, const HostServiceClient& host, int32_t textId);
// Which texts the host holds for the id: 0 none, 1 description, 2 documentation, 3 both; the
// description from service 1541 with the flag set, else 1341.
int32_t HostTextKinds(int32_t textId, const HostServiceClient& host, bool descriptionService);

// The external implementation of a program: a copy of its table-93 record and the five texts of
// the table-44 records it names.
class KvlProgramSettings {
public:
    KvlProgramSettings(const HostServiceClient& host, const uint8_t* record);

    records::RecordBuffer record;
    std::string service;
    std::string invocationType;
    std::string executable;
    std::string serviceType;
    std::string executableType;
    uint8_t localUser = 0;
    uint8_t securityChecking = 0;
    uint8_t mapping = 0;
    std::string mappingType;
    std::string forwardMapping;
    std::string backwardMapping;
    std::string forwardMappingParameters;
    std::string backwardMappingParameters;
};

// "\tMAINVAULT EXTERNAL " and its clauses, ending with "\t\tDURATION FOREVER".
void WriteExternalSettings(const KvlProgramSettings& settings, HFILE file);
