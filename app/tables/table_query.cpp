// The query run: groups of criteria, the join chain and field descriptors, one assembled record per
// primary record, the criteria tests, the rows and their sorting. Every working structure lives in
// the run and is gone when it returns; only the query's handles survive.
#include "app/tables/table_query.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_operations.h"
#include "app/base/value_parsing.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "shared/records/element_durations.h"
#include "shared/records/process_records.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

namespace vd = records::view_definition;
namespace vf = records::view_field_table;
namespace fc = records::field_catalogue_table;
namespace cs = records::criteria_set_record;
namespace lc = records::layout_column_record;
namespace fs = records::formula_step_record;
using Bytes = std::vector<uint8_t>;

FilterValuesPrompt& PromptHook() {
    static FilterValuesPrompt prompt = nullptr;
    return prompt;
}
const win32::ResetRegistration kResetQueryPrompt([] { PromptHook() = nullptr; });

// Criteria item and header fields of table 38.
constexpr int32_t kItemField = 12;
constexpr int32_t kItemOperator = 16;
constexpr int32_t kFirstOperandKind = 17;
constexpr int32_t kFirstOperand = 18;
constexpr int32_t kSecondOperandKind = 54;
constexpr int32_t kSecondOperand = 55;
constexpr int32_t kOperandBytes = 36;
constexpr int32_t kConnector = 91;
constexpr int32_t kHeaderItemCount = 48;
constexpr int32_t kHeaderStyle = 52;
constexpr const char* kHeaderCode = "HHH";
constexpr int32_t kFirstHighlightSet = 500;
constexpr int32_t kLongTextTable = 57;
constexpr int32_t kElementTable = 15;
constexpr uint8_t kUnifyUnits = 0;  // the preference "Units Of Output": Unify
constexpr int32_t kConcatenation = 98;
constexpr int32_t kFormula = 99;
constexpr int32_t kCodedKind = 99;
constexpr int32_t kCodedOperandType = 11;
constexpr int32_t kFormulaValueBytes = 36;

// A process element as the views show it: an annotation is no step of the flow and has no row; a
// decision or a choice shows no time where it keeps its percentages (which a view would otherwise
// show, converted, as weeks of work).
bool ShowElementRow(uint8_t* record, size_t size) {
    namespace el = records::element_record;
    if (size < el::size.bytes) return true;
    switch (el::DurationsOfKind(record[el::kind.offset])) {
    case el::CarriedDurations::None: return false;
    case el::CarriedDurations::Zero:
        bytes::store_f32(record, el::elapsed_duration.offset, 0.0f);
        bytes::store_f32(record, el::working_duration.offset, 0.0f);
        return true;
    case el::CarriedDurations::Stored: break;
    }
    return true;
}

struct JoinEntry {
    int32_t table = 0;
    int32_t indexField = 0;
    int32_t keyPosition = 0;
    int32_t keyLength = 0;
    int32_t position = 0;
    int32_t size = 0;
};

struct Descriptor {
    int32_t join = 0;
    std::string code;
    int32_t position = 0;
    int32_t length = 0;
    uint8_t kind = 0;
    std::string codeList;
};

struct ComputedField {
    bool formula = false;
    int32_t descriptor = 0;
    std::vector<Bytes> steps;  // table 42 records in step order
};

struct CriterionWork {
    int32_t field = -1;
    uint8_t op = 0;
    uint8_t connector = 0;
    int32_t otherField[2] = {-1, -1};
    std::string constant[2];
};

struct Group {
    std::vector<CriterionWork> items;
    int32_t style = 0;
};

std::string Text(const Bytes& r, int32_t offset, int32_t width) { return bytes::load_text(r.data(), offset, width); }

int32_t NumberOf(const std::string& digits) {
    int32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return digits.empty() ? -1 : n;
}

// The working state of one run.
class QueryRun {
public:
    QueryRun(TableQuery& query) : q_(query) {}
    int32_t run();

private:
    bool setUpGroups();
    bool loadSet(const std::string& set, std::vector<Bytes>& items);
    void loadHighlightGroups();
    bool takeSortKeys();
    bool takeColumns();
    bool buildJoinChain();
    int32_t findOrAddField(const std::string& code);
    int32_t resolveField(const std::string& code);
    bool resolveFormulaOperands();
    bool prepareGroup(const std::vector<Bytes>& items, Group& group);
    bool lockTables();
    bool assemble(const uint8_t* primary);
    void evaluateComputed();
    bool operandBytes(const Bytes& step, int32_t kindAt, int32_t valueAt, const std::vector<Bytes>& results,
                      Bytes& value, uint8_t& type);
    bool evaluateGroup(const Group& group) const;
    bool evaluateItem(const CriterionWork& item) const;
    std::string sortable(int32_t descriptor, int32_t asKind = -1, int32_t asLength = -1) const;

