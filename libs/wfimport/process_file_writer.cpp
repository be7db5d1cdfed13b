// The process-file writer of the import: reference resolution, the process header, the activities'
// records, the process's settings, initial values and list entry, the diagram and the file.
#include "libs/wfimport/process_file_writer.h"

#include "libs/processxml/import_layout.h"
#include "libs/wfimport/condition_compiler.h"
#include "libs/wfimport/import_long_text.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/import_records.h"
#include "libs/wfimport/imported_connectors.h"
#include "outside/plotwise/plotwise.h"
#include "platform/win32/memory.h"
#include "shared/recordfiles/process_table_file.h"
#include "shared/records/process_records.h"
#include "shared/recordfiles/table_file.h"

#include <cstdio>
#include <utility>
#include <ctime>

namespace {

constexpr uint8_t kStructureType = 4;

ImportLongTexts LongTextsOf(ProcessWriteContext& context) {
    return ImportLongTexts(context.model.longTextCounter, context.organisation.FindTable(57));
}

TableFileDesc* ProcessTable(ImportProcess& p, uint32_t n) { return p.file ? p.file->FindTable(n) : nullptr; }

std::string CreationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return FormatCreationDate(utc);
}

int32_t StructureId(const ImportModel& model, const std::string& name) {
    const ImportDataItem* item = model.FindTypeByName(name, kStructureType);
    return item ? item->id : 0;
}

int32_t StaffId(ImportModel& model, uint8_t kind, const std::string& name) {
    if (name.empty()) return 0;
    const ImportStaff* s = model.FindStaff(kind, name);
    return s ? s->id : 0;
}

// The import's diagrams share a decision's routes across branches, spread a choice's ends and mark
// each task's record from its element.
constexpr ImportLayoutSwitches kWorkflowDiagram{true, true, true};

void AddProcessHeader(ImportProcess& p) {
    ImportRecord r(ProcessTable(p, 13), 421);
    const std::string stored = p.StoredName();
    r.I32(0, p.number).Padded(4, 236, stored).Byte(240, 3).I32(276, p.administratorId);
    r.Byte(280, 0).Byte(281, p.terminateOnError).Byte(282, p.promptAtStart).Byte(283, p.noNotification);
    r.Byte(284, p.dataFromInput).Byte(285, p.staffInherited).Byte(286, p.block);
    if (!p.noNotification && !p.notificationMember && p.notificationDuration.unit <= kvl_time_unit::Seconds) {
        r.F32(287, static_cast<float>(p.notificationDuration.value)).Byte(291, p.notificationDuration.unit);
    } else if (p.notificationNumber != 0) {
        r.F32(287, static_cast<float>(p.notificationNumber)).Byte(291, static_cast<uint8_t>(p.notificationUnit));
    }
    r.Text(292, 15, CreationDate() + "080000").Text(356, 36, stored);
    // Zoomed as a process made in the program.
    r.Byte(records::process_header::zoom.offset, records::process_header::new_zoom)
        .I32(records::process_header::preset_value.offset, records::process_header::new_preset_value);
    r.Byte(397, p.notificationMember).I32(398, p.notificationMemberId);
    r.AppendTo(ProcessTable(p, 13));
}

// The indexes of the process's global container. Their headers lie in the organisation's table 109
// (as the main program keeps them), each naming its process at offset 28 under a key unique in the
// organisation; the members, in the process file, name their header and their position, 0 first.
void AddProcessIndexes(ProcessWriteContext& context, ImportProcess& p) {
    constexpr size_t kIndexOwnerAt = 28;
    constexpr size_t kIndexNameWidth = 18;
    TableFileDesc* headers = context.organisation.FindTable(109);
    int32_t running = 0;
    for (const ImportIndex& index : p.indexes) {
        ImportRecord header(headers, 50);
        const int32_t key = headers ? static_cast<int32_t>(headers->recordCount()) + 1 : 0;
        header.I32(0, key).I32(4, p.globalStructureId).Padded(8, kIndexNameWidth + 1, index.name);
        header.I32(kIndexOwnerAt, p.number);
        header.AppendTo(headers);
        for (size_t m = 0; m < index.members.size(); ++m) {
            ImportRecord member(ProcessTable(p, 110), 50);
            member.I32(0, ++running).I32(4, key).I32(8, static_cast<int32_t>(m));
            member.I32(12, context.model.ResolveMemberPath(index.members[m], p.globalStructure));
            member.AppendTo(ProcessTable(p, 110));
        }
    }
}

