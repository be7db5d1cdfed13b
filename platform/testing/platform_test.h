// Base fixture for tests of code on the platform layer: a clean platform before and after each
// test, a temporary settings folder, a temporary data folder for what programs make known to the
// desktop (XDG_DATA_HOME), and a scripted presenter for message boxes.
#pragma once

#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

class PlatformTest : public ::testing::Test {
public:
    // A test program whose code makes no window (the record server, the documents) says so once,
    // while it loads; each of its tests then fails when a window was created.
    static bool ForbidWindows();

protected:
    void SetUp() override;
    void TearDown() override;

    TempFolder settings_;
    TempFolder desktopData_;
    std::unique_ptr<ScriptedPresenter> presenter_;
};