    TableQuery& q_;
    Bytes def_;
    std::vector<JoinEntry> chain_;
    std::vector<Descriptor> fields_;
    std::vector<ComputedField> computed_;
    Group groups_[2];
    bool testSecond_ = false;
    std::vector<Group> highlights_;
    std::vector<std::string> columnCodes_;
    std::vector<std::pair<std::string, uint8_t>> sortKeys_;
    std::vector<int32_t> columnFields_, sortFields_;
    std::vector<std::unique_ptr<RepoTableLock>> locks_;
    std::map<std::string, int32_t> byCode_;
    Bytes record_;
    int32_t keyOffset_ = 0, keyLength_ = 0;
};

bool QueryRun::loadSet(const std::string& set, std::vector<Bytes>& items) {
    items.clear();
    if (set.empty()) return true;
    std::vector<Bytes> found;
    const std::vector<char> key = ViewTextKey({q_.viewNumber, set});
    if (FindViewTableRecords(cs::table.number, cs::view_and_set_index, key.data(), 8, found) != 0) return false;
    for (Bytes& r : found)
        if (Text(r, cs::item_number.offset, 4) != kHeaderCode) items.push_back(std::move(r));
    std::stable_sort(items.begin(), items.end(), [](const Bytes& a, const Bytes& b) {
        return Text(a, cs::item_number.offset, 4) < Text(b, cs::item_number.offset, 4);
    });
    return true;
}

void QueryRun::loadHighlightGroups() {
    std::vector<Bytes> all;
    const std::vector<char> key = ViewTextKey({q_.viewNumber});
    if (FindViewTableRecords(cs::table.number, cs::view_number_index, key.data(), 4, all) != 0) return;
    std::stable_sort(all.begin(), all.end(), [](const Bytes& a, const Bytes& b) {
        return bytes::load_i32(a.data(), kHeaderItemCount) > bytes::load_i32(b.data(), kHeaderItemCount);
    });
    for (const Bytes& header : all) {
        if (Text(header, cs::item_number.offset, 4) != kHeaderCode) continue;
        const std::string set = Text(header, cs::set_number.offset, 4);
        const int32_t style = bytes::load_i32(header.data(), kHeaderStyle);
        if (NumberOf(set) < kFirstHighlightSet || style == 0) continue;
        Group group;
        group.style = style;
        std::vector<Bytes> items;
        if (bytes::load_i32(header.data(), kHeaderItemCount) > 0 && (!loadSet(set, items) || !prepareGroup(items, group)))
            continue;
        highlights_.push_back(std::move(group));
    }
}

bool QueryRun::takeSortKeys() {
    sortKeys_.clear();
    if (!(q_.flags & query_flag::Sort)) return true;
    if (q_.flags & query_flag::SortKeysGiven) {
        const auto* p = q_.sortKeys ? static_cast<const uint8_t*>(GlobalLock(q_.sortKeys)) : nullptr;
        for (int32_t i = 0; p && i < q_.sortKeyCount && i < 3; ++i) {
            const uint8_t* k = p + i * kQuerySortKeyBytes;
            if (k[0] == 0) break;
            sortKeys_.emplace_back(bytes::load_text(k, 0, 4), k[4]);
        }
        if (p) GlobalUnlock(q_.sortKeys);
        return true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t at = vd::sort_keys.offset + i * kQuerySortKeyBytes;
        if (def_[static_cast<size_t>(at)] == 0) break;
        sortKeys_.emplace_back(Text(def_, at, 4), def_[static_cast<size_t>(at + 4)]);
    }
    // The view's keys become the query's, so the frame shows and keeps them.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3 * kQuerySortKeyBytes);
    if (auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {
        for (size_t i = 0; i < sortKeys_.size(); ++i) {
            bytes::store_text(p, i * kQuerySortKeyBytes, 4, sortKeys_[i].first);
            p[i * kQuerySortKeyBytes + 4] = sortKeys_[i].second;
        }
        GlobalUnlock(block);
    }
    if (q_.sortKeys) GlobalFree(q_.sortKeys);
    q_.sortKeys = block;
    q_.sortKeyCount = static_cast<int32_t>(sortKeys_.size());
    return true;
}

bool QueryRun::takeColumns() {
    columnCodes_.clear();
    if (!(q_.flags & query_flag::Columns)) {
        if (q_.columnCodes) GlobalFree(q_.columnCodes);
        q_.columnCodes = 0;
        q_.columnCount = 0;
        return true;
    }
    if (q_.flags & query_flag::ColumnsGiven) {
        const auto* p = q_.columnCodes ? static_cast<const uint8_t*>(GlobalLock(q_.columnCodes)) : nullptr;
        const size_t room = q_.columnCodes ? GlobalSize(q_.columnCodes) / kQueryColumnCodeBytes : 0;
        for (int32_t i = 0; p && i < q_.columnCount && static_cast<size_t>(i) < room; ++i)
            columnCodes_.push_back(bytes::load_text(p, static_cast<size_t>(i) * kQueryColumnCodeBytes, 4));
        if (p) GlobalUnlock(q_.columnCodes);
    } else {
        std::vector<Bytes> columns;
        const std::vector<char> key = ViewTextKey({Text(def_, vd::layout.offset, 4)});
        FindViewTableRecords(lc::table.number, lc::layout_number_index, key.data(), 4, columns);
        std::stable_sort(columns.begin(), columns.end(), [](const Bytes& a, const Bytes& b) {
            return Text(a, lc::position.offset, 4) < Text(b, lc::position.offset, 4);
        });
        for (const Bytes& c : columns) columnCodes_.push_back(Text(c, lc::view_field_code.offset, 4));
    }
    if (columnCodes_.size() > static_cast<size_t>(kMaxQueryColumns)) columnCodes_.resize(kMaxQueryColumns);
    if (!(q_.flags & query_flag::ColumnsGiven)) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (columnCodes_.size() + 1) * kQueryColumnCodeBytes);
        if (auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {
            for (size_t i = 0; i < columnCodes_.size(); ++i)
                bytes::store_text(p, i * kQueryColumnCodeBytes, 4, columnCodes_[i]);
            GlobalUnlock(block);
        }
        if (q_.columnCodes) GlobalFree(q_.columnCodes);
        q_.columnCodes = block;
    }
    q_.columnCount = static_cast<int32_t>(columnCodes_.size());
    return true;
}

