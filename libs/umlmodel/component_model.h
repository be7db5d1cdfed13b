// CMComCat: a component package of the model's component view, below the model's root component
// package. So far a package holds no components, dependencies, diagrams or sub-packages: its record
// is its header and four zero counts, and a record that lists any of them is refused when read.
#pragma once

#include "libs/umlmodel/model_element.h"

class CMModel;
class CMClass;

class CMComCat : public CMModelElement {
    DECLARE_SERIAL(CMComCat)
public:
    CMComCat();
    CMComCat(CMModel* model, CMComCat* parent);
    ~CMComCat() override;

    // Element header, then the counts of components, sub-packages, dependencies and diagrams.
    void Serialize(CArchive& ar) override;

    CMModel* getModel() const { return m_model; }
    CMComCat* getParent() const { return m_parent; }
    bool IsTopLevel() const { return m_parent == nullptr; }
    // Takes the class out of every component of this package and below it.
    void deleteClass(CMClass* cls);

private:
    CMModel* m_model = nullptr;
    CMComCat* m_parent = nullptr;
};