int32_t StoreProcessText(ImportProcess& p, const std::string& text) {
    const int32_t id = ++p.textCounter;
    ImportRecord r(ProcessTable(p, 108), 360);
    r.I32(0, id).Byte(4, 0).Text(5, 355, text);
    r.AppendTo(ProcessTable(p, 108));
    return id;
}

// The activities of one kind and name (process activities: of one process named) are numbered in
// the order they are resolved, from 1; one alone in its group keeps 0. Each is resolved once, in
// list order, so a group's next number follows the highest given in it so far.
uint8_t NextInstanceNumber(const ImportProcess& p, const ImportActivity& a) {
    auto key = [](const ImportActivity& x) { return std::to_string(x.kind) + ':' + (x.kind == 2 ? x.processName : x.name); };
    ImportProcessIndex& index = p.InstanceIndex();
    if (!index.instancesMade) {
        index.instanceGroups.clear();
        for (const auto& other : p.activities) {
            InstanceGroup& group = index.instanceGroups[key(*other)];
            ++group.members;
            if (other->instanceResolved) group.highest = std::max<int>(group.highest, other->instanceNumber);
        }
        index.instancesMade = true;
    }
    InstanceGroup& group = index.instanceGroups[key(a)];
    if (group.members < 2) return 0;
    const auto number = static_cast<uint8_t>(group.highest + 1);
    group.highest = std::max<int>(group.highest, number);
    return number;
}

void ResolveActivityReferences(ProcessWriteContext& context, ImportProcess& p, ImportActivity& a) {
    ImportModel& model = context.model;
    if (a.kind == 2 && a.processFromMember) a.processMemberId = model.ResolveMemberPath(a.processMemberPath, a.inputStructure);
    a.inputStructureId = StructureId(model, a.inputStructure);
    a.outputStructureId = StructureId(model, a.outputStructure);
    if (a.prioritySource == 1) a.priorityMemberId = model.ResolveMemberPath(a.priorityPath, a.inputStructure);
    for (ImportNameRef& tool : a.supportTools) {
        // Collected before the programs were written: every tool is a program by now.
        const ImportProgram* program = model.FindProgram(tool.name);
        tool.id = program ? program->id : 0;
    }
    if (a.durationFromMember) a.durationMemberId = model.ResolveMemberPath(a.durationPath, a.inputStructure);
    if (a.secondFromMember) a.secondMemberId = model.ResolveMemberPath(a.secondPath, a.inputStructure);
    if (a.expirationKind == 1) a.expirationMemberId = model.ResolveMemberPath(a.expirationPath, a.inputStructure);
    a.hasOutgoing = HasOutgoingDataConnector(p, a.name) || HasOutgoingControlConnector(p, a.name);
    a.hasIncoming = HasIncomingDataConnector(p, a.name) || HasIncomingControlConnector(p, a.name);
    if (const ImportProgram* program = a.programName.empty() ? nullptr : model.FindProgram(a.programName)) {
        a.programId = program->id;
        a.integrationCommand = program->integrationCommand;
    }
    if (a.unitKind == 0) {
        const ImportServer* server = model.FindServer(a.unitName);
        a.unitId = server ? server->id : 0;
    } else if (a.unitKind == 1) {
        a.unitId = model.ResolveMemberPath(a.unitName, a.inputStructure);
    }
    a.remoteStarterId = StaffId(model, 1, a.remoteStarter);
    if (a.notificationRecipient == 4) a.notificationPersonId = StaffId(model, 1, a.notificationName);
    if (a.notificationRecipient == 5) a.notificationMemberId = model.ResolveMemberPath(a.notificationName, a.inputStructure);
    if (a.kind == 2) {
        const ImportProcess* referenced = model.FindUnflaggedProcess(a.processName);
        a.referencedProcess = referenced ? referenced->number : 0;
    } else if (a.kind == 3 && a.blockProcess) {
        a.referencedProcess = a.blockProcess->number;
    }
    if (a.kind == 1) {
        bool added = false;
        a.taskKey = model.ActivityNameKey(a.name, added);
        if (added) {
            TableFileDesc* tasks = context.organisation.FindTable(10);
            ImportRecord r(tasks, 301);
            r.I32(0, a.taskKey).Byte(4, 1).Padded(5, 36, a.name).F32(257, 1.0f).Byte(261, 2).F32(271, 1.0f).Byte(275, 2);
            r.I32(284, LongTextsOf(context).OfPair(a.description, a.documentation, 4)).I32(289, 1).I32(293, 4).I32(297, 6);
            r.AppendTo(tasks);
        }
    }
    a.instanceNumber = NextInstanceNumber(p, a);
    a.instanceResolved = true;
}

