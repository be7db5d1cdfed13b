// The design-flow validation, export and dump over small drawn processes. Offsets, sizes, codes
// and message numbers are literals.
#include "validation_fixture.h"

#include "app/wfvalidation/wfvalidation_services.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The tests pass files around as raw bytes: ReadAll takes in an exported file for checks at fixed
// offsets, WriteAll puts a built or damaged one on disk for the dump, and TextOf reads the dump
// back. A path that cannot be opened gives an empty vector here, so callers assert the size before
// they use an offset.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}
// Binary mode keeps the dump's mix of "\r\n" and bare "\n" as written. A missing file reads as an
// empty string, just like an empty one.
std::string TextOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// The offset counts bytes, not shorts, and is not checked against the vector's size.
int16_t ShortAt(const std::vector<uint8_t>& d, size_t at) { return bytes::load_i16(d.data(), at); }
// Reads up to the first zero byte, so the slot must hold one; a full 40-byte slot would run on
// into the bytes after it.
std::string SlotText(const std::vector<uint8_t>& d, size_t at) { return std::string(reinterpret_cast<const char*>(d.data() + at)); }

// The static helpers only add records; a shape appears when draw() names a record's key as the
// last number of its entry. Connectors (kind 7) name no shape and meet them by position: {7, 160,
// 120, 300, 120, 11} runs from the right edge of a task spanning 100 to 160 to the left edge of a
// shape at 300.
class DesignFlowTest : public ValidationFixture {
protected:
    // A task record with its routing byte (511).
    static void task(int32_t key, const std::string& name, uint8_t routing = 0) {
        std::vector<uint8_t> r = elementRecord(key, 1, name);
        r[511] = routing;
        addElementRecord(r);
    }
    static void stop(int32_t key, int32_t endsTask = 0) {
        std::vector<uint8_t> r = elementRecord(key, 11, "Stop");
        PutInt(r, 501, endsTask);
        addElementRecord(r);
    }
    // A decision with its definition (table 39, type byte 48), kind byte 510 and required count 497.
    static void decision(int32_t key, int32_t definition, uint8_t type, uint8_t kind, int32_t required) {
        // A decision takes two records: the definition under its own id, and the element, which
        // points at it from offset 8. With definition 70 and key 2, the element holds 70 at offset
        // 8 while the drawn shape uses 2.
        std::vector<uint8_t> d(56, 0);
        PutInt(d, 0, definition);
        PutText(d, 4, "Route", 35);
        d[48] = type;
        addOrg(39, d);
        std::vector<uint8_t> r = elementRecord(key, 8, "Route");
        PutInt(r, 8, definition);
        r[510] = kind;
        PutInt(r, 497, required);
        addElementRecord(r);
    }
    std::string exportTo(const std::string& name) {
        const std::string path = orgFile(name);
        // The answer has to be in place before the export runs, because the save dialog takes its
        // file name from it.
        presenter_->answerFile(path);
        ExportDesignFlow(processId_);
        return path;
    }
};

