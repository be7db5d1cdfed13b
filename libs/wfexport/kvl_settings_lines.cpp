// The workflow settings lines of processes and activities. A setting byte of 10 is "not set" and
// writes nothing.
#include "libs/wfexport/kvl_process_writers.h"

#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfmodel/wfmodel.h"
#include "libs/wfmodel/kvl_writer.h"
#include "platform/win32/bytes.h"

#include <string>
#include <vector>

namespace {

// Turns the settings and audit byte blocks of a process or activity into text lines, leaving out
// those whose code has no line. WriteProcessSettings writes the process's own lines and then hands
// the same settings block to WriteActivitySettings for the flags, so both must agree on its
// layout. The release decides the audit keywords and whether the audit block is used. Audit
// filters are held as text ids, and their text is fetched from the host when the line is written.
constexpr UINT kAuditFilterText = 4201;

// The line of a coded value, or none for a value the table does not hold.
template <size_t N>
const char* Coded(uint8_t value, const char* const (&lines)[N]) {
    // Also covers the "not set" value: 10 lies beyond the end of each table used here, so it gives
    // null and the caller writes nothing.
    return value < N ? lines[value] : nullptr;
}

void WriteKeepLine(HFILE file, const char* keyword, uint8_t marker, int32_t count, uint8_t unit) {
    if (marker == 10) return;
    const std::string k = keyword;
    const std::string n = std::to_string(count);
    std::string line;
    // Units 11 and 12 ignore the count, and an unlisted unit writes no line. Here 5 stands for
    // MONTHS, while the notification tables have YEARS at 5 and MONTHS at 6, so the codes are not
    // interchangeable. A count of 3 with unit 1 gives "3 DAYS" after the keyword.
    switch (unit) {
    case 0: line = "\t" + k + " " + n + " WEEKS "; break;
    case 1: line = "\t" + k + " " + n + " DAYS "; break;
    case 2: line = "\t" + k + " " + n + " HOURS "; break;
    case 3: line = "\t" + k + " " + n + " MINUTES "; break;
    case 4: line = "\t" + k + " " + n + " SECONDS "; break;
    case 5: line = "\t" + k + " " + n + " MONTHS "; break;
    case 11: line = "\t" + k + " FOREVER "; break;
    case 12: line = "\t" + k + " NEVER "; break;
    default: return;
    }
    WriteKvlLine(file, line);
}

// The filter text with the events the release does not know taken out, between the delimiter it
// does not contain.
void WriteFilterLine(CKvlExportView* view, HFILE file, const char* keyword, int32_t textId) {
    if (textId <= 0) return;
    std::string text = view->hostClient().noteText(kAuditFilterText, textId);
    if (text.empty()) return;
    CString filter(text.c_str());
    if (view->releaseCode >= 30302) filter = RemoveAuditEventCode(filter, "21028");
    else filter = RemoveAuditEventCode(RemoveAuditEventCode(filter, "21081"), "21082");
    text = filter.str();
    // Tested again because taking out the event codes can leave nothing of a filter that had text
    // before.
    if (text.empty()) return;
    // RemoveAllQuotes2 works on a writable character buffer, so the text is copied and given a
    // terminator, which the length passed does not count.
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    // Double quotes as a rule; apostrophes around a text that holds a double quote and no
    // apostrophe (one with both has its double quotes turned into apostrophes).
    const char quote = RemoveAllQuotes2(bytes.data(), static_cast<int32_t>(text.size())) == 1 ? '\'' : '"';
    WriteKvlLine(file, std::string("\t") + keyword + " " + quote + std::string(bytes.data()) + quote);
}

}  // namespace

