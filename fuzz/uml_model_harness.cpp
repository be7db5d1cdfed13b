// The UML model file harnesses. Properties: a refused file leaves no model; a model that opens is
// written and read back to the same bytes; its model XML loads and matches the schema beside the
// programs (unless a name holds characters XML cannot carry); deleting its classes, packages,
// state-model elements and components (which takes them out of every diagram and reference) leaves
// a model that is written and read whole.
#include "fuzz/uml_model_harness.h"

#include "fuzz/fuzz_base.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/sample_model.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/com_error.h"
#include "platform/mfc/file.h"
#include "platform/win32/files.h"
#include "platform/xmldom/xmldom.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The model XML of an open model loads and matches the schema.
void CheckModelXml(CMModel* model, const std::string& folder) {
    const std::string xml = folder + "model.xml";
    // Taken before toXML, because the saveAs at the end needs the name the model had on entry.
    const CString fileName = model->getFileName();
    try {
        model->toXML(xml.c_str(), 4);
    } catch (const _com_error&) {
        FuzzRequire(false, "a model that opened is written as model XML");
    }
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    if (!document.load(xml.c_str())) return;  // a name with characters XML cannot carry
    IXMLDOMSchemaCollection schemas = IXMLDOMSchemaCollection::Create();
    FuzzRequire(SUCCEEDED(schemas.add("", (ProgramFolder() + "UmlaraSchema.xml").c_str())), "the schema loads");
    // The schemas are attached only after the load, which keeps two outcomes apart: text that does
    // not load is tolerated above, while a document that loads and breaks the schema is a failure.
    document.putref_schemas(schemas);
    FuzzRequire(document.validate().errorCode() == 0, "the model XML matches the schema");
    model->saveAs(fileName);  // back under its own name
}

// Each loop deletes from the front until the count is 0, so it ends only if every delete really
// shortens its list. One diagram is kept on purpose, to show below that the deletions also took
// the elements out of it. Object flows get no loop of their own: they must vanish with the
// elements they join.
void EmptyStateModel(CMStateModel* s) {
    while (s->GetStateActivityDiagramsCount() > 1) s->DeleteStateActivityDiagram(s->GetStateActivityDiagramAt(1));
    while (s->GetSwimLanesCount() > 0) s->DeleteSwimLane(s->GetSwimLaneAt(0));
    while (s->GetStatesCount() > 0) s->DeleteState(s->GetStateAt(0));
    while (s->GetObjectInstsCount() > 0) s->DeleteObjectInst(s->GetObjectInstAt(0));
    while (s->GetActivitiesCount() > 0) s->DeleteActivity(s->GetActivityAt(0));
    while (s->GetDecisionsCount() > 0) s->DeleteDecision(s->GetDecisionAt(0));
    while (s->GetSynchronizationsCount() > 0) s->DeleteSynchronization(s->GetSynchronizationAt(0));
    FuzzRequire(s->GetObjectFlowsCount() == 0, "the flows go with their ends");
    for (int i = 0; i < s->GetStateActivityDiagramsCount(); ++i) {
        CMStateActivityDiagram* d = s->GetStateActivityDiagramAt(i);
        FuzzRequire(d->GetStatesCount() + d->GetActivitiesCount() + d->GetDecisionsCount() +
                            d->GetSynchronizationsCount() + d->GetSwimLanesCount() + d->GetObjectInstsCount() +
                            d->GetObjectFlowsCount() ==
                        0,
                    "a diagram shows nothing that is gone");
    }
}

// The state models themselves stay and only lose their contents. Classes and use cases are deleted
// one by one before the packages, so that their own deletion is exercised and not just that of the
// packages around them.
void EmptyTheModel(CMModel* model) {
    for (int i = 0; i < model->GetStateModelsCount(); ++i) EmptyStateModel(model->GetStateModelAt(i));
    CMComCat* components = model->getRootComCat();
    while (components->getComElementsCount() > 0) components->deleteComElement(components->getComElementAt(0));
    while (components->getComCatsCount() > 0) components->deleteComCat(components->getComCatAt(0));
    FuzzRequire(components->getComDependenciesCount() == 0, "the dependencies go with their ends");
    CMCategory* root = model->getRootCategory();
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    root->getAllClassesList(&classes);
    // The list is collected beforehand, so deletions do not shift the loop's indices. It spans all
    // packages, hence each class is deleted through its own category. This holds only while
    // deleting one class leaves the other listed ones alive.
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) classes.GetAt(i)->getCategory()->deleteClass(classes.GetAt(i));
    CTypedPtrArray<CPtrArray, CMUseCase*> useCases;
    root->getAllUseCasesList(&useCases);
    for (INT_PTR i = 0; i < useCases.GetSize(); ++i) useCases.GetAt(i)->getCategory()->deleteUseCase(useCases.GetAt(i));
    while (root->getCategoriesCount() > 0) root->deleteCategory(root->getCategoryAt(0));
}

