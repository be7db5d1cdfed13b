// What the model's classes share inside the library: the OID counter's bookkeeping for reading,
// the lookups every reader resolves references with, and the sweep that keeps elements that are
// about to be destroyed out of every list of the model.
#pragma once

#include "platform/win32/types.h"

#include <unordered_set>
#include <vector>

class CArchive;
class CMCategory;
class CMClass;
class CMComCat;
class CMModel;
class CMModelElement;
class CMOperation;

namespace umlmodel_detail {

// An OID read from an archive: the counter moves past it, so that no element made later in this
// process gets an OID the model already holds.
void NoteOidRead(LONG oid);
// The counter back at its first draw (tests).
void ResetOidCounter();

// A count read from an archive, refused (the archive fails) when it is negative.
int ReadCount(CArchive& ar);
// Lists this version keeps empty: `lists` zero counts written, or read with any other count
// failing the archive (this version cannot read what they would hold).
void SerializeEmptyLists(CArchive& ar, int lists);

// The package references are resolved in: the top of the tree that `package` belongs to.
CMCategory* LookupRoot(CMCategory* package);
// A class or use case of the tree by OID; null when there is none.
CMClass* FindClassByOid(CMCategory* package, LONG oid);
// An operation of any class or use case of the tree by OID; null when there is none.
CMOperation* FindOperationByOid(CMCategory* package, LONG oid);

// Elements about to be destroyed, compared by address.
struct DoomedElements {
    std::unordered_set<const void*> classes;  // classes and use cases
    std::unordered_set<const void*> operations;
    std::unordered_set<const void*> associations;
    std::unordered_set<const void*> generalizations;
    std::unordered_set<const void*> packages;
    bool empty() const {
        return classes.empty() && operations.empty() && associations.empty() && generalizations.empty() &&
               packages.empty();
    }
    // A class or use case with its operations.
    void addClass(CMClass* cls);
    // A package with everything below it.
    void addPackageTree(CMCategory* package);
};

// Takes the doomed elements out of every diagram of the model that still shows them (each diagram
// tells its own observers, as its remove operations do), deletes the sequence-diagram objects
// that stand for a doomed class, clears doomed operations from every message, and lets state models
// forget a doomed owner. Nothing happens while the model is being closed or when `model` is null.
void ForgetElements(CMModel* model, const DoomedElements& doomed);

}  // namespace umlmodel_detail

class CMStateModel;

// The few private fields that another class of the library sets: the state-model caches of
// packages and classes (cleared when the model deletes their state model) and a state model's owner.
struct UmlModelAccess {
    static void forgetStateModel(CMModelElement* owner, const CMStateModel* stateModel);
    // The references a state model's elements hold to elements about to go (compared by address).
    static void forgetInStateModel(CMStateModel* stateModel, const std::unordered_set<const void*>& doomed);
    // Every element a state model owns.
    static void collectStateModel(const CMStateModel* stateModel, std::unordered_set<const void*>* items);
    static void clearOwner(CMStateModel* stateModel);
    static void clearObservers(CMCategory* package);
    // A package's own sub-packages, for the walks over the package tree.
    static const std::vector<CMCategory*>& subPackages(const CMCategory* package);
    static const std::vector<CMComCat*>& subPackages(const CMComCat* package);
};
