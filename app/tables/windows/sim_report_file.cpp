// The simulation report file: its name, the stamp record and the checks the report dialogs make
// before they read it.
#include "app/tables/windows/sim_report_file.h"

#include "app/base/utc_clock.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Names, writes and checks the report file, which is a run of equal-sized records addressed by
// number. The path functions turn a process into a file path, and an empty path later fails every
// check because ReadRecordOfPath rejects it. The stamp builders fill record 0, whose fill bytes
// are what IsReportFile looks for. CheckSimReportFile puts the tests in order, from the stamp to
// the percentage to the file length, and ReadReportStamp turns the stamp back into text.
std::string SimReportFileName(const std::string& processFileName) {
    if (processFileName.size() <= 3) return {};
    return "REP" + processFileName.substr(3);
}

std::string SimReportFilePath(int32_t processId) {
    namespace pr = records::process_record;
    uint8_t record[kProcessRecordSize] = {};
    // The record of an open process is tried first and the stored one only if that fails; a
    // nonzero result means failure.
    if (ReadOpenProcessRecord(processId, record) != 0 && ReadProcessRecord(processId, record) != 0) return {};
    const std::string name = SimReportFileName(bytes::load_trimmed(record, pr::file_name.offset, pr::file_name.width));
    return name.empty() ? std::string() : OrgFilePath(name);
}

// For 5 March 2024, 14:07 the field holds "3/5/2024", three blanks and "14:07".
void BuildSimReportStampRecord(uint8_t* record, int32_t year, int32_t month, int32_t day, int32_t hour,
                               int32_t minute) {
    using namespace sim_report;
    std::memset(record, kStampFill, kStampFillBytes);
    std::memset(record + kStampText, ' ', kStampField);
    record[kRecordBytes - 1] = 0;
    char date[32];
    const int dateLength = std::snprintf(date, sizeof date, "%d/%d/%d      ", month, day, year);
    // The date goes in before the time. Its padding reaches past the twelfth character, and the
    // time then overwrites the tail, including the date's terminator when the date is short.
    std::memcpy(record + kStampText, date, static_cast<size_t>(std::min(dateLength, kStampField - 1)));
    if (dateLength < kStampField) record[kStampText + dateLength] = 0;
    char time[16];
    // The remainders keep the hour and minute to two digits each, so the time and its terminator
    // fit in the field.
    const int timeLength = std::snprintf(time, sizeof time, "%2d:%02d", hour % 100, minute % 100);
    std::memcpy(record + kStampText + 11, time, static_cast<size_t>(timeLength));
    if (11 + timeLength < kStampField) record[kStampText + 11 + timeLength] = 0;
}

void BuildSimReportStampRecordNow(uint8_t* record) {
    uint8_t date[kUtcDateRecordSize] = {};
    uint8_t time[kUtcTimeRecordSize] = {};
    GetUtcDate(date);
    GetUtcTime(time);
    // In the clock records the year is a 32-bit value at byte 0, the month byte 5 and the day byte
    // 4; the hour is byte 1 and the minute byte 0.
    BuildSimReportStampRecord(record, bytes::load_i32(date, 0), date[5], date[4], time[1], time[0]);
}

int32_t ReadSimReportRecord(HFILE file, int32_t number, uint8_t* record) {
    if (file == HFILE_ERROR || number < 0) return -1;
    // Record 2, the first after the summary, starts at byte 2 x 10,892 = 21,784.
    if (_llseek(file, number * sim_report::kRecordBytes, 0) < 0) return -1;
    const UINT got = _lread(file, record, sim_report::kRecordBytes);
    // A partial record counts as a failure, so callers never take a cut-off tail for a whole one.
    return got == static_cast<UINT>(sim_report::kRecordBytes) ? 0 : -1;
}

