// The delimited text source over files the tests write: the code-page line, the header row and the
// field types it gives, qualified values, negative numbers in brackets, binary bytes, and the
// errors each leaves pending.
#include "libs/dataimport/text_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Gives each test a folder of its own and one source at a time. A test calls Source to write the
// file and set the options, then opens it with OpenChosenFile, which passes by the file and format
// dialogs.
class TextSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        folder_ = std::filesystem::temp_directory_path() / ("textsource_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A source over `content` with the given delimiter kind, qualifier and header flag.
    CTextSource& Source(const std::string& content, int32_t kind = 1, uint8_t qualifier = '"', bool header = true,
                        char custom = ';') {
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // the source opens it.
        std::ofstream(folder_ / "in.csv", std::ios::binary) << content;
        // Destroys the source of an earlier call, so references returned before this one must no
        // longer be used.
        source_ = std::make_unique<CTextSource>();
        // Reads orgCodePage_ when the source asks, not now: a test may change it up to the moment
        // of opening.
        source_->organisationCodePage = [this] { return orgCodePage_; };
        source_->SetFile(folder_.string(), "in.csv");
        source_->SetDelimiterKind(kind);
        source_->SetCustomDelimiter(custom);
        source_->SetQualifier(qualifier);
        source_->SetHeaderRow(header);
        return *source_;
    }
    static std::string Text(CTextSource& s, int32_t field) {
        auto v = s.GetFieldValue(field);
        if (!v) return "<none>";
        return std::string(reinterpret_cast<const char*>(v->data()));
    }
    // A value of the wrong size fails the test without stopping it; an unset one then yields 0.
    static int32_t Integer(CTextSource& s, int32_t field) {
        auto v = s.GetFieldValue(field);
        EXPECT_TRUE(v && v->size() == 4);
        int32_t n = 0;
        if (v) std::memcpy(&n, v->data(), 4);
        return n;
    }
    static float Decimal(CTextSource& s, int32_t field) {
        auto v = s.GetFieldValue(field);
        EXPECT_TRUE(v && v->size() == 4);
        float n = 0;
        if (v) std::memcpy(&n, v->data(), 4);
        return n;
    }

    std::filesystem::path folder_;
    std::unique_ptr<CTextSource> source_;
    int32_t orgCodePage_ = 1252;
};

TEST_F(TextSourceTest, CodePageLineAcceptedWhenItMatchesTheOrganisation) {
    struct Case {
        const char* content;
        int32_t orgCodePage;
        bool opens;
        const char* firstField;
    };
    const Case cases[] = {
        {"CODEPAGE 850\r\nName\n\"x\"\n", 850, true, "Name"},
        {"CODEPAGE 850\r\nName\n\"x\"\n", 1252, false, nullptr},
        {"  CODEPAGE 1252  \nName\n\"x\"\n", 437, true, "Name"},
        // Twelve bytes before the line feed: not a code-page line but the header.
        {"CODEPAGE1252\n\"x\"\n", 850, true, "CODEPAGE1252"},
    };
    for (const Case& c : cases) {
        orgCodePage_ = c.orgCodePage;
        CTextSource& s = Source(c.content);
        EXPECT_EQ(s.OpenChosenFile(), c.opens ? 1 : 0) << c.content;
        if (c.opens) {
            ASSERT_EQ(s.FieldCount(), 1);
            EXPECT_EQ(s.Fields()[0].name, c.firstField);
            EXPECT_EQ(s.FirstRecord(), 1);
            EXPECT_EQ(Text(s, 0), "x");
        } else {
            EXPECT_EQ(s.TakeErrorText(), "Can not open file with differnt codepage.");
            // The refused file was closed, so moving to a record reports a table that is not open
            // rather than the code page again.
            EXPECT_EQ(s.FirstRecord(), 0);
            EXPECT_EQ(s.TakeErrorText(), "Table not Opened");
        }
    }
}

