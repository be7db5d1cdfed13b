// The system-design documents of a small design-flow process: the five parts of the complete
// document in order as an independent RTF reader sees them, names with the bytes RTF reserves,
// and the cases that write nothing.
#include "validation_fixture.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/wfvalidation/system_design.h"
#include "platform/testing/scripted_presenter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that was not written reads as an empty string, which the callers check for.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the external unrtf program and collects its plain text. Its error output is dropped, so a
// missing program shows only as an empty result, on which the tests skip. The path stands between
// single quotes and must hold none itself.
std::string RunUnrtf(const std::string& path) {
    std::string out;
    if (FILE* p = popen(("unrtf --text '" + path + "' 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class SystemDesignTest : public ValidationFixture {
protected:
    void SetUp() override {
        ValidationFixture::SetUp();
        // This setting lies outside the fixture object and would carry over to other tests, so
        // TearDown puts 1 back.
        SetSystemDesignShowForTests(0);
    }
    void TearDown() override {
        SetSystemDesignShowForTests(1);
        ValidationFixture::TearDown();
    }
    // A design flow with one Role row (cell height 16) holding one task.
    void designFlow(const std::string& roleName, const std::string& taskName) {
        processId_ = newProcess("Order Flow", 4);
        ASSERT_NE(processId_, 0);
        std::vector<uint8_t> role = elementRecord(7, 14, roleName);
        role[487] = 1;
        PutInt(role, 488, 300);
        addElementRecord(role);
        addElementRecord(elementRecord(1, 1, taskName));
        // The values of a shape are kind, left, top, right, bottom and record key. The Role row of
        // key 7 runs from 96 to 112 and is 16 high; the task of key 1 lies below it.
        draw({}, {{14, 0, 96, 800, 112, 7}, {1, 100, 128, 160, 160, 1}});
        ElementArray array;
        // The cell height goes to offset 16 of the first array entry and matches the row drawn
        // above, 112 - 96 = 16.
        SetElementInt(array.at(0), 16, 16);
    }
};

TEST_F(SystemDesignTest, TheCompleteDocumentHoldsTheFivePartsInOrder) {
    designFlow("Clerk {A}\\B", "Pick {Order}");
    const std::string path = orgFile("ALL.rtf");
    presenter_->answerFile(path);
    WriteSystemDesignDocument(1507);
    const std::string rtf = FileText(path);
    ASSERT_FALSE(rtf.empty());
    // The names reach the file escaped: no brace or backslash of theirs is read as RTF.
    EXPECT_EQ(rtf.find("{Order}"), std::string::npos);
    EXPECT_EQ(rtf.find("{A}"), std::string::npos);
    // Counts the groups that are open. A backslash also skips the byte after it, so the escaped
    // braces of "\{A\}" do not count, nor does the second half of "\\". A depth below 0 means a
    // group was closed too early, and a rest at the end means one was left open.
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0) << i;
    }
    EXPECT_EQ(depth, 0);

    const std::string text = RunUnrtf(path);
    // Skipping comes after the checks on the raw file, so those still run where unrtf is missing.
    if (text.empty()) GTEST_SKIP() << "unrtf is not installed";
    size_t at = 0;
    for (const char* heading : {"Role Definitions", "Narrative Process Description", "Activity Detail Matrix",
                                "Application Integration Definitions", "Information Flow"}) {
        const size_t found = text.find(heading, at);
        ASSERT_NE(found, std::string::npos) << heading << "\n" << text;
        // The next search starts behind this heading, so a heading that stands only before it is
        // not found and the order is proved.
        at = found + 1;
    }
    EXPECT_NE(text.find("Clerk {A}\\B"), std::string::npos) << text;
    EXPECT_NE(text.find("Pick {Order}"), std::string::npos) << text;
    EXPECT_NE(text.find("(Process Participant View)"), std::string::npos);
    EXPECT_NE(text.find("(System Design View)"), std::string::npos);
}

TEST_F(SystemDesignTest, OneViewOfTheNarrativeAndTheNameOfTheRow) {
    designFlow("Clerk", "Pick Order");
    // 1503 and 1504 are two views of the same narrative, so each must hold its own view title and
    // lack the other's.
    struct Case {
        int32_t id;
        std::vector<std::string> present, absent;
    } const cases[] = {
        {1501, {"Role Definitions", "Role Name: ", "Clerk", "Desktop To-Be", "Application To-Be"}, {"Narrative"}},
        {1503, {"Narrative Process Description", "(Process Participant View)", "Pick Order"}, {"(System Design View)"}},
        {1504, {"(System Design View)"}, {"(Process Participant View)"}},
        {1505, {"Activity Detail Matrix", "Activity Group Name: ", "Order Flow", "Pick Order"}, {}},
        {1506, {"Information Flow", "Information Usage Table", "Information Flow Table"}, {"Role Definitions"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = orgFile("DOC" + std::to_string(c.id) + ".rtf");
        presenter_->answerFile(path);
        WriteSystemDesignDocument(c.id);
        const std::string text = RunUnrtf(path);
        if (text.empty()) GTEST_SKIP() << "unrtf is not installed";
        for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a;
    }
}

TEST_F(SystemDesignTest, NothingIsWrittenOutsideADesignFlowOrWhenCancelled) {
    // The fixture's process is a standard process.
    WriteSystemDesignDocument(1507);
    // Outside a design flow the call stops before it asks for a file. The count of 1 further down
    // therefore belongs to the second call alone, which asks and ends silently on the cancel.
    EXPECT_TRUE(presenter_->fileRequests().empty());
    designFlow("Clerk", "Pick Order");
    presenter_->cancelFile();
    WriteSystemDesignDocument(1507);
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace
