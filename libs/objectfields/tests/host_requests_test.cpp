// The library's client against the main program's own host-services window: repository searches
// through the shared block, the services whose copying back matters, the notes XML served by the
// host with the same routines the libraries carry, and a notes block through the host's notes
// services.
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/calendar/notes_block.h"
#include "shared/calendar/settings_host.h"
#include "shared/hostclient/host_client.h"
#include "shared/notesxml/notes_xml.h"

#include <cstring>
#include <string>

namespace {

// Binds a client to the fixture's host window for each test. The base set-up has to run first,
// because host_ is read right after it.
class FieldsHostRequestsTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        client_.setHostWindow(host_);
    }
    // Returns an unlocked, movable block that holds the text and its terminating zero, so "if a<b"
    // takes 7 bytes. The caller owns the handle until a service takes it over.
    HGLOBAL textBlock(const std::string& text) {
        HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        return block;
    }
    HostServiceClient client_;
};

TEST_F(FieldsHostRequestsTest, SendHostRequest_FindsStoredKeysOnly) {
    struct Case {
        int32_t key;
        int32_t status;
        int32_t count;
    };
    const Case cases[] = {{small_org::jdoe, 0, 1}, {99, 23, 0}};
    // As a dialog does, the employees are made searchable on their key first.
    const int32_t lock = client_.RequestLockRepoTable(26, 0);
    ASSERT_NE(lock, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The token stands for the address of this local, so the variable has to outlive the
        // request; the token is released once the reply is in.
        int32_t key = c.key;
        const DWORD token = MakeAddressToken(&key);
        const HostRepoReply reply = client_.SendHostRequest({301, 26, 0, 0, token});
        ReleaseAddressToken(token);
        EXPECT_EQ(reply.status, c.status);
        // Key 99 ends here with status 23, before the block is touched, so only a successful
        // search is locked, read and freed.
        if (c.status != 0) continue;
        EXPECT_EQ(reply.count, c.count);
        ASSERT_NE(reply.block, 0u);
        const auto* found = static_cast<const uint8_t*>(GlobalLock(reply.block));
        EXPECT_EQ(bytes::load_i32(found, 0), small_org::jdoe);
        EXPECT_EQ(bytes::load_i32(found, 44), small_org::clerk);
        GlobalUnlock(reply.block);
        EXPECT_EQ(GlobalFree(reply.block), 0u);  // the caller's to free
    }
    // The value the lock request returned goes back together with the same table number.
    client_.RequestReleaseRepoTable(lock, 26, 0);
}

TEST_F(FieldsHostRequestsTest, CopiedBack_TheTailBytesAndTheParsedNumber) {
    // The 6 is the size of the field: bytes 4 and 5 (X and Y) after the terminator become zero,
    // and Z at index 6 stays. memcmp is needed because a string comparison would stop at the first
    // zero.
    char text[16] = "abc\0XYZWVUT";
    client_.RequestClearTextTailBytes(text, 6);
    EXPECT_EQ(std::memcmp(text, "abc\0\0\0ZWVUT", 11), 0);

    char typed[36] = "12.5";
    // Starts at a value other than the parsed one, so the 12.5 below must have been written by the
    // request.
    double value = 7;
    EXPECT_EQ(client_.RequestParseNumberField(typed, &value, 1), 0);
    EXPECT_EQ(value, 12.5);
    EXPECT_STREQ(typed, "12.5");
    char wrong[36] = "twelve";
    EXPECT_EQ(client_.RequestParseNumberField(wrong, &value, 1), 1);
    EXPECT_EQ(value, 12.5);  // a text that is no number leaves the caller's value
}