bool QueryRun::setUpGroups() {
    std::vector<Bytes> items;
    if (!loadSet(Text(def_, vd::criteria_set.offset, 4), items)) return false;
    if (!prepareGroup(items, groups_[0])) return false;
    testSecond_ = (q_.flags & query_flag::SecondSet) != 0;
    if (testSecond_ && (q_.flags & query_flag::LoadSecondSet)) {
        if (!loadSet(bytes::load_text(q_.secondSet, 0, 4), items)) return false;
        if (!prepareGroup(items, groups_[1])) return false;
    }
    loadHighlightGroups();
    return true;
}

bool QueryRun::buildJoinChain() {
    Bytes hhh(view_catalogue::kCatalogueFieldBytes);
    const std::string primary = Text(def_, vd::primary_table.offset, 4);
    if (primary.empty() || ReadCatalogueField(primary.c_str(), kHeaderCode, hhh.data()) != 0) return false;
    JoinEntry first;
    first.table = NumberOf(primary);
    first.indexField = bytes::load_i32(def_.data(), vd::primary_index.offset);
    first.size = bytes::load_i32(hhh.data(), fc::offset.offset);
    if (first.table < 0 || first.size <= 0) return false;
    chain_.push_back(first);
    // The row key: the primary table's catalogue field named by its index number.
    Bytes keyField(view_catalogue::kCatalogueFieldBytes);
    if (ReadCatalogueField(primary.c_str(), ThreeDigitText(first.indexField).c_str(), keyField.data()) == 0) {
        keyOffset_ = bytes::load_i32(keyField.data(), fc::offset.offset);
        keyLength_ = std::min(bytes::load_i32(keyField.data(), fc::length.offset), kQueryRowKeyBytes);
    } else {
        keyLength_ = 0;
    }
    int32_t total = first.size;
    for (int32_t i = 0; i < view_catalogue::kJoinEntries; ++i) {
        const int32_t at = vd::joins.offset + i * view_catalogue::kJoinEntryBytes;
        const std::string table = Text(def_, at, 4);
        if (table.empty()) continue;
        const int32_t source = NumberOf(Text(def_, at + 4, 3));
        Bytes join(view_catalogue::kJoinBytes), keyDef(view_catalogue::kCatalogueFieldBytes),
            joinedHhh(view_catalogue::kCatalogueFieldBytes);
        namespace jd = records::join_definition_table;
        if (ReadJoinRecord(Text(def_, at + 7, 4).c_str(), join.data()) != 0) return false;
        if (ReadCatalogueField(Text(join, jd::source_table.offset, 4).c_str(), Text(join, jd::source_field.offset, 4).c_str(),
                               keyDef.data()) != 0)
            return false;
        if (ReadCatalogueField(table.c_str(), kHeaderCode, joinedHhh.data()) != 0) return false;
        if (source < 0 || static_cast<size_t>(source) >= chain_.size()) return false;
        JoinEntry e;
        e.table = NumberOf(table);
        e.indexField = NumberOf(Text(join, jd::index_field.offset, 4));
        e.keyPosition = chain_[static_cast<size_t>(source)].position + bytes::load_i32(keyDef.data(), fc::offset.offset);
        e.keyLength = bytes::load_i32(keyDef.data(), fc::length.offset);
        e.position = total;
        e.size = bytes::load_i32(joinedHhh.data(), fc::offset.offset);
        if (e.size <= 0 || e.indexField < 0) return false;
        total += e.size;
        chain_.push_back(e);
    }
    return true;
}