TEST_F(DesignFlowTest, ValidationCodesAndTheirMessages) {
    // The builders are plain function pointers, so the lambdas capture nothing and reach the
    // fixture through its static helpers. Messages follow the codes as 900 minus the code: -61
    // gives 961.
    struct Case {
        const char* what;
        void (*build)(DesignFlowTest&);
        int32_t code;
        int32_t message;
        int32_t element;  // object id the message names
    } const cases[] = {
        {"no routing tasks",
         [](DesignFlowTest&) {
             task(1, "Receive Order");
             stop(2);
             draw({{7, 160, 120, 300, 120, 11}}, {{1, 100, 100, 160, 140, 1}, {11, 300, 100, 360, 140, 2}});
         },
         0, 900, 2},
        {"an external entity",
         [](DesignFlowTest&) {
             addElementRecord(elementRecord(3, 5, "Customer"));
             draw({}, {{5, 100, 100, 160, 140, 3}});
         },
         -1, 901, 3},
        {"a choosing task with one connector to a task",
         [](DesignFlowTest&) {
             task(1, "Check Order", 2);
             task(2, "Ship Order");
             draw({{7, 160, 120, 300, 120, 11}}, {{1, 100, 100, 160, 140, 1}, {1, 300, 100, 360, 140, 2}});
         },
         -61, 961, 1},
        {"a routing decision with 3 choices where 4 are required",
         [](DesignFlowTest&) {
             // The decision asks for 4 choices, and three connectors fan out from its right edge
             // at 360 to choices 3, 4 and 5. The failure is charged to task 1, not to decision 2.
             task(1, "Check Order", 2);
             decision(2, 70, 0, 0, 4);
             for (int32_t k : {3, 4, 5}) addElementRecord(elementRecord(k, 12, "Choice " + std::to_string(k)));
             draw({{7, 160, 120, 300, 120, 11},
                   {7, 360, 110, 500, 120, 12},
                   {7, 360, 120, 500, 220, 13},
                   {7, 360, 130, 500, 320, 14}},
                  {{1, 100, 100, 160, 140, 1},
                   {8, 300, 100, 360, 140, 2},
                   {12, 500, 100, 560, 140, 3},
                   {12, 500, 200, 560, 240, 4},
                   {12, 500, 300, 560, 340, 5}});
         },
         -64, 964, 1},
        {"a splitting task whose 61st connector leads to a stop",
         [](DesignFlowTest&) {
             // Drawn shapes keep to 60 connectors a side; an imported one may carry more, and the
             // check sees them all.
             task(1, "Check Order", 1);
             task(2, "Ship Order");
             stop(3);
             std::vector<DrawnShape> connectors;
             // The start points stay inside the task's right edge: 101 + k % 39 runs from 101 to
             // 139 and wraps to 101 again at k = 39. Keys 11 to 70 all lead to the second task;
             // only key 71, the 61st, reaches the stop, so a check that ended at 60 would miss it.
             for (int32_t k = 0; k < 60; ++k) connectors.push_back({7, 160, 101 + k % 39, 300, 120, 11 + k});
             connectors.push_back({7, 160, 139, 300, 320, 71});
             draw(connectors, {{1, 100, 100, 160, 140, 1}, {1, 300, 100, 360, 140, 2}, {11, 300, 300, 360, 340, 3}});
         },
         -77, 977, 1},
    };
    // Flow1, Flow2 and so on give each case a process of its own, so the cases can reuse keys such
    // as 1 and 2.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        processId_ = newProcess("Flow" + std::to_string(++n), 4);
        ASSERT_NE(processId_, 0);
        c.build(*this);
        // Thirteen bytes without padding: the mode at 0, an entry count at 1, a memory handle at 5
        // and, after a failure, the element's key at 9. Mode 0 stops at the first failure.
        uint8_t check[13] = {};
        const int32_t code = ValidateDesignFlow(processId_, check);
        EXPECT_EQ(code, c.code);
        // ShowDesignFlowResult reads another layout, with the code at 0 and the key at 4, so the
        // key moves from offset 9 to offset 4.
        uint8_t result[16] = {};
        bytes::store_i32(result, 0, code);
        bytes::store_i32(result, 4, bytes::load_i32(check, 9));
        // The box of the previous case would otherwise spoil the count of one.
        presenter_->clear();
        ShowDesignFlowResult(result, 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        // The element column counts only for failing cases; on success the expected text is built
        // from whatever the check left at offset 9.
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(c.message, c.code < 0 ? c.element : bytes::load_i32(check, 9)));
        // The mask keeps the icon bits of the message box style: 0x10 is the error icon, 0x40 the
        // information icon.
        EXPECT_EQ(presenter_->boxes()[0].style & 0xF0u, c.code < 0 ? 0x10u : 0x40u);
        EXPECT_EQ(presenter_->boxes()[0].text.find("Message #"), std::string::npos);
    }
}

