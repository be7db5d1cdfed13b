// CMModel: the UML model of one process. At most one exists at a time, reached through
// getCurrentModel; it owns the package tree below "Root", the state models and the component
// package tree below "Root Component", and reads and writes them as the model part of the model
// file (model_archive.cpp).
//
// States:  no model --newModel / openModel--> one model --close--> no model.
//          The phase (0 elements, 1 relations, 2 diagrams) moves only while the model is written or
//          read, and stays 2 afterwards.
// On disk a model file is always the old model part or the new one, whole: save and saveAs write
// a temporary file and put it in place when it is complete.
#pragma once

#include "libs/umlmodel/model_element.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CMCategory;
class CMComCat;
class CMStateModel;
class CMStateActivityDiagram;

class CMModel : public CObject {
    DECLARE_SERIAL(CMModel)
public:
    CMModel();
    ~CMModel() override;

    // The process's model; null while there is none.
    static CMModel* getCurrentModel();
    // A new, empty model (new, unchanged); null while a model exists.
    static CMModel* newModel();
    // The model read from the file at `path`: a new model saved there when no file is there; null
    // while a model exists, for a version conflict, and for a file that cannot be read (with the
    // message "Invalid File's conetents" when showErrors is non-zero).
    static CMModel* openModel(CString path, int showErrors);
    // Destroys the process's model, whichever object it is called on.
    void close();
    // Writes the model part to the file name of the model (an existing file only).
    void save();
    // Writes the model part to `path`, which becomes the model's file name.
    void saveAs(CString path);

    // The model part: version, file name, the package tree in three passes, the state models and
    // the component package tree.
    void Serialize(CArchive& ar) override;
    // Writes the model XML to `file` (which the document names as the model's file; the model keeps
    // its own file name) through the DOM of `version` (3 or 4). Throws _com_error: E_POINTER for any other version, the DOM's HRESULT when
    // an element cannot be made or the file cannot be written; no file is written then.
    void toXML(CString file, int version);
    // The host's code page, whose encoding the model XML is declared in; -1 (the default): the
    // system's ANSI code page.
    static void setCodePage(int codePage);
    static int getCodePage();

    CMCategory* getRootCategory() const { return m_rootCategory; }
    CMComCat* getRootComCat() const { return m_rootComCat; }
    // Creates and names both roots (once) and returns the root package.
    CMCategory* createRootCategory();
    int getVersion() const { return m_version; }
    int getPhase() const { return m_phase; }
    void setPhase(int phase) { m_phase = phase; }
    bool getIsNew() const { return m_isNew; }
    void setIsNew(bool isNew) { m_isNew = isNew; }
    bool getIsChanged() const { return m_isChanged; }
    void setIsChanged(bool isChanged) { m_isChanged = isChanged; }
    CString getFileName() const { return m_fileName; }

    // A new state model for a class, use case or package, named after it; null for no owner.
    CMStateModel* CreateStateModel(CMModelElement* owner);
    // Deletes the state model of a class, use case or package: 1 when one was deleted, else 0.
    int DeleteStateModel(CMModelElement* owner);
    int GetStateModelsCount() const { return static_cast<int>(m_stateModels.size()); }
    CMStateModel* GetStateModelAt(int index) const;
    CMStateModel* FindStateModel(LONG oid) const;
    CMStateActivityDiagram* FindStateActivityDiagram(LONG oid) const;
    // The class, else the package, else the use case with that OID; null when none.
    CMModelElement* FindStateModelOwner(LONG oid) const;

    // Whether a package of the tree from the root package down is named `name`. The names are
    // indexed on the first question after a change the index cannot follow (packages deleted or
    // read), so that adding and naming packages one after another does not search the tree each time.
    bool hasPackageNamed(const CString& name);
    // A package named `name` joined the tree: kept in the index, if there is one.
    void notePackageAdded(const CString& name);
    // A package of the tree was renamed from `before` to `after`.
    void notePackageRenamed(const CString& before, const CString& after);
    // The index no longer describes the tree; it is made again when next asked.
    void forgetPackageNames() { m_packageNames.reset(); }
    // The same for the component packages, from the root component package down.
    bool hasComPackageNamed(const CString& name);
    void noteComPackageAdded(const CString& name);
    void noteComPackageRenamed(const CString& before, const CString& after);
    void forgetComPackageNames() { m_comPackageNames.reset(); }

    // True while close destroys the model: destruction then tells observers what the packages
    // tell them and nothing more.
    bool isClosing() const { return m_closing; }

private:
    bool writeTo(const CString& path);

    bool m_isNew = false;
    bool m_isChanged = false;
    int m_phase = 0;
    int m_version = 6;
    CMCategory* m_rootCategory = nullptr;
    CMComCat* m_rootComCat = nullptr;
    std::vector<CMStateModel*> m_stateModels;
    CString m_fileName;
    bool m_closing = false;
    // How many packages bear each name (names may repeat: files are read as they stand).
    std::unique_ptr<std::unordered_map<std::string, int>> m_packageNames;
    std::unique_ptr<std::unordered_map<std::string, int>> m_comPackageNames;
};
