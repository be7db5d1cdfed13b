// The engine settings that a domain, group or system defines itself, in eleven blocks: the four
// server kinds, then the defaults of program execution agents, processes, activities, programs and
// imports, then operation and session settings. A block whose object inherits (flag 1) is left
// out; inside a block a coded value that its statement does not know writes no line.
#include "libs/wfmodel/kvl_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns the settings objects of a topology node into KVL statement lines. exportGNSettings decides
// which blocks apply and passes each object to one exporter, which writes a heading first and then
// the settings that hold a usable value. Counts become text through Count, coded values through
// Coded and times through their own getKVL, and each finished line leaves through putLine. Several
// statements depend on release_, which is 0 until exportKVLHeader has stored the release code, so
// the header has to come before the blocks.
CString Count(int32_t value) { return CString(std::to_string(value).c_str()); }

// The line for a coded value: the text of its code, or none.
template <size_t N>
const char* Coded(char value, const char* const (&texts)[N]) {
    // N comes from the length of the braced list, so the list itself sets the valid range: with
    // two texts, codes 0 and 1 give a line, while 2 and -1 give null. A nullptr entry silences a
    // code inside the range as well. Callers test the result before they pass it to putLine.
    return value >= 0 && static_cast<size_t>(value) < N ? texts[static_cast<size_t>(value)] : nullptr;
}

}  // namespace

// Collects the places of the code first, then tries three ways of cutting one of them out, so that
// no doubled or dangling blank stays behind. An occurrence behind a blank wins over one at the
// start: "21081 5 21081" without "21081" becomes "21081 5", and the occurrence at the start stays.
// A filter without the code comes back unchanged.
CString RemoveAuditEventCode(const CString& filter, const char* code) {
    const std::string text = filter.str();
    const size_t n = std::strlen(code);
    // A match counts only between blanks or the ends of the text, so "21081" is not found inside
    // "121081". The tests for the two ends come first and keep the index within the text.
    auto whole = [&](size_t at) {
        return (at == 0 || text[at - 1] == ' ') && (at + n == text.size() || text[at + n] == ' ');
    };
    // The places are offsets into the unedited text. They fit out only until the first erase,
    // which is why the removed flag stops both loops and the last step after one cut.
    std::vector<size_t> places;
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + 1))
        if (whole(at)) places.push_back(at);
    std::string out = text;
    bool removed = false;
    // At an offset above 0 the character before the code is known to be a blank, so n + 1
    // characters from at - 1 take the blank and the code: "21080 21081 21082" becomes "21080
    // 21082".
    for (size_t at : places)
        if (!removed && at > 0) out.erase(at - 1, n + 1), removed = true;
    // Reached with removed still false only when the one place is the start of the text. The blank
    // behind the code then goes with it: "21081 21082" becomes "21082".
    for (size_t at : places)
        if (!removed && at + n < text.size()) out.erase(at, n + 1), removed = true;
    // Here the code is the whole filter, and the result is an empty string. exportActivityDefaults
    // relies on that to leave the statement out.
    if (!removed && !places.empty()) out.erase(places.front(), n);
    return CString(out.c_str());
}