// In collect mode the pass goes on after a failure and leaves its marks: the routing task is marked
// 2 and its decision 4 although an external entity failed before them.
TEST_F(DesignFlowTest, CollectModeVisitsEveryElementAndMarksTheRouting) {
    addElementRecord(elementRecord(9, 5, "Customer"));
    task(1, "Check Order", 2);
    decision(2, 70, 0, 0, 2);
    // The 3 in byte 511 makes this the default choice; "Rush" goes without it and becomes a
    // numbered branch. Together they are the 2 choices the decision requires.
    std::vector<uint8_t> fallback = elementRecord(3, 12, "Otherwise");
    fallback[511] = 3;
    addElementRecord(fallback);
    addElementRecord(elementRecord(4, 12, "Rush"));
    // draw() returns one element index per shape, connectors first: at[0] to at[2] are the
    // connectors, at[3] the entity, at[4] the task, at[5] the decision, at[6] and at[7] the
    // choices.
    const auto at = draw({{7, 160, 120, 300, 120, 11}, {7, 360, 110, 500, 120, 12}, {7, 360, 130, 500, 220, 13}},
                         {{5, 20, 300, 60, 340, 9},
                          {1, 100, 100, 160, 140, 1},
                          {8, 300, 100, 360, 140, 2},
                          {12, 500, 100, 560, 140, 3},
                          {12, 500, 200, 560, 240, 4}});
    uint8_t quick[13] = {};
    EXPECT_EQ(ValidateDesignFlow(processId_, quick), -1);
    EXPECT_EQ(bytes::load_i32(quick, 9), 9);  // stopped at the entity

    // Byte 0 set to 1 selects collect mode, which hands back a global memory block of entries; the
    // caller has to free it.
    uint8_t check[13] = {1};
    ValidateDesignFlow(processId_, check);
    const int32_t count = bytes::load_i32(check, 1);
    const auto block = static_cast<HGLOBAL>(bytes::load_u32(check, 5));
    ASSERT_NE(block, 0u);
    // Entries are addressed by element index, so the block must reach the last shape drawn: its
    // index plus one.
    ASSERT_EQ(count, at.back() + 1);
    const auto* entries = static_cast<const uint8_t*>(GlobalLock(block));
    // Entries are 63 bytes long and the marks begin at byte 53, so index 2 gives 63 * 2 + 53 =
    // 179. Byte 1 of the marks is the routing mark and the branch number follows at byte 2. The
    // pointers hold only while the block is locked.
    auto mark = [&](int32_t index) { return entries + 63 * index + 53; };
    EXPECT_EQ(mark(at[4])[0], 1);
    EXPECT_EQ(mark(at[4])[1], 2);  // the choosing task
    EXPECT_EQ(mark(at[5])[1], 4);  // its decision, folded into it
    EXPECT_EQ(mark(at[6])[1], 3);  // the default choice
    EXPECT_EQ(mark(at[7])[1], 5);  // a numbered branch
    // "Rush" is drawn after the default choice and still is branch 1, so the default does not use
    // up that number.
    EXPECT_EQ(bytes::load_i32(mark(at[7]), 2), 1);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(DesignFlowTest, ExportOfATaskBetweenTwoConnectorsToAStop) {
    task(1, "Receive Order");
    stop(2);
    // The first connector starts at x 20, where no shape stands; only the second joins two shapes.
    // Two connectors go in and one line comes out.
    draw({{7, 20, 120, 100, 120, 11}, {7, 160, 120, 300, 120, 12}},
         {{1, 100, 100, 160, 140, 1}, {11, 300, 100, 360, 140, 2}});
    const std::string path = exportTo("ORDERS.adf");
    const std::vector<uint8_t> d = ReadAll(path);
    // Header, two shapes and one line make 14 + 560 + 22 = 596 bytes. The size is asserted first
    // because the offsets below are read unchecked.
    ASSERT_EQ(d.size(), 14u + 2 * 280 + 22);
    // The header holds its own size, the counts of shapes, lines and multi-shapes, then the record
    // size of each. The multi-shape size is written even when their count is 0.
    const int16_t header[7] = {14, 2, 1, 0, 280, 22, 3006};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(ShortAt(d, 2 * i), header[i]) << i;
    const size_t task = 14, stopShape = 14 + 280, line = 14 + 560;
    EXPECT_EQ(ShortAt(d, task), 1);
    EXPECT_EQ(ShortAt(d, task + 28), 5);
    EXPECT_EQ(SlotText(d, task + 30), "Receive Order");
    EXPECT_EQ(ShortAt(d, task + 12), -1);
    EXPECT_EQ(ShortAt(d, stopShape), 15);
    EXPECT_EQ(ShortAt(d, stopShape + 28), 5);
    // The element is named "Stop", yet its shape carries "End".
    EXPECT_EQ(SlotText(d, stopShape + 30), "End");
    EXPECT_EQ(ShortAt(d, line), 9);
    // Lines refer to shapes by the id at shape offset 2, not by their position in the file.
    EXPECT_EQ(ShortAt(d, line + 4), ShortAt(d, task + 2));
    EXPECT_EQ(ShortAt(d, line + 6), ShortAt(d, stopShape + 2));
    // The side codes match the drawing: the line leaves the task on the right (2) and meets the
    // stop on the left (1).
    EXPECT_EQ(ShortAt(d, line + 8), 2);
    EXPECT_EQ(ShortAt(d, line + 12), 1);
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text, "Export to design flow completed");
    // The request asked for an ".adf" name in the organisation folder.
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(presenter_->fileRequests()[0].save);
    ASSERT_FALSE(presenter_->fileRequests()[0].filters.empty());
    EXPECT_EQ(presenter_->fileRequests()[0].filters[0].patterns, std::vector<std::string>{"*.adf"});
}

