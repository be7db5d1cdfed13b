// The round trip: the export's fixture in each release (file A) imported into a new organisation,
// opened in the main program and exported again in the same release (file B); A and B agree
// statement by statement, layout lines (XPOS, YPOS, bends, WINDOW) and the banner aside, and the one
// condition that names no member of any structure.
#include "libs/wfexport/tests/export_test_support.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/tests/dialog_drivers.h"
#include "libs/wfimport/tests/kvl_built_topology.h"
#include "libs/objectfields/objectfields.h"
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/dialog.h"
#include "app/documents/organisation_files.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/toolbox.h"
#include "platform/win32/cursor.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/process/process_structures.h"
#include "app/testing/field_tree_driver.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/tree_display.h"
#include "app/repository/default_records.h"
#include "app/repository/process_name_dialog.h"
#include "app/repository/process_windows.h"
#include "app/frame/main_frame.h"
#include "app/frame/window_classes.h"
#include "app/base/frame_state.h"
#include "shared/hostclient/host_client.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Name -> number of the process list (table 45) of an organisation file.
std::map<std::string, int32_t> ProcessList(const std::string& org) {
    std::map<std::string, int32_t> list;
    for (int32_t i = 0; i < bytes::load_i32(org.data(), 8); ++i) {
        const char* e = org.data() + 36 + 20 * i;
        if (bytes::load_i32(e, 0) != 45) continue;
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r) {
            const char* record = org.data() + bytes::load_i32(e, 16) + bytes::load_i32(e, 4) * r;
            std::string name = bytes::load_text(record, 141, 235);
            name.erase(name.find_last_not_of(' ') + 1);
            list[name] = bytes::load_i32(record, 0);
        }
    }
    return list;
}

// The statements that must survive: from the code-page line on, without layout lines (a process's
// valid-from line is compared without its day: see ExpectSameStatements).
std::vector<std::string> Statements(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    bool started = false;
    for (const std::string& l : lines) {
        started = started || l.rfind("CODEPAGE", 0) == 0;
        if (!started) continue;
        if (l.find("XPOS") != std::string::npos || l.find("YPOS") != std::string::npos ||
            l.find("WINDOW") != std::string::npos)
            continue;
        kept.push_back(l);
    }
    return kept;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// One container's tables: id -> record size and records.
std::map<int32_t, std::pair<int32_t, std::vector<std::string>>> Tables(const std::string& file) {
    std::map<int32_t, std::pair<int32_t, std::vector<std::string>>> tables;
    if (file.size() < 36 || file.compare(0, 3, "V32") != 0) return tables;
    for (int32_t i = 0; i < bytes::load_i32(file.data(), 8); ++i) {
        const char* e = file.data() + 36 + 20 * i;
        auto& t = tables[bytes::load_i32(e, 0)];
        t.first = bytes::load_i32(e, 4);
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r)
            t.second.push_back(file.substr(static_cast<size_t>(bytes::load_i32(e, 16) + t.first * r), static_cast<size_t>(t.first)));
    }
    return tables;
}

std::string Hex(const std::string& bytes, size_t at, size_t count) {
    std::string out;
    char two[4];
    for (size_t i = at; i < at + count && i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
        out += two;
    }
    return out;
}

// Where the record of `first` and `second` differ: "offset: first | second" runs of differing bytes.
std::string ByteDifferences(const std::string& first, const std::string& second) {
    std::string out;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        if (first[i] == second[i]) continue;
        size_t end = i;
        while (end < first.size() && end < second.size() && first[end] != second[end] && end - i < 16) ++end;
        out += " @" + std::to_string(i) + ": " + Hex(first, i, end - i) + " | " + Hex(second, i, end - i);
        i = end;
    }
    return out;
}

// The two organisations compared record by record, byte by byte, over every table of the
// organisation file and of every process file (names, kinds, durations, conditions, structures,
// staff, topology and settings all live in these records); each difference as one line
// "file table N record R ...".
std::vector<std::string> OrganisationDifferences(const fs::path& first, const fs::path& second) {
    std::vector<std::string> differences;
    std::map<std::string, std::pair<std::string, std::string>> files;
    for (const fs::path& folder : {first, second})
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The main program's work files of the open process (its layout hand-off carries a
            // window handle) are no part of the organisation.
            if (name.rfind("CS", 0) == 0) continue;
            std::string stem = name;
            // The organisation file carries the organisation's own name.
            if (entry.path().extension() == ".org") stem = "(organisation).org";
            auto& pair = files[stem];
            (folder == first ? pair.first : pair.second) = Whole(entry.path());
        }
    for (const auto& [name, pair] : files) {
        auto a = Tables(pair.first);
        auto b = Tables(pair.second);
        for (auto* tables : {&a, &b}) {
            // Start condition 0 (no START clause) and 2 (WHEN ALL CONNECTORS TRUE) both mean all
            // connectors to the main program and the export, which writes the clause for both.
            if (auto t = tables->find(15); t != tables->end() && name != "(organisation).org")
                for (std::string& r : t->second.second)
                    if (r.size() > 567 && r[567] == 0) r[567] = 2;
        }
        if (a.empty() && b.empty()) {
            if (pair.first != pair.second)
                differences.push_back(name + " differs: " + std::to_string(pair.first.size()) + " | " +
                                      std::to_string(pair.second.size()) + " bytes" + ByteDifferences(pair.first, pair.second));
            continue;
        }
        std::map<int32_t, int> ids;
        for (const auto& t : a) ids[t.first] = 1;
        for (const auto& t : b) ids[t.first] = 1;
        for (const auto& [id, unused] : ids) {
            const auto at = a.find(id);
            const auto bt = b.find(id);
            const std::vector<std::string> none;
            const auto& ra = at == a.end() ? none : at->second.second;
            const auto& rb = bt == b.end() ? none : bt->second.second;
            const std::string where = name + " table " + std::to_string(id);
            if (ra.size() != rb.size())
                differences.push_back(where + ": " + std::to_string(ra.size()) + " | " + std::to_string(rb.size()) + " records");
            for (size_t r = 0; r < ra.size() && r < rb.size(); ++r)
                if (ra[r] != rb[r]) differences.push_back(where + " record " + std::to_string(r) + ByteDifferences(ra[r], rb[r]));
        }
    }
    return differences;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// The lines of the text in sorted order, each ended by a line feed.
std::string SortedLines(const std::string& text) {
    std::set<std::string> lines;
    for (const std::string& l : Lines(text))
        if (!l.empty()) lines.insert(l);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// What an organisation says of its objects, by name (ids resolved to names, so that two
// organisations numbering their records differently can be compared): processes, their activities
// and connectors with durations and levels, the rows of their conditions, structures and members with
// types and lengths, programs and platforms, persons with levels, units, roles, authorisations and
// password bytes, roles, units, levels, queue
// managers and nodes, domains, groups and systems with their parents and settings bytes, servers with
// their system and settings bytes.
std::set<std::string> OrganisationFacts(const fs::path& folder) {
    std::set<std::string> facts;
    std::string orgFile;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".org") orgFile = Whole(entry.path());
    }
    auto org = Tables(orgFile);
    const auto records = [&](int32_t table) { return org[table].second; };
    const auto nameOf = [&](int32_t table, size_t idAt, size_t nameAt, int32_t id) {
        for (const std::string& r : records(table))
            if (bytes::load_i32(r.data(), idAt) == id) return Trimmed(r.c_str() + nameAt);
        return id == 0 ? std::string() : "#" + std::to_string(id);
    };
    for (const std::string& r : records(58))
        facts.insert("field " + Trimmed(r.c_str() + 4) + " type " + std::to_string(r[40]) + " length " +
                     std::to_string(bytes::load_i32(r.data(), 113)));
    for (const std::string& r : records(59))
        facts.insert("member " + nameOf(58, 0, 4, bytes::load_i32(r.data(), 4)) + "." + Trimmed(r.c_str() + 17) + " of " +
                     nameOf(58, 0, 4, bytes::load_i32(r.data(), 8)) + " at " + std::to_string(bytes::load_i32(r.data(), 12)) +
                     " length " + std::to_string(bytes::load_i32(r.data(), 57)));
    for (const std::string& r : records(3)) facts.insert("resource " + Trimmed(r.c_str() + 4) + " kind " + std::to_string(r[40]));
    for (const std::string& r : records(44))
        facts.insert("platform " + nameOf(3, 0, 4, bytes::load_i32(r.data(), 356)) + " " + std::string(r.c_str() + 4) +
                     " kind " + std::to_string(r[260]));
    for (const std::string& r : records(2))
        facts.insert("unit " + Trimmed(r.c_str() + 4) + " kind " + std::to_string(r[56]) + " in " +
                     nameOf(2, 0, 4, bytes::load_i32(r.data(), 40)) + " led by " + nameOf(26, 0, 52, bytes::load_i32(r.data(), 62)));
    for (const std::string& r : records(78)) facts.insert("category entry " + Trimmed(r.c_str() + 4) + " kind " + std::to_string(r[40]));
    for (const std::string& r : records(26))
        facts.insert("person " + Trimmed(r.c_str() + 52) + " level " + std::to_string(bytes::load_i32(r.data(), 48)) +
                     " unit " + nameOf(2, 0, 4, bytes::load_i32(r.data(), 40)) + " password " + Hex(r, 88, 36) +
                     " coded " + std::to_string(r[466]));
    for (const std::string& r : records(27))
        facts.insert("role of " + nameOf(26, 0, 52, bytes::load_i32(r.data(), 4)) + ": " + nameOf(3, 0, 4, bytes::load_i32(r.data(), 8)));
    for (const std::string& r : records(67))
        facts.insert("authorisation of " + nameOf(26, 0, 52, bytes::load_i32(r.data(), 4)) + ": unit " +
                     nameOf(2, 0, 4, bytes::load_i32(r.data(), 8)) + " person " + nameOf(26, 0, 52, bytes::load_i32(r.data(), 12)) +
                     " kind " + std::to_string(r[16]) + " level " + std::to_string(r[17]));
    for (const std::string& r : records(6))
        facts.insert("level " + Trimmed(r.c_str() + 5) + " number " + std::to_string(bytes::load_i32(r.data(), 41)));
    const std::set<std::string> topology = TopologyFacts(orgFile);
    facts.insert(topology.begin(), topology.end());
    for (const std::string& list : records(45)) {
        const std::string process = Trimmed(list.c_str() + 141);
        facts.insert("process " + process + " kind " + std::to_string(list[132]));
        auto file = Tables(Whole(folder / std::string(list.c_str() + 4)));
        std::map<int32_t, std::string> elements;
        for (const std::string& e : file[15].second)
            elements[bytes::load_i32(e.data(), 4)] = e[515] != 0 ? std::string(e.c_str() + 515) : Trimmed(e.c_str() + 12);
        for (const std::string& e : file[15].second) {
            if (e[350] != 1 && e[350] != 4) continue;  // activities
            // No duration is no duration, whatever its unit byte says.
            char duration[64] = " no duration";
            if (bytes::load_f32(e.data(), 437) != 0.0f)
                std::snprintf(duration, sizeof duration, " duration %g unit %d", bytes::load_f32(e.data(), 437), e[441]);
            const std::string engine = e.c_str() + 515;
            facts.insert("activity " + process + "/" + engine + " kind " + std::to_string(e[350]) + " program " +
                         nameOf(3, 0, 4, bytes::load_i32(e.data(), 412)) + " levels " +
                         std::to_string(bytes::load_i32(e.data(), 423)) + ".." + std::to_string(bytes::load_i32(e.data(), 427)) +
                         duration);
            facts.insert("element " + process + "/" + engine + " named " + Trimmed(e.c_str() + 12));
            // Who is notified once the duration has passed, and whether a second notification follows.
            if (e[432] != 0)
                facts.insert("notification " + process + "/" + engine + " to " + std::to_string(e[432]) + " second " +
                             std::to_string(e[601]));
        }
        for (const std::string& l : file[17].second)
            facts.insert("connector " + process + "/" + elements[bytes::load_i32(l.data(), 12)] + " -> " +
                         elements[bytes::load_i32(l.data(), 20)]);
        // Conditions: the rows of each condition (table 69) by the element and branch that name it:
        // row number, operator and each operand by its kind, a data reference by the names of the
        // fields it passes through with their indexes (its type is its field's), a number by its type
        // and value (an integer 2 is not the float 2), other operands by their type and text.
        const auto condition = [&](int32_t id) {
            std::string rows;
            for (const std::string& row : file[69].second) {
                if (id == 0 || bytes::load_i32(row.data(), 0) != id) continue;
                rows += " [" + std::string(row.c_str() + 4, strnlen(row.c_str() + 4, 3)) + " op " + std::to_string(row[7]);
                for (size_t side : {8u, 46u}) {
                    const char kind = row[side] != 0 ? row[side] : '-';
                    const uint8_t type = static_cast<uint8_t>(row[side + 1]);
                    const char* operand = row.data() + side + 2;
                    rows += std::string(" ") + kind + ":";
                    if (kind == '1') {
                        for (size_t e = 0; e < 4 && bytes::load_i32(operand, 4 + e * 8) != 0; ++e)
                            rows += (e ? "." : "") + nameOf(58, 0, 4, bytes::load_i32(operand, 4 + e * 8)) + "(" +
                                    std::to_string(bytes::load_i32(operand, 8 + e * 8)) + ")";
                    } else if (kind == '0' && type == 1) {
                        rows += "1 " + std::to_string(bytes::load_i32(operand, 0));
                    } else if (kind == '0' && (type == 2 || type == 3)) {
                        char value[32];
                        std::snprintf(value, sizeof value, "%d %g", type, bytes::load_f32(operand, 0));
                        rows += value;
                    } else {
                        rows += std::to_string(type) + " " + std::string(operand, strnlen(operand, 36));
                    }
                }
                rows += "]";
            }
            return rows;
        };
        for (const std::string& e : file[15].second) {
            const std::string element = elements[bytes::load_i32(e.data(), 4)];
            if (e[350] == 8) {
                if (bytes::load_i32(e.data(), 396) != 0)
                    facts.insert("condition " + process + "/" + element + " yes" + condition(bytes::load_i32(e.data(), 396)));
                if (bytes::load_i32(e.data(), 400) != 0)
                    facts.insert("condition " + process + "/" + element + " no" + condition(bytes::load_i32(e.data(), 400)));
            } else if (bytes::load_i32(e.data(), 400) != 0) {
                facts.insert("condition " + process + "/" + element + " exit" + condition(bytes::load_i32(e.data(), 400)));
            }
        }
    }
    return facts;
}