void AddSettingsRecord(ImportModel& model, ImportProcess& p, const ImportActivity* a, int32_t* idOut) {
    TableFileDesc* table = ProcessTable(p, 94);
    ImportRecord r(table, 70);
    const int32_t id = ++model.settingsCounter;
    *idOut = id;
    r.I32(0, id).I32(4, a ? a->number : 0);
    if (!a) {
        r.Byte(9, p.fullAutonomy).Byte(10, p.audit).Byte(11, p.refreshPolicy).Byte(12, p.notificationMode);
        for (int k = 0; k < 2; ++k) {
            const KvlTimeValue& keep = p.keepDurations[k];
            const size_t at = k == 0 ? 13 : 19;
            const bool given = keep.unit <= kvl_time_unit::Seconds;
            r.Byte(at, given ? 0 : 10).I32(at + 1, given ? keep.value : 0).Byte(at + 5, given ? keep.unit : 0);
        }
        for (int k = 0; k < 4; ++k) r.Byte(33 + k, p.fullAutonomy == 1 ? 1 : p.autonomy[k]);
        r.Byte(37, p.auditToMessaging);
    }
    const ImportOnOffSettings& s = a ? a->settings : p.settings;
    for (int k = 0; k < 7; ++k) r.Byte(25 + k, s.values[k]);
    r.Byte(32, 1);
    // The audit filters are long texts of the process file, where the main program and the export
    // look for them; -1 names none.
    ImportLongTexts processTexts(model.longTextCounter, table ? p.file->FindTable(77) : nullptr);
    const auto filterText = [&](const std::string& text) { return text.empty() ? -1 : processTexts.Of(text); };
    const int32_t messagingFilter = filterText(s.filters[1]);
    const int32_t databaseFilter = filterText(s.filters[0]);
    r.I32(38, messagingFilter).I32(42, databaseFilter);
    r.AppendTo(table);
}


void AddStaffRecord(ImportModel& model, ImportProcess& p, int32_t activity, int32_t role, int32_t person, int32_t member,
                    uint8_t personFromMember) {
    ImportRecord r(ProcessTable(p, 66), 28);
    r.I32(0, ++model.staffAssignmentCounter).I32(4, activity).I32(8, role).I32(12, person).Byte(16, 0);
    r.I32(17, member).Byte(21, personFromMember);
    r.AppendTo(ProcessTable(p, 66));
}

