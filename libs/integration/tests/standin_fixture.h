// Tests that talk to the stand-in tools program: a settings folder of their own (which the stand-in
// finds through the environment), a working folder holding the tools folder with the program and
// its configuration, and the program's behaviour setting.
#pragma once

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/types.h"

#include <string>

class StandInTest : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void writeConfig(const std::string& version);
    // "errors", "hang", "silent", "fill" or "normal".
    void behave(const char* mode);
    // Replaces the stand-in's projects with this Projects XML.
    void putProjects(const std::string& xml);
    static void ClearToolsVariables();

    TempFolder home_;
    TempFolder work_;
    std::string tools_;
    std::string previousFolder_;
};

// The stand-in with the fake repository host, an owner window for the dialogs and the server's
// schema folder in the working folder.
class StandInDialogTest : public StandInTest {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND host_ = 0;
    HWND owner_ = 0;
    std::string xsd_;
};
