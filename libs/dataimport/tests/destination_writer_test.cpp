// Writing imported rows into the organisation: duplicates asked about and skipped, references
// created with the keys they must have, units, functions and media told apart from records of
// other kinds in their shared tables, and decisions with their choices from "Choices" rows.
#include "libs/dataimport/destination_writer.h"

#include "libs/dataimport/dataimport.h"
#include "libs/dataimport/text_source.h"
#include "libs/tests/host_window_fixture.h"
#include "libs/typedvalues/typedvalues.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class DestinationWriterTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        SETCOMMWIN(host_);
        SetCommWndIngestor(host_);
    }

    // A comma-separated source with a header row (and no qualifier unless given).
    CTextSource& Csv(const std::string& content, uint8_t qualifier = kNoQualifier) {
        const std::string path = orgFile("import.csv");
        std::ofstream(path, std::ios::binary) << content;
        source_ = std::make_unique<CTextSource>();
        source_->organisationCodePage = [] { return 1252; };
        source_->SetFile(orgFolder(), "import.csv");
        source_->SetDelimiterKind(1);
        source_->SetQualifier(qualifier);
        source_->SetHeaderRow(true);
        EXPECT_EQ(source_->OpenChosenFile(), 1);
        return *source_;
    }

    // Imports the source into the destination with the pairs (source field, offered field).
    int32_t Import(int32_t destination, const std::vector<MappingPair>& pairs, std::vector<int32_t> answers = {}) {
        CDestinationWriter writer(destination, ImportDefaults{});
        EXPECT_EQ(writer.OpenDestination(), 1);
        return writer.WriteRecords(
            *source_, pairs,
            [&](const std::string& text) {
                questions_.push_back(text);
                const int32_t a = answers.empty() ? kSkipYes : answers.front();
                if (!answers.empty()) answers.erase(answers.begin());
                return a;
            },
            [&](const std::string& text) { errors_.push_back(text); });
    }

    // Every record of a table as (key, column text or number) through the record access.
    struct Row {
        int32_t key;
        std::string name;
        std::vector<uint8_t> column;
    };
    static std::vector<Row> Rows(int32_t table, int32_t keyColumn, int32_t nameColumn, int32_t otherColumn = -1,
                                 size_t otherWidth = 4) {
        std::vector<Row> rows;
        File file(table);
        if (!file.Open()) return rows;
        file.OpenIndex(keyColumn);
        file.SetCurrIndex(keyColumn);
        for (int32_t ok = file.FirstRecord(); ok; ok = file.NextRecord()) {
            Row r;
            char* key = file.GetFieldAsString(keyColumn);
            r.key = key ? bytes::load_i32(key, 0) : -1;
            ReleaseTypedOutput(key);
            char* name = file.GetFieldAsString(nameColumn);
            r.name = name ? name : "";
            while (!r.name.empty() && r.name.back() == ' ') r.name.pop_back();
            ReleaseTypedOutput(name);
            if (otherColumn >= 0) {
                char* other = file.GetFieldAsString(otherColumn);
                if (other) r.column.assign(other, other + otherWidth);
                ReleaseTypedOutput(other);
            }
            rows.push_back(r);
        }
        file.Close();
        return rows;
    }
    static const Row* Named(const std::vector<Row>& rows, const std::string& name) {
        for (const Row& r : rows)
            if (r.name == name) return &r;
        return nullptr;
    }
    static int32_t LastKey(int32_t table, int32_t keyColumn) {
        const auto rows = Rows(table, keyColumn, keyColumn);
        return rows.empty() ? 0 : rows.back().key;
    }

    std::unique_ptr<CTextSource> source_;
    std::vector<std::string> questions_;
    std::vector<std::string> errors_;
};

TEST_F(DestinationWriterTest, DuplicateLocationsAreAskedAboutAndYesToAllSkipsTheRest) {
    const int32_t before = LastKey(30, 0);
    Csv("Name,City\nDepot,Ulm\nStore,Bonn\nDepot,Kiel\nDepot,Jena\nYard,Linz\n");
    EXPECT_EQ(Import(1, {{0, 0}, {1, 2}}, {kSkipYesToAll}), 1);
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Name Depot duplicated. Skip record?"}));
    const auto rows = Rows(30, 0, 1);
    std::vector<std::string> names;
    for (const Row& r : rows)
        if (r.key > before) names.push_back(r.name + "@" + std::to_string(r.key - before));
    EXPECT_EQ(names, (std::vector<std::string>{"Depot@1", "Store@2", "Yard@3"}));
}

// An empty field of a row is an empty value, not a missing one: a name that must not be blank is
// asked about, and the row is not written without it.
TEST_F(DestinationWriterTest, EmptyNameInARowIsAskedAboutAsBlank) {
    const int32_t before = LastKey(30, 0);
    Csv("Name,City\nDepot,Ulm\n,Bonn\nYard,Linz\n");
    EXPECT_EQ(Import(1, {{0, 0}, {1, 2}}, {kSkipYes}), 1);
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Name  value is blank. Skip record?"}));
    std::vector<std::string> names;
    for (const Row& r : Rows(30, 0, 1))
        if (r.key > before) names.push_back(r.name + "@" + std::to_string(r.key - before));
    EXPECT_EQ(names, (std::vector<std::string>{"Depot@1", "Yard@2"}));
}

// Quoted, an empty field has no value at all; a name that must not be blank is asked about all the
// same, while another column without a value keeps its default.
TEST_F(DestinationWriterTest, MissingNameInAQuotedRowIsAskedAboutAsBlank) {
    const int32_t before = LastKey(30, 0);
    Csv("Name,City\n\"Depot\",\"Ulm\"\n,\"Bonn\"\n\"Yard\",\n", '"');
    EXPECT_EQ(Import(1, {{0, 0}, {1, 2}}, {kSkipYes}), 1);
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Name  value is blank. Skip record?"}));
    std::vector<std::string> names;
    for (const Row& r : Rows(30, 0, 1))
        if (r.key > before) names.push_back(r.name + "@" + std::to_string(r.key - before));
    EXPECT_EQ(names, (std::vector<std::string>{"Depot@1", "Yard@2"}));
}

TEST_F(DestinationWriterTest, CancelInTheSkipQuestionEndsTheImportKeepingWrittenRows) {
    Csv("Name\nDepot\nDepot\nYard\n");
    EXPECT_EQ(Import(1, {{0, 0}}, {kSkipCancel}), 1);
    EXPECT_EQ(questions_.size(), 1u);
    const auto rows = Rows(30, 0, 1);
    EXPECT_NE(Named(rows, "Depot"), nullptr);
    EXPECT_EQ(Named(rows, "Yard"), nullptr);
}

// External processes share the tasks' table and are told apart by their kind: a second external
// process of a name is a duplicate, as a second task is.
TEST_F(DestinationWriterTest, DuplicateExternalProcessesAreAskedAboutLikeTasks) {
    for (const int32_t destination : {5, 6}) {
        SCOPED_TRACE(destination);
        questions_.clear();
        Csv("Name\nCheck " + std::to_string(destination) + "\nCheck " + std::to_string(destination) + "\n");
        EXPECT_EQ(Import(destination, {{0, 0}}, {kSkipYesToAll}), 1);
        EXPECT_EQ(questions_.size(), 1u);
        int named = 0;
        for (const Row& r : Rows(10, 0, 2))
            named += r.name == "Check " + std::to_string(destination) ? 1 : 0;
        EXPECT_EQ(named, 1);
    }
}

TEST_F(DestinationWriterTest, TaskNamingAnUnknownUnitCreatesItWithTheNextUnitKey) {
    const int32_t lastUnit = LastKey(2, 0);
    Csv("Name,Unit,Time\nCheck order,Logistics,2.5h\nShip,Logistics,h\n");
    // Offered fields of the tasks: 0 "Name", 1 "Organization Unit", 4 "Elapsed Duration".
    EXPECT_EQ(Import(5, {{0, 0}, {1, 1}, {2, 4}}, {kSkipYes}), 1);
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Elapsed Duration h value out of range. Skip record?"}));
    const auto units = Rows(2, 0, 1);
    const Row* unit = Named(units, "Logistics");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->key, lastUnit + 1);
    const auto tasks = Rows(10, 0, 2, 3);
    const Row* task = Named(tasks, "Check order");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(bytes::load_i32(task->column.data(), 0), lastUnit + 1);
    EXPECT_EQ(Named(tasks, "Ship"), nullptr);
}

