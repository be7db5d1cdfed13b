// Test support for the organisation commands and the process windows: the frame with its MDI
// client, the organisation folder of the fixture as the folder the dialogs open in (the current
// folder, put back afterwards), and the frame's commands and title.
#pragma once

#include "app/frame/tests/frame_fixture.h"

#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

constexpr char kProduct[] = "Norvik Velmora Kestrelle";

// A window's text (a title, a caption, a control's text), up to 599 characters.
inline std::string WindowText(HWND window) {
    char text[600] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

class OrganisationCommandFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        previousFolder_ = std::filesystem::current_path();
        frame_ = makeFrame();
        ASSERT_TRUE(frame_);
        // Shown, as the program shows it: MDI activation passes only between visible windows.
        ShowWindow(frame_, SW_SHOWNORMAL);
        std::filesystem::current_path(base());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(previousFolder_, ec);
        FrameFixture::TearDown();
    }

    // The folder the dialogs choose in (Linux form, no trailing separator): the organisation folder
    // of the fixture unless a test chose another before SetUp.
    std::string base() const { return chosenFolder_.empty() ? orgFolder_.path() : chosenFolder_; }
    std::string pathIn(const std::string& relative) const { return base() + "/" + relative; }
    // A path as the dialogs hand it out.
    static std::string Win(std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    // The frame's title for an organisation file, named as this system writes its paths.
    static std::string TitleFor(const std::string& nativePath) {
        return std::string(kProduct) + " - [" + nativePath + "]";
    }

    LRESULT command(WORD id, WORD code = 0) { return SendMessage(frame_, WM_COMMAND, MAKEWPARAM(id, code), 0); }
    std::string frameTitle() const { return WindowText(frame_); }
    std::vector<std::string> dialogTitles() const {
        std::vector<std::string> titles;
        for (const auto& r : presenter_->fileRequests()) titles.push_back(r.title);
        return titles;
    }

    HWND frame_ = 0;
    std::filesystem::path previousFolder_;
    std::string chosenFolder_;
};