TEST_F(DesignFlowTest, APhiBetweenTasksIsDroppedAndOneLineKeepsTheSecondConnector) {
    task(1, "Receive Order");
    task(2, "Ship Order");
    addElementRecord(elementRecord(5, 6, "Order"));
    // at[0] leads into the phi at[3] and at[1] leads out of it. With the phi gone, the remaining
    // line has to join at[2] and at[4] directly.
    const auto at = draw({{7, 160, 120, 300, 120, 11}, {7, 360, 120, 500, 120, 12}},
                         {{1, 100, 100, 160, 140, 1}, {6, 300, 100, 360, 140, 5}, {1, 500, 100, 560, 140, 2}});
    const std::vector<uint8_t> d = ReadAll(exportTo("PHI.adf"));
    ASSERT_GE(d.size(), 14u);
    EXPECT_EQ(ShortAt(d, 2), 2);
    EXPECT_EQ(ShortAt(d, 4), 1);
    ASSERT_EQ(d.size(), 14u + 2 * 280 + 22);
    const size_t line = 14 + 560;
    // Ids in the file are the drawn element indices, so they compare directly with what draw()
    // returned.
    EXPECT_EQ(ShortAt(d, line + 2), at[1]);
    EXPECT_EQ(ShortAt(d, line + 4), at[2]);
    EXPECT_EQ(ShortAt(d, line + 6), at[4]);
}

// A Role row's shape carries the abbreviation of the role its row assigns, the name of the row's
// element, and the row's height in grid rows.
TEST_F(DesignFlowTest, ARoleRowShapeCarriesTheAbbreviationOfItsRole) {
    // The role is "Clerk" and the row "Clerks", so the test can tell which name reached the file.
    // The row finds its role by id: 8 at offset 488 of the row, 8 at offset 0 of the role.
    std::vector<uint8_t> clerk(218, ' ');
    PutInt(clerk, 0, 8);
    PutText(clerk, 4, "Clerk", 36);
    clerk[40] = 2;
    PutText(clerk, 130, "CLK", 10);
    addOrg(3, clerk);
    std::vector<uint8_t> row = elementRecord(3, 14, "Clerks");
    row[487] = 1;
    PutInt(row, 488, 8);
    addElementRecord(row);
    task(1, "Receive Order");
    draw({}, {{14, 0, 80, 40, 100, 3}, {1, 100, 100, 160, 140, 1}});
    const std::vector<uint8_t> d = ReadAll(exportTo("ROLE.adf"));
    ASSERT_GE(d.size(), 14u + 2 * 280);
    // Zero can mean "not found" because the header fills the first 14 bytes. The scan tries 14 and
    // 294, so the shapes may come in either order.
    size_t role = 0;
    for (size_t at = 14; at + 280 <= d.size() && at < 14 + 2 * 280; at += 280)
        if (ShortAt(d, at) == 17) role = at;
    ASSERT_NE(role, 0u) << "no Role shape";
    EXPECT_EQ(ShortAt(d, role + 28), 5);
    EXPECT_EQ(SlotText(d, role + 30), "Clerks");
    // The second text slot lies 42 bytes after the first: its number at 28 + 42 = 70, its text at
    // 72.
    EXPECT_EQ(ShortAt(d, role + 70), 2);
    EXPECT_EQ(SlotText(d, role + 72), "CLK");
}