// Writes the blocks in a fixed order. A server setting may be missing, which the lambda below
// absorbs; the other seven objects are dereferenced directly, so the node has to return one for
// each of them.
void CKVLMgr::exportGNSettings(const CGroupNode& node) {
    // Returns null both for a missing server setting and for an inherited one, so a single test at
    // each call covers the two cases.
    auto defined = [&](SERVER_TYPE type) {
        const CGNSServer* s = node.getGNServerSetting(type);
        return s != nullptr && s->getInhertedFlag() == 0 ? s : nullptr;
    };
    // The downcasts are unchecked: they hold only as long as getGNServerSetting returns, for each
    // server type, an object of the class named here. A new server type needs its matching class
    // in both places.
    if (auto* s = defined(EXECUTION_SERVER)) exportExecServer(*static_cast<const CGNSExecServerContxt*>(s));
    if (auto* s = defined(SCHEDULING_SERVER)) exportSchedServer(*static_cast<const CGNSSchedSerContext*>(s));
    if (auto* s = defined(CLEANUP_SERVER)) exportCleanUpServer(*static_cast<const CGNSCleanUpServerContext*>(s));
    if (auto* s = defined(PROG_EXEC_SERVER)) exportProgExecServer(*static_cast<const CGNSProgExecSerContext*>(s));
    if (node.getGNSDefProgExecAgent()->getInhertedFlag() == 0) exportProgExecAgentDefaults(*node.getGNSDefProgExecAgent());
    if (node.getGNSDefProcess()->getInhertedFlag() == 0) exportProcessDefaults(*node.getGNSDefProcess());
    if (node.getGNSDefActivity()->getInhertedFlag() == 0) exportActivityDefaults(*node.getGNSDefActivity());
    if (node.getGNSDefProg()->getInhertedFlag() == 0) exportProgramDefaults(*node.getGNSDefProg());
    if (node.getGNSDefImport()->getInhertedFlag() == 0) exportImportDefaults(*node.getGNSDefImport());
    if (node.getGNSOperation()->getInhertedFlag() == 0) exportOperation(*node.getGNSOperation());
    if (node.getGNSSession()->getInhertedFlag() == 0) exportSession(*node.getGNSSession());
}

// Control 0 writes one line and control 1 writes two, the second with the context between
// apostrophes even when it is empty. With any other value neither statement appears.
void CKVLMgr::exportExternalControl(char control, const CString& context) {
    if (control == 0) putLine("  EXTERNAL_CONTROL NO");
    if (control == 1) {
        putLine("  EXTERNAL_CONTROL PELD ");
        putLine("  EXTERNAL_CONTROL_CONTEXT '" + context + "'");
    }
}

// Modes 1 and 2 give the same DEFERRED line. What tells them apart in the output is
// exportStartStopTimes, which writes times for mode 1 alone.
void CKVLMgr::exportStartMode(char startMode) {
    if (startMode == 0) putLine("  START_MODE IMMEDIATE");
    if (startMode == 1 || startMode == 2) putLine("  START_MODE DEFERRED");
}

// Only a start deferred to the start and stop times names them, and only daily or weekly ones.
void CKVLMgr::exportStartStopTimes(char startMode, const CTimeEvent& start, const CTimeEvent& stop) {
    // The two times are judged separately, so a daily start with a stop of another periodicity
    // gives a START_TIME line and no STOP_TIME line.
    if (startMode != 1) return;
    if (start.getPeriodicity() == 1 || start.getPeriodicity() == 2) putLine("  START_TIME " + start.getKVL());
    if (stop.getPeriodicity() == 1 || stop.getPeriodicity() == 2) putLine("  STOP_TIME " + stop.getKVL());
}

// The heading goes out even when no setting below it qualifies. A count of 0 or less and an
// interval that is not valid count as not set and write no line.
void CKVLMgr::exportExecServer(const CGNSExecServerContxt& s) {
    putLine("SERVER TYPE EXECUTION_SERVER");
    if (s.getCheckInterval().IsValid()) putLine("  CHECK_INTERVAL " + s.getCheckInterval().getKVL());
    if (s.getNoOfInstances() > 0) putLine("  NUMBER_OF_INSTANCES " + Count(s.getNoOfInstances()));
    exportExternalControl(s.getExternalControl(), s.getExtControlContext());
    if (const char* t = Coded(s.getImmediateCleanUp(), {"  NO IMMEDIATE_CLEANUP", "  IMMEDIATE_CLEANUP"})) putLine(t);
    if (s.getNaviTransThreshold() > 0)
        putLine("  NAVIGATION_TRANSACTION_THRESHOLD " + Count(s.getNaviTransThreshold()));
}

