// The export's fixture, imported in every release, opened in the main program: each imported process
// opens with its diagram, whose shapes paint where their records put them.
#include "libs/tests/host_window_fixture.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"

#include "app/diagram/model/diagram_state.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Name -> number of the process list (table 45) of an organisation file.
std::map<std::string, int32_t> ProcessList(const std::string& org) {
    std::map<std::string, int32_t> list;
    for (int32_t i = 0; i < bytes::load_i32(org.data(), 8); ++i) {
        const char* e = org.data() + 36 + 20 * i;
        if (bytes::load_i32(e, 0) != 45) continue;
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r) {
            const char* record = org.data() + bytes::load_i32(e, 16) + bytes::load_i32(e, 4) * r;
            std::string name = bytes::load_text(record, 141, 235);
            name.erase(name.find_last_not_of(' ') + 1);
            list[name] = bytes::load_i32(record, 0);
        }
    }
    return list;
}

class KvlOpenedProcessesTest : public HostWindowFixture {
protected:
    TempFolder imports_;
};

TEST_F(KvlOpenedProcessesTest, EveryReleaseOfTheFixture_EachProcessOpensWithItsDiagram) {
    EnsureGuiForTests();
    RegisterDiagramEditorClasses();
    for (const int release : {20300, 30102, 30200, 30300, 30302, 30400, 30500}) {
        SCOPED_TRACE(release);
        KvlParseTree tree;
        const KvlParseResult result =
            ParseKvl(Whole(fs::path(PROCYRA_KVL_SEED_DIR) / ("organisation_" + std::to_string(release) + ".kvl")), tree);
        ASSERT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        const std::string name = "Kvl" + std::to_string(release);
        ASSERT_EQ(BuildOrganisation(model, imports_.file(name + ".org"), {}), BuildResult::Written);

        ASSERT_EQ(CloseOrganization(), 0);
        ASSERT_EQ(OpenOrganization(imports_.file(name + "/"), name + ".org", true), 0);
        const auto processes = ProcessList(Whole(fs::path(imports_.file(name)) / (name + ".org")));
        ASSERT_EQ(processes.size(), 2u);
        for (const auto& [process, id] : processes) {
            SCOPED_TRACE(process);
            ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
            ASSERT_EQ(ProcessSlots().currentId, id);
            ElementArray array;
            ASSERT_TRUE(array.ok());
            int shapes = 0;
            for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i)
                if (!IsElementDeleted(array.at(i))) ++shapes;
            // Order: Take, Ship, Reject and two decisions; Ship: Pack.
            EXPECT_GE(shapes, process == "Order" ? 5 : 1);

            HWND view = CreateWindowExA(0, "draw_Class", "", WS_OVERLAPPED, 0, 0, 1200, 700, 0, 0, 0, nullptr);
            ASSERT_NE(view, 0u);
            SetWindowLongA(view, 0, id);
            CurrentDiagram().viewWindow = view;
            SendMessageA(view, 2024, 0, 0);
            InvalidateRect(view, nullptr, TRUE);
            const RenderedImage image = RenderWindowToImage(view);
            ASSERT_FALSE(image.empty());
            RECT all{0, 0, image.width(), image.height()};
            EXPECT_GT(image.countDark(all), 0);  // shapes and labels drawn
            if (const char* shots = std::getenv("PROCYRA_SHOTS"); shots && release == 30500)
                image.savePng(std::string(shots) + "/kvl_" + process + ".png");
            DestroyWindow(view);
        }
    }
}

}  // namespace