struct Release {
    int32_t target;
    uint8_t choice;
    int32_t code;
};

class KvlRoundTripTest : public KvlExportFixture {
protected:
    // Imports the text as a new organisation, opens it and its process "Order" as the main program
    // does, exports the organisation in the release; the statements of the file written.
    std::vector<std::string> ImportAndExport(const std::string& text, const std::string& name, const Release& r,
                                             std::string* wholeFile = nullptr) {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        if (result.status != KvlParseStatus::Accepted) return {};
        ImportModel model;
        model.WalkDefinitions(result.root);
        EXPECT_EQ(BuildOrganisation(model, imports_.file(name + ".org"), {}), BuildResult::Written);
        EXPECT_EQ(CloseOrganization(), 0);
        const std::string folder = imports_.file(name) + "/";
        EXPECT_EQ(OpenOrganization(folder, name + ".org", true), 0);
        const auto processes = ProcessList(Whole(fs::path(folder) / (name + ".org")));
        if (processes.count("Order") != 1) {
            ADD_FAILURE() << "no process Order";
            return {};
        }
        EXPECT_EQ(OpenProcess(processes.at("Order"), nullptr, true, false), 0);
        options = {1, 1, r.choice, 1};
        CKvlExportView* view = openExport(r.target);
        if (view == nullptr) {
            ADD_FAILURE() << "no export view";
            return {};
        }
        // Written beside the imported organisation's files, where the loop below finds it.
        kvlFileChoice = folder + "ORDER.KVL";
        SendMessageA(view->window, 1224, 18, 0);
        kvlFileChoice.clear();
        EXPECT_EQ(view->releaseCode, r.code);
        std::string written;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".KVL") written = entry.path().string();
        std::vector<std::string> statements = written.empty() ? std::vector<std::string>() : Statements(KvlFileLines(written));
        if (wholeFile != nullptr && !written.empty()) *wholeFile = Whole(written);
        if (const char* keep = std::getenv("PROCYRA_ROUND_TRIP"); keep && !written.empty())
            fs::copy_file(written, std::string(keep) + "/" + name + ".kvl", fs::copy_options::overwrite_existing);
        SendMessageA(view->window, 1224, 19, 0);
        pump();
        if (!written.empty()) fs::remove(written);
        return statements;
    }

    // A process's valid-from stamp is not carried: the import stamps each process with the day it
    // runs, at 08:00 (UTC), so A (written on any earlier day) and B differ there by design. The line's
    // presence is still compared, and B's stamp must be the import's own.
    static std::vector<std::string> WithoutValidFromDay(std::vector<std::string> statements, bool imported) {
        for (std::string& s : statements) {
            if (s.rfind("\tVALID_FROM '", 0) != 0) continue;
            if (imported) {
                EXPECT_TRUE(s.size() == 30 && s.compare(23, 7, " 08:00'") == 0) << s;
            }
            s = "\tVALID_FROM";
        }
        return statements;
    }
    static void ExpectSameStatements(const std::vector<std::string>& stated, const std::vector<std::string>& written) {
        const std::vector<std::string> before = WithoutValidFromDay(stated, false);
        const std::vector<std::string> after = WithoutValidFromDay(written, true);
        size_t i = 0;
        for (; i < before.size() && i < after.size(); ++i)
            if (before[i] != after[i]) break;
        EXPECT_EQ(i, before.size()) << "first difference at statement " << i << ": A \""
                                    << (i < before.size() ? before[i] : "") << "\", B \""
                                    << (i < after.size() ? after[i] : "") << "\"";
        EXPECT_EQ(before.size(), after.size());
    }

    TempFolder imports_;
};

TEST_F(KvlRoundTripTest, EveryReleaseOfTheFixture_ExportImportExportKeepsEveryStatement) {
    const Release releases[] = {{18, 0, 20300}, {12, 9, 30102}, {13, 1, 30200}, {13, 2, 30300},
                                {13, 3, 30302}, {13, 5, 30400}, {13, 6, 30500}};
    for (const Release& r : releases) {
        SCOPED_TRACE(r.code);
        const std::string a = Whole(fs::path(PROCYRA_KVL_SEED_DIR) / ("organisation_" + std::to_string(r.code) + ".kvl"));
        std::vector<std::string> before = Statements(Lines(a));
        // The fixture's one condition names "Amount", a member of no structure of the file: the
        // organisation's condition rows cannot hold it, and the import names it in its summary.
        const auto unconvertible = std::find(before.begin(), before.end(), "\t WHEN \"(Amount > 100)\"");
        ASSERT_NE(unconvertible, before.end());
        before.erase(unconvertible);
        ExpectSameStatements(before, ImportAndExport(a, "Trip" + std::to_string(r.code), r));

        // Without that condition, the organisation of A and the organisation of its export B agree
        // record by record (with it, the first holds a decision without condition, the second a
        // plain connector).
        std::string withoutCondition = a;
        const size_t at = withoutCondition.find("\t WHEN \"(Amount > 100)\"\r\n");
        ASSERT_NE(at, std::string::npos);
        withoutCondition.erase(at, std::string("\t WHEN \"(Amount > 100)\"\r\n").size());
        const std::string first = "Plain" + std::to_string(r.code);
        const std::string second = "PlainB" + std::to_string(r.code);
        std::string b;
        ExpectSameStatements(before, ImportAndExport(withoutCondition, first, r, &b));
        ExpectSameStatements(before, ImportAndExport(b, second, r));
        EXPECT_EQ(Joined(OrganisationDifferences(imports_.file(first), imports_.file(second))), "");
    }
}

// Every object kind the export writes, with descriptions, authorities, settings and servers: the file
// the export writes of the imported organisation, imported and exported again, is written the same,
// and it holds the statements of the original file.
TEST_F(KvlRoundTripTest, AFileOfEveryObjectKind_IsWrittenAgainUnchanged) {
    const std::string a =
        "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\n"
        "UPDATE LEVEL 3\r\n\tNAME 'Senior'\r\nEND 3\r\n"
        "STRUCTURE 'Order'\r\n\t 'Approver' :\tSTRING  \r\n\tDESCRIPTION 'Who approves';\r\n"
        "\t 'Amount' :\tLONG    ;\r\n\t 'Lines' :\tFLOAT   (3);\r\nEND 'Order'\r\n"
        "STRUCTURE 'Default Data Structure'\r\nEND 'Default Data Structure'\r\n"
        "PROCESS_CATEGORY 'Claims'\r\nEND 'Claims'\r\n"
        "UPDATE DOMAIN 'Dom'\r\nDESCRIPTION 'The domain'\r\n"
        "PROCESS\r\n  FULL AUDIT_TO_DB\r\n  NO AUDIT_TO_DRENN\r\n  NOTIFICATION_MODE HOLD\r\n  REFRESH_POLICY PUSH\r\n"
        "  KEEP_PROCESSES 2 DAYS \r\n  KEEP_WORKITEMS 3 HOURS \r\n   STAFF  CONTROL  AUTONOMY \r\n"
        "ACTIVITY\r\n  CHECKOUT_POSSIBLE\r\n  DO NOT INCLUDE_PROCESS_ASSIGNMENT\r\n"
        "PROGRAM\r\n  FENCED_MODE\r\n  NOT TRUSTED\r\n"
        "OPERATION\r\n  EXTERNAL_RESTART NO\r\n  MESSAGE_RETAIN_PERIOD 5 MINUTES \r\n  MESSAGE_RETRY_LIMIT 4\r\n"
        "SESSION\r\n  UNIFIED_LOGON\r\nEND 'Dom'\r\n"
        "UPDATE GROUP 'Grp'\r\nRELATED_DOMAIN 'Dom'\r\nEND 'Grp'\r\n"
        "UPDATE SYSTEM 'Sys'\r\n  RELATED_GROUP 'Grp'\r\n  PRIMARY_SYSTEM\r\n"
        "SERVER TYPE EXECUTION_SERVER\r\n  CHECK_INTERVAL 2 MINUTES \r\n  NUMBER_OF_INSTANCES 4\r\n"
        "  EXTERNAL_CONTROL NO\r\n  IMMEDIATE_CLEANUP\r\nIMPORT\r\n  OVERWRITE\r\nEND 'Sys'\r\n"
        "PROGRAM 'Calc'('Order','Order')\r\n\tDESCRIPTION 'Adds up'\r\n\tNO INPUT_CONTAINER_ACCESS\r\n"
        "\tNO OUTPUT_CONTAINER_ACCESS\r\n\tEXECUTION_USER AGENT\r\n\tEXECUTION_MODE NORMAL\r\n"
        "\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'\r\n\t PARAMETER '-x'\r\n\t DO NOT INHERIT ENVIRONMENT\r\n"
        "\t STYLE VISIBLE\r\nEND 'Calc'\r\n"
        "PERSON 'Ann'\r\n\tDESCRIPTION 'Leads'\r\n\tFIRST_NAME 'Ann'\r\n\tLAST_NAME 'Lee'\r\n\tPHONE \"555\"\r\n"
        "\tAUTHORIZED_FOR  STAFF\r\n\tAUTHORIZED_FOR  PROCESS_MODELING\r\n\tAUTHORIZED_FOR  TOPOLOGY\r\n"
        "\tPASSWORD %616263\r\n\tIS_NOT_ABSENT\r\n\tDO NOT RESET_ABSENT\r\n\tGROUP 'Grp'\r\n\tSYSTEM 'Sys'\r\nEND 'Ann'\r\n"
        "PERSON 'Bob'\r\n\tLEVEL 3\r\n\tPASSWORD ''\r\n\tIS_ABSENT\r\n\tRESET_ABSENT\r\nEND 'Bob'\r\n"
        "UPDATE PERSON 'Bob'\r\n\tSUBSTITUTE 'Ann'\r\n\tAUTHORIZED_FOR  PROCESS_CATEGORY 'Claims' AS_ADMINISTRATOR\r\n"
        "\t\tAUTHORIZED_FOR  WORKITEMS_OF 'Ann'\r\nEND 'Bob'\r\n"
        "ROLE 'Clerk'\r\n\tDESCRIPTION 'Clerks'\r\n\tCOORDINATOR 'Ann'\r\n\tRELATED_PERSON 'Bob'\r\nEND 'Clerk'\r\n"
        "ORGANIZATION 'Head'\r\nEND 'Head'\r\n"
        "ORGANIZATION 'Sales'\r\n\tMANAGER 'Ann'\r\n\tRELATED_PERSON 'Bob'\r\nEND 'Sales'\r\n"
        "UPDATE ORGANIZATION 'Sales'\r\n\tPARENT_ORGANIZATION 'Head'\r\nEND 'Sales'\r\n"
        "UPDATE SERVER 'Exec'\r\n  RELATED_GROUP 'Grp'\r\n  RELATED_SYSTEM 'Sys'\r\n  TYPE EXECUTION_SERVER\r\nEND 'Exec'\r\n"
        "SERVER 'Upes'\r\n  RELATED_GROUP 'Grp'\r\n  RELATED_SYSTEM 'Sys'\r\n  TYPE USER_DEFINED_PROGRAM_EXECUTION_SERVER\r\n"
        "    DRENNSYSTEM DRENNOR\r\n  VERSION 3\r\n  RELEASE 5\r\n  LEVEL 0\r\nEND 'Upes'\r\n"
        "QUEUE_MANAGER 'QM1'\r\n\tDESCRIPTION 'First'\r\n\tSYSTEM DRENNOR\r\n\tQUEUE_MANAGER_NAME 'QM.ONE'\r\n"
        "\tRELATED_SYSTEM 'Sys'\r\nEND 'QM1'\r\n"
        "NODE 'Machine'\r\n\tOPERATING_SYSTEM WINNT\r\n\tRELATED_SYSTEM 'Sys'\r\nEND 'Machine'\r\n"
        "PROCESS 'Order' ('Order','Order')\r\n\tDESCRIPTION 'Takes orders'\r\n\t CATEGORY 'Claims'\r\n"
        "\tAUDIT_FILTER_DB \"21001 21002\"\r\n"
        "PROGRAM_ACTIVITY 'Take'('Order','Order')\r\n\tDESCRIPTION 'Take it'\r\n\tPROGRAM 'Calc'\r\n"
        "\tSTART MANUAL WHEN ALL CONNECTORS TRUE\r\n\tEXIT AUTOMATIC\r\n\tDONE_BY  MEMBER OF ROLE 'Clerk'\r\n"
        "\tAUDIT_FILTER_DB \"21003\"\r\n"
        "\tEND 'Take'\r\n"
        "PROGRAM_ACTIVITY 'Ship'('Order','Order')\r\n\tPROGRAM 'Calc'\r\n\tDONE_BY LEVEL 2 .. 7\r\n"
        "\tPROGRAM_EXECUTION_UNIT 'Exec.Sys.Grp'\r\n\tEND 'Ship'\r\n"
        "CONTROL FROM 'Take' TO 'Ship'\r\n\t WHEN \"Amount > 100\"\r\n"
        "END 'Order'\r\n";
    const Release r{13, 6, 30500};
    std::string wholeB;
    const std::vector<std::string> b = ImportAndExport(a, "Every", r, &wholeB);
    ASSERT_FALSE(b.empty());
    std::string joinedB;
    for (const std::string& l : b) joinedB += l + "\n";
    ExpectSameStatements(b, ImportAndExport(joinedB, "EveryAgain", r));
    // The organisation of the original file and that of its export agree record by record.
    ASSERT_FALSE(wholeB.empty());
    ImportAndExport(wholeB, "EveryFromB", r);
    EXPECT_EQ(Joined(OrganisationDifferences(imports_.file("Every"), imports_.file("EveryFromB"))), "");
    EXPECT_NE(std::find(b.begin(), b.end(), "\t WHEN \"(Amount> 100 )\""), b.end());
    // What the original file says is in the export of its organisation.
    for (const char* wanted :
         {"UPDATE LEVEL 3", "\tNAME 'Senior'", "\tDESCRIPTION 'Who approves';", "PROCESS_CATEGORY 'Claims'",
          "UPDATE DOMAIN 'Dom'", "DESCRIPTION 'The domain'", "  FULL AUDIT_TO_DB", "  NOTIFICATION_MODE HOLD",
          "  KEEP_PROCESSES 2 DAYS ", "  CHECKOUT_POSSIBLE", "  FENCED_MODE", "  NOT TRUSTED", "  MESSAGE_RETRY_LIMIT 4",
          "  UNIFIED_LOGON", "  PRIMARY_SYSTEM", "  NUMBER_OF_INSTANCES 4", "  IMMEDIATE_CLEANUP", "  OVERWRITE",
          "\tDESCRIPTION 'Adds up'", "\t PARAMETER '-x'", "\tDESCRIPTION 'Leads'", "\tFIRST_NAME 'Ann'",
          "\tPHONE \"555\"", "\tPASSWORD %616263", "\tIS_ABSENT", "\tRESET_ABSENT", "\tSUBSTITUTE 'Ann'",
          "\tCOORDINATOR 'Ann'", "\tMANAGER 'Ann'", "\tPARENT_ORGANIZATION 'Head'", "UPDATE SERVER 'Exec'",
          "QUEUE_MANAGER 'QM1'", "\tQUEUE_MANAGER_NAME 'QM.ONE'", "NODE 'Machine'", "\tDESCRIPTION 'Takes orders'",
          "\tDESCRIPTION 'Take it'", "\tDONE_BY LEVEL  2  ..  7 ", "\tAUDIT_FILTER_DB \"21001 21002\"",
          "\tAUDIT_FILTER_DB \"21003\""})
        EXPECT_NE(std::find(b.begin(), b.end(), wanted), b.end()) << wanted;
    // A user-defined server of 3.5.0 goes out as it came in (and, read again, as the same server).
    const auto upes = std::find(b.begin(), b.end(), "SERVER 'Upes'");
    ASSERT_NE(upes, b.end()) << wholeB;
    const auto upesEnd = std::find(upes, b.end(), "END 'Upes'");
    const std::vector<std::string> upesLines(upes, upesEnd);
    const std::vector<std::string> version = {"  VERSION 3", "  RELEASE 5", "  LEVEL 0"};
    EXPECT_NE(std::search(upesLines.begin(), upesLines.end(), version.begin(), version.end()), upesLines.end()) << wholeB;
    EXPECT_NE(std::find_if(b.begin(), b.end(), [](const std::string& l) { return l.rfind("\tPROGRAM_EXECUTION_UNIT 'Exec.", 0) == 0; }),
              b.end())
        << wholeB;
}