void ApplyStaffAssignments(ProcessWriteContext& context, ImportProcess& p, ImportActivity& a, ImportRecord& e) {
    ImportModel& model = context.model;
    for (const auto& sp : a.staff) {
        const ImportStaffAssignment& s = *sp;
        if (s.notWritten) continue;
        e.Byte(418, StaffAssignmentCode(s));
        switch (s.kind) {
        case 3:
            e.Byte(431, s.organisationScope);
            if (s.manager) {
                e.I32(568, s.takenFromMember ? model.ResolveMemberPath(s.name, a.inputStructure) : StaffId(model, 3, s.name));
            } else if (s.takenFromMember) {
                e.Byte(577, 1).I32(578, model.ResolveMemberPath(s.name, a.inputStructure));
            } else {
                e.I32(251, StaffId(model, 3, s.name));
            }
            break;
        case 4:
            if (s.lowestFromMember) e.Byte(582, 1).I32(583, model.ResolveMemberPath(s.name, a.inputStructure));
            else e.I32(423, s.lowestLevel);
            if (s.highestFromMember) e.Byte(587, 1).I32(588, model.ResolveMemberPath(s.secondPath, a.inputStructure));
            else e.I32(427, s.highestLevel);
            break;
        case 5: {
            const std::string& path = s.name;
            const size_t dot = path.rfind('.');
            if (dot == std::string::npos) {
                if (const ImportActivity* starter = p.FindActivity(path)) e.I32(419, starter->number);
            } else {
                // A.B.C: process A's activity B, then process B's activity C, and so on.
                const ImportProcess* process = nullptr;
                const ImportActivity* activity = nullptr;
                size_t at = 0;
                bool found = true;
                std::string segment;
                std::vector<std::string> segments;
                for (size_t next; (next = path.find('.', at)) != std::string::npos; at = next + 1)
                    segments.push_back(path.substr(at, next - at));
                segments.push_back(path.substr(at));
                for (size_t i = 0; i + 1 < segments.size() && found; ++i) {
                    process = model.FindProcess(segments[i]);
                    activity = process ? process->FindActivity(segments[i + 1]) : nullptr;
                    found = activity != nullptr;
                }
                if (found && process && activity) e.I32(419, activity->number).I32(620, process->number);
            }
            break;
        }
        case 1: {
            const bool fromMember = s.takenFromMember != 0;
            const int32_t member = fromMember ? model.ResolveMemberPath(s.name, a.inputStructure) : 0;
            AddStaffRecord(model, p, a.number, 0, fromMember ? 0 : StaffId(model, 1, s.name), member, fromMember ? 1 : 0);
            break;
        }
        case 2:
            if (s.mode == 1) {
                e.I32(573, s.takenFromMember ? model.ResolveMemberPath(s.name, a.inputStructure) : StaffId(model, 2, s.name));
            } else if (s.takenFromMember) {
                for (const ImportNameRef& m : s.roleMembers)
                    AddStaffRecord(model, p, a.number, 0, 0, model.ResolveMemberPath(m.name, a.inputStructure), 0);
            } else {
                for (const ImportNameRef& role : s.roles) AddStaffRecord(model, p, a.number, StaffId(model, 2, role.name), 0, 0, 0);
            }
            break;
        default: break;
        }
    }
}