void CKVLMgr::exportSchedServer(const CGNSSchedSerContext& s) {
    putLine("SERVER TYPE SCHEDULING_SERVER");
    if (s.getCheckInterval().IsValid()) putLine("  CHECK_INTERVAL " + s.getCheckInterval().getKVL());
    if (s.getNotificationCheckInterval().IsValid())
        putLine("  NOTIFICATION_CHECK_INTERVAL " + s.getNotificationCheckInterval().getKVL());
    if (s.getDelNotificationItemsThreshold() > 0)
        putLine("  DELETE_NOTIFICATION_ITEMS_THRESHOLD " + Count(s.getDelNotificationItemsThreshold()));
    if (s.getCrtNotificationItemsThreshold() > 0)
        putLine("  CREATE_NOTIFICATION_ITEMS_THRESHOLD " + Count(s.getCrtNotificationItemsThreshold()));
    // The same pair of calls serves the clean-up server: the mode line first, then the times that
    // only make sense with it. Both calls must get the same start mode, or the times would not
    // agree with the mode.
    exportStartMode(s.getStartMode());
    exportStartStopTimes(s.getStartMode(), s.getStartTime(), s.getStopTime());
}

void CKVLMgr::exportCleanUpServer(const CGNSCleanUpServerContext& s) {
    putLine("SERVER TYPE CLEANUP_SERVER");
    if (s.getCheckInterval().IsValid()) putLine("  CHECK_INTERVAL " + s.getCheckInterval().getKVL());
    // Unlike in the scheduling block, the clean-up time and delay stand between the mode line and
    // the start and stop times. They depend on their own validity alone, not on the start mode.
    exportStartMode(s.getStartMode());
    if (s.getCleanUpTime().IsValid()) putLine("  CLEANUP_TIME " + s.getCleanUpTime().getKVL());
    if (s.getCleanUpDelay().IsValid()) putLine("  CLEANUP_DELAY_TIME " + s.getCleanUpDelay().getKVL());
    exportStartStopTimes(s.getStartMode(), s.getStartTime(), s.getStopTime());
}

void CKVLMgr::exportProgExecServer(const CGNSProgExecSerContext& s) {
    putLine("SERVER TYPE PROGRAM_EXECUTION_SERVER");
    if (s.getNoOfInstances() > 0) putLine("  NUMBER_OF_INSTANCES " + Count(s.getNoOfInstances()));
    exportExternalControl(s.getExternalControl(), s.getExternalControlContext());
    // The value is a set of bits, and each word brings its own trailing blank. For example, 3
    // gives "DLL EXE ", and 5 gives "DLL EXTERNAL " because bit 4 lies outside the two known ones.
    const int support = s.getImplementationSupport();
    CString words;
    // A negative value has its high bits set and would pass the bit tests below in unpredictable
    // company, so it is settled here: it means EXTERNAL alone, whatever its low bits are.
    if (support < 0) {
        words = "EXTERNAL ";
    } else {
        if (support & 1) words += "DLL ";
        if (support & 2) words += "EXE ";
        if (support & ~3) words += "EXTERNAL ";
    }
    // A support value of 0 leaves the text empty, and then the whole statement is left out.
    if (!words.IsEmpty()) putLine("  IMPLEMENTATION_SUPPORT " + words);
    // The null entry at index 0 makes platform code 0 write nothing; codes 1 to 6 pick the names
    // in list order. The position in the list is the code, so an entry must not be moved.
    if (const char* t = Coded(s.getPlatform(), {nullptr, "  PLATFORM WIN95", "  PLATFORM ORVIOS", "  PLATFORM QUENIX",
                                                "  PLATFORM HPUX", "  PLATFORM WINNT", "  PLATFORM MAINVAULT"}))
        putLine(t);
    if (const char* t = Coded(s.getSupportMode(), {"  SUPPORT_MODE NORMAL", "  SUPPORT_MODE SAFE"})) putLine(t);
    if (const char* t = Coded(s.getUserSupport(), {"  USER_SUPPORT AGENT", "  USER_SUPPORT PROGRAM"})) putLine(t);
}