// A process's global container with its table name, its indexes and its initial values, and the
// initial values of its input container and of an activity's: written again as they were read, and
// the organisation of the export agrees with that of the original file record by record.
TEST_F(KvlRoundTripTest, GlobalContainerIndexesAndInitialValues_AreWrittenAgain) {
    const std::string a =
        "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\n"
        "STRUCTURE 'Order'\r\n\t 'Approver' :\tSTRING  ;\r\n\t 'Days' :\tLONG    ;\r\nEND 'Order'\r\n"
        "STRUCTURE 'Default Data Structure'\r\nEND 'Default Data Structure'\r\n"
        "PROGRAM 'Calc'('Order','Order')\r\n\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'\r\nEND 'Calc'\r\n"
        "PROCESS 'Order' ('Order','Order')\r\n"
        "\tGLOBAL_CONTAINER RELATED_STRUCTURE 'Order'\r\n\tCONTAINER_INITIALS \r\n\t'Days' INITIAL_VALUE  '9'\r\n"
        "\tTABLE_NAME 'ORDERS'\r\n\t\tINDEX INDEX_NAME 'GC_Main'\r\n\t\tRELATED_STRUCTURE_MEMBER 'Approver'\r\n\t\t\t 'Days'\r\n"
        "\t\tINDEX\r\n\t\tRELATED_STRUCTURE_MEMBER 'Days'\r\n"
        "\tINPUT_CONTAINER \r\n\t'Approver' INITIAL_VALUE  'Smith'\r\n"
        "PROGRAM_ACTIVITY 'Take'('Order','Order')\r\n\tPROGRAM 'Calc'\r\n"
        "\t INPUT_CONTAINER\r\n\t 'Days' INITIAL_VALUE '7'\r\n\tEND 'Take'\r\n"
        "END 'Order'\r\n";
    const Release r{13, 6, 30500};
    std::string wholeB;
    const std::vector<std::string> b = ImportAndExport(a, "Indexes", r, &wholeB);
    ASSERT_FALSE(b.empty());
    std::string joinedB;
    for (const std::string& l : b) joinedB += l + "\n";
    ExpectSameStatements(b, ImportAndExport(joinedB, "IndexesAgain", r));
    ASSERT_FALSE(wholeB.empty());
    ImportAndExport(wholeB, "IndexesFromB", r);
    EXPECT_EQ(Joined(OrganisationDifferences(imports_.file("Indexes"), imports_.file("IndexesFromB"))), "");
    for (const char* wanted : {"\tTABLE_NAME 'ORDERS'", "\t\tINDEX INDEX_NAME 'GC_Main'", "\t\tRELATED_STRUCTURE_MEMBER 'Approver'",
                               "\t\t\t 'Days'", "\t\tINDEX", "\t'Days' INITIAL_VALUE  '9'", "\t'Approver' INITIAL_VALUE  'Smith'"})
        EXPECT_NE(std::find(b.begin(), b.end(), wanted), b.end()) << wanted;
    EXPECT_EQ(std::count(b.begin(), b.end(), "\t\tINDEX INDEX_NAME 'GC_Main'"), 1);
}

// Container values: a process's input and output containers, an activity's and a block's, and a
// process activity's, with nested member paths, an empty value and a value with blanks. Each comes
// back under its container, and the organisation of the export agrees with that of the original
// file record by record, in each release that writes them.
TEST_F(KvlRoundTripTest, ContainerValues_AreWrittenAgainUnderTheirContainers) {
    const std::string a =
        "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\n"
        "STRUCTURE 'Address'\r\n\t 'City' :\tSTRING  ;\r\n\t 'Zip' :\tLONG    ;\r\nEND 'Address'\r\n"
        "STRUCTURE 'Order'\r\n\t 'Approver' :\tSTRING  ;\r\n\t 'Days' :\tLONG    ;\r\n\t 'Rate' :\tFLOAT   ;\r\n"
        "\t 'Ship' :\t'Address';\r\nEND 'Order'\r\n"
        "STRUCTURE 'Default Data Structure'\r\nEND 'Default Data Structure'\r\n"
        "PROGRAM 'Calc'('Order','Order')\r\n\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'\r\nEND 'Calc'\r\n"
        "PROCESS 'Order' ('Order','Order')\r\n"
        "\tINPUT_CONTAINER \r\n\t'Approver' INITIAL_VALUE  'Smith'\r\n\t'Ship.City' INITIAL_VALUE  'New Town'\r\n"
        "\tOUTPUT_CONTAINER \r\n\t'Days' INITIAL_VALUE  '3'\r\n"
        "PROGRAM_ACTIVITY 'Take'('Order','Order')\r\n\tPROGRAM 'Calc'\r\n"
        "\t INPUT_CONTAINER\r\n\t 'Days' INITIAL_VALUE '7'\r\n\t 'Ship.Zip' INITIAL_VALUE '12345'\r\n"
        "\t OUTPUT_CONTAINER\r\n\t 'Rate' INITIAL_VALUE '1.5'\r\n\t 'Approver' INITIAL_VALUE ''\r\n\tEND 'Take'\r\n"
        "PROCESS_ACTIVITY 'Call'('Order','Order')\r\n\tPROCESS 'Sub'\r\n"
        "\t INPUT_CONTAINER\r\n\t 'Approver' INITIAL_VALUE 'Jones'\r\n"
        "\t OUTPUT_CONTAINER\r\n\t 'Ship.City' INITIAL_VALUE 'Old Town'\r\n\tEND 'Call'\r\n"
        "BLOCK 'Loop'('Order','Order')\r\n"
        "PROGRAM_ACTIVITY 'Step'('Order','Order')\r\n\tPROGRAM 'Calc'\r\n"
        "\t INPUT_CONTAINER\r\n\t 'Days' INITIAL_VALUE '2'\r\n\tEND 'Step'\r\n"
        "\t INPUT_CONTAINER\r\n\t 'Approver' INITIAL_VALUE 'Block'\r\n"
        "\t OUTPUT_CONTAINER\r\n\t 'Days' INITIAL_VALUE '4'\r\n"
        "END 'Loop'\r\n"
        "CONTROL FROM 'Take' TO 'Call'\r\nCONTROL FROM 'Call' TO 'Loop'\r\n"
        "END 'Order'\r\n"
        "PROCESS 'Sub' ('Order','Order')\r\n"
        "PROGRAM_ACTIVITY 'Inner'('Order','Order')\r\n\tPROGRAM 'Calc'\r\n\tEND 'Inner'\r\n"
        "END 'Sub'\r\n";
    // Each owner (its first line and its name) with its container lines, in the order they must come
    // back, together and before the owner's end.
    const struct {
        const char* header;
        const char* name;
        const char* lines;
    } owners[] = {
        {"PROCESS 'Order' ('Order','Order')", "Order",
         "\tINPUT_CONTAINER \n\t'Approver' INITIAL_VALUE  'Smith'\n\t'Ship.City' INITIAL_VALUE  'New Town'\n"
         "\tOUTPUT_CONTAINER \n\t'Days' INITIAL_VALUE  '3'\n"},
        {"PROGRAM_ACTIVITY  'Take'('Order','Order')", "Take",
         "\t INPUT_CONTAINER\n\t 'Days' INITIAL_VALUE '7'\n\t 'Ship.Zip' INITIAL_VALUE '12345'\n"
         "\t OUTPUT_CONTAINER\n\t 'Rate' INITIAL_VALUE '1.5'\n\t 'Approver' INITIAL_VALUE ''\n"},
        {"PROCESS_ACTIVITY  'Call'('Order','Order')", "Call",
         "\t INPUT_CONTAINER\n\t 'Approver' INITIAL_VALUE 'Jones'\n\t OUTPUT_CONTAINER\n\t 'Ship.City' INITIAL_VALUE 'Old Town'\n"},
        {"PROGRAM_ACTIVITY  'Step'('Order','Order')", "Step", "\t INPUT_CONTAINER\n\t 'Days' INITIAL_VALUE '2'\n"},
        {"BLOCK 'Loop'('Order','Order')", "Loop",
         "\t INPUT_CONTAINER\n\t 'Approver' INITIAL_VALUE 'Block'\n\t OUTPUT_CONTAINER\n\t 'Days' INITIAL_VALUE '4'\n"},
    };
    const Release releases[] = {{12, 9, 30102}, {13, 6, 30500}};
    for (const Release& r : releases) {
        SCOPED_TRACE(r.code);
        const std::string name = "Values" + std::to_string(r.code);
        std::string wholeB;
        const std::vector<std::string> b = ImportAndExport(a, name, r, &wholeB);
        ASSERT_FALSE(b.empty());
        const std::string all = Joined(b);
        for (const auto& o : owners) {
            SCOPED_TRACE(o.name);
            const size_t header = all.find(std::string(o.header) + "\n");
            ASSERT_NE(header, std::string::npos) << all;
            const size_t values = all.find(o.lines, header);
            const size_t end = all.find("END '" + std::string(o.name) + "'", header);
            EXPECT_NE(values, std::string::npos) << all;
            EXPECT_LT(values, end) << all;
        }
        ExpectSameStatements(b, ImportAndExport(wholeB, name + "FromB", r));
        EXPECT_EQ(Joined(OrganisationDifferences(imports_.file(name), imports_.file(name + "FromB"))), "");
    }
}

