// The fixture of Plimgate's tests: a model, the model server's stand-in (its server caught as it
// starts), an export folder and readers of what the export left (boxes, the log, the saved model).
#pragma once

#include "libs/plimgate/plimgate.h"

#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/umlmodel.h"
#include "outside/plimserver/plimserver.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class PlimTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RegisterPlimServer();
        plimserver::SetStartHook([this](const std::shared_ptr<toolserver::ToolServer>& server) {
            server_ = server;
            ++started_;
            if (prepare_) prepare_(*server);
        });
        model_ = CMModel::newModel();
        ASSERT_NE(model_, nullptr);
        root_ = model_->getRootCategory();
        folder_ = settings_.path();
        target_ = (std::filesystem::path(folder_) / "order.ext").string();
    }
    void TearDown() override {
        plimserver::SetStartHook(nullptr);
        plimserver::SetOptions(plimserver::Options{});
        RegisterPlimServer();
        server_.reset();
        PlatformTest::TearDown();
    }

    int Export() { return Plim_Export(0, model_, CString(target_.c_str()), &views_); }
    void SetOptions(const std::function<void(plimserver::Options&)>& change) {
        plimserver::Options o;
        change(o);
        plimserver::SetOptions(o);
    }

    CMClass* Class(CMCategory* package, const char* name, const char* stereotype = "") {
        CString text(name);
        CMClass* cls = package->addNewClass(&text, 0);
        if (*stereotype) cls->setStereoType(stereotype);
        return cls;
    }
    CMCategory* Package(CMCategory* parent, const char* name) {
        CString text(name);
        return parent->addNewCategory(&text);
    }

    std::string ExportFolder() const { return (std::filesystem::path(folder_) / "order").string(); }
    std::string SavedFile() const { return ExportFolder() + "/order.ext"; }
    std::string LogFile() const { return ExportFolder() + "/order.log"; }
    std::string LogText() const {
        std::ifstream in(LogFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool LogHas(const std::string& line) const { return LogText().find(line) != std::string::npos; }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    std::vector<std::string> FolderEntries(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The saved model, opened by the stand-in's own reader.
    struct Saved {
        std::shared_ptr<toolserver::ToolServer> reader;
        toolserver::ElementId model = 0;
    };
    Saved OpenSaved(const std::string& path) const {
        Saved saved{plimserver::NewReader(), 0};
        std::string error;
        saved.model = saved.reader->Open(path, &error);
        EXPECT_NE(saved.model, 0) << error;
        return saved;
    }
    // The model elements of the kind code in a saved model whose name is the text.
    static toolserver::ElementId Named(const Saved& saved, int code, const std::string& name) {
        for (toolserver::ElementId id : plimserver::ElementsOfKind(*saved.reader, saved.model, code)) {
            if (saved.reader->Text(id, "name") == name) return id;
        }
        return 0;
    }

    CMModel* model_ = nullptr;
    CMCategory* root_ = nullptr;
    std::string folder_;
    std::string target_;
    CItemViewList views_;
    std::shared_ptr<toolserver::ToolServer> server_;
    int started_ = 0;
    std::function<void(toolserver::ToolServer&)> prepare_;
};