TEST_F(DestinationWriterTest, TaskDurationsListsAndClassificationsLandWhereTheTaskRecordHoldsThem) {
    Csv("Name,Working,Added,Quality,Class\nPack,3d,No Value Added,Not Quality Control,Fragile\n");
    // Offered fields of the tasks: 0 "Name", 6 "Working Duration", 7 "Value-Added", 8 "Quality
    // Control", 10 "Classification 4".
    EXPECT_EQ(Import(5, {{0, 0}, {1, 6}, {2, 7}, {3, 8}, {4, 10}}), 1);
    EXPECT_TRUE(questions_.empty());
    // The 384-byte task record: name at 5, working duration at 271 with its unit at 275, value
    // added, quality control, workflow and the two classifications at 289, 293, 297, 301, 305.
    RepoReply reply = call(311, 10, 0);
    if (reply.status == 1) {
        call(103, 10, 0);
        reply = call(311, 10, 0);
    }
    if (reply.status == 17) {
        call(102, 10, 0);
        reply = call(311, 10, 0);
    }
    ASSERT_EQ(reply.status, 0);
    const auto* index = static_cast<const uint8_t*>(GlobalLock(reply.block));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    const uint8_t* pack = nullptr;
    for (int32_t i = 0; i < reply.count; ++i) {
        const uint8_t* r = records + static_cast<size_t>(bytes::load_i32(index, static_cast<size_t>(i) * 4)) * 384;
        if (bytes::load_trimmed(r, 5, 236) == "Pack") pack = r;
    }
    ASSERT_NE(pack, nullptr);
    EXPECT_FLOAT_EQ(bytes::load_f32(pack, 271), 3.0f);
    EXPECT_EQ(pack[275], 1);                        // days
    EXPECT_EQ(pack[288], 1);                        // a new task, as the task sheet makes one
    // The three lists count through one list of eight texts from "Real Value Added" on.
    EXPECT_EQ(bytes::load_i32(pack, 289), 3);       // "No Value Added"
    EXPECT_EQ(bytes::load_i32(pack, 293), 5);       // "Not Quality Control"
    EXPECT_EQ(bytes::load_i32(pack, 297), 0);       // workflow not mapped
    const auto classes = Rows(6, 1, 2);
    const Row* fragile = Named(classes, "Fragile");
    ASSERT_NE(fragile, nullptr);
    EXPECT_EQ(bytes::load_i32(pack, 301), fragile->key);
    EXPECT_EQ(bytes::load_i32(pack, 305), 0);
    GlobalUnlock(reply.records);
    GlobalUnlock(reply.block);
}

TEST_F(DestinationWriterTest, UnitNamingAnUnknownHeadUnitKeepsItsKeyAndTheHeadTakesTheNext) {
    const int32_t last = LastKey(2, 0);
    Csv("Name,Head\nPacking,Operations\nOperations,\nLoading,Operations\n");
    EXPECT_EQ(Import(0, {{0, 0}, {1, 1}}, {kSkipYes}), 1);
    // The head unit made for the first row is the unit the second row names: a duplicate.
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Name Operations duplicated. Skip record?"}));
    const auto units = Rows(2, 0, 1, 2);
    const Row* packing = Named(units, "Packing");
    const Row* operations = Named(units, "Operations");
    const Row* loading = Named(units, "Loading");
    ASSERT_TRUE(packing && operations && loading);
    EXPECT_EQ(packing->key, last + 1);
    EXPECT_EQ(operations->key, last + 2);
    EXPECT_EQ(loading->key, last + 3);
    EXPECT_EQ(bytes::load_i32(packing->column.data(), 0), last + 2);
    EXPECT_EQ(bytes::load_i32(loading->column.data(), 0), last + 2);
}

TEST_F(DestinationWriterTest, FunctionMayShareItsNameWithAUnitButNotWithAnotherFunction) {
    Csv("Name\nReview\n");
    Import(0, {{0, 0}});
    Csv("Name\nReview\nReview\n");
    Import(11, {{0, 0}});
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Function Name Review duplicated. Skip record?"}));
    std::vector<int> kinds;  // the kind byte at offset 56: 0 a unit, 2 a function
    for (const Row& r : Rows(2, 0, 1, 6, 1))
        if (r.name == "Review") kinds.push_back(r.column[0]);
    EXPECT_EQ(kinds, (std::vector<int>{0, 2}));
}

