// Writing the rows of an import source into one destination table: a record per row with the
// defaults of every column, each mapped value converted and checked, references resolved by name
// (and created when missing), and the question whether to skip a row that breaks a rule.
#pragma once

#include "libs/dataimport/destinations.h"
#include "libs/dataimport/field_conversions.h"
#include "libs/dataimport/import_source.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class File;

// The values the settings block gives the host kinds of columns.
struct ImportDefaults {
    int32_t hostValueA = 0;
    int32_t hostValueB = 0;
    uint8_t hostUnitByte = 0;
};

// One pair of the mapping: a source field and the position of a destination field among the
// offered fields.
struct MappingPair {
    int32_t sourceField = -1;
    int32_t offeredField = -1;
};

// The mapping step's type rules over its pairs: the internal type each paired source field is read
// as (source field, type), or the first destination field whose type its source field does not fit.
struct MappedReads {
    const DestinationField* misfit = nullptr;
    std::vector<std::pair<int32_t, int32_t>> reads;
};
MappedReads MappedReadTypes(const CImportSource& source, const std::vector<const DestinationField*>& offered,
                            const std::vector<MappingPair>& pairs);

// Answers of the skip-record question.
enum SkipAnswer : int32_t { kSkipYes = 104, kSkipYesToAll = 105, kSkipCancel = 2 };

class CDestinationWriter {
public:
    CDestinationWriter(int32_t destination, const ImportDefaults& defaults);
    virtual ~CDestinationWriter();
    CDestinationWriter(const CDestinationWriter&) = delete;
    CDestinationWriter& operator=(const CDestinationWriter&) = delete;

    // 1 when the table opened and the index of every unique column is open.
    virtual int32_t OpenDestination();
    virtual int32_t CloseDestination();
    virtual int32_t IsOpened();

    int32_t DestinationNumber() const { return destination_; }
    const std::vector<const DestinationField*>& Offered() const { return offered_; }
    // The resource type (Resources) or phi type (Phis) chosen in the dialog: the default of its
    // column, and for resources the type the record access gives new records.
    void SetTypeDefault(int32_t code);

    // Starts a record with the next key and every column's default; 1 on success.
    int32_t AppendWithDefaults();
    // Converts, checks and stores one value; the conversion result.
    int32_t ConvertAndStore(const DestinationField& field, const SourceValue& value);
    // The key of the record the field refers to by `name`, created when there is none.
    std::optional<int32_t> LookupOrCreateReference(const DestinationField& field, const std::string& name);
    // Writes one record per source row; 1 when the source could be positioned on its first row.
    // `ask` shows the skip question and answers kSkipYes, kSkipYesToAll or kSkipCancel; `error`
    // shows an error box.
    int32_t WriteRecords(CImportSource& source, const std::vector<MappingPair>& pairs,
                         const std::function<int32_t(const std::string&)>& ask,
                         const std::function<void(const std::string&)>& error);

    int32_t NextKey() const { return nextKey_; }
    int32_t RecordsWritten() const { return written_; }

private:
    std::vector<uint8_t> DefaultValue(const DestinationField& field) const;
    // The stored names of the destination's records within its scope, for one unique column:
    // gathered once and extended by the records added since, so that the duplicate check of a row
    // does not walk the table.
    struct NameIndex {
        std::unordered_set<std::string> names;  // each the column's full width of stored bytes
        size_t width = 0;
        int32_t seen = 0;  // records in key order already gathered
    };
    void CatchUpNameIndex(NameIndex& index, int32_t nameColumn);
    bool IsDuplicate(const DestinationField& field, const std::string& text);

    int32_t destination_;
    ImportDefaults defaults_;
    std::unique_ptr<File> file_;
    std::vector<const DestinationField*> described_;
    std::vector<const DestinationField*> offered_;
    const DestinationField* key_ = nullptr;
    int32_t nextKey_ = -1;
    int32_t typeColumn_ = -1;
    int32_t typeDefault_ = 0;
    int32_t written_ = 0;
    std::map<int32_t, NameIndex> nameIndexes_;  // by name column; for the open destination only
};

// The rows of the source into the "Choices" destination: decisions created or found by name and
// their choices added or updated. Closes the source at the end.
int32_t WriteChoices(CImportSource& source, const std::vector<MappingPair>& pairs);
