// The catalogue's texts and their completion by the argument: missing messages, the out-of-memory
// status, names of processes, elements and procedures, picker labels, Source/Target, numbers and
// the rewording of characters as bytes.
#include "app/base/message_boxes.h"
#include "app/base/tests/catalogue_messages.h"
#include "app/testing/organisation_fixture.h"

#include "platform/win32/bytes.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

namespace {

// Checks FormatCatalogMessage, which takes a message number and an argument and returns the
// finished text. SetUp fills the catalogue with short texts, and addNamedRecords adds the process,
// procedure and elements whose names the argument can refer to. The message number decides how the
// argument is read: as a plain number, a picker, a process, an element, a procedure or a connector
// end. Other tests look at what a call leaves behind in the repository and at the rewording of
// characters as bytes.
class MessageCatalogueTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        ASSERT_EQ(SetCatalogueMessage(0, "Repository error"), 0);
        ASSERT_EQ(SetCatalogueMessage(80, "Not enough memory"), 0);
        ASSERT_EQ(SetCatalogueMessage(70, "Select the unit"), 0);
        ASSERT_EQ(SetCatalogueMessage(40, "Cannot open process"), 0);
        ASSERT_EQ(SetCatalogueMessage(172, "File already exist"), 0);
        ASSERT_EQ(SetCatalogueMessage(155, "Connector has no"), 0);
        ASSERT_EQ(SetCatalogueMessage(311, "Element"), 0);
        ASSERT_EQ(SetCatalogueMessage(901, "Check element"), 0);
        ASSERT_EQ(SetCatalogueMessage(720, "Shape"), 0);
        ASSERT_EQ(SetCatalogueMessage(739, "Procedure"), 0);
        // The blanks at the end are part of the test: the formatted text has to lose them.
        ASSERT_EQ(SetCatalogueMessage(60, "Trailing blanks go   "), 0);
        // Removed so that two kinds of missing text can be tested: 42 shows the bare number, while
        // 950 lies in the range 901-989, where the element is still named.
        for (int32_t missing : {42, 950}) ASSERT_EQ(RemoveCatalogueMessages(missing), 0);
    }

    // An organisation with process 5 "Sales" and procedure 9 "Pay invoice", and a process whose
    // elements are 12 "Approve order" (number text "12") and 13, a go-to element to "A7".
    void addNamedRecords() {
        // The organisation has to exist before records can be added to its tables 45 and 78.
        createOrganisation();
        records::RecordBuffer process(records::process_record::size);
        process.set(records::process_record::id, 5);
        process.set(records::process_record::name, "Sales");
        ASSERT_EQ(addOrgRecord(45, process.bytes()), 0);

        records::RecordBuffer procedure(records::procedure_table::size);
        procedure.set(records::procedure_table::key, 9);
        procedure.set(records::procedure_table::name, "Pay invoice");
        ASSERT_EQ(addOrgRecord(78, procedure.bytes()), 0);
        // Written into the organisation file and closed: the look-up opens the table itself.
        ASSERT_EQ(call(repo_op::WriteBack, 78).status, 0);
        ASSERT_EQ(call(repo_op::Close, 78).status, 0);

        // The process is created before its elements are added to table 15. ASSERT_NE guards
        // against 0, which is no process id.
        ASSERT_NE(newProcess("Draft"), 0);
        records::RecordBuffer task(records::element_record::size);
        task.set(records::element_record::key, 12);
        task.set(records::element_record::name, "Approve order");
        task.set(records::element_record::number_text, "12");
        ASSERT_EQ(call(repo_op::Add, 15, 1, task.data()).status, 0);
        records::RecordBuffer goTo(records::element_record::size);
        goTo.set(records::element_record::key, 13);
        goTo.set(records::element_record::name, "Jump");
        // Kind 10 makes this a go-to element. It has both a name, "Jump", and a target, "A7", so
        // that the cases can tell which of the two a message shows.
        goTo.set(records::element_record::kind, uint8_t{10});
        goTo.set(records::element_record::target_text, "A7");
        ASSERT_EQ(call(repo_op::Add, 15, 1, goTo.data()).status, 0);
    }
};

// n is the message number and a its argument; what only labels a failure.
struct FormatCase {
    const char* what;
    int32_t n;
    int32_t a;
    const char* expected;
};

TEST_F(MessageCatalogueTest, FormatCatalogMessage_ArgumentRules) {
    addNamedRecords();
    // The same argument gives different texts by message number. Argument 5 is process "Sales" for
    // messages 40 and 172, but is ignored for 42, whose text is missing. Argument 13 turns message
    // 0 into message 80, yet names the go-to element by its target "A7" in message 311 and by its
    // own name "Jump" in 901. A reference that can't be resolved, such as process 77, leaves out
    // the name and keeps the full stop.
    const FormatCase cases[] = {
        {"status 13 shows message 80 alone", 0, 13, "Not enough memory"},
        {"message 0 appends the number", 0, 7, "Repository error 7 "},
        {"message 0 appends 0 too", 0, 0, "Repository error 0 "},
        {"a missing text names the number", 42, 0, "Message #  42 "},
        {"a missing text has no argument part", 42, 5, "Message #  42 "},
        {"trailing blanks of the text go", 60, 3, "Trailing blanks go"},
        {"picker 0 appends only the full stop", 70, 0, "Select the unit ."},
        {"picker label", 70, 400, "Select the unit of Organization Unit ."},
        {"picker 820", 70, 820, "Select the unit of Manager ."},
        {"unknown picker", 70, 999, "Select the unit of ."},
        {"process name", 40, 5, "Cannot open process Sales ."},
        {"process -1", 40, -1, "Cannot open process NONE ."},
        {"missing process", 40, 77, "Cannot open process ."},
        {"process 0", 40, 0, "Cannot open process ."},
        {"message 172 takes a process", 172, 5, "File already exist Sales ."},
        {"source", 155, 1, "Connector has no  Source "},
        {"target", 155, 2, "Connector has no  Target "},
        {"neither", 155, 0, "Connector has no   "},
        {"both", 155, 3, "Connector has no   "},
        {"element name", 311, 12, "Element Approve order ."},
        {"go-to element shows its target", 311, 13, "Element A7 ."},
        {"element with its number on a new line", 901, 12, "Check element\r\nApprove order 12 ."},
        {"element message without element", 901, 0, "Check element ."},
        {"element message names a go-to element by its own name", 901, 13, "Check element\r\nJump ."},
        {"message 901-989 without a text", 950, 12, "Message #  950 \r\nApprove order 12 ."},
        {"shape 0 ends the completion", 720, 0, "Shape"},
        {"procedure name", 739, 9, "Procedure Pay invoice ."},
        {"procedure 0", 739, 0, "Procedure ."},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatCatalogMessage(c.n, c.a), c.expected);
    }
    // Formatting returns a text and must not show a box of its own, not even for missing records.
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(MessageCatalogueTest, FormatCatalogMessage_OpenProcess_NamedFromItsOwnRecord) {
    createOrganisation();
    // The id is whatever newProcess gives out, so the argument below is this id and not a fixed
    // number.
    int32_t id = newProcess("Order Handling");
    ASSERT_NE(id, 0);
    ASSERT_EQ(SetCatalogueMessage(189, "It is a sub-process of"), 0);
    EXPECT_EQ(FormatCatalogMessage(189, id), "It is a sub-process of Order Handling .");
}

TEST_F(MessageCatalogueTest, FormatCatalogMessage_ProcedureTableIsClosedAgainAfterTheLookup) {
    addNamedRecords();
    // An ASSERT, because a closed table proves something only if the name was really looked up.
    ASSERT_EQ(FormatCatalogMessage(739, 9), "Procedure Pay invoice .");
    // addNamedRecords left table 78 closed, so the look-up had to open it; NotLoaded shows that it
    // closed it again.
    EXPECT_EQ(call(repo_op::Access, 78).status, repo_status::NotLoaded);
}

TEST_F(MessageCatalogueTest, FormatCatalogMessage_SkipsMenuHelpTextsOfTheSameNumber) {
    ASSERT_EQ(RemoveCatalogueMessages(300), 0);
    // The third argument, 0, makes this entry a menu help text; the calls below leave it out and
    // add ordinary messages.
    ASSERT_EQ(AddCatalogueMessage(300, "Help text of a menu", 0), 0);
    // A help text does not count as the message, so the number is reported as missing although an
    // entry 300 exists.
    EXPECT_EQ(FormatCatalogMessage(300, 0), "Message #  300 ");
    ASSERT_EQ(AddCatalogueMessage(300, "The message"), 0);
    ASSERT_EQ(AddCatalogueMessage(300, "A second message"), 0);
    // With several entries of one number the help text is passed over and the first ordinary
    // message wins, not the second.
    EXPECT_EQ(FormatCatalogMessage(300, 0), "The message");
}

TEST_F(MessageCatalogueTest, FormatCatalogMessage_LeavesTheCatalogueAsItFoundIt) {
    ASSERT_EQ(FormatCatalogMessage(0, 1), "Repository error 1 ");
    // Table 52 still answers NoIndex after a look-up that succeeded.
    EXPECT_EQ(call(repo_op::Access, 52).status, repo_status::NoIndex);
}

TEST_F(MessageCatalogueTest, FormatCatalogMessage_ServerThatCannotStart_GivesTheNumber) {
    // The server is stopped before the path changes, so that the next look-up has to start it
    // again and fails on the missing file.
    call(repo_op::Stop, 0);
    SetRepoSysFilesPath(data_.file("missing.dat"));
    // The text falls back to the number 0, and the argument 7 is still appended as message 0
    // demands. For message 42 above the argument was dropped.
    EXPECT_EQ(FormatCatalogMessage(0, 7), "Message #  0  7 ");
}

struct WordingCase {
    const char* text;
    const char* expected;
};

TEST_F(MessageCatalogueTest, FormatCatalogMessage_WordsCharactersAsBytes) {
    // The word is replaced when it is in lower case, has a blank before it and no letter after it:
    // a full stop, a comma, a blank or the end will do. So "35 characters." changes, while
    // "charactersets", "Many-characters" and a word at the very start stay. Singular and plural
    // are kept apart, also within one text.
    const WordingCase cases[] = {
        {"Name may hold 35 characters.", "Name may hold 35 bytes."},
        {"Use 1 character, please", "Use 1 byte, please"},
        {"Up to 8 characters long", "Up to 8 bytes long"},
        {"A character", "A byte"},
        {"The charactersets differ", "The charactersets differ"},
        {"The characterX", "The characterX"},
        {"characters at the start", "characters at the start"},
        {"Many-characters here", "Many-characters here"},
        {"Two characters, one character.", "Two bytes, one byte."},
        {"A Characters word", "A Characters word"},
    };
    // Each case gets its own number, 500 to 509 for the ten texts, so no case can read the text of
    // another. The argument 0 adds nothing to these messages.
    int32_t n = 500;
    for (const WordingCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(SetCatalogueMessage(n, c.text), 0);
        EXPECT_EQ(FormatCatalogMessage(n, 0), c.expected);
        ++n;
    }
}

}  // namespace
