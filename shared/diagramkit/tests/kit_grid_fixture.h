// The fixture of the grid tests: a grid made after the platform's reset and gone before the next.
#pragma once

#include "kit_test_support.h"

#include "platform/testing/platform_test.h"

#include <memory>

class KitGridTestBase : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        fixture_ = std::make_unique<GridFixture>();
    }
    void TearDown() override {
        fixture_.reset();
        PlatformTest::TearDown();
    }
    GridFixture& fx() { return *fixture_; }
    CKitGrid& grid() { return *fixture_->grid; }

    std::unique_ptr<GridFixture> fixture_;
};