void AddActivityInitialValues(ImportModel& model, ImportProcess& p, ImportActivity& a) {
    if (a.inputValues.empty() && a.outputValues.empty()) return;
    a.mappingGroup = ++p.groupCounter;
    ImportRecord g(ProcessTable(p, 70), 75);
    g.I32(0, a.mappingGroup).F32(4, 0.0f).I32(8, a.number).I32(12, a.number);
    g.AppendTo(ProcessTable(p, 70));
    int32_t item = 0;
    for (int side = 0; side < 2; ++side) {
        auto& values = side == 0 ? a.inputValues : a.outputValues;
        for (ImportInitialValue& v : values) {
            // A mapping without a text is no initial value to the main program: an empty value is kept
            // as the two apostrophes a user types for one, which the export writes as '' again.
            v.textId = StoreProcessText(p, v.value.empty() ? std::string("''") : v.value);
            std::string structure = side == 0 ? a.inputStructure : a.outputStructure;
            const auto components = SplitMemberPath(v.path);
            for (size_t c = 0; c < components.size(); ++c) {
                int32_t id = 0;
                const ImportStructureMember* member = model.FindStructureMember(structure, components[c].name, &id);
                if (!member && id == 0) continue;
                ImportRecord r(ProcessTable(p, 71), 79);
                r.I32(0, ++p.rowCounter).I32(4, a.mappingGroup).I32(8, item).Byte(12, side == 0 ? 1 : 0);
                r.I32(13, static_cast<int32_t>(c)).I32(17, id).I32(57, components[c].index).I32(61, v.textId);
                r.AppendTo(ProcessTable(p, 71));
                if (member && member->type == kStructureType) structure = member->typeName;
            }
            ++item;
        }
    }
    a.mappingItems = item;
}

void AddActivityRecords(ProcessWriteContext& context, ImportProcess& p, ImportActivity& a) {
    if (a.skip) return;
    ImportModel& model = context.model;
    if (!a.exitCondition.empty()) {
        std::string text = a.exitCondition.substr(0, kConditionBufferBytes - 1);
        FlattenNewlines(text);
        SingleToDoubleQuotes(text);
        CollapseDoubledQuotes(text);
        std::vector<ExpressionRowBytes> rows;
        const int32_t code = ConvertCondition(model, &p, {text, a.name, 0}, rows);
        if (code == 0 && !rows.empty()) {
            a.exitConditionId = ++p.conditionCounter;
            for (ExpressionRowBytes& row : rows) {
                bytes::store_i32(row.data(), 0, a.exitConditionId);
                row[84] = 1;
                if (TableFileDesc* t = ProcessTable(p, 69)) t->AppendRecord(row.data());
            }
        } else {
            // Nothing of a condition that does not convert is kept; the import names it at the end.
            a.exitConditionId = 0;
            context.failures.push_back({p.StoredName(), "activity \"" + a.name + "\"", text, code});
        }
    }
    ImportRecord e(ProcessTable(p, 15), 667);
    char instance[4] = {};
    std::snprintf(instance, sizeof instance, "%02d", a.instanceNumber <= 1 ? 0 : a.instanceNumber - 1);
    e.I32(0, 0).I32(4, a.number).I32(8, a.kind == 1 ? a.taskKey : 0);
    e.Padded(12, 236, a.kind == 2 ? a.processName : a.name).Text(248, 3, instance);
    e.F32(263, 1.0f).Byte(267, 2).I32(268, 1).I32(273, a.kind == 1 ? 0 : a.referencedProcess);
    e.Byte(350, a.kind == 1 ? 1 : 4).F32(360, 1.0f).Byte(364, 2);
    e.I32(379, a.inputStructureId).I32(400, a.exitConditionId).I32(404, a.outputStructureId).I32(408, a.priority);
    e.I32(412, a.programId).Byte(416, a.startMode).Byte(417, a.exitMode);
    e.Byte(432, a.notificationRecipient).I32(433, a.notificationPersonId);
    if (a.duration.unit <= kvl_time_unit::Seconds) e.F32(437, static_cast<float>(a.duration.value)).Byte(441, a.duration.unit);
    else e.F32(437, 0.0f).Byte(441, 2);  // no duration: an export writes none
    // The whole level range, as the main program gives a new task; a level assignment narrows it.
    e.I32(427, 9);
    e.Byte(442, a.prioritySource);
    if (a.unitKind == 0) e.Byte(443, 1).I32(444, a.unitId);
    else if (a.unitKind == 1) e.Byte(443, 0).I32(444, a.unitId);
    e.Byte(448, a.remoteStarterSource).I32(449, a.remoteStarterId);
    if (a.secondGiven && a.secondDuration.unit <= kvl_time_unit::Seconds)
        e.F32(482, static_cast<float>(a.secondDuration.value)).Byte(486, a.secondDuration.unit);
    e.Text(515, 36, a.name).Byte(567, a.startCondition);
    e.I32(592, a.notificationMemberId).Byte(596, a.durationFromMember).I32(597, a.durationMemberId);
    e.Byte(601, a.secondFromMember ? 1 : (a.secondGiven ? 0 : 2)).I32(602, a.secondMemberId);
    e.I32(607, a.priorityMemberId);
    e.Byte(624, a.unitKind == 2 ? 1 : 0).Byte(625, a.synchronisation);
    e.Byte(635, a.expirationKind).I32(636, a.expirationMemberId);
    if (a.expirationKind == 2 && a.expiration.unit <= kvl_time_unit::Seconds)
        e.F32(640, static_cast<float>(a.expiration.value)).Byte(644, a.expiration.unit);
    e.Byte(645, a.processFromMember).I32(646, a.processMemberId).Byte(650, a.integrationCommand);
    ApplyStaffAssignments(context, p, a, e);
    int32_t settingsId = 0;
    AddSettingsRecord(model, p, &a, &settingsId);
    e.I32(611, settingsId);
    e.AppendTo(ProcessTable(p, 15));

    ImportRecord t18(ProcessTable(p, 18), 58);
    t18.I32(0, a.number).I32(4, a.number).I32(16, 1).I32(20, 4).I32(24, 6);
    t18.AppendTo(ProcessTable(p, 18));

    const auto addResource = [&](int32_t program, uint8_t own) {
        ImportRecord r(ProcessTable(p, 21), 47);
        r.I32(0, ++model.resourceCounter).I32(4, a.number).I32(8, a.number).I32(12, program).Byte(16, 3);
        r.F32(17, 1.0f).Byte(27, own);
        r.AppendTo(ProcessTable(p, 21));
    };
    for (const ImportNameRef& tool : a.supportTools) addResource(tool.id, 0);
    if (!a.programName.empty()) addResource(a.programId, 1);
    AddActivityInitialValues(model, p, a);
}

