// The settings statements inside a node's UPDATE statement, as tables: each case defines one
// settings object of a domain that otherwise inherits everything, and compares the lines between
// UPDATE DOMAIN and END for a release.
#include "libs/wfmodel/tests/kvl_test_support.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Checks, as exact text, what the KVL writer puts out for the settings of a group node. The small
// helpers build time values, and each test hands settings() a callback that changes a domain of a
// fresh model. The callback must clear the inherited flag of an object before its block is
// written. Expected lists are compared whole, so the order of lines and every blank count,
// including double and trailing ones. Many numeric settings write a line even at 0, so tests use
// the unknown code 9 to silence those they are not about.
CTimeInterval Minutes(int32_t n) {
    CTimeInterval t;
    t.minutes = n;
    t.setValid();
    return t;
}

// Only the period is marked valid here, not the interval inside it, and that is enough for output
// such as "3 DAYS ". Continuity is left alone, so a caller that wants FOREVER sets it on the
// result.
CTimePeriod Days(int32_t n) {
    CTimeInterval t;
    t.days = n;
    CTimePeriod p;
    p.setTime(t);
    p.setValid();
    return p;
}

// Periodicity 1 is the value the tables expect as "EVERY DAY AT". Hour and minute are written
// without padding, so Daily(1, 18, 5) reads 18:5 in the file.
CTimeEvent Daily(char periodicity, int32_t hour, int32_t minute) {
    CTimeEvent e;
    e.setPeriodicity(periodicity);
    e.setHH(hour);
    e.setMM(minute);
    return e;
}

// GoogleTest builds a new fixture object for each test, so tests do not share the folder. The
// cases of one test do: each writes s.kvl again, and since LinesBetween returns the first matching
// block, the comparisons rely on the file starting anew with each write.
class KvlSettingsTest : public PlatformTest {
protected:
    // The domain's settings lines for the release, after `define` set up the domain.
    Lines settings(int32_t release, const std::function<void(CDomain&)>& define) {
        // A new model for each call keeps one table row from leaking settings into the next.
        CWorkFlowModel model;
        CDomain* domain = model.getTopologyMgr()->addDomain("D");
        // This has to come before define: run afterwards, it would mark the object under test as
        // inherited again and its block would vanish.
        InheritEverything(*domain);
        define(*domain);
        Lines lines = LinesBetween(WriteKvl(folder_.file("s.kvl"), model,
                                            [&](CKVLMgr& w) {
                                                // The release is passed only here, and exportDomains
                                                // takes none, so the header has to be written first
                                                // for the domain lines to follow the release.
                                                w.exportKVLHeader(release);
                                                w.exportDomains();
                                            }),
                                   "UPDATE DOMAIN 'D'", "END 'D'");
        // An ASSERT macro cannot be used in a function that returns a value, so the check records
        // the failure and the next line leaves by hand. Without that return, an empty or one-line
        // result would give an invalid iterator range.
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() < 2) return {};
        // Drops the UPDATE and END lines, which LinesBetween includes. Two lines therefore give an
        // empty list, three lines give one.
        return Lines(lines.begin() + 1, lines.end() - 1);
    }
    // The activity block with only the audit filter set.
    Lines activityFilter(int32_t release, const char* filter) {
        // Capturing filter by reference is fine because settings() runs the callback before it
        // returns.
        return settings(release, [&](CDomain& d) {
            CGNSDefActivity& a = *d.getGNSDefActivity();
            a.reSetInhertedFlag();
            a.setAuditFilter(filter);
            // From here on, code 9 matches no known value and yields no line. Left at 0, these
            // settings would write lines such as "  NO CHECKOUT_POSSIBLE", as the all-zeros case
            // below shows.
            a.setCheckout(9);
            a.setIncludeProcAss(9);
            a.setPreferLocalUser(9);
            a.setPreferNonAbsent(9);
            a.setSubstitution(9);
            a.setNotificationSubstitution(9);
            a.setDuplicateNotification(9);
        });
    }
    // The process block with the audit codes and the autonomy (unknown codes elsewhere).
    Lines process(int32_t release, char audit, char messagingAudit, char autonomy) {
        return settings(release, [&](CDomain& d) {
            CGNSDefProcess& p = *d.getGNSDefProcess();
            p.reSetInhertedFlag();
            // The two audit codes are separate settings: this one gives the AUDIT or AUDIT_TO_DB
            // line, the next one the AUDIT_TO_DRENN line.
            p.setAudit(audit);
            p.setAuditDrenn(messagingAudit);
            p.setNotificationMode(9);
            p.setRefreshPolicy(9);
            p.setAutonomy(autonomy);
        });
    }

    TempFolder folder_;
};