void WriteProcessSettings(CKvlExportView* view, HFILE file, const uint8_t* s, const uint8_t* audit, int32_t release) {
    const bool toDb = release >= 30300;
    const std::string suffix = toDb ? "_TO_DB" : "";
    switch (s[1]) {
    case 0: WriteKvlLine(file, "\tNO AUDIT"); break;
    case 1: WriteKvlLine(file, "\tFULL AUDIT" + suffix); break;
    case 2: WriteKvlLine(file, "\tCONDENSED AUDIT" + suffix); break;
    // The filter setting has a line only from release 30300 on; below that it writes nothing.
    case 3:
        if (toDb) WriteKvlLine(file, "\tFILTER AUDIT" + suffix);
        break;
    default: break;
    }
    static const char* const kMessagingAudit[] = {"\tNO AUDIT_TO_DRENN", "\tFULL AUDIT_TO_DRENN", "\tCONDENSED AUDIT_TO_DRENN",
                                                  "\tFILTER AUDIT_TO_DRENN"};
    if (toDb)
        if (const char* line = Coded(audit[0], kMessagingAudit)) WriteKvlLine(file, line);
    static const char* const kNotificationMode[] = {"\tNOTIFICATION_MODE RUN", "\tNOTIFICATION_MODE HOLD"};
    if (const char* line = Coded(s[3], kNotificationMode)) WriteKvlLine(file, line);
    static const char* const kRefresh[] = {"\tREFRESH_POLICY PULL", "\tREFRESH_POLICY PUSH"};
    if (const char* line = Coded(s[2], kRefresh)) WriteKvlLine(file, line);
    // Each keep period takes six bytes: marker, four-byte count, unit. They lie at 4, 5 to 8 and 9
    // for work items, and at 10, 11 to 14 and 15 for processes.
    WriteKeepLine(file, "KEEP_WORKITEMS ", s[4], bytes::load_i32(s, 5), s[9]);
    WriteKeepLine(file, "KEEP_PROCESSES ", s[10], bytes::load_i32(s, 11), s[15]);
    static const char* const kAutonomy[] = {"STAFF ", "NOTIFICATION ", "ADMINISTRATION ", "CONTROL "};
    std::string words;
    int32_t count = 0;
    // Bytes 24 to 27 each switch on one word, and only the value 1 counts. With 24 and 26 set, the
    // line names STAFF and ADMINISTRATION; with all four set, FULL AUTONOMY replaces the list.
    for (int32_t i = 0; i < 4; ++i)
        if (s[24 + i] == 1) {
            words += kAutonomy[i];
            ++count;
        }
    if (count == 4) WriteKvlLine(file, "\tFULL AUTONOMY ");
    else if (count > 0) WriteKvlLine(file, "\t" + words + " AUTONOMY ");
    // Below release 30300 a null audit block keeps the filter lines out, while the flag lines are
    // still written.
    WriteActivitySettings(view, file, s, toDb ? audit : nullptr);
}

void WriteActivitySettings(CKvlExportView* view, HFILE file, const uint8_t* s, const uint8_t* audit) {
    if (audit != nullptr) {
        // The audit block holds two text ids after its first byte: bytes 1 to 4 for DRENN and 5 to
        // 8 for DB.
        WriteFilterLine(view, file, "AUDIT_FILTER_DB", bytes::load_i32(audit, 5));
        WriteFilterLine(view, file, "AUDIT_FILTER_DRENN", bytes::load_i32(audit, 1));
    }
    static const char* const kFlags[7][2] = {
        {"\tNO CHECKOUT_POSSIBLE", "\tCHECKOUT_POSSIBLE"},
        {"\tDO NOT INCLUDE_PROCESS_ASSIGNMENT", "\tINCLUDE_PROCESS_ASSIGNMENT"},
        {"\tDO NOT PREFER_LOCAL_USERS", "\tPREFER_LOCAL_USERS"},
        {"\tDO NOT PREFER_NON_ABSENT_USERS", "\tPREFER_NON_ABSENT_USERS"},
        {"\tNO SUBSTITUTION", "\tSUBSTITUTION"},
        {"\tNO NOTIFICATION_SUBSTITUTION", "\tNOTIFICATION_SUBSTITUTION"},
        {"\tNO DUPLICATE_NOTIFICATION", "\tDUPLICATE_NOTIFICATION"},
    };
    for (int32_t i = 0; i < 7; ++i) {
        const uint8_t v = s[16 + i];
        // The byte itself picks the column, 0 for the negative line and 1 for the positive one;
        // larger values, 10 among them, write nothing.
        if (v <= 1) WriteKvlLine(file, kFlags[i][v]);
    }
}