TEST_F(TextSourceTest, HeaderCountsARunOfDelimitersOnceButTheDataRowCountsEach) {
    // In the header the first ";" is followed by another and is not counted, the second is
    // followed by "B" and is: two fields. The row "1;;2" splits into three parts, and the mismatch
    // is refused.
    CTextSource& s = Source("A;;B\n1;;2\n", 3, 255, true, ';');
    EXPECT_EQ(s.OpenChosenFile(), 0);
    EXPECT_EQ(s.FieldCount(), 2);
    EXPECT_EQ(s.TakeErrorText(), "Corrupt Table header");
    // Taking the error text also clears it, so a second call finds nothing.
    EXPECT_EQ(s.TakeErrorText(), std::nullopt);

    // A trailing delimiter of the header adds no field.
    CTextSource& trailing = Source("A;B;\n1;2\n", 3, 255, true, ';');
    ASSERT_EQ(trailing.OpenChosenFile(), 1);
    EXPECT_EQ(trailing.FieldCount(), 2);
}

TEST_F(TextSourceTest, FieldTypesFromTheFirstDataRow) {
    CTextSource& s = Source("a,b,c,d,e,f,g,h\n5,1.5,(2),yes,T,\"x\",,1e3\n(12),(1.5),(3),no,f,\"\",\"z\",2\n");
    ASSERT_EQ(s.OpenChosenFile(), 1);
    // The types follow the first data row: "5" is an integer, "(2)" a decimal because bracketed
    // numbers are, "yes" and "T" are yes/no values, the quoted and the empty part are texts, and
    // "1e3" is a decimal for its exponent.
    const int32_t expected[] = {1, 2, 2, 7, 7, 0, 0, 2};
    ASSERT_EQ(s.FieldCount(), 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(s.Fields()[static_cast<size_t>(i)].type, expected[i]) << i;
    ASSERT_EQ(s.FirstRecord(), 1);
    EXPECT_EQ(Integer(s, 0), 5);
    EXPECT_FLOAT_EQ(Decimal(s, 1), 1.5f);
    EXPECT_EQ(s.GetFieldValue(3)->at(0), 1);  // "yes"
    EXPECT_EQ(s.GetFieldValue(4)->at(0), 1);  // "T": begins with t
    ASSERT_EQ(s.NextRecord(), 1);
    // The brackets are read as a minus sign, in integer and decimal columns alike.
    EXPECT_EQ(Integer(s, 0), -12);
    EXPECT_FLOAT_EQ(Decimal(s, 1), -1.5f);
    EXPECT_FLOAT_EQ(Decimal(s, 2), -3.0f);
    EXPECT_EQ(s.GetFieldValue(3)->at(0), 0);
    EXPECT_EQ(s.GetFieldValue(4)->at(0), 0);
    EXPECT_EQ(Text(s, 5), "");
    EXPECT_EQ(Text(s, 6), "z");
    EXPECT_EQ(s.NextRecord(), 0);
    EXPECT_EQ(s.TakeErrorText(), "Error Accessing the file");
}

TEST_F(TextSourceTest, QualifiedTextKeepsItsDelimitersAndUnquotedTextIsAnError) {
    // Without a header row the first line serves both for the field count and as the first record.
    CTextSource& s = Source("\"a,b\",c\n", 1, '"', false);
    ASSERT_EQ(s.OpenChosenFile(), 1);
    ASSERT_EQ(s.FieldCount(), 2);
    EXPECT_EQ(s.Fields()[0].name, "Field 1");
    EXPECT_EQ(s.Fields()[1].name, "Field 2");
    ASSERT_EQ(s.FirstRecord(), 1);
    EXPECT_EQ(Text(s, 0), "a,b");
    // With a qualifier set, a text lacking it on both ends is unset and leaves an error; the field
    // before it still reads well.
    EXPECT_EQ(Text(s, 1), "<none>");
    EXPECT_EQ(s.TakeErrorText(), "Error In Field Values");

    CTextSource& plain = Source("\"a,b\",c\n", 1, 255, false);
    ASSERT_EQ(plain.OpenChosenFile(), 1);
    ASSERT_EQ(plain.FieldCount(), 3);  // without a qualifier the quoted comma splits
    ASSERT_EQ(plain.FirstRecord(), 1);
    EXPECT_EQ(Text(plain, 2), "c");
}

TEST_F(TextSourceTest, BinaryByteAndBlankLines) {
    // The byte 7 stands in the first data row, which opening reads for the field types, so the
    // open itself fails.
    CTextSource& bad = Source("a,b\n1,\x07\n");
    EXPECT_EQ(bad.OpenChosenFile(), 0);
    EXPECT_EQ(bad.TakeErrorText(), "Could not open binary file");

    // Tab and every byte from 31 (0x1F) up are text; 0x1E and the other control bytes are binary.
    const struct {
        char byte;
        bool text;
    } bytes[] = {{'\x1F', true}, {'\x1E', false}, {'\x08', false}, {'\x0B', false}, {'\x0E', false}, {'\t', true}};
    for (const auto& b : bytes) {
        // The tested byte lies inside a quoted text, which shows that quoting does not exempt it
        // from the binary check.
        CTextSource& s = Source(std::string("a,b\n\"x") + b.byte + "y\",2\n");
        if (!b.text) {
            EXPECT_EQ(s.OpenChosenFile(), 0) << int(b.byte);
            EXPECT_EQ(s.TakeErrorText(), "Could not open binary file") << int(b.byte);
            continue;
        }
        ASSERT_EQ(s.OpenChosenFile(), 1) << int(b.byte);
        ASSERT_EQ(s.FirstRecord(), 1) << int(b.byte);
        EXPECT_EQ(Text(s, 0), std::string("x") + b.byte + "y") << int(b.byte);
    }

    // Empty lines and the one of three blanks are skipped, and the blanks after "2" are trimmed.
    // Lines ending in CR LF and in a bare LF are mixed on purpose of the check.
    CTextSource& s = Source("a\tb\r\n\r\n   \n1\t2   \r\n\n3\t4", 0);
    ASSERT_EQ(s.OpenChosenFile(), 1);
    ASSERT_EQ(s.FirstRecord(), 1);
    EXPECT_EQ(Integer(s, 1), 2);
    ASSERT_EQ(s.NextRecord(), 1);  // the last line has no line break
    EXPECT_EQ(Integer(s, 0), 3);
    EXPECT_EQ(Integer(s, 1), 4);
    EXPECT_EQ(s.LastRecord(), 0);
    EXPECT_EQ(s.TakeErrorText(), "Could not go to last record in text files");
    EXPECT_EQ(s.PreviousRecord(), 0);
    EXPECT_EQ(s.TakeErrorText(), "Could not go to previous record in text files");
    EXPECT_EQ(s.Close(), 1);
    // The first Close dropped the file, so the second has nothing to close and says so.
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.TakeErrorText(), "Table not Opened");
}