TEST_F(DestinationWriterTest, MediumMayShareItsNameWithADelayReasonButNotWithAnotherMedium) {
    Csv("Name\nPost\n");
    Import(3, {{0, 0}});
    Csv("Name\nPost\nPost\n");
    Import(2, {{0, 0}});
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Name Post duplicated. Skip record?"}));
}

// The duplicate check keeps the names it has seen: it compares the stored bytes as the record
// access does (letters of another case differ, trailing blanks of a filled name do not), finds
// names stored before the import and names written by it, and forgets nothing between imports.
TEST_F(DestinationWriterTest, DuplicateCheckComparesStoredNamesByteForByte) {
    Csv("Name\nDock\n");
    Import(1, {{0, 0}});
    ASSERT_TRUE(questions_.empty());
    Csv("Name,City\nDock,Ulm\ndock,Bonn\nDOCK,Kiel\nShed,Linz\nShed  ,Jena\ndock,Gera\n");
    EXPECT_EQ(Import(1, {{0, 0}, {1, 2}}, {kSkipYes, kSkipYes, kSkipYes}), 1);
    EXPECT_EQ(questions_, (std::vector<std::string>{"Field Name Dock duplicated. Skip record?",
                                                    "Field Name Shed   duplicated. Skip record?",
                                                    "Field Name dock duplicated. Skip record?"}));
    std::vector<std::string> docks;
    for (const Row& r : Rows(30, 0, 1))
        if (r.name == "Dock" || r.name == "dock" || r.name == "DOCK" || r.name == "Shed") docks.push_back(r.name);
    EXPECT_EQ(docks, (std::vector<std::string>{"Dock", "dock", "DOCK", "Shed"}));
}

