// The outside tools reached from the program's commands as the built program reaches them: this test
// program links no stand-in, so each comes from the class list beside the programs, and the calls
// it received are read from the log it leaves as it ends.
#include "app/frame/tests/frame_command_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool StandInLoaded(const char* library) {
    void* handle = dlopen((ProgramFolder() + library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

class OutsideToolsTest : public FrameCommandFixture {
protected:
    std::string callLog(const std::string& source) const {
        std::ifstream in(SettingsFolder() + "/" + source + " calls.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string file(const std::string& name) const { return orgFolder() + name; }
    // The structure "Order" (a data field of type 4) with its member "Total" (type 1).
    void addOrderStructure() {
        std::vector<uint8_t> order(348, 0), total(348, 0), member(222, 0);
        bytes::store_i32(order.data(), 0, 9001);
        bytes::store_text(order.data(), 4, 36, "Order");
        order[40] = 4;
        bytes::store_i32(total.data(), 0, 9002);
        bytes::store_text(total.data(), 4, 36, "Total");
        total[40] = 1;
        bytes::store_i32(member.data(), 0, 9001);
        bytes::store_i32(member.data(), 4, 9001);
        bytes::store_i32(member.data(), 8, 9002);
        bytes::store_text(member.data(), 17, 35, "Total");
        bytes::store_i32(member.data(), 57, 1);
        ASSERT_EQ(addOrgRecord(58, order), 0);
        ASSERT_EQ(addOrgRecord(58, total), 0);
        ASSERT_EQ(addOrgRecord(59, member), 0);
    }
};

// Export Structure To UML and Import Structure From UML (the modelling tool chosen in the file
// dialog) run against the tool's stand-in: the export has it save its model, the import reads it.
TEST_F(OutsideToolsTest, StructureCommands_RunAgainstTheModellingToolsStandIn) {
    EXPECT_FALSE(StandInLoaded("libmirrowtool.so")) << "the test program holds no stand-in of its own";
    createOrganisation();
    addOrderStructure();
    const std::string model = file("structures.mdl");
    presenter_->answerFile(model, 1);
    command(5999);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    EXPECT_TRUE(StandInLoaded("libmirrowtool.so"));
    ASSERT_TRUE(std::filesystem::exists(model)) << "the tool saved its model";
    std::string log = callLog("Mirrow.Application");
    EXPECT_NE(log.find(" call 421 (Order)"), std::string::npos) << "the structure became a class\n" << log;
    EXPECT_NE(log.find("call 215 ("), std::string::npos) << log;
    EXPECT_NE(log.find(" call 212 ()"), std::string::npos) << "the tool was ended\n" << log;

    presenter_->answerFile(model, 1);
    command(4999);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    log = callLog("Mirrow.Application");
    EXPECT_NE(log.find("call 210 ("), std::string::npos) << "the model was opened\n" << log;
    EXPECT_NE(log.find(" call 419 ()"), std::string::npos) << "its classes were read\n" << log;
    EXPECT_EQ(log.find("call 215 ("), std::string::npos) << "the import saves nothing\n" << log;
}

// Velmora Collaboration Applications connected to the integration server: with no server's tools
// named in the environment, its tools program is the stand-in the build puts in bin/jytools/, whose
// one project fills the project list.
TEST_F(OutsideToolsTest, CollaborationApplications_ConnectToTheToolsStandIn) {
    createOrganisation();
    for (int digit = 0; digit <= 9; ++digit) unsetenv(("JyTools.home42" + std::to_string(digit)).c_str());
    setenv("XDG_CONFIG_HOME", settings_.path().c_str(), 1);  // the stand-in's own projects
    std::vector<std::string> projects;
    bool shown = false;
    presenter_->onDialog("#1002", [&](HWND dialog) {
        shown = true;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1019, BN_CLICKED), 0);
        const LRESULT count = SendDlgItemMessageA(dialog, 1007, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(dialog, 1007, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            projects.push_back(text);
        }
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(7789);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(shown);
    EXPECT_EQ(projects, std::vector<std::string>{"Default"});
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

}  // namespace