TEST_F(FieldsHostRequestsTest, CatalogueQuestion1000_ShowsNothingAndAnswers0) {
    EXPECT_EQ(client_.RequestAskCatalogOkCancel(frame_, 1000, 0), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(FieldsHostRequestsTest, NotesServices_AreTheSharedNotesXml) {
    const std::string document = "<Notes><Note-1>a&amp;b</Note-1><Note3>x&lt;y</Note3></Notes>";
    struct Case {
        const char* what;
        int section;
        void (*request)(const HostServiceClient&, char*, int);
    };
    // Section -1 is the general note: its lambda ignores the number, while the direct call below
    // receives it. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const Case cases[] = {
        {"2112", -1, [](const HostServiceClient& c, char* t, int) { c.RequestExtractGeneralNoteText(t, 0); }},
        {"2113", 3, [](const HostServiceClient& c, char* t, int n) { c.RequestExtractNoteText(t, n); }},
        {"2162", 3, [](const HostServiceClient& c, char* t, int n) { c.RequestExtractNoteTextMsg2162(t, n, 0); }},
        {"2113 of an absent section", 5, [](const HostServiceClient& c, char* t, int n) { c.RequestExtractNoteText(t, n); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Extraction overwrites the text in place, so the host and the direct call each get their
        // own copy of the document.
        std::string served = document, direct = document;
        c.request(client_, served.data(), c.section);
        ExtractNoteSection(direct.data(), c.section);
        EXPECT_STREQ(served.c_str(), direct.c_str());
    }

    // The handle is passed by address and read again after each call. The second wrap escapes the
    // markup of the first: "<Note2>" becomes "&lt;Note2&gt;" and "a&lt;b" becomes "a&amp;lt;b".
    // The whole text comes back, although the 9 passed is less than its 24 characters.
    HGLOBAL wrapped = textBlock("if a<b");
    client_.RequestWrapNoteText(&wrapped, 2);
    EXPECT_EQ(BlockText(wrapped), "<Note2>if a&lt;b</Note2>");
    client_.RequestWrapNoteTextLength(&wrapped, 0, 9);
    EXPECT_EQ(BlockText(wrapped), "<Note0>&lt;Note2&gt;if a&amp;lt;b&lt;/Note2&gt;</Note0>");
    GlobalFree(wrapped);
}

TEST_F(FieldsHostRequestsTest, NotesBlock_TravelsThroughTheHostsNotesServices) {
    HGLOBAL handle = GlobalAlloc(GHND, 293);
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    // A view of the same bytes that the raw offsets read below. The block stays locked to the end
    // of the test, so both remain valid across the requests.
    HostBlock notes(block, notes_block::size);
    notes.set(notes_block::name, "Clerk");

    client_.RequestLoadObjectNotes(block);
    EXPECT_EQ(bytes::load_i32(block, 273), 1);  // a new empty text
    ASSERT_NE(bytes::load_u32(block, 261), 0u);
    GlobalFree(bytes::load_u32(block, 261));

    const std::string text = "First words";
    notes.set(notes_block::text, textBlock(text));
    // The length leaves out the terminating zero: 11 for "First words".
    notes.set(notes_block::length, static_cast<int32_t>(text.size()));
    client_.RequestSaveObjectNotes(block);
    const int32_t id = bytes::load_i32(block, 277);
    EXPECT_GT(id, 0);
    EXPECT_EQ(bytes::load_u32(block, 261), 0u);  // saving frees the text

    // Loads into the same block that the save left with its new id and no text handle. The text is
    // searched for rather than compared whole, so anything the services put around it does not
    // matter.
    client_.RequestLoadObjectNotes(block);
    EXPECT_EQ(notes.get(notes_block::state), 2);
    EXPECT_NE(BlockText(notes.get(notes_block::text)).find(text), std::string::npos);
    client_.RequestFreeObjectNotes(block);
    EXPECT_EQ(bytes::load_u32(block, 261), 0u);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

TEST_F(FieldsHostRequestsTest, DateUtilities_AskTheSettingsWindow) {
    // The functions below take no window and use this shared settings host, so it is set here and
    // put back to 0 at the end to keep it out of later tests.
    CalendarSettingsHost().setHostWindow(host_);
    EXPECT_EQ(QueryHostSetting(18384), 1);  // the organisation's calendar
    EXPECT_EQ(QueryHostSetting(1), 1);      // the organisation is open for writing
    EXPECT_EQ(QueryHostSetting(12345), -1);
    char text[100] = "";
    // The digits are year, month, day, hour, minute and second: 5 March 2002, 10:35:00.
    FormatValueViaHost(10, "20020305103500", text, 0);
    EXPECT_NE(std::string(text).find("3/5/02"), std::string::npos) << text;  // the locale's short date
    EXPECT_NE(std::string(text).find("10:35"), std::string::npos) << text;
    CalendarSettingsHost().setHostWindow(0);
}

}  // namespace