// A number laid out little-endian over `width` bytes.
std::vector<uint8_t> NumberOfWidth(uint32_t value, size_t width) {
    std::vector<uint8_t> out(width, 0);
    for (size_t i = 0; i < width && i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

std::vector<uint8_t> FloatBytes(float value) {
    std::vector<uint8_t> out(4);
    bytes::store_f32(out.data(), 0, value);
    return out;
}

// Every one of the 20 destinations, one row with every offered field mapped: the row is written,
// and each column read back at its full width holds the value at that width (the code of a two-value
// list in a four-byte column is that number, the rest zero), the text, the key of the record referred
// to, or the duration with its unit in the column behind it. "Choices" (destination 10) takes its own
// path, which adds whole records: its "Type" gives the outcome, 2 for a choice of "Multiple".
TEST_F(DestinationWriterTest, EveryOfferedFieldOfEveryDestinationIsWrittenAtItsColumnsWidth) {
    std::vector<std::string> undescribed;  // columns the repository's description of the table lacks
    for (int32_t d = 0; d < kDestinationCount; ++d) {
        const bool choices = d == 10;
        const DestinationTable& destination = Destination(d);
        SCOPED_TRACE(destination.name);
        const std::vector<const DestinationField*> offered = OfferedFields(d);
        std::string header, row;
        std::vector<int32_t> readAs;
        std::vector<MappingPair> pairs;
        std::string named;  // a text column's value that finds the record again
        int32_t namedColumn = -1;
        for (size_t i = 0; i < offered.size(); ++i) {
            const DestinationField& f = *offered[i];
            std::string value = "Z" + std::to_string(d) + "x" + std::to_string(i);
            int32_t type = kSourceText;
            switch (f.kind) {
                case kDestInteger: value = "3", type = kSourceInteger; break;
                case kDestDecimal: value = "2.5", type = kSourceDecimal; break;
                case kDestDuration: value = "2h"; break;
                case kDestDecisionType: value = "Binary"; break;
                case kDestTwoValueList:
                case kDestListOf8:
                case kDestListOf11: value = ChoiceText(f.parameter + 1); break;
                default: break;
            }
            if (choices && f.role == kRoleType) value = "Multiple";
            if (f.kind == kDestText && !(choices && f.role == kRoleType) && namedColumn < 0) named = value, namedColumn = choices ? 1 : f.column;
            header += (i ? "," : "") + std::string("F") + std::to_string(i);
            row += (i ? "," : "") + value;
            readAs.push_back(type);
            pairs.push_back({static_cast<int32_t>(i), static_cast<int32_t>(i)});
        }
        ASSERT_GE(namedColumn, 0);
        CTextSource& source = Csv(header + "\n" + row + "\n");
        for (size_t i = 0; i < readAs.size(); ++i) source.ReadFieldAs(static_cast<int32_t>(i), readAs[i]);
        questions_.clear();
        if (choices) {
            ASSERT_EQ(WriteChoices(source, pairs), 1);
        } else {
            CDestinationWriter writer(d, ImportDefaults{});
            ASSERT_EQ(writer.OpenDestination(), 1);
            EXPECT_EQ(writer.WriteRecords(source, pairs, [&](const std::string& q) { questions_.push_back(q); return kSkipYes; },
                                          [&](const std::string& e) { errors_.push_back(e); }),
                      1);
            EXPECT_TRUE(questions_.empty()) << questions_.front();
            EXPECT_EQ(writer.RecordsWritten(), 1);
        }

        File file(destination.table, destination.recordColumns, destination.secondValue, destination.kindValue);
        ASSERT_EQ(file.Open(), 1);
        auto isNamed = [&] { return file.CompareFieldAsString(namedColumn, named.c_str(), 0) || file.CompareFieldAsString(namedColumn, named.c_str(), 1); };
        int32_t ok = file.FirstRecord();
        while (ok && !isNamed()) ok = file.NextRecord();
        ASSERT_TRUE(ok) << named;
        auto column = [&](int32_t c) {
            static const char kNothing[kColumnValueBytes] = {};  // raw columns read their width of it
            const size_t width = file.CompareBytes(c, kNothing, 0).size();
            char* stored = file.GetFieldAsString(c);
            std::vector<uint8_t> out;
            if (stored) out.assign(stored, stored + width);
            ReleaseTypedOutput(stored);
            return out;
        };
        // A choice's record (78 bytes) keeps its name in column 1 (byte 4), its decision's key in 2
        // (byte 40), the percentage in 3 (byte 45) and the outcome in 4 (byte 49).
        auto columnOf = [&](const DestinationField& f) {
            if (!choices) return f.column;
            switch (f.role) {
                case kRoleChoiceName: return 1;
                case kRoleDecisionName: return 2;
                case kRolePercent: return 3;
                default: return 4;
            }
        };
        for (size_t i = 0; i < offered.size(); ++i) {
            const DestinationField& f = *offered[i];
            SCOPED_TRACE(f.name);
            const std::vector<uint8_t> stored = column(columnOf(f));
            if (stored.empty()) {
                undescribed.push_back(std::string(destination.name) + " " + f.name);
                continue;
            }
            if (choices && f.role == kRoleType) {
                EXPECT_EQ(stored, std::vector<uint8_t>{2});
                continue;
            }
            switch (f.kind) {
                case kDestText: {
                    // Cut to the column (an abbreviation holds three characters).
                    const std::string text = ("Z" + std::to_string(d) + "x" + std::to_string(i)).substr(0, stored.size() - 1);
                    EXPECT_EQ(std::string(stored.begin(), stored.begin() + static_cast<long>(text.size())), text);
                    break;
                }
                case kDestInteger: EXPECT_EQ(stored, NumberOfWidth(3, stored.size())); break;
                case kDestDecimal: EXPECT_EQ(stored, FloatBytes(2.5f)); break;
                case kDestDuration:
                    EXPECT_EQ(stored, FloatBytes(2.0f));
                    EXPECT_EQ(column(f.column + 1), NumberOfWidth(2, column(f.column + 1).size())) << "hours";
                    break;
                case kDestDecisionType: EXPECT_EQ(stored, NumberOfWidth(2, stored.size())); break;
                case kDestTwoValueList:
                case kDestListOf11: EXPECT_EQ(stored, NumberOfWidth(1, stored.size())); break;
                case kDestListOf8: EXPECT_EQ(stored, NumberOfWidth(2, stored.size())); break;
                case kDestReference:
                    ASSERT_EQ(stored.size(), 4u);
                    EXPECT_GT(bytes::load_i32(stored.data(), 0), 0);
                    break;
                default: ADD_FAILURE() << "a kind that is not offered";
            }
        }
        file.Close();
    }
    // The organisation's description of the chart of accounts holds its key, code and name only.
    EXPECT_EQ(undescribed, (std::vector<std::string>{"Chart of Accounts Cash", "Chart of Accounts Type"}));
}

// The application record (369 bytes): "Inheritance", "Visibility", "Foregroud", "No automatic close"
// and "X Window App." are the four-byte columns at 291, 295, 299, 303 and 307.
TEST_F(DestinationWriterTest, AnApplicationsFlagsFillTheirFourByteColumns) {
    Csv("Path,Inheritance,Visibility,Foreground,Close,XWindow,Application\n"
        "/opt/tools/run,Yes,Invisible,yes,Yes,yes,Runner\n");
    // Offered fields of the applications: 0 "Path Description", 4 "Inheritance", 5 "Visibility",
    // 6 "Foregroud", 7 "No automatic close", 8 "X Window App.", 9 "Application".
    EXPECT_EQ(Import(19, {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {6, 9}}), 1);
    EXPECT_TRUE(questions_.empty());
    RepoReply reply = call(311, 44, 0);
    if (reply.status == 1) {
        call(103, 44, 0);
        reply = call(311, 44, 0);
    }
    if (reply.status == 17) {
        call(102, 44, 0);
        reply = call(311, 44, 0);
    }
    ASSERT_EQ(reply.status, 0);
    const auto* index = static_cast<const uint8_t*>(GlobalLock(reply.block));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    const uint8_t* application = nullptr;
    for (int32_t i = 0; i < reply.count; ++i) {
        const uint8_t* r = records + static_cast<size_t>(bytes::load_i32(index, static_cast<size_t>(i) * 4)) * 369;
        if (bytes::load_trimmed(r, 4, 256) == "/opt/tools/run") application = r;
    }
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(application + 291, application + 311),
              (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    GlobalUnlock(reply.records);
    GlobalUnlock(reply.block);
}

TEST_F(DestinationWriterTest, BinaryChoiceCreatesATwoWayDecisionWithBothOutcomes) {
    Csv("Answer,Pad,Type,Decision,Choice,Percent\nYes,x,Binary,Approve,Accept,60\nx,x,Multiple,Route,Left,30\n"
        "x,x,Mult,Route,Right,70\nx,x,Multiple,Route,Left,35\n");
    // Offered fields of the choices: 0 "Choice Name", 1 "Decision Name", 2 "Percent", 3 "Type".
    EXPECT_EQ(WriteChoices(*source_, {{4, 0}, {3, 1}, {5, 2}, {2, 3}}), 1);
    struct Choice {
        std::string name;
        int32_t decision;
        float percent;
        int outcome;
    };
    auto decisions = call(311, 39, 0);
    ASSERT_EQ(decisions.status, 0);
    std::map<std::string, std::pair<int32_t, int>> decisionOf;
    {
        const auto* records = static_cast<const uint8_t*>(GlobalLock(decisions.records));
        for (int32_t i = 0; i < decisions.count; ++i) {
            const uint8_t* d = records + static_cast<size_t>(i) * 56;
            decisionOf[bytes::load_trimmed(d, 4, 36)] = {bytes::load_i32(d, 0), d[48]};
        }
        GlobalUnlock(decisions.records);
    }
    ASSERT_EQ(decisionOf.count("Approve"), 1u);
    ASSERT_EQ(decisionOf.count("Route"), 1u);
    EXPECT_EQ(decisionOf["Approve"].second, 2);
    EXPECT_EQ(decisionOf["Route"].second, 0);
    auto choices = call(311, 47, 0);
    ASSERT_EQ(choices.status, 0);
    std::vector<std::string> seen;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(choices.records));
    for (int32_t i = 0; i < choices.count; ++i) {
        const uint8_t* c = records + static_cast<size_t>(i) * 78;
        const int32_t decision = bytes::load_i32(c, 40);
        const std::string owner = decision == decisionOf["Approve"].first ? "Approve" : decision == decisionOf["Route"].first ? "Route" : "?";
        char line[120];
        std::snprintf(line, sizeof line, "%s:%s:%g:%d", owner.c_str(), bytes::load_trimmed(c, 4, 36).c_str(),
                      bytes::load_f32(c, 45), c[49]);
        seen.push_back(line);
    }
    GlobalUnlock(choices.records);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Approve:Accept:60:1", "Approve:No:0:0", "Route:Left:35:2", "Route:Right:70:2"}));
}

}  // namespace
