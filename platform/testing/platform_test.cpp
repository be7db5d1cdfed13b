#include "platform/testing/platform_test.h"

#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

void PlatformTest::SetUp() {
    PlatformResetForTests();
    SetSettingsFolder(settings_.path());
    presenter_ = std::make_unique<ScriptedPresenter>();
}

void PlatformTest::TearDown() {
    presenter_.reset();
    PlatformResetForTests();
}
