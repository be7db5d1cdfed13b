// Filling the model's group-node and server settings from the topology records, and the program
// execution settings.
#include "libs/wfexport/topology_settings.h"

#include "libs/wfexport/kvl_text.h"
#include "libs/wfmodel/wfmodel.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"

#include <cstdlib>
#include <string_view>

namespace {

using records::ByteField;
using records::Int32Field;
using records::RecordView;
using records::TextField;

namespace qn = records::queue_node_record;
namespace mv = records::mainvault_program_table;
namespace att = records::attachment_table;

// Copies fixed-offset fields of host records into the model's settings objects, and writes a
// program's external settings as KVL text. Small readers turn a marker, count and unit into
// intervals and periods, and Defines decides from a marker byte whether a settings object is
// filled or only flagged as inherited. FillGroupNodeSettings sets the flags of the server objects
// from the topology record; FillServerSettings repeats that test for one kind and then fills its
// values from a server record, so both share kServerMarkers. KvlProgramSettings first gathers a
// program's record and attachment texts, and WriteExternalSettings prints what it holds.
constexpr uint8_t kInherited = 10;
// The values 11 and 12 occur in a period's unit byte, beyond the units 0 to 6 that MakeInterval
// can place, so MakePeriod tests for them before it calls MakeInterval.
constexpr uint8_t kForever = 11;
constexpr uint8_t kNever = 12;
// Besides descriptions, this service also delivers the audit filter texts of the activity
// settings.
constexpr UINT kTextService = 1341;
constexpr UINT kDocumentationService = 1441;
constexpr UINT kDescriptionService = 1541;
constexpr int32_t kQueueTable = 92;
constexpr int32_t kAttachmentTable = 44;
constexpr uint8_t kSystemGroupKind = 1;

uint8_t Byte(const RecordView& r, uint32_t at) { return r.get(ByteField{at}); }
int32_t Int(const RecordView& r, uint32_t at) { return r.get(Int32Field{at}); }
bool Inherited(const RecordView& r, uint32_t at) { return Byte(r, at) == kInherited; }
// The result -1 stands for an inherited number; the value field is read only when its marker byte
// is not 10.
int32_t IntUnlessMarked(const RecordView& r, uint32_t marker, uint32_t value) {
    return Inherited(r, marker) ? -1 : Int(r, value);
}

// The offsets come in as marker, count, unit, but MakeInterval takes unit, count, marker; unit and
// marker have the same type, so a swap would compile unnoticed. The callers' groups are one marker
// byte, a four-byte count and a unit byte, for example at 94, 95 and 99.
CTimeInterval Interval(const RecordView& r, uint32_t notSet, uint32_t count, uint32_t unit) {
    CTimeInterval interval;
    MakeInterval(interval, Byte(r, unit), Int(r, count), Byte(r, notSet));
    return interval;
}

CTimeInterval Seconds(int32_t seconds) {
    CTimeInterval interval;
    interval.seconds = seconds;
    interval.setValid();
    return interval;
}

// The time event of a periodicity byte, a week-day int and two-digit hour and minute texts.
CTimeEvent TimeEvent(const RecordView& r, uint32_t at) {
    CTimeEvent event;
    event.setPeriodicity(static_cast<char>(Byte(r, at)));
    // The event spans nine bytes: the periodicity, a four-byte week day, then two digits each for
    // hour and minute. A start time at 72 therefore has its parts at 72, 73, 77 and 79.
    event.setWeekDay(static_cast<char>(Int(r, at + 1)));
    // For any other periodicity the hour and minute keep what the constructor gave them. Where
    // they are read, atoi turns a text without digits, such as blanks, into 0.
    if (event.getPeriodicity() == 1 || event.getPeriodicity() == 2) {
        event.setHH(std::atoi(r.get(TextField{at + 5, 2}).c_str()));
        event.setMM(std::atoi(r.get(TextField{at + 7, 2}).c_str()));
    }
    return event;
}

// Sets the object's inherited flag from its marker; true when the node defines it.
template <class Settings>
bool Defines(Settings* settings, const RecordView& r, uint32_t marker) {
    // The flag is written on both paths, so an object that was filled before does not keep a stale
    // one. The pointer is used untested and must not be null.
    if (Inherited(r, marker)) {
        settings->setInhertedFlag();
        return false;
    }
    settings->reSetInhertedFlag();
    return true;
}

std::string TrimmedRight(std::string text) {
    // For an empty or all-blank text find_last_not_of returns npos; adding 1 wraps to 0, and erase
    // removes everything.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The server kinds as the topology record's inherited markers name them.
struct ServerMarker {
    // Compared with byte 14 of a server record, whereas the marker is an offset into the topology
    // record.
    uint8_t recordKind;
    SERVER_TYPE type;
    uint32_t marker;
};
constexpr ServerMarker kServerMarkers[] = {
    {1, EXECUTION_SERVER, 145}, {2, SCHEDULING_SERVER, 146}, {0, CLEANUP_SERVER, 147}, {3, PROG_EXEC_SERVER, 148}};

}  // namespace

void MakeInterval(CTimeInterval& interval, uint8_t unit, int32_t count, uint8_t notSet) {
    // Resetting before the marker test means an inherited interval comes out reset, whatever the
    // caller passed in.
    interval.reset();
    if (notSet == kInherited) return;
    int32_t* places[] = {&interval.weeks, &interval.days,  &interval.hours, &interval.minutes,
                         &interval.seconds, &interval.years, &interval.months};
    // The array order is the unit code: unit 3 with count 15 sets minutes to 15. A unit of 7 or
    // more stores no count, yet the interval is still marked valid.
    if (unit < std::size(places)) *places[unit] = count;
    interval.setValid();
}

CTimePeriod MakePeriod(const RecordView& r, uint32_t marker, uint32_t count, uint32_t unit) {
    CTimePeriod period;
    CTimeInterval interval;
    if (!Inherited(r, marker)) {
        // Forever and never are carried by the continuity alone, as 1 and 2, and leave the
        // interval as constructed. The marker has been tested already, so the last branch passes 0
        // as the not-set value.
        if (Byte(r, unit) == kForever) period.setContinuity(1);
        else if (Byte(r, unit) == kNever) period.setContinuity(2);
        else MakeInterval(interval, Byte(r, unit), Int(r, count), 0);
        period.setValid();
    }
    period.setTime(interval);
    return period;
}

void SetHostTexts(CModelElement& element, const HostServiceClient& host, int32_t textId) {
    // By their byte counts: a zero byte inside a text does not end it.
    const std::string documentation = host.noteText(kDocumentationService, textId);
    const std::string description = host.noteText(kTextService, textId);
    // An empty answer leaves the element's present text in place instead of clearing it.
    if (!documentation.empty()) element.setDocumentation(CString(std::string_view(documentation)));
    if (!description.empty()) element.setDescription(CString(std::string_view(description)));
}

// Offsets here refer to the topology record. Each settings object has its own marker and is
// handled independently, so an inherited one does not stop those after it.
void FillGroupNodeSettings(CGroupNode& node, const RecordView& r, const HostServiceClient& host) {
    if (const int32_t text = Int(r, 28); text != 0) {
        SetHostTexts(node, host, text);
    }
    if (CGNSOperation* s = node.getGNSOperation(); Defines(s, r, 149)) {
        s->setSystemQualifier(Inherited(r, 63) ? "" : r.get(TextField{64, 10}).c_str());
        // Operation mode, external restart, the 300-second check interval and the 120-second
        // response wait are constants; no byte of the record feeds them.
        s->setOperationMode(3);
        s->setExternalRestart(0);
        s->setMaxQryMsgSize(IntUnlessMarked(r, 100, 101));
        s->setClientMsgExpTime(MakePeriod(r, 111, 112, 116));
        s->setCheckIntervalOthers(Seconds(300));
        s->setMsgLayerReffreshhInterval(Interval(r, 94, 95, 99));
        s->setMsgRetainPeriod(MakePeriod(r, 105, 106, 110));
        s->setErrReainPeriod(MakePeriod(r, 74, 75, 79));
        s->setResponseWaitTime(Seconds(120));
        s->setRetry(IntUnlessMarked(r, 159, 160));
    }
    if (CGNSSession* s = node.getGNSSession(); Defines(s, r, 150)) {
        s->setExpTime(MakePeriod(r, 86, 87, 91));
        s->setExpCheckInterval(Interval(r, 80, 81, 85));
        s->setUnifiedLogOns(static_cast<char>(Byte(r, 92)));
        s->setMaxInvalidLogOns(3);
        s->setLogOnnBlockTime(Seconds(0));
    }
    if (CGNSDefProcess* s = node.getGNSDefProcess(); Defines(s, r, 153)) {
        s->setAudit(static_cast<char>(Byte(r, 118)));
        s->setAuditDrenn(static_cast<char>(Byte(r, 169)));
        s->setNotificationMode(static_cast<char>(Byte(r, 120)));
        s->setRefreshPolicy(static_cast<char>(Byte(r, 119)));
        s->setKeepWorkItems(MakePeriod(r, 121, 122, 126));
        s->setKeepProcesses(MakePeriod(r, 127, 128, 132));
        // Four yes/no bytes become one bit mask. With bytes 141 and 143 nonzero and the other two
        // zero, autonomy is 1 + 4 = 5.
        int32_t autonomy = 0;
        const int32_t parts[][2] = {{141, 1}, {142, 2}, {143, 4}, {144, 8}};
        for (const auto& part : parts)
            if (Byte(r, static_cast<uint32_t>(part[0])) != 0) autonomy += part[1];
        s->setAutonomy(static_cast<char>(autonomy));
    }
    if (CGNSDefProg* s = node.getGNSDefProg(); Defines(s, r, 155)) {
        s->setFencedMode(static_cast<char>(Byte(r, 59)));
        s->setKeepLoaded(static_cast<char>(Byte(r, 58)));
        s->setExecMode(static_cast<char>(Byte(r, 62)));
        s->setInputContAccess(static_cast<char>(Byte(r, 56)));
        s->setOutputContAccess(static_cast<char>(Byte(r, 57)));
        s->setDLLV2Comp(static_cast<char>(Byte(r, 60)));
        s->setExecUser(static_cast<char>(Byte(r, 61)));
        s->setTrusted(static_cast<char>(Byte(r, 158)));
    }
    if (CGNSDefProgExecAgent* s = node.getGNSDefProgExecAgent(); Defines(s, r, 152)) {
        s->setDLLLoadMode(static_cast<char>(Byte(r, 46)));
        // Byte 46 serves twice: it is the load mode stored above and the marker of this count, so
        // a mode of 10 gives -1.
        s->setMaxDLLLoaded(IntUnlessMarked(r, 46, 47));
        // Here the byte is a switch, not an inherited marker: the count applies only when it is
        // exactly 1.
        s->setMaxTasksStarted(Byte(r, 51) == 1 ? Int(r, 52) : -1);
    }
    CGNSDefActivity* activity = node.getGNSDefActivity();
    for (const auto& [at, drenn] : {std::pair<uint32_t, bool>{174, false}, std::pair<uint32_t, bool>{170, true}}) {
        // Both audit filters are set before the inherited test below, so they reach the activity
        // settings even when those are inherited. An id of 0 skips the host call, and an empty
        // text leaves the filter as it was.
        const int32_t id = Int(r, at);
        const std::string filter = id != 0 ? host.noteText(kTextService, id) : std::string();
        if (filter.empty()) continue;
        if (drenn) activity->setAuditDrennFilter(filter.c_str());
        else activity->setAuditFilter(filter.c_str());
    }
    if (Defines(activity, r, 154)) {
        activity->setCheckout(static_cast<char>(Byte(r, 133)));
        activity->setIncludeProcAss(static_cast<char>(Byte(r, 134)));
        activity->setNotificationSubstitution(static_cast<char>(Byte(r, 138)));
        activity->setPreferLocalUser(static_cast<char>(Byte(r, 135)));
        activity->setPreferNonAbsent(static_cast<char>(Byte(r, 136)));
        activity->setSubstitution(static_cast<char>(Byte(r, 137)));
        activity->setDuplicateNotification(static_cast<char>(Byte(r, 139)));
        activity->setSelectLeastWorkLoad(static_cast<char>(Byte(r, 140)));
    }
    if (CGNSDefImport* s = node.getGNSDefImport(); Defines(s, r, 156)) s->setOverwrite(static_cast<char>(Byte(r, 93)));
    // The server settings stay inherited where the record says so; FillServerSettings fills the others.
    for (const ServerMarker& m : kServerMarkers)
        if (CGNSServer* s = node.getGNServerSetting(m.type)) Defines(s, r, m.marker);
    // The kind byte also justifies the downcast below: a node passed with a record of this kind
    // must really be a CSystemGroup.
    if (Byte(r, 14) == kSystemGroupKind && Int(r, 178) != 0) {
        FoundHostRecords queue = FindHostRecordsByKey(host, kQueueTable, 0, Int(r, 178));
        // The size test makes sure the record is long enough before its fields are read. A failed
        // or empty lookup is not reported; the node keeps its queue names.
        if (queue.status == 0 && queue.count() > 0 && queue.recordSize >= qn::size.bytes) {
            const RecordView q(queue.record(0), queue.recordSize);
            auto& group = static_cast<CSystemGroup&>(node);
            group.setAuditQueueManager(q.get(qn::queue_manager_name).c_str());
            group.setAuditQueueName(q.get(qn::name).c_str());
        }
    }
}

// The server record's kind picks the row: kind 0 is CLEANUP_SERVER, whose inherited marker is byte
// 147 of the topology record. An unknown kind changes nothing.
void FillServerSettings(CGroupNode& node, const RecordView& server, const RecordView& topology) {
    const uint8_t kind = Byte(server, 14);
    const ServerMarker* marker = nullptr;
    for (const ServerMarker& m : kServerMarkers)
        if (m.recordKind == kind) marker = &m;
    if (marker == nullptr) return;
    CGNSServer* settings = node.getGNServerSetting(marker->type);
    // Inheritance is decided by the topology record, and Defines sets the flag again here, so the
    // flag does not depend on an earlier FillGroupNodeSettings call.
    if (settings == nullptr || !Defines(settings, topology, marker->marker)) return;
    const RecordView& s = server;
    switch (marker->type) {
    case EXECUTION_SERVER: {
        // The casts in this switch rely on getGNServerSetting returning the settings class that
        // belongs to the requested type.
        auto* e = static_cast<CGNSExecServerContxt*>(settings);
        e->setCheckInterval(Interval(s, 65, 66, 70));
        e->setNoOfInstances(IntUnlessMarked(s, 23, 24));
        e->setExternalControl(static_cast<char>(Byte(s, 28)));
        // The context is taken over only under external control 1; otherwise the object keeps its
        // old one. The program execution case below copies it regardless.
        if (Byte(s, 28) == 1) e->setExtControlContext(s.get(TextField{29, 36}).c_str());
        e->setImmediateCleanUp(static_cast<char>(Byte(s, 92)));
        e->setNaviTransThreshold(IntUnlessMarked(s, 93, 94));
        break;
    }
    case CLEANUP_SERVER: {
        auto* c = static_cast<CGNSCleanUpServerContext*>(settings);
        c->setCheckInterval(Interval(s, 65, 66, 70));
        c->setStartMode(static_cast<char>(Byte(s, 71)));
        c->setCleanUpDelay(Interval(s, 126, 127, 131));
        c->setCleanUpTime(Interval(s, 120, 121, 125));
        c->setStartTime(TimeEvent(s, 72));
        c->setStopTime(TimeEvent(s, 82));
        break;
    }
    case PROG_EXEC_SERVER: {
        auto* p = static_cast<CGNSProgExecSerContext*>(settings);
        p->setNoOfInstances(IntUnlessMarked(s, 23, 24));
        p->setAtachMode(0);
        p->setCheckInterval(Seconds(300));
        p->setExternalControl(static_cast<char>(Byte(s, 28)));
        p->setExternalControlContext(s.get(TextField{29, 36}).c_str());
        // The record's value is scaled by four, so a byte of 1 is stored as 4; an inherited marker
        // at 132 gives 0.
        p->setImplementationSupport(static_cast<char>(Inherited(s, 132) ? 0 : Byte(s, 135) * 4));
        p->setMaxTasksStarted(Int(s, 142));
        p->setPlatform(static_cast<char>(Byte(s, 148)));
        p->setSupportMode(static_cast<char>(Byte(s, 147)));
        p->setUserSupport(static_cast<char>(Byte(s, 146)));
        break;
    }
    case SCHEDULING_SERVER: {
        auto* c = static_cast<CGNSSchedSerContext*>(settings);
        c->setCheckInterval(Interval(s, 65, 66, 70));
        c->setNotificationCheckInterval(Interval(s, 108, 109, 113));
        c->setDelNotificationItemsThreshold(IntUnlessMarked(s, 98, 99));
        c->setCrtNotificationItemsThreshold(IntUnlessMarked(s, 103, 104));
        c->setStartMode(static_cast<char>(Byte(s, 71)));
        c->setStartTime(TimeEvent(s, 72));
        c->setStopTime(TimeEvent(s, 82));
        break;
    }
    default: break;
    }
}

void SetHostTexts(CModelElement& element, const RecordView& server, const HostServiceClient& host) {
    // A text id of 0 means the server has no texts, so the host is not asked. The call goes to the
    // overload that takes the id.
    if (const int32_t text = Int(server, 19); text != 0) SetHostTexts(element, host, text);
}

// The texts are fetched only to see whether they are empty. Documentation without a description
// gives 2, both give 2 | 1 = 3.
int32_t HostTextKinds(int32_t textId, const HostServiceClient& host, bool descriptionService) {
    int32_t kinds = 0;
    if (!host.noteText(kDocumentationService, textId).empty()) kinds |= 2;
    if (!host.noteText(descriptionService ? kDescriptionService : kTextService, textId).empty()) kinds |= 1;
    return kinds;
}

// The strings are read from the member record, not from r, so record must stay the first member
// declared in the class: members are built in declaration order. r must point to at least
// mv::size.bytes bytes.
KvlProgramSettings::KvlProgramSettings(const HostServiceClient& host, const uint8_t* r)
    : record(r, mv::size.bytes),
      service(TrimmedRight(record.get(mv::service))),
      invocationType(TrimmedRight(record.get(mv::invocation_type))),
      executable(TrimmedRight(record.get(mv::executable))),
      serviceType(TrimmedRight(record.get(mv::service_type))),
      executableType(TrimmedRight(record.get(mv::executable_type))),
      localUser(record.get(mv::local_user)),
      securityChecking(record.get(mv::security_checking)),
      mapping(record.get(mv::mapping)) {
    // The position in this array is the attachment index in the program record, so the order must
    // match mv::attachment.
    std::string* texts[] = {&mappingType, &forwardMapping, &backwardMapping, &forwardMappingParameters,
                            &backwardMappingParameters};
    for (uint32_t i = 0; i < std::size(texts); ++i) {
        const int32_t key = record.get(mv::attachment(i));
        if (key == 0) continue;
        FoundHostRecords found = FindHostRecordsByKey(host, kAttachmentTable, 0, key);
        // When the lookup fails or the record is too short, the text stays empty and
        // WriteExternalSettings leaves out its clause.
        if (found.status == 0 && found.count() > 0 && found.recordSize >= att::size.bytes)
            *texts[i] = TrimmedRight(RecordView(found.record(0), found.recordSize).get(att::text));
    }
}

// Clauses come out in a fixed order: program texts, switches, mapping texts, duration. The tables
// hold pointers into s, which are used only during this call.
void WriteExternalSettings(const KvlProgramSettings& s, HFILE file) {
    WriteKvlLine(file, "\tMAINVAULT EXTERNAL ");
    const std::pair<const char*, const std::string*> named[] = {{"SERVICE", &s.service},
                                                                 {"SERVICE_TYPE", &s.serviceType},
                                                                 {"INVOCATION_TYPE", &s.invocationType},
                                                                 {"EXECUTABLE", &s.executable},
                                                                 {"EXECUTABLE_TYPE", &s.executableType}};
    for (const auto& [keyword, text] : named)
        if (!text->empty()) WriteKvlLine(file, std::string("\t\t") + keyword + " '" + *text + "'");
    const std::pair<const char*, uint8_t> switches[] = {
        {"LOCAL_USER", s.localUser}, {"SECURITY_CHECKING", s.securityChecking}, {"MAPPING", s.mapping}};
    // Unlike the texts, a switch is always written: a localUser of 0 gives NO LOCAL_USER, any
    // other value LOCAL_USER.
    for (const auto& [keyword, value] : switches)
        WriteKvlLine(file, std::string(value != 0 ? "\t\t" : "\t\tNO ") + keyword);
    const std::pair<const char*, const std::string*> mappings[] = {
        {"MAPPING_TYPE", &s.mappingType},
        {"FORWARD_MAPPING", &s.forwardMapping},
        {"BACKWARD_MAPPING", &s.backwardMapping},
        {"FORWARD_MAPPING_PARAMETERS", &s.forwardMappingParameters},
        {"BACKWARD_MAPPING_PARAMETERS", &s.backwardMappingParameters}};
    for (const auto& [keyword, text] : mappings)
        if (!text->empty()) WriteKvlLine(file, std::string("\t\t") + keyword + " '" + *text + "'");
    WriteKvlLine(file, "\t\tDURATION FOREVER");
}