int64_t FixedClock() { return 1000000; }

// The sample model's file, cut before its state models and before its component tree. The OIDs are
// the same in every run (a fixed clock), so that the corpora keep referring to the sample's classes.
struct SampleCuts {
    // Both cuts are beginnings of `whole`, and this one is also a beginning of `beforeComponents`,
    // so the rest of the file after a cut is `whole` from the cut's size on.
    std::string beforeStateModels;
    std::string beforeComponents;
    std::string whole;
};

// Built on the first call and kept for the process, with a filled `whole` as the mark that it is
// done; `folder` matters only until then. Building resets the model library, so no model may be
// open at the first call. If the sample cannot be built, the cuts stay empty and the next call
// tries again.
const SampleCuts& Cuts(const std::string& folder) {
    static SampleCuts cuts;
    if (!cuts.whole.empty()) return cuts;
    UmlModelResetForTests();
    UmlModelSetClockForTests(&FixedClock);
    SampleModel sample = BuildSampleModel();
    if (!sample.model) return cuts;
    const std::string file = folder + "sample.kmd";
    sample.model->saveAs(file.c_str());
    cuts.whole = FuzzFileBytes(file);
    // The model part as CMModel::Serialize writes it, up to each cut.
    auto writtenUpTo = [&](bool withStateModels) {
        CMemFile memory;
        {
            CArchive ar(&memory, CArchive::store, 4096);
            ar << sample.model->getVersion() << sample.model->getFileName();
            // The whole category tree is written three times, once for each phase. These steps
            // must keep the order of CMModel::Serialize, or the check at the end of Cuts fails.
            for (int phase = 0; phase <= 2; ++phase) {
                sample.model->setPhase(phase);
                sample.model->getRootCategory()->Serialize(ar);
            }
            if (withStateModels) {
                // The count goes before the state models; UmlStateModelSeeds relies on this to
                // write a model that has none.
                ar << sample.model->GetStateModelsCount();
                for (int i = 0; i < sample.model->GetStateModelsCount(); ++i) sample.model->GetStateModelAt(i)->Serialize(ar);
            }
            // Closing flushes the archive's buffer into the memory file; without it the length
            // taken below would miss the last bytes.
            ar.Close();
        }
        const size_t length = static_cast<size_t>(memory.GetLength());
        // Detach hands the buffer over to this function, so the length is read before it and the
        // bytes are freed here once copied.
        BYTE* bytes = memory.Detach();
        std::string text(reinterpret_cast<const char*>(bytes), length);
        std::free(bytes);
        return text;
    };
    cuts.beforeStateModels = writtenUpTo(false);
    cuts.beforeComponents = writtenUpTo(true);
    sample.model->close();
    UmlModelResetForTests();
    // Notices when the steps above no longer match what saveAs writes. Checking the longer cut is
    // enough, as the shorter one comes from the same steps stopped earlier.
    FuzzRequire(cuts.whole.compare(0, cuts.beforeComponents.size(), cuts.beforeComponents) == 0,
                "the cuts are the sample file's beginning");
    return cuts;
}

