// CMStateModel: the state machine or activity model of one class, use case or package, kept in
// the model's list. So far a state model holds no states, activities, swimlanes, flows or
// diagrams: its record is its header, owner, local stereotype and eight zero counts, and a record
// that lists any element is refused when read.
#pragma once

#include "libs/umlmodel/model_element.h"

class CMModel;
class CMStateActivityDiagram;

class CMStateModel : public CMModelElement {
    DECLARE_SERIAL(CMStateModel)
public:
    // Named one blank, no owner, no model.
    CMStateModel();
    // Named one blank, no owner (read from an archive, which gives the owner).
    explicit CMStateModel(CMModel* model);
    CMStateModel(CMModel* model, CMModelElement* owner, CString name);
    ~CMStateModel() override;

    // Element header, owner OID, local stereotype and the element counts.
    void Serialize(CArchive& ar) override;

    CMModel* GetModel() const { return m_model; }
    CMModelElement* GetOwner() const { return m_owner; }
    void SetLocalStereotype(CString stereotype) { m_localStereotype = stereotype; }
    CString GetLocalStereotype() const { return m_localStereotype; }
    CMStateActivityDiagram* FindStateActivityDiagram(LONG oid) const;

private:
    friend struct UmlModelAccess;
    CString m_localStereotype;
    CMModelElement* m_owner = nullptr;
    CMModel* m_model = nullptr;
};
