// The model part of the model file: reading it (openModel) and writing it (save, saveAs, Serialize).
// A model file that cannot be read whole gives no model at all: the half-read model is destroyed.
// Writing goes to a temporary file beside the target that replaces it when complete, so a failed
// write leaves the old file as it was and a shorter model leaves no old tail behind it.
#include "libs/umlmodel/model.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/state_model.h"

#include "platform/mfc/file.h"
#include "platform/mfc/ui/wnd.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <cstdlib>

namespace {

constexpr const char* kVersionConflict = "Version Conflict!.";
constexpr const char* kInvalidContents = "Invalid File's conetents";
constexpr int kArchiveBuffer = 4096;
// The last version whose files end before the component package.
constexpr int kLastVersionWithoutComponents = 5;

// Every package and class that records a state model finds it among the model's: a file naming one
// it does not hold is damaged, and would leave the owner with none to show. Looked up by id, not
// through GetStateModel, which would tie the owner to the state model as one created with it.
bool StateModelsFound(const CMModel& model, CMCategory* root) {
    bool found = true;
    auto holds = [&model](LONG oid) { return oid == 0 || model.FindStateModel(oid) != nullptr; };
    umlmodel_detail::ForEachInPackageTree(root, [&](CMCategory* package) {
        if (!holds(package->StateModelOid())) found = false;
        for (int i = 0; i < package->getClassesCount(); ++i)
            if (!holds(package->getClassAt(i)->StateModelOid())) found = false;
        for (int i = 0; i < package->getUseCasesCount(); ++i)
            if (!holds(package->getUseCaseAt(i)->StateModelOid())) found = false;
    });
    return found;
}

}  // namespace

void CMModel::Serialize(CArchive& ar) {
    m_isNew = false;
    m_isChanged = false;
    if (!m_rootCategory || !m_rootComCat) createRootCategory();
    if (ar.IsStoring()) {
        ar << m_version << m_fileName;
        for (int phase = 0; phase <= 2; ++phase) {
            m_phase = phase;
            m_rootCategory->Serialize(ar);
        }
        umlmodel_detail::WriteOwned(ar, m_stateModels);
        m_rootComCat->Serialize(ar);
        return;
    }

    int version = 0;
    ar >> version;
    if (ar.HasFailed()) return;
    if (version == 0) {
        AfxMessageBox(kVersionConflict, MB_OK);
        m_version = 0;
        return;
    }
    ar >> m_fileName;
    for (int phase = 0; phase <= 2 && !ar.HasFailed(); ++phase) {
        m_phase = phase;
        m_rootCategory->Serialize(ar);
    }
    umlmodel_detail::ReadOwned(ar, m_stateModels, [this] { return new CMStateModel(this); });
    if (!ar.HasFailed() && !StateModelsFound(*this, m_rootCategory)) ar.Fail(CArchiveException::generic);
    if (version > kLastVersionWithoutComponents && !ar.HasFailed()) m_rootComCat->Serialize(ar);
}

CMModel* CMModel::openModel(CString path, int showErrors) {
    if (getCurrentModel()) return nullptr;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        // Only a file that is not there becomes a new model: one that is there is never overwritten.
        if (error.m_cause == CFileException::fileNotFound) {
            CMModel* model = newModel();
            model->saveAs(path);
            return model;
        }
        if (showErrors) AfxMessageBox(kInvalidContents, MB_OK);
        return nullptr;
    }
    CMModel* model = newModel();
    bool failed = false;
    {
        CArchive ar(&file, CArchive::load, kArchiveBuffer);
        model->Serialize(ar);
        failed = ar.HasFailed();
        ar.Abort();
    }
    file.Close();
    model->m_isChanged = false;
    if (failed) {
        if (showErrors) AfxMessageBox(kInvalidContents, MB_OK);
        model->close();
        return nullptr;
    }
    if (model->m_version == 0) {
        model->close();
        return nullptr;
    }
    return model;
}

bool CMModel::writeTo(const CString& path) {
    CMemFile memory;
    bool written = false;
    {
        CArchive ar(&memory, CArchive::store, kArchiveBuffer);
        Serialize(ar);
        ar.Close();
        written = !ar.HasFailed();
    }
    const size_t length = static_cast<size_t>(memory.GetLength());
    BYTE* data = memory.Detach();
    written = written && WriteFileAtomically(path, data, length);
    std::free(data);
    return written;
}

void CMModel::saveAs(CString path) {
    const CString fileName = m_fileName;
    const bool isNew = m_isNew;
    const bool isChanged = m_isChanged;
    const int phase = m_phase;
    m_fileName = path;
    if (writeTo(path)) return;
    // A path that cannot be written changes nothing.
    m_fileName = fileName;
    m_isNew = isNew;
    m_isChanged = isChanged;
    m_phase = phase;
}

void CMModel::save() {
    if (!getCurrentModel() || m_isNew) return;
    // Only a file that is there and may be written is replaced.
    {
        CFile probe;
        if (!probe.Open(m_fileName, CFile::modeWrite)) return;
    }
    const bool isChanged = m_isChanged;
    const int phase = m_phase;
    if (writeTo(m_fileName)) return;
    m_isChanged = isChanged;
    m_phase = phase;
}