// The lines of a whole file, without their line ends.
std::vector<std::string> KvlLinesOf(const std::string& whole) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < whole.size();) {
        size_t end = whole.find('\n', at);
        if (end == std::string::npos) end = whole.size();
        std::string line = whole.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// A program execution agent comes back: the export writes it as the agent lines of its person,
// under its own name, read again as that person's agent of that name; the organisations read from
// the original file, from its export and from the export of that agree record by record.
TEST_F(KvlRoundTripTest, ProgramExecutionAgents_AreWrittenAgain) {
    const std::string a =
        "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\n"
        "STRUCTURE 'Order'\r\n\t 'Approver' :\tSTRING  ;\r\nEND 'Order'\r\n"
        "STRUCTURE 'Default Data Structure'\r\nEND 'Default Data Structure'\r\n"
        "PERSON 'Ann'\r\nEND 'Ann'\r\nPERSON 'Bob'\r\nEND 'Bob'\r\n"
        "PROGRAM_EXECUTION_AGENT 'Agt'\r\n  RELATED_PERSON 'Ann'\r\nEND 'Agt'\r\n"
        "PROGRAM 'Calc'('Order','Order')\r\n\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'\r\nEND 'Calc'\r\n"
        "PROCESS 'Order' ('Order','Order')\r\n"
        "PROGRAM_ACTIVITY 'Take'('Order','Order')\r\n\tPROGRAM 'Calc'\r\n\tEND 'Take'\r\n"
        "END 'Order'\r\n";
    const Release r{13, 6, 30500};
    std::string wholeB;
    const std::vector<std::string> b = ImportAndExport(a, "Agents", r, &wholeB);
    ASSERT_FALSE(b.empty());
    ASSERT_FALSE(wholeB.empty());
    const std::vector<std::string> lines = KvlLinesOf(wholeB);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "//PROGRAM_EXECUTION_AGENT 'Agt'"), 1) << wholeB;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "//\tRELATED_PERSON 'Ann'"), lines.end()) << wholeB;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "//END 'Agt'"), 1) << wholeB;
    std::string wholeC;
    ImportAndExport(wholeB, "AgentsFromB", r, &wholeC);
    ImportAndExport(wholeC, "AgentsFromC", r);
    EXPECT_EQ(Joined(OrganisationDifferences(imports_.file("AgentsFromB"), imports_.file("AgentsFromC"))), "");
    // The name the first file gave the agent ("Agt", at 4 of its topology record) comes back too.
    EXPECT_EQ(Joined(OrganisationDifferences(imports_.file("Agents"), imports_.file("AgentsFromB"))), "");
}

// An organisation built in its records as the main program stores them: the structure Order
// (Approver, Days), the person Ann as a program execution agent, and the process Order with initial
// values of its input, output and global containers; Pack and Bill lead into the decision "Kind?"
// (yes: Days > 5, no: Days < 3), which leads to Ship and Invoice. The data item Parcel rides on the
// link from Pack into the decision and on the links of both choices; Bill's link carries none. Pack
// maps Approver to Ship's Approver and gives Ship's input Days the value 7. Exported (A), imported as
// a new organisation, exported again (B): every statement comes back, the import's day aside, in the
// earlier release and in the first and the last messaging release (each writes what its dialect has).
class KvlDataItemsRoundTripTest : public KvlRoundTripTest, public testing::WithParamInterface<Release> {};

TEST_P(KvlDataItemsRoundTripTest, DataItemsThroughADecision_ExportImportExportKeepsEveryStatement) {
    const auto record = [](std::initializer_list<std::pair<size_t, int32_t>> ints, size_t size) {
        std::vector<uint8_t> r(size, 0);
        for (const auto& [at, value] : ints) bytes::store_i32(r.data(), at, value);
        return r;
    };
    const auto named = [](std::vector<uint8_t> r, size_t at, size_t width, const char* name) {
        bytes::store_padded(r.data(), at, width, name);
        return r;
    };
    // Fields (table 58: type at 40, name at 4 and 126) and members (table 59).
    for (const auto& [id, name, type] : {std::tuple<int32_t, const char*, uint8_t>{701, "Order", 4}, {702, "Approver", 9}, {703, "Days", 1}}) {
        auto r = named(record({{0, id}}, 348), 4, 36, name);
        r[40] = type;
        bytes::store_text(r.data(), 126, 36, name);
        addRecord(58, r);
    }
    for (const auto& [id, field, position, name] : {std::tuple<int32_t, int32_t, int32_t, const char*>{1, 702, 1, "Approver"}, {2, 703, 2, "Days"}}) {
        auto r = record({{0, id}, {4, 701}, {8, field}, {12, position}}, 222);
        bytes::store_text(r.data(), 17, 36, name);
        addRecord(59, r);
    }
    auto ann = record({{0, 21}}, 483);
    bytes::store_text(ann.data(), 52, 36, "Ann");
    addRecord(26, ann);
    auto agent = record({{0, 1}, {32, 21}}, 200);
    agent[14] = 3;  // a program execution agent
    addRecord(90, agent);

    const int32_t order = newProcess("Order");
    ASSERT_GT(order, 0);
    ASSERT_EQ(SaveProcess(order, true), 0);
    std::vector<uint8_t> header(734);
    ASSERT_EQ(ReadOpenProcessRecord(order, header.data()), 0);
    for (size_t container : {448u, 452u, 652u}) bytes::store_i32(header.data(), container, 701);
    header[656] = 1;
    std::memcpy(header.data() + 657, "ORDERS", 6);
    ASSERT_EQ(WriteOpenProcessRecord(order, header.data()), 0);
    const auto add = [](int32_t table, const std::vector<uint8_t>& r) {
        RunRepoRequest(repo_op::LoadTable, table, 0, 0, nullptr);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, table, 1, 0, r.data()).status, 0) << table;
    };
    const auto text = [&](int32_t id, const char* value) {
        auto r = record({{0, id}}, 360);
        std::memcpy(r.data() + 5, value, std::strlen(value));
        add(108, r);
    };
    // The process's initial values (table 97): input Approver, output Days, global Days.
    const std::tuple<int32_t, uint8_t, int32_t, const char*> values[] = {{1, 0, 702, "Smith"}, {2, 1, 703, "5"}, {3, 2, 703, "9"}};
    for (const auto& [owner, side, member, value] : values) {
        text(900 + owner, value);
        auto r = record({{0, owner}, {4, owner}, {12, member}, {53, -1}, {58, 900 + owner}}, 80);
        r[16] = 1;
        r[57] = side;
        add(97, r);
    }

    const auto structured = [](int32_t key, const char* name) {
        addGraphElement(key, name, 1, name, 0, [](uint8_t* r) {
            bytes::store_i32(r, 379, 701);
            bytes::store_i32(r, 404, 701);
        });
    };
    structured(1, "Pack");
    structured(2, "Bill");
    addGraphElement(3, "Kind?", 8, "", 0, [](uint8_t* r) {
        bytes::store_i32(r, 259, 2);
        bytes::store_i32(r, 396, 7);
        bytes::store_i32(r, 400, 8);
    });
    structured(4, "Ship");
    structured(5, "Invoice");
    addChoice(501, true);
    addChoice(502, false);
    // The decision's conditions (table 69): Days > 5 and Days < 3.
    for (const auto& [condition, op, number] : {std::tuple<int32_t, uint8_t, int32_t>{7, 6, 5}, {8, 7, 3}}) {
        auto r = record({{14, 703}, {18, -1}, {48, number}}, 94);
        bytes::store_i32(r.data(), 0, condition);
        bytes::store_text(r.data(), 4, 3, "00");
        r[7] = op;
        r[8] = '1';
        r[46] = '0';
        r[47] = 1;
        add(69, r);
    }
    // The data item Parcel (phi 31) as phi use 21 (table 16).
    auto use = named(record({{0, 21}, {4, 31}}, 126), 8, 36, "Parcel");
    bytes::store_text(use.data(), 44, 3, "00");
    add(16, use);
    // Links (table 17): key, phi use at 4, from at 12, to at 20, choice at 64.
    for (const auto& [key, from, to, choice, phi] : {std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>{1, 1, 3, 0, 21},
                                                     {2, 2, 3, 0, 0}, {3, 3, 4, 501, 21}, {4, 3, 5, 502, 21}})
        add(17, record({{0, key}, {4, phi}, {12, from}, {20, to}, {64, choice}}, 137));
    // Pack's Approver to Ship's (tables 70 and 71), and Ship's input Days given 7.
    add(70, record({{0, 1}, {8, 1}, {12, 4}}, 75));
    add(71, record({{0, 1}, {4, 1}, {17, 702}, {57, -1}}, 79));
    auto target = record({{0, 2}, {4, 1}, {13, 0}, {17, 702}, {57, -1}}, 79);
    target[12] = 1;
    add(71, target);
    text(904, "7");
    add(70, record({{0, 2}, {8, 1}, {12, 4}}, 75));
    auto given = record({{0, 3}, {4, 2}, {17, 703}, {57, -1}, {61, 904}}, 79);
    given[12] = 1;
    add(71, given);

    const Release r = GetParam();
    options = {1, 1, r.choice, 1};
    CKvlExportView* view = openExport(r.target);
    ASSERT_NE(view, nullptr);
    SendMessageA(view->window, 1224, 18, 0);
    ASSERT_EQ(view->releaseCode, r.code);
    const std::string a = Whole(workFile("KVL"));
    ASSERT_FALSE(a.empty());
    if (const char* keep = std::getenv("PROCYRA_ROUND_TRIP"))
        fs::copy_file(workFile("KVL"), std::string(keep) + "/ItemsA" + std::to_string(r.code) + ".kvl", fs::copy_options::overwrite_existing);
    SendMessageA(view->window, 1224, 19, 0);
    pump();
    fs::remove(workFile("KVL"));
    const std::vector<std::string> stated = Statements(Lines(a));
    // What the built organisation says is in A: the connectors the data item makes through the
    // decision with their conditions, the data connector and the values.
    for (const char* wanted : {"CONTROL FROM 'Pack' TO 'Ship'", "CONTROL FROM 'Pack' TO 'Invoice'", "DATA FROM 'Pack' TO 'Ship'",
                               "\tMAP 'Approver' TO 'Approver'", "\t 'Days' INITIAL_VALUE '7'", "\t'Approver' INITIAL_VALUE  'Smith'",
                               "\t'Days' INITIAL_VALUE  '5'", "\t'Days' INITIAL_VALUE  '9'", "\tTABLE_NAME 'ORDERS'",
                               "//PROGRAM_EXECUTION_AGENT ", "//\tRELATED_PERSON 'Ann'"})
        if (r.code == 30500) {
            EXPECT_NE(std::find(stated.begin(), stated.end(), wanted), stated.end()) << wanted << "\n" << a;
        }
    std::string wholeB;
    ExpectSameStatements(stated, ImportAndExport(a, "Items", r, &wholeB));
    // The organisation read from A and that read from B agree record by record.
    ASSERT_FALSE(wholeB.empty());
    ImportAndExport(wholeB, "ItemsFromB", r);
    EXPECT_EQ(Joined(OrganisationDifferences(imports_.file("Items"), imports_.file("ItemsFromB"))), "");
}