void AddProcessInitialValues(ImportModel& model, ImportProcess& p) {
    int32_t running = 0;
    const int32_t inputs = static_cast<int32_t>(p.inputValues.size());
    const int32_t outputs = static_cast<int32_t>(p.outputValues.size());
    // Each value its own item number: an output and a global value under one number would be read
    // back as one value of the output container, and the global one lost.
    const struct {
        std::vector<ImportInitialValue>* values;
        const std::string* structure;
        uint8_t kind;
        int32_t firstItem;
    } lists[] = {{&p.inputValues, &p.inputStructure, 0, 1},
                 {&p.outputValues, &p.outputStructure, 1, inputs + 1},
                 {&p.globalValues, &p.globalStructure, 2, inputs + outputs + 1}};
    for (const auto& list : lists) {
        int32_t item = list.firstItem;
        for (ImportInitialValue& v : *list.values) {
            v.textId = StoreProcessText(p, v.value);
            std::string structure = *list.structure;
            const auto components = SplitMemberPath(v.path);
            for (size_t c = 0; c < components.size(); ++c) {
                int32_t id = 0;
                const ImportStructureMember* member = model.FindStructureMember(structure, components[c].name, &id);
                if (!member && id == 0) continue;
                ImportRecord r(ProcessTable(p, 97), 80);
                r.I32(0, ++running).I32(4, item).I32(8, static_cast<int32_t>(c)).I32(12, id);
                r.Byte(16, c + 1 == components.size() ? 1 : 0).I32(53, components[c].index).Byte(57, list.kind);
                r.I32(58, v.textId);
                r.AppendTo(ProcessTable(p, 97));
                if (member && member->type == kStructureType) structure = member->typeName;
            }
            ++item;
        }
    }
}