// The load mode and the maximum are written independently: a positive maximum appears whatever the
// mode is.
void CKVLMgr::exportProgExecAgentDefaults(const CGNSDefProgExecAgent& s) {
    putLine("PROGRAM_EXECUTION_AGENT");
    if (const char* t = Coded(s.getDLLLoadMode(),
                              {"  DLL_LOAD_MODE NO", "  DLL_LOAD_MODE LIMITED", "  DLL_LOAD_MODE UNLIMITED"}))
        putLine(t);
    if (s.getMaxDLLLoaded() > 0) putLine("  MAXIMUM_DLLS_LOADED " + Count(s.getMaxDLLLoaded()));
}

void CKVLMgr::exportProcessDefaults(const CGNSDefProcess& s) {
    putLine("PROCESS");
    const bool toDb = release_ >= 30300;
    // From release 30300 on, the process audit names its destination. Code 1 gives "FULL
    // AUDIT_TO_DB" there and "FULL AUDIT" before, while code 0 stays "NO AUDIT" in both.
    const CString suffix = toDb ? "_TO_DB" : "";
    switch (s.getAudit()) {
    case 0: putLine("  NO AUDIT"); break;
    case 1: putLine("  FULL AUDIT" + suffix); break;
    case 2: putLine("  CONDENSED AUDIT" + suffix); break;
    // The filter audit is written only in the form with the destination, so for a release before
    // 30300 code 3 leaves no audit line at all.
    case 3:
        if (toDb) putLine("  FILTER AUDIT_TO_DB");
        break;
    default: break;
    }
    // The second audit destination has its own setting and is written only for a release that
    // knows the _TO_DB forms. It comes in addition to the line above, not instead of it.
    if (toDb) {
        if (const char* t = Coded(s.getAuditDrenn(), {"  NO AUDIT_TO_DRENN", "  FULL AUDIT_TO_DRENN",
                                                      "  CONDENSED AUDIT_TO_DRENN", "  FILTER AUDIT_TO_DRENN"}))
            putLine(t);
    }
    if (const char* t = Coded(s.getNotificationMode(), {"  NOTIFICATION_MODE RUN", "  NOTIFICATION_MODE HOLD"}))
        putLine(t);
    if (const char* t = Coded(s.getRefreshPolicy(), {"  REFRESH_POLICY PULL", "  REFRESH_POLICY PUSH"})) putLine(t);
    if (s.getKeepProcesses().IsValid()) putLine("  KEEP_PROCESSES " + s.getKeepProcesses().getKVL());
    if (s.getKeepWorkItems().IsValid()) putLine("  KEEP_WORKITEMS " + s.getKeepWorkItems().getKVL());
    // Autonomy is a set of four bits. The whole value is compared first, so that 0 and 15 get the
    // short NO and FULL forms; a value between them lists its parts, as 5 (1 + 4) gives STAFF and
    // ADMINISTRATION, then AUTONOMY. The blanks around each word keep the parts separated.
    const int autonomy = s.getAutonomy();
    if (autonomy == 0) {
        putLine(" NO AUTONOMY ");
    } else if (autonomy == 15) {
        putLine(" FULL AUTONOMY ");
    } else {
        CString line = "  ";
        if (autonomy & 1) line += " STAFF ";
        if (autonomy & 2) line += " NOTIFICATION ";
        if (autonomy & 4) line += " ADMINISTRATION ";
        if (autonomy & 8) line += " CONTROL ";
        putLine(line + " AUTONOMY ");
    }
}