INSTANTIATE_TEST_SUITE_P(Releases, KvlDataItemsRoundTripTest,
                         testing::Values(Release{18, 0, 20300}, Release{12, 9, 30102}, Release{13, 6, 30500}),
                         [](const testing::TestParamInfo<Release>& info) { return std::to_string(info.param.code); });

}  // namespace

namespace {

// An organisation made in the main program. Through its dialogs as a user works them: the data fields
// Approver and Days and the structure Order with both as members (data fields dialog, structure tree,
// structure details), the program Calc with Order as its containers and a Windows and a Quenix program
// (applications sheet), the persons Ann, Bob (unit, main role, level, password, authorisations for a
// process category and for Ann's work items) and Cyd (employee sheet), the units Head, Sales (under
// Head, led by Ann) and Field (unit sheet), the roles A and Clerk (roles sheet), the process category
// Claims (functions list), the level 3 named Senior (levels list), and in the process Order's diagram
// window two task shapes placed with the toolbox, each opened in its task dialog (Take order with
// Calc, levels 2 to 7, an end condition typed in the expression editor and a duration of 90 minutes
// after which the process administrator is notified; Reject), and the connector between them drawn
// with the connector tool. The process itself is made with File > New Process in the main program's
// frame and named when File > Save asks for its name. The topology is made in the main program's
// dialogs too (see kvl_built_topology.h).
class KvlBuiltOrganisationTest : public KvlRoundTripTest {
protected:
    // Runs the sheet of the dialog code; `drive` works its page holding the control, then the sheet
    // is cancelled (what Next stored stays).
    void RunSheet(const char* name, int32_t code, int control, std::function<void(HWND)> drive) {
        presenter_->onDialog(name, [control, drive = std::move(drive)](HWND sheet) {
            HWND page = 0;
            for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                if (GetDlgItem(w, control)) page = w;
            if (page != 0) drive(page);
            if (page != 0 && IsWindow(page)) ClickItem(sheet, 2);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        int32_t value = 0, result = 0;
        _Call_fields(frame_, host_, code, 0, 0, 0, &value, 0, nullptr, nullptr, &result);
        EXPECT_EQ(BoxTexts(), "") << name;
    }
    // Runs the dialog of the code on the object; `drive` works it, then it is cancelled; no box shown.
    void RunDialog(const char* name, int32_t code, int32_t objectId, int32_t kind, std::function<void(HWND)> drive) {
        RunFieldsDialog(*presenter_, frame_, host_, name, code, objectId, kind, std::move(drive));
        EXPECT_EQ(BoxTexts(), "") << name;
    }
    // The main program's frame with its MDI client as the start-up makes it, and the process name
    // question the first save of a process asks; shown, as MDI activation passes only between
    // visible windows.
    static HWND OpenMainFrame() {
        RegisterWindowClasses(GetModuleHandleA(nullptr));
        RegisterProcessNameTemplate();
        if (!CreateFrameWindows(GetModuleHandleA(nullptr))) return 0;
        SetProcessNameEditor(EditProcessDescription);
        ShowWindow(MainFrameWindow(), SW_SHOWNORMAL);
        return MainFrameWindow();
    }
    // `_Call_fields` with the code and kind, answered by the driver already registered for its dialog.
    void RunFieldsDialogAgain(int32_t code, int32_t kind) {
        int32_t value = 0, result = 0;
        _Call_fields(frame_, host_, code, 0, kind, 0, &value, 0, nullptr, nullptr, &result);
    }
    // The key of the record of the table whose name (at `nameAt`) is the text; 0 when none.
    int32_t KeyNamed(int32_t table, size_t nameAt, const std::string& name) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> stored;
        CopyRecordsInIndexOrder(table, 0, stored);
        host.RequestReleaseRepoTable(code, table, 0);
        for (const auto& r : stored)
            if (Trimmed(bytes::load_text(r.data(), nameAt, 36)) == name) return bytes::load_i32(r.data(), 0);
        return 0;
    }
    // A click on the cell (row, column) of the structure dialog's grid: columns weighted 5, 25, 7, 5
    // and 36 over the width less the scroll bar, rows at the height of control 450 below the title.
    static HWND GoToStructCell(HWND d, int row, int column) {
        HWND grid = GetDlgItem(d, 9002);
        ClickGridCell(grid, GetDlgItem(d, 450), {5, 25, 7, 5, 36}, row, column);
        return grid;
    }
    static void TypeInStructGrid(HWND d, int row, int column, const char* text) {
        HWND grid = GoToStructCell(d, row, column);
        SetWindowTextA(GetDlgItem(grid, 100), text);
        EXPECT_EQ(SendMessageA(grid, 1124, 0, 0), 0) << text;
    }
    // The texts of the boxes shown since the last call, one a line.
    std::string BoxTexts() {
        std::string texts;
        for (const auto& box : presenter_->boxes()) texts += box.text + "\n";
        presenter_->clear();
        return texts;
    }
    // A click on the cell (row, column) of a two-column grid (weights 25 and 10 over the width less
    // the scroll bar, rows at the height of control 450 below the title row), then the entry with the
    // text chosen in the cell's drop list.
    static void ChooseInGrid(HWND page, int gridId, int row, int column, const char* text) {
        HWND grid = GetDlgItem(page, gridId);
        ASSERT_NE(grid, HWND{0}) << gridId;
        ClickGridCell(grid, GetDlgItem(page, 450), {25, 10}, row, column);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(900, 0), 0);
        HWND list = GetDlgItem(grid, 111);
        ASSERT_NE(list, HWND{0});
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_GE(at, 0) << text << " among " << SendMessageA(list, LB_GETCOUNT, 0, 0);
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    // The employee sheet, worked across its pages by `drive` (given the sheet and a finder of the page
    // holding a control), then cancelled (what Next stored stays).
    void RunEmployeeSheet(std::function<void(HWND, const std::function<HWND(int)>&)> drive) {
        presenter_->onDialog("EMPLSAMPLE", [drive = std::move(drive)](HWND sheet) {
            const auto pageWith = [sheet](int control) {
                for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                    if (GetDlgItem(w, control)) return w;
                return HWND{0};
            };
            drive(sheet, pageWith);
            if (HWND general = pageWith(451); general != 0 && IsWindow(general)) ClickItem(sheet, 2);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        int32_t value = 0, result = 0;
        _Call_fields(frame_, host_, 6, 0, 0, 0, &value, 0, nullptr, nullptr, &result);
        EXPECT_EQ(BoxTexts(), "") << "EMPLSAMPLE";
    }
    // A task shape placed in the diagram window with the toolbox's task tool at the point, then
    // double-clicked: in its task dialog the name typed, the program chosen, the levels given on the
    // staff page, the end condition typed in the expression editor and the duration given on the
    // notification page (each when given), OK. The key of the element the shape now shows.
    int32_t MakeTask(HWND view, POINT at, const char* name, const char* program, const char* lowest, const char* highest,
                     const char* condition, const char* minutes = nullptr) {
        // The objects the task shapes show before: the new shape's object is none of them (a shape
        // drawn with the tool gets its unnamed record at once).
        std::vector<int32_t> before;
        {
            ElementArray array;
            for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i)
                if (array.at(i)[20] == 1) before.push_back(bytes::load_i32(array.at(i), 31));
        }
        ClickToolboxButton(3);  // the task tool
        Drag(view, at, at);
        ClickToolboxButton(1);  // the pointer
        int32_t shape = -1;
        POINT centre{};
        {
            ElementArray array;
            for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
                const uint8_t* e = array.at(i);
                if (e[20] == 1 && std::find(before.begin(), before.end(), bytes::load_i32(e, 31)) == before.end()) {
                    shape = i;
                    centre = {(bytes::load_i32(e, 0) + bytes::load_i32(e, 8)) / 2, (bytes::load_i32(e, 4) + bytes::load_i32(e, 12)) / 2};
                }
            }
        }
        EXPECT_GE(shape, 35) << name << ": no new task shape";
        if (shape < 35) return 0;
        DriveTaskDialog(name, program, lowest, highest, condition, minutes);
        SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
        SendMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
        ResetObjectDialogHostForTest();
        EXPECT_EQ(BoxTexts(), "") << name;
        centres_[name] = centre;
        ElementArray array;
        return array.isElement(shape) ? bytes::load_i32(array.at(shape), 31) & 0xFFFF : 0;
    }
    // Where the shapes made by MakeTask lie, by their names.
    std::map<std::string, POINT> centres_;
    // A shape placed in the diagram window with the toolbox's button at the point, then opened with a
    // double click, the dialog it opens answered by the driver already registered. Its element index
    // (-1 when none was made); its centre kept under the name.
    int32_t PlaceAndOpen(HWND view, int32_t button, POINT at, const std::string& name) {
        int32_t before = 0;
        {
            ElementArray array;
            before = array.count();
        }
        ClickToolboxButton(button);
        Drag(view, at, at);
        ClickToolboxButton(1);
        int32_t shape = -1;
        POINT centre{};
        {
            ElementArray array;
            if (array.count() > before && array.isElement(array.count() - 1)) {
                shape = array.count() - 1;
                const uint8_t* e = array.at(shape);
                centre = {(bytes::load_i32(e, 0) + bytes::load_i32(e, 8)) / 2, (bytes::load_i32(e, 4) + bytes::load_i32(e, 12)) / 2};
            }
        }
        EXPECT_GE(shape, 35) << name << ": no new shape";
        if (shape < 35) return -1;
        centres_[name] = centre;
        SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
        SendMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
        ResetObjectDialogHostForTest();
        EXPECT_EQ(BoxTexts(), "") << name;
        return shape;
    }
    // A phi shape of the data item typed (its reference number and type typed too) placed at the point.
    int32_t PlacePhi(HWND view, POINT at, const std::string& name, const char* item, const char* number, const char* type) {
        ResetObjectDialogHostForTest();
        presenter_->onDialog("SAMPLESPHI", [=](HWND host) {
            HWND general = 0;
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == "PHI") general = ObjectDialogPages()[i];
            ASSERT_NE(general, HWND{0});
            SetDlgItemTextA(general, 1013, item);
            SendMessageA(general, WM_COMMAND, MAKEWPARAM(1013, CBN_EDITCHANGE), static_cast<LPARAM>(GetDlgItem(general, 1013)));
            SetDlgItemTextA(general, 1002, number);
            ChooseComboEntry(general, 704, 0);
            SetDlgItemTextA(general, 705, type);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        return PlaceAndOpen(view, 6, at, name);
    }
    // A connector drawn with the connector tool between the centres of the named shapes.
    void Connect(HWND view, const std::string& from, const std::string& to) {
        ClickToolboxButton(2);
        Drag(view, centres_[from], centres_[to]);
        ClickToolboxButton(1);
        EXPECT_EQ(BoxTexts(), "") << from << " -> " << to;
    }
    // A button of the diagram window's toolbox pressed.
    static void ClickToolboxButton(int32_t button) {
        HWND toolbox = CurrentDiagram().toolboxWindow;
        ASSERT_NE(toolbox, HWND{0});
        HWND b = ToolboxButtonWindow(toolbox, button);
        ASSERT_NE(b, HWND{0}) << button;
        SendMessageA(toolbox, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(b)), BN_CLICKED), static_cast<LPARAM>(b));
    }
    // The left button pressed at one point of the diagram window, moved and released at another.
    static void Drag(HWND view, POINT from, POINT to) {
        SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    void DriveTaskDialog(const char* name, const char* program, const char* lowest, const char* highest, const char* condition,
                         const char* minutes) {
        ResetObjectDialogHostForTest();
        presenter_->onDialog("SAMPLES", [=, this](HWND host) {
            const auto page = [&](const char* templateName) {
                const std::vector<std::string> names = ObjectDialogPageTemplates();
                const auto at = std::find(names.begin(), names.end(), templateName);
                if (at == names.end()) return HWND{0};
                SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at - names.begin()), 0);
                return ObjectDialogPages()[static_cast<size_t>(at - names.begin())];
            };
            HWND general = page("TASK");
            ASSERT_NE(general, HWND{0});
            SetDlgItemTextA(general, 1013, name);
            if (program) ChooseComboNamed(general, 737, program);
            if (lowest) {
                HWND staff = page("STAFF");
                ASSERT_NE(staff, HWND{0});
                SendDlgItemMessageA(staff, 92, CB_SETCURSEL, 0, 0);
                SendMessageA(staff, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(staff, 92)));
                SetDlgItemTextA(staff, 733, lowest);
                SetDlgItemTextA(staff, 222, highest);
            }
            if (condition) {
                HWND automate = page("AUTOMATE");
                ASSERT_NE(automate, HWND{0});
                presenter_->onDialog("EXPNET", [condition](HWND editor) {
                    SetDlgItemTextA(editor, 102, condition);
                    SendMessageA(editor, WM_COMMAND, IDOK, 0);
                });
                SendMessageA(automate, WM_COMMAND, MAKEWPARAM(630, BN_CLICKED), 0);
            }
            if (minutes) {
                // The process administrator notified after the activity's duration, no second
                // notification.
                HWND notify = page("NOTIFY");
                ASSERT_NE(notify, HWND{0});
                ChooseComboEntry(notify, 93, 1);
                CheckDlgButton(notify, 1037, BST_UNCHECKED);
                ClickItem(notify, 1037);
                SetDlgItemTextA(notify, 1008, minutes);
                ChooseComboEntry(notify, 1009, 3);
            }
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
    }
    void organisation() {
        // The domain, group and system with their servers, the queue managers and the node, made in
        // the main program's dialogs.
        EXPECT_EQ(BuildTopologyThroughDialogs(*presenter_, frame_, host_), std::vector<std::string>{});
        SetCommWndFields(host_);
        // The node dialog opened again once the topology is made: the driver left registered for it
        // still holds what it uses (it renames the node Machine again, which changes nothing).
        RunFieldsDialogAgain(39, 0);
        EXPECT_EQ(BoxTexts(), "") << "NODE again";
        // The person Cyd, the role Clerk and the unit Field as a user makes them: the employee sheet
        // (user id and last name typed, Next; the sheet gives the default password), the roles sheet
        // (name, the first currency and calendar, Next) and the unit sheet (name, Next).
        // The level 3 named Senior in the levels list: the main program gives every new organisation
        // its classification values and the levels 0 to 9; level 3 chosen, its name typed, OK.
        AddDefaultClassifications();
        RunDialog("CODENEW", 11, 7, 0, [](HWND d) {
            SelectListEntry(d, "Level 3");
            ASSERT_EQ(ItemTextOf(d, 1014), "3");
            TypeInto(d, 450, "Senior");
            ClickItem(d, 407);
        });
        // Ann (employee sheet), the units Head and Sales under it led by Ann (unit sheet), the role A
        // (roles sheet), then Bob in the employee sheet: unit Sales and main role A on the General
        // page, level 3 and the password "abc" on Details, on Authorization the category Claims as its
        // administrator and the work items of Ann; one Next stores them all.
        RunSheet("EMPLSAMPLE", 6, 451, [](HWND page) {
            TypeInto(page, 451, "Ann");
            TypeInto(page, 453, "Lee");
            ClickItem(page, 402);
        });
        RunSheet("ORGUSAMPLE", 21, 1320, [](HWND page) {
            TypeInto(page, 450, "Head");
            ClickItem(page, 402);
        });
        RunSheet("ORGUSAMPLE", 21, 1320, [](HWND page) {
            TypeInto(page, 450, "Sales");
            ChooseComboNamed(page, 470, "Head");
            ChooseComboNamed(page, 811, "Ann");
            ClickItem(page, 402);
        });
        RunSheet("HUMRESSAMPLE", 12, 225, [](HWND page) {
            TypeInto(page, 450, "A");
            ChooseComboEntry(page, 631, 0);
            ChooseComboEntry(page, 1010, 0);
            ClickItem(page, 402);
        });
        // The data fields Approver (type 9), Days (type 1) and the structure Order in the data fields
        // dialog (name, type, Next each), Order's members in the structure tree and their member names
        // in the structure's details (below); the program Calc in the applications sheet with a Windows
        // program and a Quenix one (both EXE).
        for (auto [name, type] : {std::pair{"Approver", 9}, std::pair{"Days", 1}, std::pair{"Order", 4}})
            RunDialog("FIELDSADD", 1, -1, 1, [name, type](HWND d) {
                TypeInto(d, 450, name);
                ChooseComboEntry(d, 453, type);
                ClickItem(d, 402);
            });
        const int32_t structure = KeyNamed(58, 4, "Order");
        ASSERT_NE(structure, 0);
        // Order's members: in the structure tree, Order selected, "Add Field" with Approver and Days
        // chosen, OK; then their member names typed in the structure's details, OK.
        presenter_->onDialog("STRUCTLIST", [structure](HWND dialog) {
            CTreeDisplay* tree = CurrentTreeDisplay(tree_kind::StructureFields);
            ASSERT_NE(tree, nullptr);
            tree->selectedRow = -1;
            for (size_t r = 0; r < tree->rows.size(); ++r)
                if (tree->rows[r].id == structure && tree->rows[r].level == 1) tree->selectedRow = static_cast<int32_t>(r);
            ASSERT_GE(tree->selectedRow, 0);
            SendMessageA(dialog, WM_COMMAND, 9010, 0);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            if (IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        presenter_->onDialog("FIELDLIST", [](HWND dialog) {
            HWND list = GetDlgItem(dialog, 101);
            const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char entry[300] = {};
                SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
                const std::string text = entry;
                if (text.rfind("Approver", 0) == 0 || text.rfind("Days", 0) == 0)
                    SendMessageA(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
            }
            EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2) << ItemTextOf(dialog, 101);
            SendMessageA(dialog, WM_COMMAND, 123, 0);
        });
        OpenStructureListDialog(frame_, 0, 0);
        EXPECT_EQ(BoxTexts(), "") << "STRUCTLIST";
        RunDialog("STRUCTFIELDS", 5, structure, 0, [](HWND d) {
            // Each member takes its field's name (the tree adds the chosen fields in its own order).
            for (int row = 0; row < 2; ++row) {
                char field[256] = {};
                GetWindowTextA(GetDlgItem(GoToStructCell(d, row, 1), 100), field, sizeof field);
                TypeInStructGrid(d, row, 4, Trimmed(field).c_str());
            }
            ClickItem(d, 407);
        });
        for (auto [tab, type, path] : {std::tuple{5, 0, "C:\\calc.exe"}, std::tuple{7, 0, "/opt/calc.exe"}})
            RunSheet("RESSAMPLE", 17, 631, [tab, type, path](HWND page) {
                HWND sheet = GetParent(page);
                if (tab == 5) {
                    TypeInto(page, 450, "Calc");
                    ChooseComboEntry(page, 631, 0);
                    ChooseComboEntry(page, 1010, 0);
                    // Its input and output containers: Order, on the Parameters page.
                    SendMessageA(GetDlgItem(sheet, 109), TCM_SETCURFOCUS, 2, 0);
                    HWND parameters = 0;
                    for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                        if (GetDlgItem(w, 9002) && GetDlgItem(w, 141) && GetDlgItem(w, 738)) parameters = w;
                    ASSERT_NE(parameters, HWND{0});
                    ChooseComboNamed(parameters, 737, "Order");
                    ChooseComboNamed(parameters, 738, "Order");
                } else {
                    SelectListEntry(page, "Calc");
                }
                SendMessageA(GetDlgItem(sheet, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(tab), 0);
                HWND program = 0;
                for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                    if (IsWindowVisible(w) && GetDlgItem(w, 704)) program = w;
                ASSERT_NE(program, HWND{0}) << tab;
                ChooseComboEntry(program, 704, type);
                TypeInto(program, 450, path);
                ClickItem(program, 402);
            });
        const int32_t calc = KeyNamed(3, 4, "Calc");
        ASSERT_NE(calc, 0);
        // The process category Claims: a function of the functions list (name, OK), which brings its
        // unit of kind 2.
        RunDialog("POLICYLIST", 18, 0, 2, [](HWND d) {
            TypeInto(d, 450, "Claims");
            ClickItem(d, 407);
        });
        RunEmployeeSheet([this](HWND sheet, const std::function<HWND(int)>& pageWith) {
            HWND general = pageWith(451);
            TypeInto(general, 451, "Bob");
            TypeInto(general, 453, "Bo");
            ChooseComboNamed(general, 470, "Sales");
            ChooseComboNamed(general, 301, "A");
            SendMessageA(GetDlgItem(sheet, 109), TCM_SETCURFOCUS, 1, 0);
            HWND details = pageWith(9998);
            ASSERT_NE(details, HWND{0});
            SetDlgItemTextA(details, 260, "3");
            SetDlgItemTextA(details, 222, "abc");
            SetDlgItemTextA(details, 459, "abc");
            SendMessageA(GetDlgItem(sheet, 109), TCM_SETCURFOCUS, 2, 0);
            HWND authorization = pageWith(6431);
            ASSERT_NE(authorization, HWND{0});
            ChooseInGrid(authorization, 9002, 0, 0, "Claims");
            ChooseInGrid(authorization, 9002, 0, 1, "Admin");
            ChooseInGrid(authorization, 9003, 0, 0, "Ann");
            ClickItem(authorization, 402);
        });
        RunSheet("EMPLSAMPLE", 6, 451, [](HWND page) {
            TypeInto(page, 451, "Cyd");
            TypeInto(page, 453, "Lee");
            ClickItem(page, 402);
        });
        RunSheet("HUMRESSAMPLE", 12, 225, [](HWND page) {
            TypeInto(page, 450, "Clerk");
            ChooseComboEntry(page, 631, 0);
            ChooseComboEntry(page, 1010, 0);
            ClickItem(page, 402);
        });
        RunSheet("ORGUSAMPLE", 21, 1320, [](HWND page) {
            TypeInto(page, 450, "Field");
            ClickItem(page, 402);
        });
        SetCommWndFields(0);
        // The process Order as a user makes it in the main program's frame: File > New Process opens
        // an untitled process in its window, File > Save asks its name ("Order" typed, OK).
        HWND mainFrame = OpenMainFrame();
        ASSERT_NE(mainFrame, HWND{0});
        SendMessageA(mainFrame, WM_COMMAND, MAKEWPARAM(1100, 0), 0);
        const int32_t order = CurrentProcessId();
        ASSERT_GT(order, 0);
        HWND view = CurrentDiagram().viewWindow;
        ASSERT_NE(view, HWND{0});
        ASSERT_EQ(GetWindowLongA(view, 0), order);
        presenter_->onDialog("PATDESC", [](HWND dialog) {
            TypeInto(dialog, 450, "Order");
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessageA(mainFrame, WM_COMMAND, MAKEWPARAM(1102, 0), 0);
        EXPECT_EQ(BoxTexts(), "") << "PATDESC";
        ASSERT_EQ(KeyNamed(45, 141, "Order"), order);
        char title[64] = {};
        GetWindowTextA(GetProcessWindow(order), title, sizeof title);
        EXPECT_STREQ(title, "Order");  // the window is retitled with the name given
        // The activities as a user makes them in the process's diagram window: each a shape placed with
        // the task tool and its task dialog opened with a double click, Take order with the program Calc
        // (whose containers it takes), levels 2 to 7 on the staff page, the end condition typed in the
        // expression editor of the automation page and its duration on the notification page; Reject
        // with its name only. Then the connector drawn from Take order to Reject with the connector tool.
        RegisterGridWindowClasses();
        // The pointer rests inside the window: no drag scrolls it.
        POINT middle{350, 300};
        ClientToScreen(view, &middle);
        SetCursorPos(middle.x, middle.y);
        const int32_t take = MakeTask(view, {200, 220}, "Take order", "Calc", "2", "7", "Days > 5", "90");
        const int32_t reject = MakeTask(view, {500, 220}, "Reject", nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(take, 0);
        ASSERT_NE(reject, 0);
        ClickToolboxButton(2);  // the connector tool
        Drag(view, centres_["Take order"], centres_["Reject"]);
        ClickToolboxButton(1);
        EXPECT_EQ(BoxTexts(), "") << "connector";
        // File > Save again: the process has its name now, nothing is asked.
        SendMessageA(mainFrame, WM_COMMAND, MAKEWPARAM(1102, 0), 0);
        EXPECT_EQ(BoxTexts(), "") << "save";
        EXPECT_EQ(CurrentProcessId(), order);
    }
};

// The statements with each run of a person's AUTHORIZED_FOR lines sorted: the main program stores a
// person's authorisations in the order its page saves them, the import those of process categories
// before those of work lists, and the export writes them in stored order.
std::vector<std::string> AuthorisationsInOrder(std::vector<std::string> statements) {
    const auto isAuthorisation = [](const std::string& l) { return l.find("AUTHORIZED_FOR") != std::string::npos; };
    for (auto at = statements.begin(); at != statements.end();) {
        if (!isAuthorisation(*at)) {
            ++at;
            continue;
        }
        const auto end = std::find_if_not(at, statements.end(), isAuthorisation);
        std::sort(at, end);
        at = end;
    }
    return statements;
}

TEST_F(KvlBuiltOrganisationTest, ExportedImportedAndExportedAgain_TheOrganisationsAgreeByName) {
    organisation();
    const int32_t order = CurrentProcessId();
    const std::set<std::string> built = OrganisationFacts(orgFolder());
    EXPECT_EQ(std::count_if(built.begin(), built.end(), [](const std::string& f) { return f.rfind("person Cyd level 0 unit  password ", 0) == 0; }), 1);
    EXPECT_TRUE(built.count("resource Clerk kind 2"));
    EXPECT_TRUE(built.count("unit Field kind 0 in  led by "));
    // The structure tree places the members in its own order.
    for (const char* member : {"member Order.Approver of Approver at ", "member Order.Days of Days at "})
        EXPECT_EQ(std::count_if(built.begin(), built.end(), [&](const std::string& f) { return f.rfind(member, 0) == 0; }), 1) << member;
    for (const char* fact : {"person Bob level 3 unit Sales password 616263000000000000000000000000000000000000000000000000000000000000000000 coded 0",
                             "role of Bob: A", "authorisation of Bob: unit Claims person  kind 0 level 1",
                             "authorisation of Bob: unit  person Ann kind 1 level 0", "level Senior number 3", "platform Calc C:\\calc.exe kind 1",
                             "platform Calc /opt/calc.exe kind 3", "resource A kind 2", "unit Sales kind 0 in Head led by Ann",
                             "unit Head kind 0 in  led by ", "unit Claims kind 2 in  led by ", "category entry Claims kind 2", "process Order kind 3",
                             "connector Order/Take order -> Reject", "notification Order/Take order to 1 second 2",
                             "activity Order/Take order kind 1 program Calc levels 2..7 duration 90 unit 3", "condition Order/Take order exit [00 op 6 1:Days(-1) 0:1 5]", "activity Order/Reject kind 1 program  levels 0..9 no duration"})
        EXPECT_TRUE(built.count(fact)) << fact;
    for (const char* fact : {"topology Dom: notes '<Notes><Note-1>The domain</Note-1></Notes>'", "topology Grp: in Dom", "topology Grp: audit queue AUDIT.Q of QM.ONE", "topology Sys: in Grp",
                             "topology Sys: node Machine", "topology Sys: queue manager QM1", "topology Sys: identifier 7",
                             "queue QM1 kind 1: name QMONE", "queue QM1 kind 1: notes '<Notes><Note-1>First</Note-1></Notes>'",
                             "queue Machine kind 0: system 5", "server CLEANSVR kind 0 of Sys", "server EXECSVR kind 1 of Sys",
                             "server UPES kind 4 of Sys: physical queue 'Q.IN'", "server UPES kind 4 of Sys: version 8"})
        EXPECT_TRUE(built.count(fact)) << fact;
    // What the language cannot carry in any release: a field type among those written as one word
    // (9 STRING, 1 LONG). (The task dialog of this editing mode names the activity by its element, so
    // no element name beside the activity's is lost here.)
    const std::string always = "field Approver type 9 length 0\n"
                               "field Days type 1 length 0\n";
    // The earlier release writes no level names, no password and no topology, servers, queue managers
    // or nodes (and no process category statement: Claims comes back through Bob's authorisation for
    // it). The messaging releases carry an activity's duration in its notification.
    // What the messaging releases cannot carry of the topology:
    const std::string topology =
        // a queue manager's node (no statement names one) and the default mark of one the user added
        // (the import marks every queue manager);
        "queue QM1 kind 1: default 0\nqueue QM1 kind 1: node Machine\nqueue TWCQM kind 1: node Machine\n"
        // the settings of a system's own servers (a SERVER statement names the server, its group,
        // system and kind only);
        "server CLEANSVR kind 0 of Sys: check interval 5 unit 3\nserver CLEANSVR kind 0 of Sys: cleanup delay 1 unit 2\n"
        "server CLEANSVR kind 0 of Sys: cleanup time 7 unit 1\nserver CLEANSVR kind 0 of Sys: start mode 1\n"
        "server CLEANSVR kind 0 of Sys: start periodicity 1\nserver CLEANSVR kind 0 of Sys: stop periodicity 1\n"
        "server CLEANSVR kind 0 of Sys: stop time '0600'\nserver EXECSVR kind 1 of Sys: check interval 5 unit 3\n"
        "server EXECSVR kind 1 of Sys: context ''\nserver EXECSVR kind 1 of Sys: external control 0\n"
        "server EXECSVR kind 1 of Sys: instances 0\nserver EXECSVR kind 1 of Sys: navigation threshold 1999999999\n"
        // an empty start time (written as 0:0, read back as hour and minute); the scheduling start
        // mode 2 (written as DEFERRED, read as 1) and the times it keeps (written for mode 1 only);
        "server settings kind 0 of Dom: start time ''\nserver settings kind 0 of Sys: start time ''\n"
        "server settings kind 2 of Dom: start mode 2\nserver settings kind 2 of Dom: start periodicity 1\n"
        "server settings kind 2 of Dom: start time ''\nserver settings kind 2 of Dom: stop periodicity 1\n"
        "server settings kind 2 of Dom: stop time '0600'\nserver settings kind 2 of Sys: start mode 2\n"
        "server settings kind 2 of Sys: start periodicity 1\nserver settings kind 2 of Sys: start time ''\n"
        "server settings kind 2 of Sys: stop periodicity 1\nserver settings kind 2 of Sys: stop time '0600'\n"
        // the program execution server's check interval and maximum of started tasks (no line), its
        // platform 0 and the two values without a clause (not given under a system);
        "server settings kind 3 of Dom: check interval 5 unit 3\nserver settings kind 3 of Dom: tasks started 1\n"
        "server settings kind 3 of Sys: check interval 5 unit 3\nserver settings kind 3 of Sys: platform 0\n"
        "server settings kind 3 of Sys: tasks started 1\nserver settings kind 3 of Sys: value 136 0\n"
        "server settings kind 3 of Sys: value 141 0\n"
        // the tasking mode beside no maximum of tasks, the version of a domain and a group (read as
        // 3.3.2), a group's own mark at 15 and the message size of groups and systems (a domain's
        // clause only), a system's own empty event filters (read as taken from its group).
        "topology Dom: tasks started 0\ntopology Dom: version 0\ntopology Grp: message size 1000000\n"
        "topology Grp: primary 1\ntopology Grp: unlimited 0\ntopology Grp: version 0\ntopology Sys: audit filter 0\n"
        "topology Sys: message size 1000000\ntopology Sys: messaging filter 0\ntopology Sys: tasks started 0\n"
        "topology Sys: unlimited 0\ntopology TWCSYS: message size 117440512\ntopology TWCSYS: unlimited 0\n";
    // Below 30300: no audit queue of a group, no version of a user-defined server, no messaging audit.
    const std::string before30300 = "server UPES kind 4 of Sys: version 8\ntopology Grp: audit queue AUDIT.Q of QM.ONE\n"
                                    "topology Sys: messaging audit 0\n";
    // 30500 writes no message layer refresh interval.
    const std::string refresh = "topology Dom: refresh interval 1 unit 2\ntopology Sys: refresh interval 1 unit 2\n";
    const struct {
        Release release;
        std::string lost;
    } cases[] = {
        {{18, 0, 20300}, always + "level Senior number 3\n"
                                  "person Ann level 0 unit  password 74656d627269636b00000000000000000000000000000000000000000000000000000000 coded 0\n"
                                  "person Bob level 3 unit Sales password 616263000000000000000000000000000000000000000000000000000000000000000000 coded 0\n"
                                  "person Cyd level 0 unit  password 74656d627269636b00000000000000000000000000000000000000000000000000000000 coded 0\n"},
        {{12, 9, 30102}, always + topology + before30300},
        {{13, 1, 30200}, always + topology + before30300},
        {{13, 2, 30300}, always + topology},
        {{13, 3, 30302}, always + topology},
        {{13, 5, 30400}, always + topology},
        {{13, 6, 30500}, always + topology + refresh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release.code);
        // The built organisation, open with its process, as the main program left it.
        ASSERT_EQ(CloseOrganization(), 0);
        ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
        ASSERT_EQ(OpenProcess(order, nullptr, true, false), 0);
        options = {1, 1, c.release.choice, 1};
        CKvlExportView* view = openExport(c.release.target);
        ASSERT_NE(view, nullptr);
        SendMessageA(view->window, 1224, 18, 0);
        ASSERT_EQ(view->releaseCode, c.release.code);
        const std::string a = Whole(workFile("KVL"));
        ASSERT_FALSE(a.empty());
        if (const char* keep = std::getenv("PROCYRA_ROUND_TRIP"))
            fs::copy_file(workFile("KVL"), std::string(keep) + "/Built" + std::to_string(c.release.code) + "A.kvl",
                          fs::copy_options::overwrite_existing);
        SendMessageA(view->window, 1224, 19, 0);
        pump();
        fs::remove(workFile("KVL"));
        const std::string name = "Built" + std::to_string(c.release.code);
        ExpectSameStatements(AuthorisationsInOrder(Statements(Lines(a))), AuthorisationsInOrder(ImportAndExport(a, name, c.release)));
        const std::set<std::string> imported = OrganisationFacts(imports_.file(name));
        // What the built organisation says that its import does not; the import adds its predefined
        // structures and levels, which are no loss.
        const auto topologyFact = [](const std::string& f) {
            return f.rfind("topology ", 0) == 0 || f.rfind("server ", 0) == 0 || f.rfind("queue ", 0) == 0;
        };
        // The earlier release writes no topology: its import holds none.
        const bool earlier = c.release.code < 30000;
        if (earlier) {
            EXPECT_EQ(std::count_if(imported.begin(), imported.end(), topologyFact), 0);
        }
        std::string lost;
        for (const std::string& f : built)
            if (!imported.count(f) && !(earlier && topologyFact(f))) lost += f + "\n";
        EXPECT_EQ(lost, SortedLines(c.lost));
        for (const char* kept : {"element Order/Take order named Take order", "field Approver type 0 length 0", "field Days type 7 length 0"})
            EXPECT_TRUE(imported.count(kept)) << kept;
    }
}

// The built organisation with a data item, values and an agent made as a user makes them. In the
// integration mode (chosen in the editing mode dialog, the advanced mode chosen again after): the
// person Dee a program execution agent on the employee sheet's PEA page; on the process dialog
// (frame command 1301) Order as the process's input and output structures with its input's Days
// given 3 on the Fields tab, and on the Global Container tab Order as the container's structure with
// the table name ORDERS and Days given 9. In the diagram of the process Order: the tasks Pack and
// Ship (with the program Calc) and Invoice placed with the task tool; the decision "Kind?" with the
// decision tool and its choices Yes and No with the choice tool, each named in its dialog; three phi
// shapes of Parcel (a new data item of the new type Box, reference number 1) with the phi tool, each
// named in the phi dialog; connectors drawn from Pack through a phi into the decision and from each
// choice through a phi to Ship and to Invoice. (The program refuses a second connector from one
// shape to a phi of the same use, so a data item on both branches of a decision goes through choice
// shapes.) The phi before Ship maps Pack's Approver to Ship's on its Data Flow tab, and Ship's Data
// tab gives its input's Days the initial value 7. Exported (A), imported as a new organisation,
// exported again (B): every statement comes back, the import's day aside, in the earlier release
// and in the first and the last messaging release (each writes what its dialect has); the
// organisations read from A and from B agree record by record; and the one read from A holds what
// the built one says but the decision's connectors and the field types (named below).
TEST_F(KvlBuiltOrganisationTest, DataItemsThroughADecisionMadeInTheDiagram_ExportImportExportKeepsEveryStatement) {
    organisation();
    // Dee, a program execution agent. The employee sheet has its PEA page in the integration mode: the
    // mode chosen in the editing mode dialog, Dee typed on the General page, on the PEA page the group
    // and system her work runs on chosen and the agent's box ticked, one Next; then the advanced mode
    // chosen again.
    const auto chooseMode = [this](int button) {
        presenter_->onDialog("MODEDLG35", [button](HWND d) {
            for (int b : {642, 644, 6421, 6422, 6424, 6431}) CheckDlgButton(d, b, b == button ? BST_CHECKED : BST_UNCHECKED);
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
        SendMessageA(MainFrameWindow(), WM_COMMAND, MAKEWPARAM(401, 0), 0);
        EXPECT_EQ(BoxTexts(), "") << "MODEDLG35";
    };
    chooseMode(6421);
    RunEmployeeSheet([](HWND sheet, const std::function<HWND(int)>& pageWith) {
        HWND general = pageWith(451);
        TypeInto(general, 451, "Dee");
        TypeInto(general, 453, "Ray");
        SendMessageA(GetDlgItem(sheet, 109), TCM_SETCURFOCUS, 3, 0);
        HWND pea = pageWith(1019);
        ASSERT_NE(pea, HWND{0});
        ChooseComboNamed(pea, 1057, "Grp");
        ChooseComboNamed(pea, 1058, "Sys");
        CheckDlgButton(pea, 1019, BST_CHECKED);
        ClickItem(pea, 1019);
        ClickItem(pea, 402);
    });
    // The process's input and output structures and their initial values, on the Fields tab of the
    // process dialog (frame command 1301) in the same mode: Order chosen for both, Approver of the
    // input given Smith and Days of the output given 5 (a cell clicked, the field clicked in the field
    // tree, the value cell clicked and the value typed), OK.
    ResetObjectDialogHostForTest();
    presenter_->onDialog("SAMPLESpat", [](HWND host) {
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        const auto at = std::find(names.begin(), names.end(), "TABPATFIELDTREE");
        ASSERT_NE(at, names.end());
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at - names.begin()), 0);
        HWND page = ObjectDialogPages()[static_cast<size_t>(at - names.begin())];
        for (int combo : {737, 738}) {
            const LRESULT entry = SendDlgItemMessageA(page, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Order"));
            ASSERT_GE(entry, 0) << combo;
            SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(page, combo)));
        }
        HWND grid = GetDlgItem(page, 9002);
        const PageGrid* g = FindPageGrid(grid);
        ASSERT_NE(g, nullptr);
        const auto value = [g](size_t offset) { return bytes::load_i32(g->definition, offset); };
        const auto click = [&](int32_t row, int32_t column) {
            const int x = bytes::load_i32(g->columns, static_cast<size_t>(column) * 81 + 4) + 4;
            const int y = value(8) + (row - value(32)) * value(12) + value(12) / 2;
            SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        };
        for (const auto& [row, column, field, given] : {std::tuple{0, 1, "    Days", "3"}}) {
            click(row, column);
            EXPECT_TRUE(field_tree_driver::ChooseLine(tree_kind::DataFields, field)) << field;
            click(row, 3);
            SetWindowTextA(static_cast<HWND>(value(56)), given);
            EXPECT_EQ(SendMessageA(grid, 1124, 0, 0), 0) << given;
        }
        // The Global Container tab: Order as its structure, No Queries cleared and the table name ORDERS
        // typed (stored after the page's GC_), and Days (the second member) given 9 in the value column.
        const auto gc = std::find(names.begin(), names.end(), "TABPATGC");
        ASSERT_NE(gc, names.end());
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(gc - names.begin()), 0);
        HWND container = ObjectDialogPages()[static_cast<size_t>(gc - names.begin())];
        const LRESULT entry = SendDlgItemMessageA(container, 287, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Order"));
        ASSERT_GE(entry, 0);
        SendDlgItemMessageA(container, 287, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessageA(container, WM_COMMAND, MAKEWPARAM(287, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(container, 287)));
        CheckDlgButton(container, 1038, BST_UNCHECKED);
        SendMessageA(container, WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(container, 1038)));
        SetDlgItemTextA(container, 1008, "ORDERS");
        HWND members = GetDlgItem(container, 9003);
        const PageGrid* m = FindPageGrid(members);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text(1, 1), "Days");
        const auto cell = [m](size_t offset) { return bytes::load_i32(m->definition, offset); };
        const int x = bytes::load_i32(m->columns, 2 * 81 + 4) + 3;
        const int y = cell(8) + (1 - cell(32)) * cell(12) + 3;
        SendMessageA(members, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(members, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        SetWindowTextA(static_cast<HWND>(cell(56)), "9");
        EXPECT_EQ(SendMessageA(members, 1124, 0, 0), 0);
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
    });
    SendMessageA(MainFrameWindow(), WM_COMMAND, MAKEWPARAM(1301, 0), 0);
    EXPECT_EQ(BoxTexts(), "") << "SAMPLESpat";
    chooseMode(642);
    const int32_t order = CurrentProcessId();
    HWND mainFrame = MainFrameWindow();
    HWND view = CurrentDiagram().viewWindow;
    ASSERT_NE(view, HWND{0});
    ASSERT_NE(MakeTask(view, {200, 460}, "Pack", "Calc", nullptr, nullptr, nullptr), 0);
    ASSERT_NE(MakeTask(view, {950, 380}, "Ship", "Calc", nullptr, nullptr, nullptr), 0);
    ASSERT_NE(MakeTask(view, {950, 560}, "Invoice", nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_GE(PlacePhi(view, {350, 460}, "into", "Parcel", "1", "Box"), 35);
    ASSERT_GE(PlacePhi(view, {800, 380}, "on yes", "Parcel", "1", "Box"), 35);
    ASSERT_GE(PlacePhi(view, {800, 560}, "on no", "Parcel", "1", "Box"), 35);
    // The decision and its two choices, their dialogs opened once the connectors are drawn: the
    // decision's dialog takes its style from them, and a choice opens under its decision only.
    for (const auto& [button, at, name] : {std::tuple{9, POINT{500, 460}, "Kind?"}, std::tuple{10, POINT{650, 380}, "Yes"},
                                           std::tuple{10, POINT{650, 560}, "No"}}) {
        ClickToolboxButton(button);
        Drag(view, at, at);
        ClickToolboxButton(1);
        ElementArray array;
        const uint8_t* e = array.at(array.count() - 1);
        ASSERT_EQ(e[20], button == 9 ? 8 : 12) << name;
        centres_[name] = {(bytes::load_i32(e, 0) + bytes::load_i32(e, 8)) / 2, (bytes::load_i32(e, 4) + bytes::load_i32(e, 12)) / 2};
    }
    for (const auto& [from, to] : {std::pair{"Pack", "into"}, {"into", "Kind?"}, {"Kind?", "Yes"}, {"Yes", "on yes"}, {"on yes", "Ship"},
                                   {"Kind?", "No"}, {"No", "on no"}, {"on no", "Invoice"}})
        Connect(view, from, to);
    const auto open = [&](const char* name) {
        const POINT c = centres_[name];
        SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        SendMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(BoxTexts(), "") << name;
    };
    presenter_->onDialog("DECISION", [](HWND d) {
        SetDlgItemTextA(d, 739, "Kind?");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        if (IsWindow(d)) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    open("Kind?");
    for (const char* choice : {"Yes", "No"}) {
        presenter_->onDialog("DECISIONOPTION", [choice](HWND d) {
            SetDlgItemTextA(d, 1013, choice);
            SetDlgItemTextA(d, 223, "50");
            SendMessageA(d, WM_COMMAND, IDOK, 0);
            if (IsWindow(d)) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        open(choice);
    }
    // The phi before Ship opened again, on its Data Flow tab Pack chosen as the source and Ship as the
    // target, Pack's Approver mapped to Ship's in the first row (a cell clicked, the field clicked in
    // the field tree, for each side), OK.
    ResetObjectDialogHostForTest();
    presenter_->onDialog("SAMPLESPHI", [](HWND host) {
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        const auto at = std::find(names.begin(), names.end(), "MAPPHNorvik");
        ASSERT_NE(at, names.end());
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at - names.begin()), 0);
        HWND page = ObjectDialogPages()[static_cast<size_t>(at - names.begin())];
        HWND grid = GetDlgItem(page, 9002);
        const PageGrid* g = FindPageGrid(grid);
        ASSERT_NE(g, nullptr);
        for (const auto& [combo, name] : {std::pair{92, "Pack"}, std::pair{287, "Ship"}}) {
            const LRESULT entry = SendDlgItemMessageA(page, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
            ASSERT_GE(entry, 0) << name;
            SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(page, combo)));
        }
        for (int32_t column : {1, 2}) {
            const auto value = [g](size_t offset) { return bytes::load_i32(g->definition, offset); };
            const int x = bytes::load_i32(g->columns, static_cast<size_t>(column) * 81 + 4) + 4;
            const int y = value(8) - value(32) * value(12) + value(12) / 2;
            SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            EXPECT_TRUE(field_tree_driver::ChooseLine(tree_kind::DataFields, "    Approver")) << column;
        }
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
    });
    open("on yes");
    // Ship opened again, on its Data tab the initial value 7 given to its input's Days (the target
    // cell clicked, Days clicked in the field tree, the value cell clicked and 7 typed), OK.
    ResetObjectDialogHostForTest();
    presenter_->onDialog("SAMPLES", [](HWND host) {
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        const auto at = std::find(names.begin(), names.end(), "MAPTSKNorvik");
        ASSERT_NE(at, names.end());
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at - names.begin()), 0);
        HWND page = ObjectDialogPages()[static_cast<size_t>(at - names.begin())];
        HWND grid = GetDlgItem(page, 9002);
        const PageGrid* g = FindPageGrid(grid);
        ASSERT_NE(g, nullptr);
        const auto value = [g](size_t offset) { return bytes::load_i32(g->definition, offset); };
        const auto click = [&](int32_t column) {
            const int x = bytes::load_i32(g->columns, static_cast<size_t>(column) * 81 + 4) + 4;
            const int y = value(8) - value(32) * value(12) + value(12) / 2;
            SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        };
        click(2);
        EXPECT_TRUE(field_tree_driver::ChooseLine(tree_kind::DataFields, "    Days"));
        click(3);
        SetWindowTextA(static_cast<HWND>(value(56)), "7");
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
    });
    open("Ship");
    SendMessageA(mainFrame, WM_COMMAND, MAKEWPARAM(1102, 0), 0);
    EXPECT_EQ(BoxTexts(), "") << "save";
    const std::set<std::string> built = OrganisationFacts(orgFolder());
    for (const Release& r : {Release{18, 0, 20300}, Release{12, 9, 30102}, Release{13, 6, 30500}}) {
        SCOPED_TRACE(r.code);
        ASSERT_EQ(CloseOrganization(), 0);
        ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
        ASSERT_EQ(OpenProcess(order, nullptr, true, false), 0);
        options = {1, 1, r.choice, 1};
        CKvlExportView* export_ = openExport(r.target);
        ASSERT_NE(export_, nullptr);
        SendMessageA(export_->window, 1224, 18, 0);
        ASSERT_EQ(export_->releaseCode, r.code);
        const std::string a = Whole(workFile("KVL"));
        ASSERT_FALSE(a.empty());
        if (const char* keep = std::getenv("PROCYRA_ROUND_TRIP"))
            fs::copy_file(workFile("KVL"), std::string(keep) + "/BuiltItems" + std::to_string(r.code) + "A.kvl",
                          fs::copy_options::overwrite_existing);
        SendMessageA(export_->window, 1224, 19, 0);
        pump();
        fs::remove(workFile("KVL"));
        const std::vector<std::string> stated = AuthorisationsInOrder(Statements(Lines(a)));
        for (const char* wanted : {"CONTROL FROM 'Pack' TO 'Ship'", "CONTROL FROM 'Pack' TO 'Invoice'", "DATA FROM 'Pack' TO 'Ship'",
                                   "\tMAP 'Approver' TO 'Approver'", "\t 'Days' INITIAL_VALUE '7'"})
            EXPECT_NE(std::find(stated.begin(), stated.end(), wanted), stated.end()) << wanted << "\n" << a;
        // The earlier release writes no process container values.
        if (r.code > 30000) {
            EXPECT_NE(std::find(stated.begin(), stated.end(), "\t'Days' INITIAL_VALUE  '3'"), stated.end()) << a;
        }
        if (r.code == 30500) {
            for (const char* wanted : {"//PROGRAM_EXECUTION_AGENT 'PEA'", "//\tRELATED_PERSON 'Dee'", "//END 'PEA'",
                                       "\t'Days' INITIAL_VALUE  '9'", "\tTABLE_NAME 'GC_ORDERS'"})
                EXPECT_NE(std::find(stated.begin(), stated.end(), wanted), stated.end()) << wanted << "\n" << a;
        }
        std::string wholeB;
        const std::string name = "Data" + std::to_string(r.code);
        ExpectSameStatements(stated, AuthorisationsInOrder(ImportAndExport(a, name, r, &wholeB)));
        // The organisation read from A and that read from B agree record by record.
        ASSERT_FALSE(wholeB.empty());
        ImportAndExport(wholeB, name + "FromB", r);
        EXPECT_EQ(Joined(OrganisationDifferences(imports_.file(name), imports_.file(name + "FromB"))), "");
        // What the built organisation says that its import does not, the topology and the earlier
        // release's level names and passwords aside (the round trip above names those): the
        // connectors into and out of the decision and its choices, which no statement names (the
        // export joins Pack to Ship and to Invoice with the decision's conditions, and the import
        // makes those two connectors), and the field types written as one word.
        const std::set<std::string> imported = OrganisationFacts(imports_.file(name));
        const auto aside = [&r](const std::string& f) {
            return f.rfind("topology ", 0) == 0 || f.rfind("server ", 0) == 0 || f.rfind("queue ", 0) == 0 ||
                   (r.code < 30000 && (f.rfind("person ", 0) == 0 || f.rfind("level ", 0) == 0));
        };
        std::string lost;
        for (const std::string& f : built)
            if (!imported.count(f) && !aside(f)) lost += f + "\n";
        EXPECT_EQ(lost, "connector Order/Kind? -> No\nconnector Order/Kind? -> Yes\nconnector Order/No -> Invoice\n"
                        "connector Order/Pack -> Kind?\nconnector Order/Yes -> Ship\nfield Approver type 9 length 0\n"
                        "field Days type 1 length 0\n");
        for (const char* made : {"connector Order/Pack -> Ship", "connector Order/Pack -> Invoice"})
            EXPECT_TRUE(imported.count(made)) << made;
    }
}

}  // namespace