int32_t QueryRun::findOrAddField(const std::string& code) {
    if (auto known = byCode_.find(code); known != byCode_.end()) return known->second;
    const int32_t index = resolveField(code);
    if (index >= 0) byCode_[code] = index;
    return index;
}

int32_t QueryRun::resolveField(const std::string& code) {
    Bytes field(view_catalogue::kViewFieldBytes);
    if (ReadViewField(q_.viewNumber, code.c_str(), field.data()) != 0) return -1;
    const int32_t join = NumberOf(bytes::load_text(field.data(), vf::join_position.offset, 3));
    const std::string catalogueCode = Text(field, vf::catalogue_code.offset, 4);
    const bool computed = join == kConcatenation || join == kFormula;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const Descriptor& d = fields_[i];
        if (d.join == join && (computed ? d.code == code : d.code == catalogueCode)) return static_cast<int32_t>(i);
    }
    Descriptor d;
    d.join = join;
    if (computed) {
        d.code = code;
        d.kind = field[vf::field_kind.offset];
        d.length = bytes::load_i32(field.data(), vf::length.offset);
        d.position = -1;  // placed behind the joined records once the chain is complete
        ComputedField c;
        c.formula = join == kFormula;
        c.descriptor = static_cast<int32_t>(fields_.size());
        const std::vector<char> key = ViewTextKey({q_.viewNumber, catalogueCode});
        FindViewTableRecords(fs::table.number, fs::view_and_field_index, key.data(), 8, c.steps);
        std::stable_sort(c.steps.begin(), c.steps.end(), [](const Bytes& a, const Bytes& b) {
            return Text(a, fs::item_number.offset, 3) < Text(b, fs::item_number.offset, 3);
        });
        computed_.push_back(std::move(c));
        fields_.push_back(d);
        return static_cast<int32_t>(fields_.size() - 1);
    }
    if (join < 0 || static_cast<size_t>(join) >= chain_.size()) return -1;
    const JoinEntry& entry = chain_[static_cast<size_t>(join)];
    Bytes cat(view_catalogue::kCatalogueFieldBytes);
    if (ReadCatalogueField(ThreeDigitText(entry.table).c_str(), catalogueCode.c_str(), cat.data()) != 0) return -1;
    d.code = catalogueCode;
    d.position = entry.position + bytes::load_i32(cat.data(), fc::offset.offset);
    d.length = bytes::load_i32(cat.data(), fc::length.offset);
    d.kind = cat[fc::field_kind.offset];
    d.codeList = Text(cat, fc::code_list.offset, 4);
    if (d.position < entry.position || d.length < 0 || d.position + d.length > entry.position + entry.size) return -1;
    fields_.push_back(d);
    return static_cast<int32_t>(fields_.size() - 1);
}

// Opens the time part of a date-only bound of a date-time field so that whole days match.
void OpenDateTimeBounds(CriterionWork& w) {
    if (w.constant[0].size() >= 12) return;
    const std::string day = w.constant[0].substr(0, 8);
    auto withTime = [](const std::string& date, const char* time) { return date.substr(0, 8) + time; };
    switch (w.op) {
    case 1: w.op = 6; w.constant[1] = withTime(day, "zzzz"); w.constant[0] = withTime(day, "    "); break;
    case 2: case 5: w.constant[0] = withTime(day, "zzzz"); break;
    case 3: case 4: w.constant[0] = withTime(day, "    "); break;
    case 6:
        w.constant[0] = withTime(day, "    ");
        if (w.constant[1].size() < 12) w.constant[1] = withTime(w.constant[1], "zzzz");
        break;
    default: break;
    }
}

