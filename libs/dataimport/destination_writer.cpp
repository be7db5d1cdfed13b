// Writing imported rows into a destination table through the typed-value library's record access.
//
// Names are searched by walking the table in key order and comparing the name column and the
// scope columns, so that tables shared by several destinations (units, functions and external
// entities in one table; media, delay reasons, variables and classifications in another) are told
// apart by their kind, for the duplicate check and for references alike. The duplicate check
// walks the destination once and keeps the names it found, adding the records written since.
#include "libs/dataimport/destination_writer.h"

#include "libs/typedvalues/typedvalues.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int32_t kTasksDestination = 5;
constexpr int32_t kExternalProcessDestination = 6;
constexpr int32_t kOrganisationTable = 2;
constexpr int32_t kUnitKindColumn = 6;
constexpr int32_t kClassificationTable = 6;

struct ScopeCheck {
    int32_t column;
    int32_t code;
};

int32_t KeyOfCurrent(File& file, int32_t keyColumn) {
    char* stored = file.GetFieldAsString(keyColumn);
    if (!stored) return 0;
    const int32_t key = bytes::load_i32(stored, 0);
    ReleaseTypedOutput(stored);
    return key;
}

bool ScopeMatches(File& file, const std::vector<ScopeCheck>& scope) {
    for (const ScopeCheck& s : scope) {
        char* stored = file.GetFieldAsString(s.column);
        if (!stored) return false;
        const bool same = static_cast<uint8_t>(stored[0]) == static_cast<uint8_t>(s.code);
        ReleaseTypedOutput(stored);
        if (!same) return false;
    }
    return true;
}

// The key of the first record in key order whose name column holds `text` within the scope.
std::optional<int32_t> FindByName(File& file, int32_t keyColumn, int32_t nameColumn, const std::string& text,
                                  bool fill, const std::vector<ScopeCheck>& scope) {
    const int32_t previous = file.GetCurrIndex();
    std::optional<int32_t> found;
    if (file.OpenIndex(keyColumn) && file.SetCurrIndex(keyColumn)) {
        for (int32_t ok = file.FirstRecord(); ok; ok = file.NextRecord()) {
            if (!file.CompareFieldAsString(nameColumn, text.c_str(), fill ? 1 : 0)) continue;
            if (!ScopeMatches(file, scope)) continue;
            found = KeyOfCurrent(file, keyColumn);
            break;
        }
    }
    file.SetCurrIndex(previous);
    return found;
}

// The key of the last record in key order plus 1, or 1 for an empty table.
int32_t KeyAfterLast(File& file, int32_t keyColumn) {
    const int32_t previous = file.GetCurrIndex();
    int32_t next = 1;
    if (file.OpenIndex(keyColumn) && file.SetCurrIndex(keyColumn) && file.LastRecord())
        next = KeyOfCurrent(file, keyColumn) + 1;
    file.SetCurrIndex(previous);
    return std::max(next, 1);
}

// Texts searched in a referenced table are filled as the first destination on that table fills
// its name column.
bool NameColumnFilled(int32_t table, int32_t column) {
    for (int32_t d = 0; d < kDestinationCount; ++d) {
        if (Destination(d).table != table) continue;
        for (const DestinationField* f : DescribedFields(d))
            if (f->column == column) return f->blankFill;
        return true;
    }
    return true;
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
}

}  // namespace

CDestinationWriter::CDestinationWriter(int32_t destination, const ImportDefaults& defaults)
    : destination_(destination), defaults_(defaults) {
    described_ = DescribedFields(destination);
    offered_ = OfferedFields(destination);
    for (const DestinationField* f : described_)
        if (f->isKey()) key_ = f;
    if (destination == kResourcesDestination) {
        typeColumn_ = 2;
        typeDefault_ = 3;
    } else if (destination == kPhisDestination) {
        typeColumn_ = 6;
    }
}

CDestinationWriter::~CDestinationWriter() { CloseDestination(); }

int32_t CDestinationWriter::OpenDestination() {
    nameIndexes_.clear();
    const DestinationTable& d = Destination(destination_);
    file_ = std::make_unique<File>(d.table, d.recordColumns, d.secondValue, d.kindValue);
    if (destination_ == kTasksDestination) file_->SetTPoolFileType(1);
    if (destination_ == kExternalProcessDestination) file_->SetTPoolFileType(3);
    if (destination_ == kResourcesDestination) SetTypeDefault(typeDefault_);
    if (!file_->Open()) {
        file_.reset();
        return 0;
    }
    for (const DestinationField* f : described_) {
        if (!(f->flags & kUnique) && f != key_) continue;
        if (!file_->IsIndexOpened(f->column) && !file_->OpenIndex(f->column)) {
            CloseDestination();
            return 0;
        }
    }
    return 1;
}

int32_t CDestinationWriter::CloseDestination() {
    nameIndexes_.clear();
    if (!file_) return 0;
    const int32_t closed = file_->IsOpened() ? file_->Close() : 1;
    file_.reset();
    return closed;
}

