// Control and data connectors of imported processes.
#include "libs/wfimport/imported_connectors.h"

#include "libs/wfimport/condition_compiler.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/import_records.h"
#include "libs/wfimport/process_file_writer.h"
#include "shared/recordfiles/process_table_file.h"
#include "shared/recordfiles/table_file.h"

#include <cstdio>

namespace {

constexpr size_t kLinkBytes = 125;

TableFileDesc* Table(ImportProcess& p, uint32_t n) { return p.file ? p.file->FindTable(n) : nullptr; }

void AddLink(ImportProcess& p, int32_t from, int32_t to, int32_t phi, int32_t choice, const std::string& text,
             int8_t programs = -1) {
    ImportRecord r(Table(p, 17), kLinkBytes);
    r.I32(0, ++p.linkCounter).I32(4, phi).I32(8, 0).I32(12, from).I32(16, 0).I32(20, to).Byte(40, 0).I32(56, 1);
    r.I32(64, choice).Text(73, 35, text).Byte(108, 0).Byte(124, 0);
    if (programs >= 0) r.Byte(120, static_cast<uint8_t>(programs));
    if (phi == 1) ++p.phiUses;
    r.AppendTo(Table(p, 17));
}

void Find(const ImportProcess& p, const std::string& name, int32_t& number, uint8_t& kind) {
    const ImportActivity* a = name.empty() ? nullptr : p.FindActivity(name);
    number = a ? a->number : 0;
    kind = a ? a->kind : 0;
}

}  // namespace

void ResolveControlConnector(ImportProcess& p, ImportControlConnector& c) {
    Find(p, c.source, c.sourceNumber, c.sourceKind);
    Find(p, c.target, c.targetNumber, c.targetKind);
    c.parallel = MarkDataConnector(p, c.source, c.target);
}

void ResolveDataConnector(ImportProcess& p, ImportDataConnector& d) {
    if ((d.designation == 1 || d.designation == 2) && d.target != d.source) {
        d.target = d.source;
        p.ConnectorEndsChanged();
    }
    Find(p, d.source, d.sourceNumber, d.sourceKind);
    if (d.target.empty())
        if (const ImportActivity* a = p.FindActivity(d.source); a && a->hasOutgoing) d.linkSuppressed = 1;
    Find(p, d.target, d.targetNumber, d.targetKind);
    if (d.source.empty())
        if (const ImportActivity* a = p.FindActivity(d.target); a && a->hasIncoming) d.linkSuppressed = 1;
}

void WriteControlConnector(ProcessWriteContext& context, ImportProcess& p, ImportControlConnector& c) {
    if (!c.hasCondition && !c.otherwise) {
        const int32_t phi = (!c.parallel && c.sourceKind == 1 && c.targetKind == 1) ? 0 : 1;
        AddLink(p, c.sourceNumber, c.targetNumber, phi, 0, c.linkText);
        return;
    }
    ImportModel& model = context.model;
    std::string text = c.otherwise ? "OTHERWISE" : "";
    if (c.hasCondition) text = c.condition.substr(0, kConditionBufferBytes - 1);
    if (!text.empty() && !c.otherwise) {
        FlattenNewlines(text);
        SingleToDoubleQuotes(text);
        CollapseDoubledQuotes(text);
        // The export encloses each condition in one pair: kept, it would grow at every round trip.
        StripEnclosingParentheses(text);
    }
    int32_t conditionId = 0;
    if (!text.empty()) {
        std::vector<ExpressionRowBytes> rows;
        const int32_t code = ConvertCondition(model, &p, {text, c.source, 0}, rows);
        if (code == 0 && !rows.empty()) {
            conditionId = ++p.conditionCounter;
            for (ExpressionRowBytes& row : rows) {
                bytes::store_i32(row.data(), 0, conditionId);
                row[84] = 1;
                if (TableFileDesc* t = Table(p, 69)) t->AppendRecord(row.data());
            }
        } else {
            // Rows of a failed conversion would be a broken condition: none is kept, and the import
            // names the connector at the end.
            context.failures.push_back({p.StoredName(), "connector \"" + c.source + " -> " + c.target + "\"", text, code});
        }
    }
    const int32_t n = ++model.decisionCounter;
    c.decisionNumber = n;
    char name[20] = {};  // "Decision" and any number
    std::snprintf(name, sizeof name, "Decision%d", n);
    TableFileDesc* decisions = context.organisation.FindTable(39);
    ImportRecord decision(decisions, 56);
    decision.I32(0, n).Padded(4, 36, name).Byte(48, 2);
    decision.AppendTo(decisions);

    TableFileDesc* choices = context.organisation.FindTable(47);
    int32_t choiceIds[2] = {};
    for (int k = 0; k < 2; ++k) {
        choiceIds[k] = ++model.choiceCounter;
        ImportRecord choice(choices, 78);
        choice.I32(0, choiceIds[k]).Padded(4, 36, k == 0 ? "Yes" : "No").I32(40, n).F32(45, 50.0f).Byte(49, k == 0 ? 1 : 0);
        choice.AppendTo(choices);
    }

    const int32_t element = ++p.activityCounter;
    ImportRecord e(Table(p, 15), 667);
    e.I32(4, element).I32(8, n).Padded(12, 36, name).Text(248, 3, "00").I32(259, 2).F32(263, 100.0f);
    e.Byte(350, 8).F32(360, 0.0f).I32(396, conditionId);
    e.AppendTo(Table(p, 15));

    for (int k = 0; k < 2; ++k) {
        ImportRecord r(Table(p, 41), 28);
        r.I32(0, choiceIds[k]).I32(4, n).I32(8, 0).I32(12, element).F32(16, k == 0 ? 100.0f : 0.0f);
        r.I32(20, ++p.decisionLinkCounter);
        r.AppendTo(Table(p, 41));
    }
    AddLink(p, element, c.targetNumber, (c.targetKind == 2 || c.targetKind == 3) ? 1 : 0, choiceIds[0], c.linkText);
    AddLink(p, c.sourceNumber, element, (c.parallel || c.sourceKind == 2 || c.sourceKind == 3) ? 1 : 0, 0, c.linkText);
}