bool QueryRun::prepareGroup(const std::vector<Bytes>& items, Group& group) {
    group.items.clear();
    for (const Bytes& item : items) {
        CriterionWork w;
        w.field = findOrAddField(Text(item, kItemField, 4));
        if (w.field < 0) return false;
        w.op = item[kItemOperator];
        w.connector = item[kConnector];
        const uint8_t fieldKind = fields_[static_cast<size_t>(w.field)].kind;
        const int32_t fieldLength = fields_[static_cast<size_t>(w.field)].length;
        const int32_t kinds[2] = {item[kFirstOperandKind], item[kSecondOperandKind]};
        const int32_t areas[2] = {kFirstOperand, kSecondOperand};
        const int32_t operands = w.op == 6 ? 2 : 1;
        Bytes values[2] = {Bytes(item.begin() + kFirstOperand, item.begin() + kFirstOperand + kOperandBytes),
                           Bytes(item.begin() + kSecondOperand, item.begin() + kSecondOperand + kOperandBytes)};
        if (kinds[0] == 3) {
            const std::string prompts[2] = {Text(item, areas[0], kOperandBytes), Text(item, areas[1], kOperandBytes)};
            const char* texts[2] = {prompts[0].c_str(), prompts[1].c_str()};
            uint8_t* outs[2] = {values[0].data(), values[1].data()};
            if (!PromptHook()) {
                ShowNotAvailable(0, "The dialog asking for filter values");
                return false;
            }
            std::string codeList;
            if (fieldKind == 99) {
                Bytes field(view_catalogue::kViewFieldBytes);
                if (ReadViewField(q_.viewNumber, Text(item, kItemField, 4).c_str(), field.data()) == 0)
                    codeList = ViewFieldCodeListKey(def_.data(), field.data());
            }
            if (!PromptHook()(fieldKind, codeList.c_str(), texts, outs, operands)) return false;
        }
        for (int32_t k = 0; k < operands; ++k) {
            if (kinds[k] == 1) {
                w.otherField[k] = findOrAddField(Text(item, areas[k], 4));
                if (w.otherField[k] < 0) return false;
                continue;
            }
            char text[64] = {};
            FormatSortableValue(fieldKind, fieldLength, values[k].data(), text);
            w.constant[k] = text;
        }
        if (fieldKind == 6 && kinds[0] != 1) OpenDateTimeBounds(w);
        group.items.push_back(std::move(w));
    }
    return true;
}

// The fields that computed fields read, resolved before the record is laid out (a formula may name
// another computed field, which then joins the list and is resolved in turn).
bool QueryRun::resolveFormulaOperands() {
    for (size_t i = 0; i < computed_.size(); ++i) {
        const std::vector<Bytes> steps = computed_[i].steps;
        for (const Bytes& step : steps)
            for (int32_t at : {12, 50})
                if (step[static_cast<size_t>(at)] == '1' && findOrAddField(Text(step, at + 2, 4)) < 0) return false;
    }
    return true;
}

bool QueryRun::lockTables() {
    // Each table is held loaded and indexed on the field the run reads it by; the locks give the
    // tables back as they were when the run ends.
    for (const JoinEntry& e : chain_) {
        auto lock = std::make_unique<RepoTableLock>(e.table, e.indexField);
        if (lock->failed()) return false;
        locks_.push_back(std::move(lock));
    }
    return true;
}

bool QueryRun::assemble(const uint8_t* primary) {
    std::fill(record_.begin(), record_.end(), 0);
    std::memcpy(record_.data(), primary, static_cast<size_t>(chain_[0].size));
    for (size_t i = 1; i < chain_.size(); ++i) {
        const JoinEntry& e = chain_[i];
        std::vector<char> key(static_cast<size_t>(std::max(e.keyLength, 0)) + 4, '\0');
        std::memcpy(key.data(), record_.data() + e.keyPosition, static_cast<size_t>(std::max(e.keyLength, 0)));
        std::vector<Bytes> found;
        if (FindRecords(e.table, e.indexField, key.data(), found) != 0 || found.empty()) continue;
        const Bytes* chosen = &found.front();
        if (e.table == kLongTextTable) {
            chosen = nullptr;
            for (const Bytes& r : found)
                if (r.size() >= 8 && bytes::load_i32(r.data(), 4) == 0) chosen = &r;
            if (!chosen) continue;
        }
        std::memcpy(record_.data() + e.position, chosen->data(), std::min<size_t>(chosen->size(), static_cast<size_t>(e.size)));
    }
    evaluateComputed();
    return true;
}

bool QueryRun::operandBytes(const Bytes& step, int32_t kindAt, int32_t valueAt, const std::vector<Bytes>& results,
                            Bytes& value, uint8_t& type) {
    value.assign(kFormulaValueBytes + 4, 0);
    type = step[static_cast<size_t>(kindAt + 1)];
    const char kind = static_cast<char>(step[static_cast<size_t>(kindAt)]);
    if (kind == '2') {
        const int32_t index = NumberOf(Text(step, valueAt, 4));
        if (index < 0 || static_cast<size_t>(index) >= results.size()) return false;
        std::memcpy(value.data(), results[static_cast<size_t>(index)].data(), kFormulaValueBytes);
        return true;
    }
    if (kind == '1') {
        const int32_t f = findOrAddField(Text(step, valueAt, 4));
        if (f < 0) return false;
        const Descriptor& d = fields_[static_cast<size_t>(f)];
        if (d.position < 0) return false;
        std::memcpy(value.data(), record_.data() + d.position, static_cast<size_t>(std::min(d.length, kFormulaValueBytes)));
        type = d.kind;
        return true;
    }
    std::memcpy(value.data(), step.data() + valueAt, kFormulaValueBytes);
    return true;
}

// A whole or fractional number of zero: the divisor that leaves a quotient empty.
bool IsZeroNumber(const Bytes& value, uint8_t type) {
    if (type == 1) return bytes::load_i32(value.data(), 0) == 0;
    if (type == 2 || type == 3) return bytes::load_f32(value.data(), 0) == 0.0f;
    return false;
}

