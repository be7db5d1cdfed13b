// Notes documents: wrapping a plain text, idempotence, sections, escaping and unescaping, and the
// blocks handed in and out.
#include "app/base/notes_document.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/memory.h"

#include <cstring>

namespace {

// Tests the routines that put notes into tagged sections, take them out again and convert XML
// escapes. The wrapping routines receive the address of a memory handle, so the fixture keeps the
// current block in block_, hands it out by reference and reads the result back through text().
// Extraction works on a plain character buffer instead and rewrites it in place. The fixture owns
// the block and frees it when a new one is made or the test ends.
class NotesDocumentTest : public PlatformTest {
protected:
    void TearDown() override {
        if (block_) GlobalFree(block_);
        PlatformTest::TearDown();
    }
    // Returns a reference and not a copy, so that a handle replaced by the routine under test ends
    // up in block_ and is the one read and freed later.
    HGLOBAL& block(const std::string& text) {
        if (block_) GlobalFree(block_);
        // One byte more than the text, for its terminator. GHND gives a movable block, which has
        // to be locked before it can be written.
        block_ = GlobalAlloc(GHND, text.size() + 1);
        std::memcpy(GlobalLock(block_), text.c_str(), text.size() + 1);
        GlobalUnlock(block_);
        return block_;
    }
    std::string text() const { return BlockText(block_); }

    HGLOBAL block_ = 0;
};

TEST_F(NotesDocumentTest, WrapNotesDocument_PlainText_BecomesSectionMinusOneOfADocument) {
    const std::string expected = "<Notes><Note-1>x&amp;y</Note-1></Notes>";
    const std::string section = "<Note-1>x&amp;y</Note-1>";
    // The enclosing tags take 7 + 8 = 15 characters, so the text is 24 + 15 = 39 long. The first
    // call returns 24 + 17 = 41, which is the size of the block and not the length of the text.
    EXPECT_EQ(WrapNotesDocument(&block("x&y")), static_cast<int>(section.size()) + 17);
    EXPECT_EQ(text(), expected);
    EXPECT_EQ(GlobalSize(block_), section.size() + 17);

    // A document that is already wrapped stays as it is, and now the result is the text length,
    // 39.
    EXPECT_EQ(WrapNotesDocument(&block_), static_cast<int>(expected.size()));
    EXPECT_EQ(text(), expected);
}

TEST_F(NotesDocumentTest, WrapNotesDocument_TextWithSections_IsOnlyEnclosed) {
    WrapNotesDocument(&block("<Note3>third</Note3>"));
    EXPECT_EQ(text(), "<Notes><Note3>third</Note3></Notes>");
}

TEST_F(NotesDocumentTest, WrapNotesDocument_TagOfAnotherNumber_IsEscapedAsPlainText) {
    WrapNotesDocument(&block("<Note8>x</Note8>"));
    // 8 is not taken as a section number, so the tags are treated as ordinary characters and
    // escaped inside section -1.
    EXPECT_EQ(text(), "<Notes><Note-1>&lt;Note8&gt;x&lt;/Note8&gt;</Note-1></Notes>");
}

TEST_F(NotesDocumentTest, WrapNotesDocument_EmptyText_HoldsAnEmptySection) {
    WrapNotesDocument(&block(""));
    EXPECT_EQ(text(), "<Notes><Note-1></Note-1></Notes>");
}

TEST_F(NotesDocumentTest, WrapRoutines_NullHandle_DoNothing) {
    HGLOBAL none = 0;
    EXPECT_EQ(WrapNotesDocument(&none), 0);
    EXPECT_EQ(WrapNoteSection(&none, 2), 0);
    EXPECT_EQ(WrapNoteSectionLength(&none, 2), 0);
    EXPECT_EQ(WrapNotesDocument(nullptr), 0);
    // The handle stays 0: no block is allocated for a missing text.
    EXPECT_EQ(none, 0u);
}

TEST_F(NotesDocumentTest, WrapNoteSection_EscapesAndTagsTheText) {
    // This routine returns 0 on success as well as for a null handle; WrapNoteSectionLength below
    // does the same wrapping but returns the length, here 7 + 1 + 8 = 16.
    EXPECT_EQ(WrapNoteSection(&block("a<b \"c\" 'd' e>f"), 4), 0);
    EXPECT_EQ(text(), "<Note4>a&lt;b &quot;c&quot; &apos;d&apos; e&gt;f</Note4>");
    EXPECT_EQ(WrapNoteSectionLength(&block("z"), 0), static_cast<int>(std::strlen("<Note0>z</Note0>")));
}

struct ExtractCase {
    const char* what;
    const char* document;
    int section;
    const char* expected;
};

TEST_F(NotesDocumentTest, ExtractNoteSection_Cases) {
    // A section that is missing or has no closing tag gives an empty text. Escapes are decoded in
    // one pass, so "&amp;lt;" becomes "&lt;" and not "<". The word "Note3" inside another section
    // must not be mistaken for the tag.
    const ExtractCase cases[] = {
        {"general section", "<Notes><Note-1>x&amp;y</Note-1></Notes>", -1, "x&y"},
        {"missing section", "<Notes><Note-1>x&amp;y</Note-1></Notes>", 3, ""},
        {"escape decoded once", "<Notes><Note2>&amp;lt;</Note2></Notes>", 2, "&lt;"},
        {"second of two sections", "<Notes><Note-1>one</Note-1><Note5>five</Note5></Notes>", 5, "five"},
        {"empty section", "<Notes><Note1></Note1></Notes>", 1, ""},
        {"unclosed section", "<Notes><Note1>open", 1, ""},
        {"tag word inside an earlier section", "<Notes><Note-1>see Note3 there</Note-1><Note3>x</Note3></Notes>", 3,
         "x"},
        {"plain text", "hello", -1, ""},
    };
    for (const ExtractCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A writable copy, since the section's text replaces the document in the same buffer.
        std::string buffer = c.document;
        int length = ExtractNoteSection(buffer.data(), c.section);
        EXPECT_STREQ(buffer.c_str(), c.expected);
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
    }
}

TEST_F(NotesDocumentTest, ExtractNoteSection_RoundTripOfEveryEscapedCharacter) {
    const std::string original = "if a<b && c>d say \"it's\"";
    WrapNotesDocument(&block(original));
    std::string document = text();
    ExtractNoteSection(document.data(), -1);
    // Goes through c_str() because the string object keeps the document's length; the comparison
    // has to stop at the new terminator.
    EXPECT_EQ(std::string(document.c_str()), original);
}

// Direction 0 escapes, 1 decodes, and the case with 2 expects the text unchanged.
struct EscapeCase {
    const char* text;
    int direction;
    const char* expected;
};

TEST(ConvertXmlEscapes, Cases) {
    // Escaping does not look for existing escapes, so the "&" of "&amp;" is escaped again.
    // Decoding leaves unknown names and a lone "&" alone.
    const EscapeCase cases[] = {
        {"a&b<c>d\"e'f", 0, "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"&amp;lt;", 0, "&amp;amp;lt;"},
        {"a&amp;b&lt;c&gt;d&quot;e&apos;f", 1, "a&b<c>d\"e'f"},
        {"&amp;lt;", 1, "&lt;"},
        {"&unknown; & alone", 1, "&unknown; & alone"},
        {"a<b", 2, "a<b"},
        {"", 0, ""},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConvertXmlEscapes(c.text, c.direction), c.expected);
    }
}

}  // namespace