int32_t CDestinationWriter::IsOpened() { return file_ && file_->IsOpened() ? 1 : 0; }

void CDestinationWriter::SetTypeDefault(int32_t code) {
    typeDefault_ = code;
    if (file_ && destination_ == kResourcesDestination) {
        const char type = static_cast<char>(code);
        file_->SetResourceType(&type);
    }
}

std::vector<uint8_t> CDestinationWriter::DefaultValue(const DestinationField& f) const {
    if (f.column == typeColumn_) return IntegerColumnValue(typeDefault_);
    switch (f.kind) {
        case kDestDecimal:
        case kDestDuration: return FloatColumnValue(static_cast<float>(std::atof(f.defaultText)));
        case kDestHostUnitByte: return IntegerColumnValue(defaults_.hostUnitByte);
        case kDestHostValueB: return IntegerColumnValue(defaults_.hostValueB);
        case kDestHostValueA: return IntegerColumnValue(defaults_.hostValueA);
        default: return f.defaultNumber != 0 ? IntegerColumnValue(f.defaultNumber) : TextColumnValue(f.defaultText);
    }
}

int32_t CDestinationWriter::AppendWithDefaults() {
    if (!IsOpened() || !key_) return 0;
    // Never below the table's own next key: a row given up after a reference took the key behind
    // it must not hand that key out twice.
    nextKey_ = std::max(nextKey_, KeyAfterLast(*file_, key_->column));
    if (!file_->Append()) return 0;
    const std::vector<uint8_t> key = IntegerColumnValue(nextKey_);
    file_->SetFieldBytes(key_->column, key.data(), key.size());
    for (const DestinationField* f : described_) {
        if (f == key_) continue;
        const std::vector<uint8_t> value = DefaultValue(*f);
        if (f->kind == kDestText && f->defaultNumber == 0)
            file_->SetFieldAsString(f->column, reinterpret_cast<const char*>(value.data()), 0);
        else
            file_->SetFieldBytes(f->column, value.data(), value.size());
    }
    return 1;
}

// The records of the table in key order that the index has not seen yet are added to it: every
// record written since has a key above all earlier ones, so they are the last in key order and
// the positions already seen keep their records.
void CDestinationWriter::CatchUpNameIndex(NameIndex& index, int32_t nameColumn) {
    const DestinationTable& d = Destination(destination_);
    std::vector<ScopeCheck> scope;
    if (d.kindColumn >= 0) scope.push_back({d.kindColumn, d.kindValue});
    if (d.secondColumn >= 0) scope.push_back({d.secondColumn, d.secondValue});
    File& file = *file_;
    const int32_t previous = file.GetCurrIndex();
    if (file.OpenIndex(key_->column) && file.SetCurrIndex(key_->column)) {
        const int32_t count = file.RecordCount();
        // Back to the first record not yet seen, then forward through the new ones.
        int32_t position = count - 1;
        int32_t ok = count > index.seen ? file.LastRecord() : 0;
        while (ok && position > index.seen) {
            ok = file.PreviousRecord();
            --position;
        }
        for (; ok && position < count; ok = file.NextRecord(), ++position) {
            if (!ScopeMatches(file, scope)) continue;
            char* stored = file.GetFieldAsString(nameColumn);
            if (!stored) continue;
            index.names.emplace(stored, index.width);
            ReleaseTypedOutput(stored);
        }
        index.seen = std::max(index.seen, count);
    }
    file.SetCurrIndex(previous);
}

bool CDestinationWriter::IsDuplicate(const DestinationField& field, const std::string& text) {
    const std::vector<uint8_t> wanted = file_->CompareBytes(field.column, text.c_str(), field.blankFill ? 1 : 0);
    if (wanted.empty()) return false;
    NameIndex& index = nameIndexes_[field.column];
    index.width = wanted.size();
    CatchUpNameIndex(index, field.column);
    return index.names.count(std::string(wanted.begin(), wanted.end())) > 0;
}

MappedReads MappedReadTypes(const CImportSource& source, const std::vector<const DestinationField*>& offered,
                            const std::vector<MappingPair>& pairs) {
    MappedReads mapped;
    for (const MappingPair& p : pairs) {
        const DestinationField& field = *offered[static_cast<size_t>(p.offeredField)];
        const auto type = SourceReadType(source.Fields()[static_cast<size_t>(p.sourceField)].type, field.kind, source.SourceKind());
        if (!type) {
            mapped.misfit = &field;
            mapped.reads.clear();
            return mapped;
        }
        mapped.reads.push_back({p.sourceField, *type});
    }
    return mapped;
}

