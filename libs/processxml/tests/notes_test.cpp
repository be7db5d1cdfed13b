// Notes objects: the chosen note of an organisation's notes text read through the host, filing and
// ids, the notes element, and the long-text chunks a text is stored back as.
#include "libs/processxml/xml_notes.h"

#include "libs/processxml/tests/element_stand_ins.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_run.h"
#include "libs/tests/host_window_fixture.h"

#include "app/documents/long_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

namespace {

class NotesTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        SetXmlHost(host_);
        root_.CreateLists();
    }
    // A notes text of the organisation with a general note and note 4; its key.
    static int32_t StoreNotes(const std::string& text) {
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size() + 1), 0);
        GlobalFree(block);
        return key;
    }
    XMLOrg root_;
};

// The export asks which notes to take only of an organisation with a workflow description note.
TEST_F(NotesTest, OrganisationHasWorkflowNotes_OnlyWithANoteFour) {
    EXPECT_FALSE(OrganisationHasWorkflowNotes());
    StoreNotes("<Notes><Note-1>basic</Note-1><Note2>other</Note2></Notes>");
    EXPECT_FALSE(OrganisationHasWorkflowNotes());
    StoreNotes("<Notes><Note-1>basic</Note-1><Note4>workflow</Note4></Notes>");
    EXPECT_TRUE(OrganisationHasWorkflowNotes());
}

TEST_F(NotesTest, Load_KeepsTheChosenNote_FilesUnderTheRoot) {
    const int32_t key = StoreNotes("<Notes><Note-1>basic &amp; plain</Note-1><Note2>other</Note2><Note4>workflow</Note4></Notes>");
    const int32_t empty = StoreNotes("<Notes><Note4>only workflow</Note4></Notes>");
    ASSERT_NE(key, 0);
    struct Case {
        int descriptionNotes;
        int32_t key;
        const char* kept;  // null: nothing filed
    } cases[] = {{0, key, "basic & plain"}, {1, key, "workflow"}, {0, empty, nullptr}, {0, 999, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept ? c.kept : "none");
        SetDescriptionNotesChoice(c.descriptionNotes);
        auto* task = File(root_, 13, new TestElement("Task", 13));
        const size_t filed = root_.FindList(0)->Elements().size();
        task->SetNotesNumber(c.key);
        EXPECT_EQ(task->GetNotesNumber(), c.key);
        auto* notes = static_cast<XMLNotes*>(root_.FindChildById(0, c.key));
        if (c.key == empty) {
            // A text whose chosen note is empty is filed without entries: its element stays empty.
            ASSERT_NE(notes, nullptr);
            EXPECT_TRUE(notes->Entries().empty());
            continue;
        }
        if (!c.kept) {
            EXPECT_EQ(root_.FindList(0)->Elements().size(), filed);
            continue;
        }
        ASSERT_NE(notes, nullptr);
        ASSERT_EQ(notes->Entries().size(), 1u);
        EXPECT_EQ(notes->Entries()[0]->name, c.kept);
        EXPECT_EQ(notes->GetTable(), 57);
        root_.FindList(0)->Elements().pop_back();
        delete notes;
    }
}

TEST_F(NotesTest, AddNotes_IdsAndRefusals) {
    auto* a = new XMLNotes;
    a->SetParent(&root_);
    EXPECT_EQ(a->AddNotes(0, "first"), 1);
    auto* b = new XMLNotes;
    b->SetParent(&root_);
    b->SetProcessLevel(1);
    EXPECT_EQ(b->AddNotes(0, "second"), 2);
    EXPECT_EQ(b->GetTable(), 77);
    EXPECT_EQ(a->GetTable(), 57);
    EXPECT_EQ(root_.GetLastId(0), 2);
    XMLNotes refused;
    refused.SetParent(&root_);
    EXPECT_EQ(refused.AddNotes(0, ""), 0);
    XMLOrg bare;  // no lists
    refused.SetParent(&bare);
    EXPECT_EQ(refused.AddNotes(0, "text"), 0);
}

TEST_F(NotesTest, Chunks_128TextBytesEach_TheLastTerminatedWhenItFits) {
    // The text is stored as note -1 of a notes text: 32 bytes around 96 plain characters make 128.
    struct Case {
        size_t plain;
        int kind;  // 0 the general note, 5 note 4 (30 bytes around)
        int chunks;
        size_t lastBytes;
    } cases[] = {{95, 0, 1, 127}, {96, 0, 1, 128}, {97, 0, 2, 1}, {98, 5, 1, 128}, {0, 0, 1, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        SetDescriptionNotesChoice(c.kind != 0);
        XMLNotes notes;
        notes.SetNotesKind(1);
        int count = 0;
        const std::vector<uint8_t> records = notes.BuildChunks(std::string(c.plain, 'x'), &count);
        ASSERT_EQ(count, c.chunks);
        ASSERT_EQ(records.size(), static_cast<size_t>(136 * c.chunks));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(bytes::load_i32(records.data() + 136 * i, 0), 0);
            EXPECT_EQ(bytes::load_i32(records.data() + 136 * i, 4), i);
        }
        const uint8_t* last = records.data() + 136 * (count - 1) + 8;
        const size_t used = std::find(last, last + 128, 0) - last;
        EXPECT_EQ(used, c.lastBytes);
    }
    XMLNotes escaped;
    SetDescriptionNotesChoice(0);
    escaped.SetNotesKind(1);
    int count = 0;
    const std::vector<uint8_t> records = escaped.BuildChunks("a<b&c", &count);
    EXPECT_EQ(bytes::load_text(records.data(), 8, 128), "<Notes><Note-1>a&lt;b&amp;c</Note-1></Notes>");
}

TEST_F(NotesTest, ExportTo_NotesElementWithTheChosenText_EmptyWithoutOne) {
    IXMLDOMDocument d = IXMLDOMDocument::Create();
    d.loadXML("<TaskNotes/>");
    XMLNotes empty;
    empty.ExportTo(d.documentElement());
    auto* filled = new XMLNotes;
    filled->SetParent(&root_);
    filled->AddNotes(0, "text & more");
    filled->ExportTo(d.documentElement());
    EXPECT_EQ(TreeText(d.documentElement()), "TaskNotes(Notes,Notes(\"text & more\"))");
}

}  // namespace
