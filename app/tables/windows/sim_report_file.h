// The simulation report file of a process ("REP" + the process file name from its fourth
// character, in the organisation folder): records of 10,892 bytes. Record 0 is the stamp record
// (10,872 bytes of 0xE5, then the creation stamp text), record 1 the summary, then the condition
// records, the resource records and one record per condition case.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace sim_report {
constexpr int32_t kRecordBytes = 10892;
constexpr int32_t kStampFillBytes = 10872;
constexpr uint8_t kStampFill = 0xE5;
constexpr int32_t kStampText = 10872;  // a 19-character field, the record's last byte 0
constexpr int32_t kStampField = 19;

// Summary record (record 1).
constexpr int32_t kName = 0;  // 235 characters
constexpr int32_t kNameWidth = 235;
constexpr int32_t kPercent = 274;  // float: the cumulative percentage of the cases written
constexpr int32_t kDecisions = 290;
constexpr int32_t kConditionCount = 294;
constexpr int32_t kCasesWritten = 298;
constexpr int32_t kResourceCount = 302;
constexpr int32_t kCasesOffered = 306;
constexpr int32_t kColumns = 326;  // 30 x 36: the condition names (summary) or the branches taken (case)
constexpr int32_t kColumnWidth = 36;
constexpr int32_t kColumnCount = 30;

// Condition record.
constexpr int32_t kConditionName = 7610;
constexpr int32_t kBranchName = 8230;

// Resource record.
constexpr int32_t kResourceQuantity = 278;
constexpr int32_t kResourceSign = 319;
constexpr int32_t kResourceTime = 10732;
constexpr int32_t kResourceCost = 10876;
constexpr int32_t kResourceCurrency = 10880;

// Case record.
constexpr int32_t kStartText = 236;
constexpr int32_t kStartTime = 251;
constexpr int32_t kCalendarHours1 = 266;
constexpr int32_t kCalendarHours2 = 270;
constexpr int32_t kTaskKindCounts = 290;  // four int32: kinds 1 to 4
constexpr int32_t kUnitEntries = 1406;    // 100 x 62
constexpr int32_t kUnitEntryBytes = 62;
constexpr int32_t kUnitEntryCount = 100;
constexpr int32_t kClassEntries = 7606;   // 5 x 10 x 62
constexpr int32_t kClassBytes = 620;
constexpr int32_t kCaseCostPerCase = 10876;
constexpr int32_t kCaseTotalCost = 10884;
}  // namespace sim_report

// The report file's name for a process file name: "REP" followed by the name from its fourth
// character ("BPDWF000123" -> "REPWF000123"); "" for a name of three characters or fewer.
std::string SimReportFileName(const std::string& processFileName);
// The report file of a process in the organisation folder; "" when the process has no record.
std::string SimReportFilePath(int32_t processId);

// The stamp record: 10,872 bytes 0xE5, then the UTC creation stamp "m/d/yyyy" and the time
// "hh:mm" at the field's twelfth character. `record` holds kRecordBytes.
void BuildSimReportStampRecord(uint8_t* record, int32_t year, int32_t month, int32_t day, int32_t hour,
                               int32_t minute);
void BuildSimReportStampRecordNow(uint8_t* record);

// 1 when record 0 of the file reads as 10,872 bytes of 0xE5, else 0.
int32_t IsReportFile(const char* path);
// 0 when the float at byte 274 of record 1 is not 0; -1 when it is 0 or a record cannot be read.
int32_t ReportPercentIsZero(const char* path);
// The checks before a report window opens over the file: 0 when it can be shown; 1 when it is no
// report file, or lacks condition or resource records its summary names (a file cut short, which
// the report cannot lay out); 2 when the summary cannot be read or its cases represent 0 percent.
int32_t CheckSimReportFile(const char* path);
// The creation stamp text of a report file (trimmed), "" when it is not a report file.
std::string ReadReportStamp(const char* path);

// Reads and writes whole records by number; 0, or -1 when the file is short or fails.
int32_t ReadSimReportRecord(HFILE file, int32_t number, uint8_t* record);
int32_t WriteSimReportRecord(HFILE file, int32_t number, const uint8_t* record);
int32_t AppendSimReportRecord(HFILE file, const uint8_t* record);