std::optional<int32_t> CDestinationWriter::LookupOrCreateReference(const DestinationField& field, const std::string& name) {
    const int32_t table = field.parameter;
    std::vector<ScopeCheck> scope;
    if (field.refKindColumn >= 0) scope.push_back({field.refKindColumn, field.refKindCode});
    if (table == kClassificationTable && field.refKindColumn == 3) scope.push_back({0, 2});
    // Units only: a function or an external entity of that name is not the unit asked for.
    if (table == kOrganisationTable && field.refKindColumn < 0) scope.push_back({kUnitKindColumn, 0});
    const bool fill = NameColumnFilled(table, field.refNameColumn);
    File referenced(table);
    if (!referenced.Open()) return std::nullopt;
    std::optional<int32_t> key = FindByName(referenced, field.refKeyColumn, field.refNameColumn, name, fill, scope);
    if (!key) {
        int32_t created = KeyAfterLast(referenced, field.refKeyColumn);
        const bool ownTable = table == Destination(destination_).table;
        if (ownTable) {
            // The record being written keeps the key reserved for it.
            created = std::max(created, nextKey_ + 1);
            nextKey_ = created;
        }
        if (referenced.Append()) {
            const std::vector<uint8_t> k = IntegerColumnValue(created);
            const std::vector<uint8_t> n = TextColumnValue(name);
            referenced.SetFieldBytes(field.refKeyColumn, k.data(), k.size());
            referenced.SetFieldAsString(field.refNameColumn, reinterpret_cast<const char*>(n.data()), fill ? 1 : 0);
            for (const ScopeCheck& s : scope) {
                const std::vector<uint8_t> code = IntegerColumnValue(s.code);
                referenced.SetFieldBytes(s.column, code.data(), code.size());
            }
            if (referenced.ConfirmAppend()) key = created;
        }
    }
    referenced.Close();
    return key;
}

int32_t CDestinationWriter::ConvertAndStore(const DestinationField& field, const SourceValue& value) {
    if (!IsOpened()) return 0;
    const std::string text = value.type == kSourceText || value.type == kSourceOther ? value.text() : ValueAsText(value);
    if ((field.flags & kUnique) && value.bytes && IsDuplicate(field, text)) return kDuplicate;
    if ((field.flags & kNotBlank) && value.isBlank()) return kBlankValue;
    std::vector<uint8_t> stored;
    if (field.kind == kDestReference) {
        const std::string name = WithoutTrailingBlanks(text);
        if (name.empty()) {
            stored = DefaultValue(field);
        } else {
            const std::optional<int32_t> key = LookupOrCreateReference(field, name);
            if (!key) return 0;
            stored = IntegerColumnValue(*key);
        }
        file_->SetFieldBytes(field.column, stored.data(), stored.size());
        return kConverted;
    }
    const ConvertedValue converted = ConvertForField(field, value);
    if (converted.result < 0) return converted.result;
    if (field.kind == kDestText)
        file_->SetFieldAsString(field.column, reinterpret_cast<const char*>(converted.bytes.data()), field.blankFill ? 1 : 0);
    else
        file_->SetFieldBytes(field.column, converted.bytes.data(), converted.bytes.size());
    if (converted.unitCode >= 0) {
        const std::vector<uint8_t> unit = IntegerColumnValue(converted.unitCode);
        file_->SetFieldBytes(field.column + 1, unit.data(), unit.size());
    }
    return converted.result;
}

int32_t CDestinationWriter::WriteRecords(CImportSource& source, const std::vector<MappingPair>& pairs,
                                         const std::function<int32_t(const std::string&)>& ask,
                                         const std::function<void(const std::string&)>& error) {
    if (!source.FirstRecord()) {
        if (auto text = source.TakeErrorText()) error(*text);
        CloseDestination();
        source.Close();
        return 0;
    }
    bool skipAll = false;
    bool cancelled = false;
    do {
        if (!AppendWithDefaults()) break;
        bool keep = true;
        for (const MappingPair& pair : pairs) {
            if (pair.offeredField < 0 || pair.offeredField >= static_cast<int32_t>(offered_.size())) continue;
            const DestinationField& field = *offered_[static_cast<size_t>(pair.offeredField)];
            SourceValue value;
            value.bytes = source.GetFieldValue(pair.sourceField);
            if (!value.bytes) {
                if (auto text = source.TakeErrorText()) {
                    error(*text);
                    keep = false;
                    break;
                }
                // The column keeps its default, unless it must not be blank.
                if (!(field.flags & kNotBlank)) continue;
            }
            value.type = source.Fields()[static_cast<size_t>(pair.sourceField)].type;
            const int32_t result = ConvertAndStore(field, value);
            if (result >= 0) continue;
            keep = false;
            if (!skipAll) {
                const char* why = result == kBlankValue  ? " value is blank. Skip record?"
                                  : result == kDuplicate ? " duplicated. Skip record?"
                                                         : " value out of range. Skip record?";
                const int32_t answer = ask("Field " + std::string(field.name) + " " + ValueAsText(value) + why);
                if (answer == kSkipYesToAll) skipAll = true;
                if (answer == kSkipCancel) cancelled = true;
            }
            break;
        }
        if (cancelled) break;
        if (keep && file_->ConfirmAppend()) {
            ++nextKey_;
            ++written_;
        }
    } while (source.NextRecord());
    source.TakeErrorText();  // the end of the rows
    CloseDestination();
    source.Close();
    return 1;
}