void WriteDataConnector(ProcessWriteContext& context, ImportProcess& p, ImportDataConnector& d) {
    const ImportActivity* target = d.target.empty() ? nullptr : p.FindActivity(d.target);
    if (target && target->skip) return;
    const ImportActivity* source = d.source.empty() ? nullptr : p.FindActivity(d.source);
    if (source && source->skip) d.sourceNumber = 0;
    if (!d.parallel && d.sourceNumber != d.targetNumber && !d.linkSuppressed) {
        const bool programs = d.sourceNumber && d.targetNumber && d.sourceKind == 1 && d.targetKind == 1;
        AddLink(p, d.sourceNumber, d.targetNumber, 1, 0, d.linkText, programs ? 1 : 0);
    }
    int32_t group = 0;
    int32_t item = 0;
    ImportActivity* own = d.sourceNumber ? p.FindActivity(d.source) : nullptr;
    const bool sharesOwnGroup = d.sourceNumber == d.targetNumber && d.designation != 2 && own && own->mappingGroup;
    if (sharesOwnGroup) {
        group = own->mappingGroup;
        item = own->mappingItems;
    } else {
        group = ++p.groupCounter;
        ImportRecord g(Table(p, 70), 75);
        g.I32(0, group).I32(8, d.sourceNumber).I32(12, d.targetNumber).Byte(62, d.globalTarget ? 1 : 0);
        g.Byte(65, d.designation == 2 ? 1 : 0);
        g.AppendTo(Table(p, 70));
    }
    const ImportModel& model = context.model;
    const ImportActivity* to = d.targetNumber ? p.FindActivity(d.target) : nullptr;
    const ImportActivity* from = d.sourceNumber ? p.FindActivity(d.source) : nullptr;
    std::string sourceStart = from ? (d.designation == 2 ? from->inputStructure : from->outputStructure) : p.inputStructure;
    std::string targetStart = to ? (d.designation == 2 ? to->outputStructure : to->inputStructure)
                                 : (d.globalTarget ? p.globalStructure : p.outputStructure);
    for (const ImportMappingPair& pair : d.mappings) {
        for (int side = 0; side < 2; ++side) {
            std::string structure = side == 0 ? sourceStart : targetStart;
            const auto components = SplitMemberPath(side == 0 ? pair.source : pair.target);
            for (size_t c = 0; c < components.size(); ++c) {
                uint8_t type = 0;
                int32_t occurrence = 0;
                std::string typeName = model.GetMemberType(structure, components[c].name, &type, &occurrence);
                if (typeName.empty()) typeName = components[c].name;
                int32_t id = 0;
                if (c == 0) {
                    if (const ImportDataItem* m = model.FindMember(typeName, type, occurrence)) id = m->id;
                } else {
                    model.FindStructureMember(structure, typeName, &id, occurrence);
                }
                if (id != 0) {
                    ImportRecord r(Table(p, 71), 79);
                    r.I32(0, ++p.rowCounter).I32(4, group).I32(8, item).Byte(12, side == 0 ? 0 : 1);
                    r.I32(13, static_cast<int32_t>(c)).I32(17, id).I32(57, components[c].index);
                    r.AppendTo(Table(p, 71));
                }
                structure = typeName;
            }
        }
        ++item;
    }
    // A further connector into the same group numbers its items after these.
    if (sharesOwnGroup) own->mappingItems = item;
}