TEST_F(DesignFlowTest, CancelledSaveDialogWritesNothingAndSaysNothing) {
    task(1, "Receive Order");
    draw({}, {{1, 100, 100, 160, 140, 1}});
    presenter_->cancelFile();
    ExportDesignFlow(processId_);
    // A finished export ends with a message box, so an empty list shows that the run stopped at
    // the dialog.
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The smallest file with a shape that the dump accepts: 14 + 280 = 294 bytes, one shape with id 40
// and no lines. The zero fill also ends the text "End", which is copied without its terminator.
std::vector<uint8_t> OneShapeFile() {
    std::vector<uint8_t> d(14 + 280, 0);
    const int16_t header[7] = {14, 1, 0, 0, 280, 22, 3006};
    for (size_t i = 0; i < 7; ++i) bytes::store_i16(d.data(), 2 * i, header[i]);
    bytes::store_i16(d.data(), 14, 15);
    bytes::store_i16(d.data(), 14 + 2, 40);
    bytes::store_i16(d.data(), 14 + 12, -1);
    bytes::store_i16(d.data(), 14 + 28, 5);
    std::memcpy(d.data() + 14 + 30, "End", 3);
    return d;
}

TEST_F(DesignFlowTest, DumpOfAFileWithoutLinesStillWritesTheLinesHeading) {
    const std::string adf = orgFile("STOP.adf"), text = orgFile("DEBUG.WRI");
    WriteAll(adf, OneShapeFile());
    ASSERT_EQ(WriteDesignFlowDump(adf, text), 0);
    const std::string dump = TextOf(text);
    EXPECT_EQ(dump.find("\t\t\tHeader\r\nSize\tNoOfShapes\tNoOfLines\tNoOfMultiShapes\tShapeSize\tLineSize\tMultiShapeSize\r\n"
                        "14 \t\t 1 \t\t 0 \t\t 0 \t\t 280 \t\t 22 \t\t 3006 \n"),
              0u);
    // The row starts with the shape's leading shorts in file order: type 15, id 40, four zeros and
    // -1.
    EXPECT_NE(dump.find("15\t40\t0\t0\t0\t0\t-1\t\t0\t\t5\tEnd\n"), std::string::npos);
    EXPECT_NE(dump.find("\n\n\t\t\tLines\r\nType\tID\tSource\tDest\tSource Side\tSource Point\tDet Side\tDest Point\t\tPen\r\n"),
              std::string::npos);
    EXPECT_NE(dump.find("\n\n\t\t\tMulti Shapes\r\n"), std::string::npos);
}

// The dump's folder is the shared temporary folder, where another may plant a link at "DEBUG.WRI"
// to a file of the user's: the dump is put in its place, and the file the link led to is untouched.
TEST_F(DesignFlowTest, DumpOverALinkPlantedAtItsName_ChangesNoFileTheLinkLedTo) {
    const std::string adf = orgFile("STOP.adf"), text = orgFile("DEBUG.WRI"), mine = orgFile("mine.txt");
    WriteAll(adf, OneShapeFile());
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // dump runs.
    std::ofstream(mine) << "the user's own";
    ASSERT_EQ(symlink(mine.c_str(), text.c_str()), 0);
    ASSERT_EQ(WriteDesignFlowDump(adf, text), 0);
    EXPECT_EQ(TextOf(mine), "the user's own");
    // The link itself must be gone: a dump written through it would have changed the other file
    // and left the link standing.
    EXPECT_FALSE(std::filesystem::is_symlink(text));
    EXPECT_EQ(TextOf(text).find("\t\t\tHeader\r\n"), 0u);
}

// A file from outside is checked before anything is read: a short, cut, forged or foreign file
// gets code 2 and no text file; a text slot without its zero stops at its 40 bytes.
TEST_F(DesignFlowTest, DumpRefusesFilesWhoseHeaderAndSizeDisagree) {
    const std::string adf = orgFile("BAD.adf"), text = orgFile("DEBUG.WRI");
    // Each variant breaks one agreement. The cut file has 293 bytes where its header calls for
    // 294; the forged count of 3000 shapes would need 14 + 3000 * 280 = 840014 bytes.
    std::vector<uint8_t> cut = OneShapeFile();
    cut.pop_back();
    std::vector<uint8_t> forged = OneShapeFile();
    bytes::store_i16(forged.data(), 2, 3000);
    std::vector<uint8_t> negative = OneShapeFile();
    bytes::store_i16(negative.data(), 6, -1);
    std::vector<uint8_t> foreign = OneShapeFile();
    bytes::store_i16(foreign.data(), 8, 300);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } const cases[] = {{"shorter than a header", {14, 0, 1, 0}},
                       {"cut by one byte", cut},
                       {"a forged shape count", forged},
                       {"a negative multi-shape count", negative},
                       {"another shape size", foreign}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears any dump left by an earlier case, so a file found below could only come from this
        // one.
        std::remove(text.c_str());
        WriteAll(adf, c.data);
        EXPECT_EQ(WriteDesignFlowDump(adf, text), 2);
        EXPECT_FALSE(std::ifstream(text).good());
    }
    std::vector<uint8_t> unterminated = OneShapeFile();
    // The A's fill the first text slot to its last byte, leaving no zero, and the B's lie right
    // behind it. A reader that ran past the 40 bytes would bring a B into the dump.
    std::memset(unterminated.data() + 14 + 30, 'A', 40);
    std::memset(unterminated.data() + 14 + 70, 'B', 40);
    WriteAll(adf, unterminated);
    ASSERT_EQ(WriteDesignFlowDump(adf, text), 0);
    const std::string dump = TextOf(text);
    EXPECT_NE(dump.find("\t5\t" + std::string(40, 'A') + "\n"), std::string::npos);
    EXPECT_EQ(dump.find('B'), std::string::npos);
    // A file that cannot be found gives 1, apart from the 2 of a file that is refused.
    EXPECT_EQ(WriteDesignFlowDump(orgFile("MISSING.adf"), text), 1);
}

}  // namespace
