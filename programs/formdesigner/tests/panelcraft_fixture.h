// What the designer's tests share: the program started as its command line starts it, on a clean
// platform with a temporary folder, forms drawn and saved, and the state of command items.
#pragma once

#include "programs/formdesigner/form_document.h"
#include "programs/formdesigner/panelcraft_app.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <memory>
#include <string>
#include <vector>

class PanelcraftTest : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // InitInstance with the command line; its answer.
    BOOL Start(const std::string& commandLine = "");
    // The program ended and made again, not yet started.
    void Restart();
    CPanelcraftApp& app() { return *app_; }
    std::string file(const std::string& name) const { return folder_.file(name); }
    std::string Bytes(const std::string& path) const;
    void WriteBytes(const std::string& path, const std::string& bytes) const;

    CPanelcraftDoc* ActiveDocument() const;
    CPanelcraftView* ViewOf(CDocument* document) const;
    std::vector<CDocument*> Documents() const;
    // Whether the command's item is enabled, as the main frame's routing decides.
    bool Enabled(UINT command) const;
    // A form with a button "Button1" and a text, saved at `name`; the program started without a
    // form, then ended. Its path.
    std::string SavedForm(const std::string& name, int systemCodePage = 1252);
    std::vector<std::string> BoxTexts() const;

    TempFolder folder_;
    std::unique_ptr<CPanelcraftApp> app_;
};

int32_t Int32At(const std::string& bytes, size_t offset);