void CKVLMgr::exportActivityDefaults(const CGNSDefActivity& s) {
    putLine("ACTIVITY");
    // The writer cleans copies; the model keeps the filters as the user gave them.
    auto cleaned = [&](CString filter) {
        // Which codes are dropped depends on the target release: 21028 from 30302 on, 21081 and
        // 21082 before that. Each call takes out one occurrence, so a code listed twice stays
        // once.
        if (release_ >= 30302) return RemoveAuditEventCode(filter, "21028");
        return RemoveAuditEventCode(RemoveAuditEventCode(filter, "21081"), "21082");
    };
    const CString database = cleaned(s.getAuditFilter());
    // The test looks at the cleaned text, not at the stored one. Before 30302 a filter "21081
    // 21082" shrinks to "21082" and then to nothing, and no AUDIT_FILTER_DB line is written.
    if (!database.IsEmpty()) putLine("  AUDIT_FILTER_DB \"" + database + "\"");
    const CString messaging = cleaned(s.getAuditDrennFilter());
    if (!messaging.IsEmpty()) putLine("  AUDIT_FILTER_DRENN \"" + messaging + "\"");
    // For this flag and those below, 0 is written out as the negative form instead of being left
    // out, so the text states both choices explicitly.
    if (const char* t = Coded(s.getCheckout(), {"  NO CHECKOUT_POSSIBLE", "  CHECKOUT_POSSIBLE"})) putLine(t);
    if (const char* t = Coded(s.getIncludeProcAss(),
                              {"  DO NOT INCLUDE_PROCESS_ASSIGNMENT", "  INCLUDE_PROCESS_ASSIGNMENT"}))
        putLine(t);
    if (const char* t = Coded(s.getPreferLocalUser(), {"  DO NOT PREFER_LOCAL_USERS", "  PREFER_LOCAL_USERS"}))
        putLine(t);
    if (const char* t =
            Coded(s.getPreferNonAbsent(), {"  DO NOT PREFER_NON_ABSENT_USERS", "  PREFER_NON_ABSENT_USERS"}))
        putLine(t);
    if (const char* t = Coded(s.getSubstitution(), {"  NO SUBSTITUTION", "  SUBSTITUTION"})) putLine(t);
    if (const char* t = Coded(s.getNotificationSubstitution(),
                              {"  NO NOTIFICATION_SUBSTITUTION", "  NOTIFICATION_SUBSTITUTION"}))
        putLine(t);
    if (const char* t =
            Coded(s.getDuplicateNotification(), {"  NO DUPLICATE_NOTIFICATION", "  DUPLICATE_NOTIFICATION"}))
        putLine(t);
}

// Each value here is a code of 0 or 1 that picks one of two texts, and the order in the braces
// carries the meaning: swapping two texts would invert the setting.
void CKVLMgr::exportProgramDefaults(const CGNSDefProg& s) {
    putLine("PROGRAM");
    if (const char* t = Coded(s.getFencedMode(), {"  NO FENCED_MODE", "  FENCED_MODE"})) putLine(t);
    if (const char* t = Coded(s.getKeepLoaded(), {"  DO NOT KEEP_LOADED", "  KEEP_LOADED"})) putLine(t);
    if (const char* t = Coded(s.getExecMode(), {"  EXECUTION_MODE NORMAL", "  EXECUTION_MODE SAFE"})) putLine(t);
    if (const char* t = Coded(s.getExecUser(), {"  EXECUTION_USER AGENT", "  EXECUTION_USER STARTER"})) putLine(t);
    if (const char* t = Coded(s.getInputContAccess(), {"  NO INPUT_CONTAINER_ACCESS", "  INPUT_CONTAINER_ACCESS"}))
        putLine(t);
    if (const char* t =
            Coded(s.getOutputContAccess(), {"  NO OUTPUT_CONTAINER_ACCESS", "  OUTPUT_CONTAINER_ACCESS"}))
        putLine(t);
    if (const char* t = Coded(s.getDLLV2Comp(), {"  NO DLL_V2_COMPATIBILITY", "  DLL_V2_COMPATIBILITY"})) putLine(t);
    if (const char* t = Coded(s.getTrusted(), {"  NOT TRUSTED", "  TRUSTED"})) putLine(t);
}