// An empty list is also what settings() returns when the block is missing, but then its own size
// check has already failed the test. A pass thus means that UPDATE and END were there with nothing
// between them.
TEST_F(KvlSettingsTest, EverythingInherited_WritesNothing) {
    EXPECT_EQ(settings(30302, [](CDomain&) {}), Lines{});
}

// Which codes go depends on the release: from "21000 21028 21081", release 30302 drops 21028 while
// 30200 drops 21081 and keeps 21028. If no code is left, the whole AUDIT_FILTER_DB line is missing
// rather than written with empty quotes. Codes that merely contain 21028, such as 121028, stay.
TEST_F(KvlSettingsTest, AuditFilters_CleanedForTheRelease) {
    struct Case {
        int32_t release;
        const char* filter;
        Lines lines;
    } cases[] = {
        {30302, "21000 21028 21081", {"ACTIVITY", "  AUDIT_FILTER_DB \"21000 21081\""}},
        {30200, "21000 21028 21081", {"ACTIVITY", "  AUDIT_FILTER_DB \"21000 21028\""}},
        {30200, "21082 21081", {"ACTIVITY"}},
        {30400, "21028", {"ACTIVITY"}},
        {30302, "121028 210281", {"ACTIVITY", "  AUDIT_FILTER_DB \"121028 210281\""}},
        {30302, "", {"ACTIVITY"}},
    };
    for (const Case& c : cases) EXPECT_EQ(activityFilter(c.release, c.filter), c.lines) << c.release << " " << c.filter;
}

// One call removes a single occurrence: of two copies in "21028 21000 21028" the last goes and the
// first stays. One neighbouring blank goes with the code, so two blanks on either side leave
// three. Digits before or after the code make it another number, which is kept.
TEST_F(KvlSettingsTest, RemoveAuditEventCode_OnlyWholeNumbers) {
    struct Case {
        const char* filter;
        const char* result;
    } cases[] = {
        {"21000 21028", "21000"},           {"21028 21000", "21000"},
        {"21028", ""},                      {"21028 21000 21028", "21028 21000"},
        {"121028 210281", "121028 210281"}, {"210281 21028", "210281"},
        {"21000", "21000"},                 {"21000  21028  21001", "21000   21001"},
    };
    // Building a std::string makes EXPECT_EQ compare the text; two char pointers would be compared
    // by address.
    for (const Case& c : cases) EXPECT_EQ(std::string(RemoveAuditEventCode(c.filter, "21028")), c.result) << c.filter;
}

// Autonomy is a sum of bits: 1 STAFF, 2 NOTIFICATION, 4 ADMINISTRATION, 8 CONTROL. So 5 gives
// STAFF and ADMINISTRATION, 12 gives ADMINISTRATION and CONTROL, while 0 and 15 have the words NO
// and FULL. At release 30200 there is one plain AUDIT line, the messaging audit is not written,
// and audit code 3 gives no line at all; the later releases here write it as FILTER.
TEST_F(KvlSettingsTest, ProcessDefaults_AuditByReleaseAndAutonomy) {
    struct Case {
        int32_t release;
        char audit, messagingAudit, autonomy;
        Lines lines;
    } cases[] = {
        {30200, 1, 1, 0, {"PROCESS", "  FULL AUDIT", " NO AUTONOMY "}},
        {30300, 1, 2, 15, {"PROCESS", "  FULL AUDIT_TO_DB", "  CONDENSED AUDIT_TO_DRENN", " FULL AUTONOMY "}},
        {30200, 3, 3, 5, {"PROCESS", "   STAFF  ADMINISTRATION  AUTONOMY "}},
        {30300, 3, 3, 4, {"PROCESS", "  FILTER AUDIT_TO_DB", "  FILTER AUDIT_TO_DRENN", "   ADMINISTRATION  AUTONOMY "}},
        {30302, 0, 0, 12, {"PROCESS", "  NO AUDIT", "  NO AUDIT_TO_DRENN", "   ADMINISTRATION  CONTROL  AUTONOMY "}},
        {30302, 2, 9, 2, {"PROCESS", "  CONDENSED AUDIT_TO_DB", "   NOTIFICATION  AUTONOMY "}},
    };
    // Autonomy is a char and would be streamed as an unprintable character, hence the conversion
    // to int.
    for (const Case& c : cases)
        EXPECT_EQ(process(c.release, c.audit, c.messagingAudit, c.autonomy), c.lines) << c.release << int(c.autonomy);
}

