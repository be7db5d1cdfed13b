// The fixture of the exchange tests: the modelling tool's stand-in started for each exchange (the
// last one kept), tool models written as files for an import, a fresh model as the modeller makes
// one, the records an exchange appends, and what the user was told.
#pragma once

#include "libs/mirrowgate/mirrowgate.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/umlmodel.h"
#include "outside/mirrowtool/mirrow_model.h"
#include "outside/mirrowtool/mirrowtool.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/tool_calls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline HWND ProgressWindow() { return FindWindowA(nullptr, "Progress"); }

using toolserver::CallRecord;
using toolserver::ElementId;
using toolserver::ToolServer;
using toolserver::Value;

class MirrowExchangeTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RegisterMirrowTool();
        mirrowtool::SetStartHook([this](const std::shared_ptr<ToolServer>& tool) {
            tool_ = tool;
            tools_.push_back(tool);
            if (prepare_) prepare_(*tool);
        });
        file_ = (std::filesystem::path(settings_.path()) / "model.mdl").string();
    }
    void TearDown() override {
        DeleteViews();
        mirrowtool::SetStartHook(nullptr);
        mirrowtool::SetOptions(mirrowtool::Options{});
        RegisterMirrowTool();
        tool_.reset();
        tools_.clear();
        PlatformTest::TearDown();
    }
    void DeleteViews() {
        for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_.GetAt(i);
        views_.RemoveAll();
    }
    // A fresh model, as the modeller makes one for an import.
    CMModel* FreshModel() {
        UmlModelResetForTests();
        CMModel* model = CMModel::newModel();
        if (model) model->createRootCategory();
        return model;
    }
    int Import(CMModel* model) { return MirrowImport(0, CString(file_.c_str()), model, &views_); }

    // A tool model built by `build` and saved as the file the import reads.
    void WriteToolModel(const std::function<void(ToolServer&, ElementId model, ElementId root)>& build) {
        ToolObject app;
        ASSERT_TRUE(app.CreateDispatch("Mirrow.Application"));
        ToolServer& tool = *tool_;
        const ElementId model = mirrowtool::NewModel(tool);
        build(tool, model, tool.Object(model, "rootCategory"));
        ASSERT_TRUE(tool.Save(file_, model));
        app.ReleaseDispatch();
    }
public:
    static ElementId Add(ToolServer& t, ElementId owner, const char* list, const char* kindName, const std::string& name) {
        const ElementId made = mirrowtool::NewNamed(t, kindName, name);
        t.List(owner, list).push_back(made);
        return made;
    }
    static ElementId AddClass(ToolServer& t, ElementId category, const std::string& name) {
        const ElementId made = Add(t, category, "classes", mirrowtool::kind::Class, name);
        t.Set(made, "category", Value::OfObject(category));
        return made;
    }
    static ElementId AddView(ToolServer& t, ElementId diagram, ElementId element, int x, int y, int w, int h) {
        const ElementId view = mirrowtool::AddView(t, diagram, element, static_cast<int16_t>(w), static_cast<int16_t>(h));
        t.Set(view, "x", Value::OfShort(static_cast<int16_t>(x)));
        t.Set(view, "y", Value::OfShort(static_cast<int16_t>(y)));
        return view;
    }
    // The calls with that dispatch id on objects of that kind.
    std::vector<CallRecord> Calls(DISPID dispid, const std::string& kind) const {
        std::vector<CallRecord> found;
        for (const CallRecord& call : tool_->Calls())
            if (call.dispid == dispid && call.object == kind) found.push_back(call);
        return found;
    }
protected:
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    const CItemView* Record(LONG oid, int type) const {
        for (INT_PTR i = 0; i < views_.GetSize(); ++i)
            if (views_[i]->m_elementOid == oid && views_[i]->m_elementType == type) return views_[i];
        return nullptr;
    }

    std::string file_;
    CItemViewList views_;
    std::shared_ptr<ToolServer> tool_;
    std::vector<std::shared_ptr<ToolServer>> tools_;
    std::function<void(ToolServer&)> prepare_;
};

