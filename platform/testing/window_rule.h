// For a test program that links a support library which forbids windows (PlatformTest::ForbidWindows)
// but tests windows of its own: lifts the rule again, before the first test's SetUp.
#pragma once

void AllowWindowsInTests();
