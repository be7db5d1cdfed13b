// Properties: the error flag is 0 exactly when a list comes back; every project's usable business
// objects are among its business objects and are no workflow business objects; every collaboration
// belongs to its project and uses only business objects of it; deleting the lists frees each object
// once (the sanitizers check that).
#include "fuzz/tools_answer_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/integration/jy_xml_codec.h"

#include <cstring>

namespace {

// Compares addresses, not names, so a list that holds an equal copy of an object instead of the
// project's own one does not pass. An empty list holds nothing.
bool Holds(const CJyComponentList& list, const CJyComponent* item) {
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) == item) return true;
    return false;
}

// Takes the project by reference because the owner check below compares addresses: a copy would
// have another address and fail every collaboration.
void CheckProject(CJyProject& project) {
    for (int32_t i = 0; i < project.UsableBusinessObjects.GetCount(); ++i) {
        auto* object = project.UsableBusinessObjects.At<CJyBusinessObject>(i);
        // Membership is required first, so that a stray pointer is reported before IsWorkflow
        // reads through it.
        FuzzRequire(Holds(project.BusinessObjects, object), "a usable business object is one of the project's");
        FuzzRequire(!object->IsWorkflow(), "a usable business object is no workflow business object");
    }
    for (int32_t i = 0; i < project.Collaborations.GetCount(); ++i) {
        auto* collaboration = project.Collaborations.At<CJyCollaboration>(i);
        FuzzRequire(collaboration->OwnerProject == &project, "a collaboration belongs to its project");
        for (int32_t u = 0; u < collaboration->UsedBusinessObjects.GetCount(); ++u)
            FuzzRequire(Holds(project.BusinessObjects, collaboration->UsedBusinessObjects.GetAt(u)),
                        "a collaboration uses business objects of its project");
    }
}

}  // namespace

int RunToolsAnswerInput(const uint8_t* data, size_t size) {
    // strnlen stops at the first zero byte or at `size`, whichever comes first, so an input
    // without a zero is not read past its end. Eight bytes `<a/>`, zero, `xyz` give the four
    // characters `<a/>`.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const CJyXmlCodec codec;
    // Starts as -1 so that a list returned without the flag being set fails the check below. A
    // null list passes with any flag but 0.
    int32_t projectsFlag = -1;
    CJyComponentList* projects = codec.ReadProjects(text, &projectsFlag);
    FuzzRequire((projects != nullptr) == (projectsFlag == 0), "the projects reader's flag says whether a list came");
    if (projects)
        for (int32_t i = 0; i < projects->GetCount(); ++i) CheckProject(*projects->At<CJyProject>(i));
    int32_t resultsFlag = -1;
    // The same text goes to both readers whatever the first one made of it, so each also meets
    // documents meant for the other.
    CJyComponentList* results = codec.ReadResults(text, &resultsFlag);
    FuzzRequire((results != nullptr) == (resultsFlag == 0), "the results reader's flag says whether a list came");
    if (results)
        for (int32_t i = 0; i < results->GetCount(); ++i)
            FuzzRequire(results->At<CJyResult>(i)->IsError <= 1, "a result is an error or not");
    // Taken while the lists still exist; after the deletions the pointers may no longer be used.
    const int status = projects || results ? 0 : 1;
    // Both calls are made even when a reader refused the text, so DeleteComponentList has to
    // accept null.
    DeleteComponentList(projects);
    DeleteComponentList(results);
    return status;
}

// In the first seed Billing's ports name Order and the workflow object Flow, and Flow depends on
// Reply, which no component declares; the project Empty has no components at all. The second seed
// has one result with an error and one without.
std::vector<std::pair<std::string, std::string>> ToolsAnswerSeeds() {
    return {
        {"information-answer",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Projects><Project Name=\"Sales\"><Components>"
         "<Component Type=\"Collaboration\" Name=\"Billing\"><Path>c/Billing</Path><Interface><Implements>"
         "<Port Name=\"in1\" portType=\"Order\" Operation=\"Create\" Direction=\"in\"/></Implements><Requires>"
         "<Port Name=\"out1\" portType=\"Flow\" Operation=\"Unknown\" Direction=\"out\"/></Requires></Interface>"
         "</Component><Component Type=\"BusinessObject\" Name=\"Order\"><Path>bo/Order</Path></Component>"
         "<Component Type=\"BusinessObject\" Name=\"Flow\" isDrennWF=\"Yes\"><Depends>"
         "<ComponentType Type=\"BusinessObject\" Name=\"Order\" Direction=\"in\"/>"
         "<ComponentType Type=\"BusinessObject\" Name=\"Reply\" Direction=\"out\"/></Depends></Component>"
         "<Component Type=\"BusinessModel\" Name=\"Org\"><Path>bm/Org</Path></Component></Components>"
         "<Path>Sales</Path></Project><Project Name=\"Empty\"/></Projects>"},
        {"save-results",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Results><Result isError=\"Yes\"><Error ID=\"2\" "
         "CompnentType=\"Collaboration\" ComponentName=\"Billing\">The component exists already.</Error></Result>"
         "<Result isError=\"No\"/></Results>"},
    };
}