void AddProcessListEntry(ProcessWriteContext& context, ImportProcess& p) {
    TableFileDesc* list = context.organisation.FindTable(45);
    ImportRecord r(list, 734);
    r.I32(0, p.number).Text(4, 128, ProcessFileName(p.number)).Byte(132, 3).Padded(141, 236, p.StoredName());
    r.I32(377, 1).I32(448, p.inputStructureId).I32(452, p.outputStructureId).I32(456, p.organisationId);
    r.I32(460, p.roleId).I32(464, p.categoryId).I32(468, 1).Byte(628, p.block);
    r.I32(542, LongTextsOf(context).OfPair(p.description, p.documentation, 4));
    r.I32(643, p.settingsId).I32(652, p.globalStructureId).Byte(656, p.globalQueries).Text(657, 75, p.globalTable);
    r.AppendTo(list);
}

void AddPhiUse(ImportProcess& p) {
    ImportRecord r(ProcessTable(p, 16), 126);
    r.I32(0, 1).I32(4, 1).Padded(8, 36, "Phi").Text(44, 3, "00").Byte(47, '0').I32(66, p.phiUses);
    r.AppendTo(ProcessTable(p, 16));
}

}  // namespace

std::string FormatCreationDate(const std::tm& utc) {
    // Bounded so that the text always fits its eight characters.
    const unsigned year = static_cast<unsigned>(utc.tm_year + 1900) % 10000u;
    const unsigned month = static_cast<unsigned>(utc.tm_mon + 1) % 100u;
    const unsigned day = static_cast<unsigned>(utc.tm_mday) % 100u;
    char text[16] = {};
    std::snprintf(text, sizeof text, "%04u%02u%02u", year, month, day);
    return text;
}

std::string ProcessFileName(int32_t number) {
    char name[32] = {};
    std::snprintf(name, sizeof name, "PPDAA%03d.prc", number);
    return name;
}

void CollectProcessReferences(ImportModel& model) {
    for (ImportProcess* p : model.processes()) {
        if (!p->category.empty() && !model.FindStaff(5, p->category)) {
            ImportStaff category;
            category.id = model.NextStaffId(5);
            category.kind = 5;
            category.name = p->category;
            model.staff().push_back(std::move(category));
        }
        for (const auto& a : p->activities)
            for (const ImportNameRef& tool : a->supportTools)
                if (!model.FindProgram(tool.name)) {
                    ImportProgram program;
                    program.id = model.NextProgramId();
                    program.name = tool.name;
                    model.programs().push_back(std::move(program));
                }
    }
}

void ResolveProcessReferences(ProcessWriteContext& context, ImportProcess& p) {
    ImportModel& model = context.model;
    if (p.block && p.enclosing) p.globalStructure = p.enclosing->globalStructure;
    p.inputStructureId = StructureId(model, p.inputStructure);
    p.outputStructureId = StructureId(model, p.outputStructure);
    p.globalStructureId = StructureId(model, p.globalStructure);
    if (p.notificationMember) p.notificationMemberId = model.ResolveMemberPath(p.notificationPath, p.inputStructure);
    p.categoryId = StaffId(model, 5, p.category);
    p.organisationId = StaffId(model, 3, p.organisation);
    p.roleId = StaffId(model, 2, p.role);
    p.administratorId = StaffId(model, 1, p.administrator);
}