TEST_F(TextSourceTest, LongNamesMissingFilesAndEmptyFiles) {
    // One byte over the limit of 300.
    CTextSource& longName = Source(std::string(301, 'n') + ",b\n\"x\",\"y\"\n");
    EXPECT_EQ(longName.OpenChosenFile(), 0);
    EXPECT_EQ(longName.TakeErrorText(), "Field name too long.");

    CTextSource& empty = Source("");
    EXPECT_EQ(empty.OpenChosenFile(), 0);
    EXPECT_EQ(empty.TakeErrorText(), "Error Accessing the file");

    CTextSource& missing = Source("a\n");
    // Renames the target after Source wrote "in.csv", so the folder holds no file of that name.
    missing.SetFile(folder_.string(), "absent.csv");
    EXPECT_EQ(missing.OpenChosenFile(), 0);
    EXPECT_EQ(missing.TakeErrorText(), "Open file Error");
    EXPECT_EQ(missing.SourceKind(), 2);
    EXPECT_EQ(missing.MapEngineType(7), 99);
}

TEST_F(TextSourceTest, NumbersOutOfRangeAreClampedNotWrapped) {
    CTextSource& s = Source("a,b\n1,1.5\n99999999999,1e300\n(99999999999),(1e300)\n");
    ASSERT_EQ(s.OpenChosenFile(), 1);
    // Opening has already read the first data row, so NextRecord without FirstRecord lands on the
    // second.
    ASSERT_EQ(s.NextRecord(), 1);
    EXPECT_EQ(Integer(s, 0), 2147483647);
    EXPECT_GT(Decimal(s, 1), 3.0e38f);
    ASSERT_EQ(s.NextRecord(), 1);
    // The digits are clamped to 2147483647 before the brackets negate them, so the result is
    // -2147483647, one above the smallest integer.
    EXPECT_EQ(Integer(s, 0), -2147483647 - 1 + 1);
    // 1e300 is clamped to the largest float, about 3.4e38, and keeps the sign of the brackets.
    EXPECT_LT(Decimal(s, 1), -3.0e38f);
}

}  // namespace