// Puts the fuzzer's bytes behind an intact beginning, so that its changes reach the part under
// test instead of breaking the categories before it. With an empty prefix the input is read as a
// whole file.
int RunAfter(const std::string& prefix, const std::string& folder, const uint8_t* data, size_t size) {
    std::string file = prefix;
    file.append(reinterpret_cast<const char*>(data), size);
    return RunUmlModelFile(folder, reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

}  // namespace

// Opens the input, then makes two round trips through written.kmd: one with the model as read,
// whose bytes must stay the same, and one after everything was deleted, where only the counts are
// checked. Each model is closed before the next is opened.
int RunUmlModelFile(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string input = folder + "input.kmd";
    {
        // The block ends the stream's life, so the bytes are on disk before openModel reads the
        // file.
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CMModel* model = CMModel::openModel(input.c_str(), 1);
    if (!model) {
        FuzzRequire(CMModel::getCurrentModel() == nullptr, "a refused model file leaves no model");
        return 1;
    }
    const std::string written = folder + "written.kmd";
    model->saveAs(written.c_str());
    // The reference is the first writing and not the input, so an input that is saved in another
    // form than it came in, such as one of an older version, is no failure.
    const std::string first = FuzzFileBytes(written);
    model->close();
    model = CMModel::openModel(written.c_str(), 1);
    FuzzRequire(model != nullptr, "a written model opens");
    // Saves over the same path, since the file holds the model's own file name: under another name
    // the bytes would differ. `first` therefore has to be in memory already.
    model->save();
    FuzzRequire(FuzzFileBytes(written) == first, "a model read back is written as it was");
    CheckModelXml(model, folder);

    EmptyTheModel(model);
    model->saveAs(written.c_str());
    model->close();
    model = CMModel::openModel(written.c_str(), 1);
    FuzzRequire(model != nullptr, "an emptied model opens");
    FuzzRequire(model->getRootCategory()->getAllClassesCount() == 0, "an emptied model keeps no class");
    FuzzRequire(model->getRootComCat()->getAllComElementCount() == 0, "an emptied model keeps no component");
    model->close();
    return 0;
}

// The input supplies everything after the categories: the state models and then the component
// tree.
int RunUmlStateModels(const std::string& folder, const uint8_t* data, size_t size) {
    return RunAfter(Cuts(folder).beforeStateModels, folder, data, size);
}

// Here the state models are the sample's own, and the input supplies only the component tree.
int RunUmlComponents(const std::string& folder, const uint8_t* data, size_t size) {
    return RunAfter(Cuts(folder).beforeComponents, folder, data, size);
}

int RunUmlModelFuzzInput(const uint8_t* data, size_t size) {
    return RunUmlModelFile(FuzzCleanPlatformFolder("umlmodel"), data, size);
}

int RunUmlStateModelsFuzzInput(const uint8_t* data, size_t size) {
    return RunUmlStateModels(FuzzCleanPlatformFolder("umlstatemodels"), data, size);
}

int RunUmlComponentsFuzzInput(const uint8_t* data, size_t size) {
    return RunUmlComponents(FuzzCleanPlatformFolder("umlcomponents"), data, size);
}

std::vector<std::pair<std::string, std::string>> UmlModelSeedFiles(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    const std::string file = folder + "seed.kmd";
    // The empty model is closed before Cuts is called below, which may reset the library.
    if (CMModel* empty = CMModel::newModel()) {
        empty->saveAs(file.c_str());
        empty->close();
        const std::string bytes = FuzzFileBytes(file);
        seeds.emplace_back("empty", bytes);
        // Version 5: no component package at the end.
        std::string older = bytes;
        // The version is written first, so byte 0 is its low byte. A file of 100 bytes becomes one
        // of 63; the size check makes sure that at least 5 bytes remain after the cut.
        if (older.size() > 41) {
            older[0] = 5;
            older.resize(older.size() - 37);
            seeds.emplace_back("version-5", older);
        }
    }
    seeds.emplace_back("sample", Cuts(folder).whole);
    return seeds;
}

std::vector<std::pair<std::string, std::string>> UmlStateModelSeeds(const std::string& folder) {
    const SampleCuts& cuts = Cuts(folder);
    const std::string components = cuts.whole.substr(cuts.beforeComponents.size());
    // Four zero bytes are a state model count of 0, the first value after this cut. The sample's
    // component tree follows directly, which makes a complete file without state models.
    const std::string none(4, '\0');
    return {{"sample", cuts.whole.substr(cuts.beforeStateModels.size())}, {"none", none + components}};
}

std::vector<std::pair<std::string, std::string>> UmlComponentSeeds(const std::string& folder) {
    const SampleCuts& cuts = Cuts(folder);
    return {{"sample", cuts.whole.substr(cuts.beforeComponents.size())}};
}

std::vector<std::pair<std::string, std::string>> UmlModelXmlSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    // Closes the model it is given, so that the sample is built with the empty model no longer
    // open.
    auto written = [&](CMModel* model, const char* name) {
        const std::string file = folder + name + ".xml";
        model->toXML(file.c_str(), 4);
        model->close();
        seeds.emplace_back(name, FuzzFileBytes(file));
    };
    if (CMModel* empty = CMModel::newModel()) written(empty, "empty");
    SampleModel sample = BuildSampleModel();
    if (sample.model) written(sample.model, "sample");
    return seeds;
}