// Each case casts the setting to the class that belongs to its server type: 0 execution, 1
// clean-up, 2 program execution, 3 scheduling. static_cast does not check this, so number and
// class must be changed together.
TEST_F(KvlSettingsTest, ServerBlocks) {
    struct Case {
        const char* what;
        std::function<void(CDomain&)> define;
        Lines lines;
    } cases[] = {
        {"execution server, every line",
         [](CDomain& d) {
             auto& s = *static_cast<CGNSExecServerContxt*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(0)));
             s.reSetInhertedFlag();
             s.setCheckInterval(Minutes(30));
             s.setNoOfInstances(2);
             // External control has three outcomes in this table: 1 writes PELD, 0 writes NO, and
             // 9 writes nothing.
             s.setExternalControl(1);
             s.setExtControlContext("ctx");
             s.setImmediateCleanUp(1);
             s.setNaviTransThreshold(5);
         },
         {"SERVER TYPE EXECUTION_SERVER", "  CHECK_INTERVAL 30 MINUTES ", "  NUMBER_OF_INSTANCES 2",
          "  EXTERNAL_CONTROL PELD ", "  EXTERNAL_CONTROL_CONTEXT 'ctx'", "  IMMEDIATE_CLEANUP",
          "  NAVIGATION_TRANSACTION_THRESHOLD 5"}},
        {"execution server, nothing set",
         [](CDomain& d) { d.getGNServerSetting(static_cast<SERVER_TYPE>(0))->reSetInhertedFlag(); },
         {"SERVER TYPE EXECUTION_SERVER", "  EXTERNAL_CONTROL NO", "  NO IMMEDIATE_CLEANUP"}},
        {"clean-up server, start mode 2",
         [](CDomain& d) {
             auto& s = *static_cast<CGNSCleanUpServerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(1)));
             s.reSetInhertedFlag();
             // Start modes 1 and 2 are both expected as DEFERRED. In this case a start and a stop
             // time are set too, yet neither appears in the expected lines.
             s.setStartMode(2);
             s.setStartTime(Daily(1, 8, 0));
             s.setStopTime(Daily(1, 18, 0));
             s.setCleanUpTime(Minutes(5));
         },
         {"SERVER TYPE CLEANUP_SERVER", "  START_MODE DEFERRED", "  CLEANUP_TIME 5 MINUTES "}},
        {"clean-up server, start mode 1",
         [](CDomain& d) {
             auto& s = *static_cast<CGNSCleanUpServerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(1)));
             s.reSetInhertedFlag();
             s.setCheckInterval(Minutes(1));
             s.setStartMode(1);
             // The start event has periodicity 0 and no START_TIME line is expected, while the
             // stop event with periodicity 1 is written.
             s.setStartTime(Daily(0, 8, 0));
             s.setStopTime(Daily(1, 18, 5));
             s.setCleanUpDelay(Minutes(2));
         },
         {"SERVER TYPE CLEANUP_SERVER", "  CHECK_INTERVAL 1 MINUTES ", "  START_MODE DEFERRED",
          "  CLEANUP_DELAY_TIME 2 MINUTES ", "  STOP_TIME EVERY DAY AT 18:5"}},
        {"scheduling server",
         [](CDomain& d) {
             auto& s = *static_cast<CGNSSchedSerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(3)));
             s.reSetInhertedFlag();
             s.setNotificationCheckInterval(Minutes(10));
             s.setDelNotificationItemsThreshold(3);
             s.setCrtNotificationItemsThreshold(4);
             s.setStartMode(1);
             s.setStartTime(Daily(1, 7, 30));
         },
         {"SERVER TYPE SCHEDULING_SERVER", "  NOTIFICATION_CHECK_INTERVAL 10 MINUTES ",
          "  DELETE_NOTIFICATION_ITEMS_THRESHOLD 3", "  CREATE_NOTIFICATION_ITEMS_THRESHOLD 4",
          "  START_MODE DEFERRED", "  START_TIME EVERY DAY AT 7:30"}},
        {"program execution server",
         [](CDomain& d) {
             auto& s = *static_cast<CGNSProgExecSerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(2)));
             s.reSetInhertedFlag();
             s.setExternalControl(9);
             // The value is a set of bits: 7 lists DLL, EXE and EXTERNAL, and the 4 of the next
             // case leaves EXTERNAL alone.
             s.setImplementationSupport(7);
             s.setPlatform(5);
             s.setSupportMode(1);
             s.setUserSupport(0);
         },
         {"SERVER TYPE PROGRAM_EXECUTION_SERVER", "  IMPLEMENTATION_SUPPORT DLL EXE EXTERNAL ", "  PLATFORM WINNT",
          "  SUPPORT_MODE SAFE", "  USER_SUPPORT AGENT"}},
        {"implementation support 4 and 0",
         [](CDomain& d) {
             // No platform is set here, and the expected block has no PLATFORM line, so an unset
             // platform is left out.
             auto& s = *static_cast<CGNSProgExecSerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(2)));
             s.reSetInhertedFlag();
             s.setExternalControl(9);
             s.setImplementationSupport(4);
             s.setSupportMode(9);
             s.setUserSupport(9);
         },
         {"SERVER TYPE PROGRAM_EXECUTION_SERVER", "  IMPLEMENTATION_SUPPORT EXTERNAL "}},
        {"servers in their order",
         [](CDomain& d) {
             // The blocks are not written in numeric order: the expected sequence is types 0, 3,
             // 1, 2. All four flags are cleared so that each block shows its heading.
             for (int type = 0; type <= 3; ++type) d.getGNServerSetting(static_cast<SERVER_TYPE>(type))->reSetInhertedFlag();
             static_cast<CGNSExecServerContxt*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(0)))->setExternalControl(9);
             static_cast<CGNSExecServerContxt*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(0)))->setImmediateCleanUp(9);
             static_cast<CGNSSchedSerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(3)))->setStartMode(9);
             static_cast<CGNSCleanUpServerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(1)))->setStartMode(9);
             // Implementation support stays at its initial value, which adds no line, so only the
             // three settings below need the silent code 9.
             auto* p = static_cast<CGNSProgExecSerContext*>(d.getGNServerSetting(static_cast<SERVER_TYPE>(2)));
             p->setExternalControl(9);
             p->setSupportMode(9);
             p->setUserSupport(9);
         },
         {"SERVER TYPE EXECUTION_SERVER", "SERVER TYPE SCHEDULING_SERVER", "SERVER TYPE CLEANUP_SERVER",
          "SERVER TYPE PROGRAM_EXECUTION_SERVER"}},
    };
    for (const Case& c : cases) EXPECT_EQ(settings(30302, c.define), c.lines) << c.what;
}

