// The analysis program's test fixture: a temporary folder, the host's messages recorded in order
// (with the clipboard's text at each 1203), the documents the shell would open recorded, and a
// parameter file written for a run.
#pragma once

#include "programs/analysis/analysis_run.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <string>
#include <vector>

struct HostMessage {
    HWND host;
    UINT message;
    WPARAM wParam;
    std::string clipboard;  // the text on the clipboard when 1203 came
    std::string title{};    // the title carried with the message, "<none>" without one
    bool operator==(const HostMessage& o) const { return host == o.host && message == o.message && wParam == o.wParam; }
};

std::vector<HostMessage>& AnalysisTestMessages();
std::vector<std::string>& AnalysisTestOpened();

class AnalysisTest : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the parameter file and makes it this run's.
    void writeParams(const std::string& text);
    // The messages of one kind.
    std::vector<UINT> messageIds() const;

    static std::vector<HostMessage>& messages();
    static std::vector<std::string>& opened();
    TempFolder folder_;
    HWND frame_ = 0;  // stands in for the main frame: the clipboard's owner, wParam of 1194 and 1205
};