void QueryRun::evaluateComputed() {
    // Concatenations first, formulas after them, as formulas may use concatenated fields.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ComputedField& c : computed_) {
            if (c.formula != (pass == 1)) continue;
            const Descriptor& d = fields_[static_cast<size_t>(c.descriptor)];
            uint8_t* out = record_.data() + d.position;
            std::memset(out, 0, static_cast<size_t>(d.length));
            if (!c.formula) {
                Bytes joined;
                for (const Bytes& step : c.steps) {
                    for (int32_t at : {12, 50}) {
                        if (step[static_cast<size_t>(at)] != '1') continue;
                        const int32_t f = findOrAddField(Text(step, at + 2, 4));
                        if (f < 0 || fields_[static_cast<size_t>(f)].position < 0) continue;
                        const Descriptor& part = fields_[static_cast<size_t>(f)];
                        joined.insert(joined.end(), record_.begin() + part.position, record_.begin() + part.position + part.length);
                    }
                }
                std::memcpy(out, joined.data(), std::min(joined.size(), static_cast<size_t>(d.length)));
                continue;
            }
            std::vector<Bytes> results;
            for (const Bytes& step : c.steps) {
                Bytes left, right, result(kFormulaValueBytes + 4, 0);
                uint8_t leftType = 0, rightType = 0;
                const uint8_t op = step[11];
                if (!operandBytes(step, 12, 14, results, left, leftType)) {
                    results.push_back(result);
                    continue;
                }
                if (op == 4) {
                    results.push_back(left);
                    continue;
                }
                if (!operandBytes(step, 50, 52, results, right, rightType)) {
                    results.push_back(result);
                    continue;
                }
                if (rightType == 0 && fields_.size() && step[50] == '1') {
                    // A text field as second operand: one byte as its code digit, longer ones trimmed.
                    size_t n = strnlen(reinterpret_cast<const char*>(right.data()), kFormulaValueBytes);
                    if (n == 1) right[0] = static_cast<uint8_t>('0' + right[0]);
                    while (n > 0 && right[n - 1] == ' ') right[--n] = 0;
                }
                const int32_t lt = leftType == kCodedKind ? kCodedOperandType : leftType;
                const int32_t rt = rightType == kCodedKind ? kCodedOperandType : rightType;
                // A quotient over zero stays empty rather than a made-up figure.
                if (op == typed_operator::Divide && IsZeroNumber(right, rightType)) {
                    results.push_back(result);
                    continue;
                }
                if (TypedOperation operation = TypedValueOperationMatrix(lt, rt))
                    operation(op, left.data(), right.data(), result.data());
                results.push_back(result);
            }
            if (!results.empty()) std::memcpy(out, results.back().data(), static_cast<size_t>(std::min(d.length, kFormulaValueBytes)));
        }
    }
}

std::string QueryRun::sortable(int32_t descriptor, int32_t asKind, int32_t asLength) const {
    const Descriptor& d = fields_[static_cast<size_t>(descriptor)];
    char text[64] = {};
    FormatSortableValue(asKind < 0 ? d.kind : asKind, asLength < 0 ? d.length : asLength, record_.data() + d.position, text);
    return text;
}

bool QueryRun::evaluateItem(const CriterionWork& item) const {
    const Descriptor& d = fields_[static_cast<size_t>(item.field)];
    const std::string value = sortable(item.field);
    std::string operand[2];
    for (int k = 0; k < 2; ++k)
        operand[k] = item.otherField[k] >= 0 ? sortable(item.otherField[k], d.kind, d.length) : item.constant[k];
    const int32_t c = CompareComparableTexts(value.c_str(), operand[0].c_str());
    switch (item.op) {
    case 1: return c == 0;
    case 2: return c > 0;
    case 3: return c >= 0;
    case 4: return c < 0;
    case 5: return c <= 0;
    case 6: return c > 0 && CompareComparableTexts(value.c_str(), operand[1].c_str()) < 0;
    case 7: return c != 0;
    default: return false;
    }
}

bool QueryRun::evaluateGroup(const Group& group) const {
    if (group.items.empty()) return true;
    std::vector<bool> results;
    std::vector<uint8_t> connectors;
    for (const CriterionWork& item : group.items) {
        results.push_back(evaluateItem(item));
        if (item.connector == 0) break;
        connectors.push_back(item.connector);
    }
    // Reduced from the right: A and B or C is A and (B or C).
    bool value = results.back();
    for (size_t i = results.size() - 1; i-- > 0;) value = connectors[i] == 1 ? (results[i] || value) : (results[i] && value);
    return value;
}

struct ResultRow {
    std::vector<std::string> keys;
    Bytes bytes;
    int32_t key = 0;
    int32_t style = 0;
};