TEST_F(KvlSettingsTest, DefaultsBlocks) {
    struct Case {
        const char* what;
        std::function<void(CDomain&)> define;
        Lines lines;
    } cases[] = {
        {"program execution agent",
         [](CDomain& d) {
             d.getGNSDefProgExecAgent()->reSetInhertedFlag();
             // Mode 2 reads UNLIMITED, and the maximum of 8 is still written beside it: one
             // setting does not suppress the other.
             d.getGNSDefProgExecAgent()->setDLLLoadMode(2);
             d.getGNSDefProgExecAgent()->setMaxDLLLoaded(8);
         },
         {"PROGRAM_EXECUTION_AGENT", "  DLL_LOAD_MODE UNLIMITED", "  MAXIMUM_DLLS_LOADED 8"}},
        {"activity, all ones",
         [](CDomain& d) {
             CGNSDefActivity& a = *d.getGNSDefActivity();
             a.reSetInhertedFlag();
             // Only this filter is set, so the AUDIT_FILTER_DB line is missing. Code 21082
             // survives at release 30302.
             a.setAuditDrennFilter("21001 21082");
             // The braced list compiles only while all the setters have one signature and no
             // overloads, because the loop deduces a single member pointer type from it.
             for (auto set : {&CGNSDefActivity::setCheckout, &CGNSDefActivity::setIncludeProcAss,
                              &CGNSDefActivity::setPreferLocalUser, &CGNSDefActivity::setPreferNonAbsent,
                              &CGNSDefActivity::setSubstitution, &CGNSDefActivity::setNotificationSubstitution,
                              &CGNSDefActivity::setDuplicateNotification})
                 (a.*set)(1);
         },
         {"ACTIVITY", "  AUDIT_FILTER_DRENN \"21001 21082\"", "  CHECKOUT_POSSIBLE", "  INCLUDE_PROCESS_ASSIGNMENT",
          "  PREFER_LOCAL_USERS", "  PREFER_NON_ABSENT_USERS", "  SUBSTITUTION", "  NOTIFICATION_SUBSTITUTION",
          "  DUPLICATE_NOTIFICATION"}},
        {"activity, all zeros",
         [](CDomain& d) { d.getGNSDefActivity()->reSetInhertedFlag(); },
         {"ACTIVITY", "  NO CHECKOUT_POSSIBLE", "  DO NOT INCLUDE_PROCESS_ASSIGNMENT", "  DO NOT PREFER_LOCAL_USERS",
          "  DO NOT PREFER_NON_ABSENT_USERS", "  NO SUBSTITUTION", "  NO NOTIFICATION_SUBSTITUTION",
          "  NO DUPLICATE_NOTIFICATION"}},
        {"program, all zeros",
         [](CDomain& d) { d.getGNSDefProg()->reSetInhertedFlag(); },
         {"PROGRAM", "  NO FENCED_MODE", "  DO NOT KEEP_LOADED", "  EXECUTION_MODE NORMAL", "  EXECUTION_USER AGENT",
          "  NO INPUT_CONTAINER_ACCESS", "  NO OUTPUT_CONTAINER_ACCESS", "  NO DLL_V2_COMPATIBILITY", "  NOT TRUSTED"}},
        {"program, all ones",
         [](CDomain& d) {
             CGNSDefProg& p = *d.getGNSDefProg();
             p.reSetInhertedFlag();
             // For most of these settings 1 just removes the NO or DO NOT of the all-zeros case.
             // The execution mode and user change their word instead: NORMAL becomes SAFE and
             // AGENT becomes STARTER.
             for (auto set : {&CGNSDefProg::setFencedMode, &CGNSDefProg::setKeepLoaded, &CGNSDefProg::setExecMode,
                              &CGNSDefProg::setExecUser, &CGNSDefProg::setInputContAccess,
                              &CGNSDefProg::setOutputContAccess, &CGNSDefProg::setDLLV2Comp, &CGNSDefProg::setTrusted})
                 (p.*set)(1);
         },
         {"PROGRAM", "  FENCED_MODE", "  KEEP_LOADED", "  EXECUTION_MODE SAFE", "  EXECUTION_USER STARTER",
          "  INPUT_CONTAINER_ACCESS", "  OUTPUT_CONTAINER_ACCESS", "  DLL_V2_COMPATIBILITY", "  TRUSTED"}},
        {"import",
         [](CDomain& d) {
             d.getGNSDefImport()->reSetInhertedFlag();
             d.getGNSDefImport()->setOverwrite(1);
         },
         {"IMPORT", "  OVERWRITE"}},
        {"process, periods and modes",
         [](CDomain& d) {
             CGNSDefProcess& p = *d.getGNSDefProcess();
             p.reSetInhertedFlag();
             // Silences both audit lines, which the process table above covers.
             p.setAudit(9);
             p.setAuditDrenn(9);
             p.setNotificationMode(1);
             p.setRefreshPolicy(0);
             p.setKeepProcesses(Days(3));
             CTimePeriod forever = Days(1);
             // Continuity wins over the length: the period still holds one day, but the line reads
             // FOREVER.
             forever.setContinuity(1);
             p.setKeepWorkItems(forever);
             p.setAutonomy(1);
         },
         {"PROCESS", "  NOTIFICATION_MODE HOLD", "  REFRESH_POLICY PULL", "  KEEP_PROCESSES 3 DAYS ",
          "  KEEP_WORKITEMS FOREVER", "   STAFF  AUTONOMY "}},
    };
    for (const Case& c : cases) EXPECT_EQ(settings(30302, c.define), c.lines) << c.what;
}