int32_t WriteSimReportRecord(HFILE file, int32_t number, const uint8_t* record) {
    if (file == HFILE_ERROR || number < 0) return -1;
    if (_llseek(file, number * sim_report::kRecordBytes, 0) < 0) return -1;
    const UINT put = _lwrite(file, record, sim_report::kRecordBytes);
    return put == static_cast<UINT>(sim_report::kRecordBytes) ? 0 : -1;
}

// The new record goes at the very end, so it can be found by number only if the file already holds
// whole records.
int32_t AppendSimReportRecord(HFILE file, const uint8_t* record) {
    if (file == HFILE_ERROR || _llseek(file, 0, 2) < 0) return -1;
    const UINT put = _lwrite(file, record, sim_report::kRecordBytes);
    return put == static_cast<UINT>(sim_report::kRecordBytes) ? 0 : -1;
}

namespace {

// Record `number` of the file at `path`; false when the file or the record is missing.
bool ReadRecordOfPath(const char* path, int32_t number, std::vector<uint8_t>& record) {
    // SimReportFilePath returns an empty path for a process without a record, and that ends here
    // as a missing file.
    if (path == nullptr || *path == '\0') return false;
    const HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return false;
    record.assign(sim_report::kRecordBytes, 0);
    const bool ok = ReadSimReportRecord(file, number, record.data()) == 0;
    _lclose(file);
    return ok;
}

}  // namespace

int32_t IsReportFile(const char* path) {
    std::vector<uint8_t> record;
    if (!ReadRecordOfPath(path, 0, record)) return 0;
    for (int32_t i = 0; i < sim_report::kStampFillBytes; ++i)
        if (record[static_cast<size_t>(i)] != sim_report::kStampFill) return 0;
    return 1;
}

int32_t ReportPercentIsZero(const char* path) {
    std::vector<uint8_t> record;
    if (!ReadRecordOfPath(path, 1, record)) return -1;
    return bytes::load_f32(record.data(), sim_report::kPercent) != 0.0f ? 0 : -1;
}

namespace {

// Whether the file holds the condition and resource records its summary names, all counts being
// whole numbers of records; cases beyond the file are a run stopped while writing and not needed.
bool HoldsSummarizedRecords(const char* path) {
    std::vector<uint8_t> summary;
    if (!ReadRecordOfPath(path, 1, summary)) return false;
    // The counts are widened to 64 bits so that the size product below cannot overflow.
    const int64_t conditions = bytes::load_i32(summary.data(), sim_report::kConditionCount);
    const int64_t resources = bytes::load_i32(summary.data(), sim_report::kResourceCount);
    const int64_t cases = bytes::load_i32(summary.data(), sim_report::kCasesWritten);
    // A negative count could cancel out a positive one in the sum and make a short file look
    // complete.
    if (conditions < 0 || resources < 0 || cases < 0) return false;
    const HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return false;
    const LONG size = _llseek(file, 0, 2);
    _lclose(file);
    // Three conditions and four resources need (2 + 3 + 4) x 10,892 = 98,028 bytes.
    return size >= 0 && (2 + conditions + resources) * sim_report::kRecordBytes <= size;
}

}  // namespace

int32_t CheckSimReportFile(const char* path) {
    // The stamp is tested first, since the summary offsets mean nothing in a file of another kind.
    if (IsReportFile(path) != 1) return 1;
    if (ReportPercentIsZero(path) != 0) return 2;
    return HoldsSummarizedRecords(path) ? 0 : 1;
}

std::string ReadReportStamp(const char* path) {
    if (IsReportFile(path) != 1) return {};
    std::vector<uint8_t> record;
    if (!ReadRecordOfPath(path, 0, record)) return {};
    // The date is followed by the blanks before the time, which its own terminator may cut short.
    std::string field(reinterpret_cast<const char*>(record.data()) + sim_report::kStampText, sim_report::kStampField);
    for (char& c : field)
        if (c == '\0') c = ' ';
    const auto last = field.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : field.substr(0, last + 1);
}