HGLOBAL BlockOf(const std::vector<uint8_t>& data, size_t bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<size_t>(bytes, 1));
    if (auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {
        if (!data.empty()) std::memcpy(p, data.data(), std::min(data.size(), bytes));
        GlobalUnlock(block);
    }
    return block;
}

// Table 15 rows in their sorted order, each top-level element followed by its children.
void GroupByParent(std::vector<ResultRow>& rows, int32_t indexField) {
    std::vector<std::pair<int32_t, int32_t>> ids;  // parent, own id
    for (const ResultRow& r : rows) {
        Bytes element;
        int32_t key = r.key;
        if (FindFirstRecord(kElementTable, indexField, &key, element) == 0 && element.size() >= 8)
            ids.emplace_back(bytes::load_i32(element.data(), 0), bytes::load_i32(element.data(), 4));
        else
            ids.emplace_back(-1, -1);
    }
    std::vector<ResultRow> ordered;
    std::vector<bool> placed(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (ids[i].first != 0) continue;
        ordered.push_back(rows[i]);
        placed[i] = true;
        for (size_t j = 0; j < rows.size(); ++j) {
            if (placed[j] || ids[j].first != ids[i].second) continue;
            ordered.push_back(rows[j]);
            placed[j] = true;
        }
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (!placed[i]) ordered.push_back(rows[i]);
    rows.swap(ordered);
}

int32_t QueryRun::run() {
    def_.assign(view_catalogue::kViewBytes, 0);
    if (ReadViewDefinition(q_.viewNumber, def_.data()) != 0) return 1;
    if (!buildJoinChain()) return 1;
    if (!setUpGroups() || !takeSortKeys() || !takeColumns()) return 1;
    std::vector<QueryColumn> columns;
    int32_t rowLength = 0;
    for (const std::string& code : columnCodes_) {
        const int32_t f = findOrAddField(code);
        if (f < 0) return 1;
        columnFields_.push_back(f);
        QueryColumn c;
        c.kind = fields_[static_cast<size_t>(f)].kind;
        c.length = fields_[static_cast<size_t>(f)].length;
        c.offset = rowLength;
        c.bytes = QueryColumnBytes(c.kind, c.length);
        rowLength += c.bytes;
        columns.push_back(c);
    }
    for (const auto& key : sortKeys_) {
        const int32_t f = findOrAddField(key.first);
        if (f < 0) return 1;
        sortFields_.push_back(f);
    }
    if (!resolveFormulaOperands()) return 1;
    // Computed fields lie behind the last joined record.
    int32_t end = chain_.back().position + chain_.back().size;
    for (const ComputedField& c : computed_) {
        Descriptor& d = fields_[static_cast<size_t>(c.descriptor)];
        d.position = end;
        end += std::max(d.length, 0);
    }
    record_.assign(static_cast<size_t>(end) + kFormulaValueBytes, 0);
    if (!lockTables()) return 1;

    std::vector<ResultRow> rows;
    auto consider = [&](const uint8_t* primary) {
        assemble(primary);
        if (chain_[0].table == kElementTable && !ShowElementRow(record_.data(), static_cast<size_t>(chain_[0].size))) return;
        if (!evaluateGroup(groups_[0])) return;
        if (testSecond_ && !evaluateGroup(groups_[1])) return;
        ResultRow row;
        row.bytes.assign(static_cast<size_t>(rowLength), 0);
        for (size_t i = 0; i < columnFields_.size(); ++i) {
            const Descriptor& d = fields_[static_cast<size_t>(columnFields_[i])];
            uint8_t* out = row.bytes.data() + columns[i].offset;
            if (d.kind == kCodedKind) {
                char text[view_catalogue::kCodeTextBytes + 1] = {};
                LookUpCodeText(d.codeList.c_str(), record_[static_cast<size_t>(d.position)], text);
                std::memcpy(out, text, strnlen(text, view_catalogue::kCodeTextBytes));
            } else {
                std::memcpy(out, record_.data() + d.position, static_cast<size_t>(std::min(columns[i].bytes, std::max(d.length, 0))));
                if (d.kind == 0) out[columns[i].bytes - 1] = 0;
                // Unless the organisation shows them as stored, durations, cost rates and amounts
                // appear in its own time unit, calendar and currency.
                if (d.kind >= 7 && d.kind <= 9 && OrgValues().unitsOfOutput == kUnifyUnits && columns[i].bytes >= StoredValueSize(d.kind))
                    ConvertToOrganisationUnits(d.kind, out);
            }
        }
        for (size_t k = 0; k < sortFields_.size(); ++k) {
            const Descriptor& d = fields_[static_cast<size_t>(sortFields_[k])];
            if (d.kind == kCodedKind) {
                char text[view_catalogue::kCodeTextBytes + 1] = {};
                LookUpCodeText(d.codeList.c_str(), record_[static_cast<size_t>(d.position)], text);
                row.keys.emplace_back(text);
            } else {
                row.keys.push_back(sortable(sortFields_[k]));
            }
        }
        if (keyLength_ > 0) {
            uint8_t key[4] = {};
            std::memcpy(key, record_.data() + keyOffset_, static_cast<size_t>(keyLength_));
            row.key = bytes::load_i32(key, 0);
        }
        for (const Group& h : highlights_) {
            if (evaluateGroup(h)) {
                row.style = h.style;
                break;
            }
        }
        rows.push_back(std::move(row));
    };
    const JoinEntry& primary = chain_[0];
    if (q_.flags & query_flag::Requery) {
        std::vector<int32_t> keys;
        if (const auto* p = q_.rowKeys ? static_cast<const uint8_t*>(GlobalLock(q_.rowKeys)) : nullptr) {
            for (int32_t i = 0; i < q_.rowCount && static_cast<size_t>(i + 1) * 4 <= GlobalSize(q_.rowKeys); ++i)
                keys.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
            GlobalUnlock(q_.rowKeys);
        }
        for (int32_t key : keys) {
            Bytes record;
            if (FindFirstRecord(primary.table, primary.indexField, &key, record) != 0) continue;
            record.resize(std::max(record.size(), static_cast<size_t>(primary.size)), 0);
            consider(record.data());
        }
    } else if (WalkIndex(primary.table, primary.indexField, consider) != 0) {
        return 1;
    }

    if ((q_.flags & query_flag::Sort) && !sortKeys_.empty()) {
        std::vector<int32_t> widths;
        for (size_t k = 0; k < sortFields_.size(); ++k) {
            const Descriptor& d = fields_[static_cast<size_t>(sortFields_[k])];
            widths.push_back(SortableTextWidth(d.kind, d.length));
        }
        std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
            for (size_t k = 0; k < sortKeys_.size(); ++k) {
                const bool descending = sortKeys_[k].second != 0;
                const ResultRow& x = descending ? b : a;
                const ResultRow& y = descending ? a : b;
                const int32_t c = CompareComparableTexts(x.keys[k].c_str(), y.keys[k].c_str(), widths[k]);
                if (c != 0) return c < 0;
            }
            return false;
        });
    }
    if ((q_.flags & query_flag::Sort) && primary.table == kElementTable) GroupByParent(rows, primary.indexField);

    std::vector<uint8_t> rowBytes, keyBytes, styleBytes;
    for (const ResultRow& r : rows) {
        rowBytes.insert(rowBytes.end(), r.bytes.begin(), r.bytes.end());
        uint8_t k[8];
        bytes::store_i32(k, 0, r.key);
        bytes::store_i32(k, 4, r.style);
        keyBytes.insert(keyBytes.end(), k, k + 4);
        styleBytes.insert(styleBytes.end(), k + 4, k + 8);
    }
    const size_t count = rows.size() + 1;
    HGLOBAL newRows = BlockOf(rowBytes, count * static_cast<size_t>(std::max(rowLength, 1)));
    HGLOBAL newKeys = BlockOf(keyBytes, count * 4);
    HGLOBAL newStyles = BlockOf(styleBytes, count * 4);
    if (!newRows || !newKeys || !newStyles) {
        for (HGLOBAL h : {newRows, newKeys, newStyles})
            if (h) GlobalFree(h);
        return 1;
    }
    for (HGLOBAL h : {q_.rows, q_.rowKeys, q_.rowStyles})
        if (h) GlobalFree(h);
    q_.rows = newRows;
    q_.rowKeys = newKeys;
    q_.rowStyles = newStyles;
    q_.rowCount = static_cast<int32_t>(rows.size());
    q_.columns = std::move(columns);
    q_.rowLength = rowLength;
    return 0;
}

}  // namespace

int32_t QueryColumnBytes(int32_t kind, int32_t length) {
    if (kind == 0) return std::max(length, 0) + 1;
    if (kind == kCodedKind) return view_catalogue::kCodeTextBytes;
    const int32_t stored = StoredValueSize(kind);
    return stored > 0 ? stored : std::max(length, 0);
}

int32_t RunTableQuery(TableQuery& query) {
    QueryRun run(query);
    return run.run() == 0 ? 0 : 1;
}

void FreeTableQuery(TableQuery& query) {
    for (HGLOBAL* h : {&query.columnCodes, &query.sortKeys, &query.rows, &query.rowKeys, &query.rowStyles}) {
        if (*h) GlobalFree(*h);
        *h = 0;
    }
    query.rowCount = 0;
    query.sortKeyCount = 0;
    query.columnCount = 0;
    query.columns.clear();
    query.rowLength = 0;
}

void SetFilterValuesPrompt(FilterValuesPrompt prompt) { PromptHook() = prompt; }
bool IsFilterValuesPromptInstalled() { return PromptHook() != nullptr; }
