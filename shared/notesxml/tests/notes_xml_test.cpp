// The notes XML: wrapping a plain text, idempotence, sections, escaping and unescaping, the blocks
// handed in and out, a failed reallocation, and the libraries' two message boxes.
#include "shared/notesxml/notes_xml.h"

#include "shared/notesxml/library_message_boxes.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

class NotesDocumentTest : public PlatformTest {
protected:
    void TearDown() override {
        if (block_) GlobalFree(block_);
        PlatformTest::TearDown();
    }
    HGLOBAL& block(const std::string& text) {
        if (block_) GlobalFree(block_);
        block_ = GlobalAlloc(GHND, text.size() + 1);
        std::memcpy(GlobalLock(block_), text.c_str(), text.size() + 1);
        GlobalUnlock(block_);
        return block_;
    }
    std::string text() const { return BlockText(block_); }

    HGLOBAL block_ = 0;
};

TEST_F(NotesDocumentTest, EnsureNotesXml_PlainText_BecomesSectionMinusOneOfADocument) {
    const std::string expected = "<Notes><Note-1>x&amp;y</Note-1></Notes>";
    const std::string section = "<Note-1>x&amp;y</Note-1>";
    EXPECT_EQ(EnsureNotesXml(&block("x&y")), static_cast<int>(section.size()) + 17);
    EXPECT_EQ(text(), expected);
    EXPECT_EQ(GlobalSize(block_), section.size() + 17);

    EXPECT_EQ(EnsureNotesXml(&block_), static_cast<int>(expected.size()));
    EXPECT_EQ(text(), expected);
}

TEST_F(NotesDocumentTest, EnsureNotesXml_TextWithSections_IsOnlyEnclosed) {
    EnsureNotesXml(&block("<Note3>third</Note3>"));
    EXPECT_EQ(text(), "<Notes><Note3>third</Note3></Notes>");
}

TEST_F(NotesDocumentTest, EnsureNotesXml_TagOfAnotherNumber_IsEscapedAsPlainText) {
    EnsureNotesXml(&block("<Note8>x</Note8>"));
    EXPECT_EQ(text(), "<Notes><Note-1>&lt;Note8&gt;x&lt;/Note8&gt;</Note-1></Notes>");
}

TEST_F(NotesDocumentTest, EnsureNotesXml_EmptyText_HoldsAnEmptySection) {
    EXPECT_EQ(EnsureNotesXml(&block("")), 34);
    EXPECT_EQ(text(), "<Notes><Note-1></Note-1></Notes>");
    EXPECT_EQ(text().size(), 32u);
}

TEST_F(NotesDocumentTest, FailedReallocation_KeepsTheTextAndTheHandle) {
    struct Case {
        const char* what;
        const char* original;
        int (*run)(HGLOBAL*);
        int failed;
    };
    const Case cases[] = {
        {"notes document of a plain text", "a<b", [](HGLOBAL* h) { return EnsureNotesXml(h); }, 0},
        {"notes document of a section", "<Note2>x</Note2>", [](HGLOBAL* h) { return EnsureNotesXml(h); }, 0},
        {"section", "a<b", [](HGLOBAL* h) { return WrapNoteSection(h, 3); }, 1},
        {"section with its length", "a<b", [](HGLOBAL* h) { return WrapNoteSectionLength(h, 3); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL& handle = block(c.original);
        const HGLOBAL before = handle;
        const SIZE_T size = GlobalSize(handle);
        FailNextGlobalAllocationsForTests(1);
        EXPECT_EQ(c.run(&handle), c.failed);
        FailNextGlobalAllocationsForTests(0);
        EXPECT_EQ(handle, before);
        EXPECT_EQ(GlobalSize(handle), size);
        EXPECT_EQ(text(), c.original);
    }
}

TEST_F(NotesDocumentTest, WrapRoutines_NullHandle_DoNothing) {
    HGLOBAL none = 0;
    EXPECT_EQ(EnsureNotesXml(&none), 0);
    EXPECT_EQ(WrapNoteSection(&none, 2), 0);
    EXPECT_EQ(WrapNoteSectionLength(&none, 2), 0);
    EXPECT_EQ(EnsureNotesXml(nullptr), 0);
    EXPECT_EQ(none, 0u);
}

TEST_F(NotesDocumentTest, WrapNoteSection_EscapesAndTagsTheText) {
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
        std::string buffer = c.document;
        int length = ExtractNoteSection(buffer.data(), c.section);
        EXPECT_STREQ(buffer.c_str(), c.expected);
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
    }
}

TEST_F(NotesDocumentTest, EscapeThenUnescape_GivesTheTextBack) {
    const std::string original = "a&amp;<b>\"'";
    EXPECT_EQ(ConvertXmlEscapes(ConvertXmlEscapes(original, 0), 1), original);
}

TEST_F(NotesDocumentTest, ExtractNoteSection_RoundTripOfEveryEscapedCharacter) {
    const std::string original = "if a<b && c>d say \"it's\"";
    EnsureNotesXml(&block(original));
    std::string document = text();
    ExtractNoteSection(document.data(), -1);
    EXPECT_EQ(std::string(document.c_str()), original);
}

struct EscapeCase {
    const char* text;
    int direction;
    const char* expected;
};

TEST(ConvertXmlEscapes, Cases) {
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

LRESULT BoxOwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

TEST_F(NotesDocumentTest, MessageBoxes_ShowTheLibraryCaptions) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = BoxOwnerProc;
    wc.lpszClassName = "BoxOwner";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND owner = CreateWindowExA(0, "BoxOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, 0, nullptr);
    presenter_->answer(IDNO);
    EXPECT_EQ(ShowFieldsErrorBox(owner, "Bad name", "ignored caption", MB_YESNO), IDNO);
    EXPECT_EQ(ShowFieldsMessage(owner, "Saved"), IDOK);
    const auto& boxes = presenter_->boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Bad name");
    EXPECT_EQ(boxes[0].caption, "Norvik Velmora Kestrelle Error");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(boxes[1].owner, owner);
    EXPECT_EQ(boxes[1].caption, "Norvik Velmora Kestrelle");
    EXPECT_EQ(boxes[1].style, static_cast<UINT>(MB_OK));
}

}  // namespace