int WriteProcessFile(ProcessWriteContext& context, ImportProcess& p) {
    ImportModel& model = context.model;
    p.file = std::make_unique<ProcessTableFile>(context.organisation);
    p.file->setPath(context.folder + ProcessFileName(p.number));
    AddProcessHeader(p);
    AddProcessIndexes(context, p);
    model.setCurrentProcess(&p);
    for (const auto& a : p.activities) ResolveActivityReferences(context, p, *a);
    for (const auto& c : p.controlConnectors) ResolveControlConnector(p, *c);
    for (const auto& d : p.dataConnectors) ResolveDataConnector(p, *d);
    for (const auto& a : p.activities) AddActivityRecords(context, p, *a);
    for (const auto& c : p.controlConnectors) WriteControlConnector(context, p, *c);
    for (const auto& d : p.dataConnectors) WriteDataConnector(context, p, *d);
    AddProcessInitialValues(model, p);
    AddPhiUse(p);
    AddSettingsRecord(model, p, nullptr, &p.settingsId);
    AddProcessListEntry(context, p);
    if (p.file->FindTable(14) && p.file->FindTable(15) && p.file->FindTable(17) && LayoutImportedProcess(*p.file, kWorkflowDiagram) == 0) {
        TableFileDesc* diagram = p.file->FindTable(14);
        CallArrange(reinterpret_cast<void*>(diagram->records()), diagram->lastConnectorIndex,
                    static_cast<int32_t>(diagram->recordCount()), p.name.c_str(), context.organisationPath.c_str());
    }
    if (context.beforeFileWrite) context.beforeFileWrite(p.file->path());
    return p.file->WriteProcessFile();
}

namespace {

// Why a condition did not convert, from the conversion's error code, as the end of a sentence.
const char* ConditionFailureReason(int32_t code) {
    switch (code) {
    case 2: case 4: case 5: return "has an operator where none can stand";
    case 9: return "leaves a parenthesis open";
    case 10: return "ends with an operator or an opening parenthesis";
    case 11: return "closes a parenthesis it never opened";
    case 12: return "holds an operand that is no data, number, function, NULL, activity state or quoted text";
    case 13: return "combines or compares values whose types do not go together";
    case 14: return "gives an operator too few operands";
    case 15: return "has fewer than two operands, or OTHERWISE where it cannot stand";
    case 16: return "is longer than 1494 characters";
    case 18: return "holds more than one comparison without AND or OR";
    case 19: return "holds a \"!\" that is not part of \"!=\"";
    case 20: return "gives a function too many arguments";
    case 21: return "gives a function an argument of the wrong type";
    case 22: return "gives a function an empty argument";
    case 23: return "gives a function too few arguments";
    case 24: return "calls a function without its argument list";
    case 25: case 29: return "names an activity the process does not have";
    case 26: return "names data that ends with a dot";
    case 27: return "names data with two dots in a row";
    case 28: return "names data after a prefix longer than 38 characters";
    case 30: return "has nothing behind the colon of a prefix";
    case 31: return "gives an index that does not fit the data item";
    case 32: return "names data that no structure of the file holds";
    case 34: return "goes on from a data item that is no structure";
    case 36: return "names data more than four levels deep";
    case 37: return "is empty";
    case 38: return "asks the state of an activity that no control connector joins to it";
    case 40: return "asks a state where its own activity is no program activity";
    default: return "cannot be converted";
    }
}

}  // namespace

std::string ConditionFailureSummary(const std::vector<ConditionFailure>& failures) {
    if (failures.empty()) return {};
    std::string text = "These conditions could not be converted and were left out:\n";
    for (const ConditionFailure& f : failures)
        text += "In process \"" + f.process + "\", the condition of the " + f.place + " " + ConditionFailureReason(f.code) +
                ": " + f.condition + "\n";
    return text;
}

uint8_t StaffAssignmentCode(const ImportStaffAssignment& s) {
    switch (s.kind) {
    case 3: return s.manager ? (s.takenFromMember ? 13 : 12) : 0;
    case 4: return 0;
    case 6: return 1;
    case 7: return s.starterKind == 2 ? 3 : 2;
    case 5: return static_cast<uint8_t>(s.starterVariant == 2 ? 5 : (s.starterVariant == 3 ? 6 : 4));
    case 1: return 7;
    case 10: return 8;
    case 8: return 9;
    case 2: return s.mode == 1 ? (s.takenFromMember ? 11 : 10) : 0;
    default: return 0;
    }
}