void CKVLMgr::exportImportDefaults(const CGNSDefImport& s) {
    putLine("IMPORT");
    if (const char* t = Coded(s.getOverwrite(), {"  DO NOT OVERWRITE", "  OVERWRITE"})) putLine(t);
}

void CKVLMgr::exportOperation(const CGNSOperation& s) {
    putLine("OPERATION");
    // The qualifier is a name and so goes through QuoteKvlName, while the restart context below is
    // put between apostrophes in place.
    if (!s.getSystemQualifier().IsEmpty()) putLine("  SYSTEM_QUALIFIER " + QuoteKvlName(s.getSystemQualifier()));
    // Mode codes start at 1: the null entry keeps 0 from writing a line.
    if (const char* t = Coded(s.getOperationMode(), {nullptr, "  OPERATION_MODE OPTIMISTIC",
                                                     "  OPERATION_MODE PERSISTENT", "  OPERATION_MODE ROBUST"}))
        putLine(t);
    if (s.getExternalRestart() == 0) putLine("  EXTERNAL_RESTART NO");
    // The context follows on the same line here, whereas exportExternalControl writes its context
    // as a statement of its own.
    if (s.getExternalRestart() == 1)
        putLine("  EXTERNAL_RESTART PELD EXTERNAL_RESTART_CONTEXT '" + s.getExternalRestartConntext() + "'");
    // The unit is attached to the number: a size of 4096 gives "MAXIMUM_QUERY_MESSAGE_SIZE 4096B
    // ".
    if (s.getMaxQryMsgSize() > 0) putLine("  MAXIMUM_QUERY_MESSAGE_SIZE " + Count(s.getMaxQryMsgSize()) + "B ");
    if (s.getClientMsgExpTime().IsValid())
        putLine("  CLIENT_MESSAGE_EXPIRATION_TIME " + s.getClientMsgExpTime().getKVL());
    // Three statements of this block end with a release. This one and RESPONSE_WAIT_TIME stop at
    // 30400, MESSAGE_LAYER_REFRESH_INTERVAL at 30500, so for 30400 only the last of them can still
    // appear.
    if (release_ < 30400 && s.getCheckIntervalOthers().IsValid())
        putLine("  CHECK_INTERVAL_OTHER_SYSTEMS " + s.getCheckIntervalOthers().getKVL());
    if (release_ < 30500 && s.getMsgLayerReffreshhInterval().IsValid())
        putLine("  MESSAGE_LAYER_REFRESH_INTERVAL " + s.getMsgLayerReffreshhInterval().getKVL());
    if (s.getMsgRetainPeriod().IsValid()) putLine("  MESSAGE_RETAIN_PERIOD " + s.getMsgRetainPeriod().getKVL());
    if (s.getErrReainPeriod().IsValid()) putLine("  ERROR_RETAIN_PERIOD " + s.getErrReainPeriod().getKVL());
    if (release_ < 30400 && s.getResponseWaitTime().IsValid())
        putLine("  RESPONSE_WAIT_TIME " + s.getResponseWaitTime().getKVL());
    if (s.getRetry() > 0) putLine("  MESSAGE_RETRY_LIMIT " + Count(s.getRetry()));
}

void CKVLMgr::exportSession(const CGNSSession& s) {
    putLine("SESSION");
    if (s.getExpTime().IsValid()) putLine("  SESSION_EXPIRATION_TIME " + s.getExpTime().getKVL());
    if (s.getExpCheckInterval().IsValid())
        putLine("  SESSION_EXPIRATION_CHECK_INTERVAL " + s.getExpCheckInterval().getKVL());
    if (const char* t = Coded(s.getUnifiedLogOns(), {"  NO UNIFIED_LOGON", "  UNIFIED_LOGON"})) putLine(t);
    // The logon limit needs both a release before 30400 and a positive value; from 30400 on the
    // stored limit is passed over silently.
    if (release_ < 30400 && s.getMaxInvalidLogOns() > 0)
        putLine("  MAXIMUM_INVALID_LOGONS " + Count(s.getMaxInvalidLogOns()));
}