// One definition is written for several releases, and the expected lists differ only in the lines
// a release leaves out.
TEST_F(KvlSettingsTest, OperationAndSession_ByRelease) {
    // No two of the time values share both number and unit, so a writer that mixed up two settings
    // would fail the comparison.
    auto define = [](CDomain& d) {
        CGNSOperation& o = *d.getGNSOperation();
        o.reSetInhertedFlag();
        o.setSystemQualifier("SQ");
        o.setOperationMode(2);
        o.setExternalRestart(1);
        // The restart context shares the line of EXTERNAL_RESTART, unlike the execution server's
        // control context, which has a line of its own.
        o.setExternalRestartConntext("rc");
        o.setMaxQryMsgSize(32000);
        o.setClientMsgExpTime(Days(1));
        o.setCheckIntervalOthers(Minutes(1));
        o.setMsgLayerReffreshhInterval(Minutes(2));
        o.setMsgRetainPeriod(Days(2));
        o.setErrReainPeriod(Days(3));
        o.setResponseWaitTime(Minutes(3));
        o.setRetry(4);
        CGNSSession& s = *d.getGNSSession();
        s.reSetInhertedFlag();
        s.setExpTime(Days(5));
        s.setExpCheckInterval(Minutes(6));
        s.setUnifiedLogOns(1);
        s.setMaxInvalidLogOns(3);
    };
    const Lines all = {"OPERATION", "  SYSTEM_QUALIFIER 'SQ'", "  OPERATION_MODE PERSISTENT",
                       "  EXTERNAL_RESTART PELD EXTERNAL_RESTART_CONTEXT 'rc'", "  MAXIMUM_QUERY_MESSAGE_SIZE 32000B ",
                       "  CLIENT_MESSAGE_EXPIRATION_TIME 1 DAYS ", "  CHECK_INTERVAL_OTHER_SYSTEMS 1 MINUTES ",
                       "  MESSAGE_LAYER_REFRESH_INTERVAL 2 MINUTES ", "  MESSAGE_RETAIN_PERIOD 2 DAYS ",
                       "  ERROR_RETAIN_PERIOD 3 DAYS ", "  RESPONSE_WAIT_TIME 3 MINUTES ", "  MESSAGE_RETRY_LIMIT 4",
                       "SESSION", "  SESSION_EXPIRATION_TIME 5 DAYS ", "  SESSION_EXPIRATION_CHECK_INTERVAL 6 MINUTES ",
                       "  UNIFIED_LOGON", "  MAXIMUM_INVALID_LOGONS 3"};
    // Derives a later release's list from the full one, keeping the order. A prefix has to include
    // the two leading blanks, otherwise it matches no line and drops nothing.
    auto without = [&](std::initializer_list<const char*> prefixes) {
        Lines out;
        for (const std::string& line : all) {
            bool drop = false;
            // rfind with position 0 can match only at the start of the line, so this is a
            // starts-with test.
            for (const char* p : prefixes) drop = drop || line.rfind(p, 0) == 0;
            if (!drop) out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(settings(30302, define), all);
    EXPECT_EQ(settings(30400, define), without({"  CHECK_INTERVAL_OTHER_SYSTEMS", "  RESPONSE_WAIT_TIME",
                                                "  MAXIMUM_INVALID_LOGONS"}));
    // Release 30500 leaves out the three lines that 30400 does, and the message layer refresh
    // interval as well.
    EXPECT_EQ(settings(30500, define), without({"  CHECK_INTERVAL_OTHER_SYSTEMS", "  RESPONSE_WAIT_TIME",
                                                "  MAXIMUM_INVALID_LOGONS", "  MESSAGE_LAYER_REFRESH_INTERVAL"}));
    // With only the inherited flag cleared and the restart set to 0, none of the other operation
    // settings adds a line, so unset texts, times and numbers are skipped.
    EXPECT_EQ(settings(30302,
                       [](CDomain& d) {
                           d.getGNSOperation()->reSetInhertedFlag();
                           d.getGNSOperation()->setExternalRestart(0);
                       }),
              (Lines{"OPERATION", "  EXTERNAL_RESTART NO"}));
}

}  // namespace
