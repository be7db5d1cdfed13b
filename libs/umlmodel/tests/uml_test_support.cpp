/*
 * Gives the model's tests a clock they set, shortcuts that build named classes and packages, byte
 * strings to compare with archives, and a text dump of a whole model. The dump is one fixed walk
 * over the packages, then the state models, then the component packages, which fills a text and a
 * list of OIDs side by side. DumpModel keeps the text and AllOids the list. DumpModelStructure
 * walks twice: the first list gives each OID its place, and the second walk writes places instead
 * of OIDs. The order of the walk is therefore part of the result.
 */
#include "uml_test_support.h"

#include "libs/umlmodel/model_testing.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

namespace {

// The model's code makes no window.
const bool kUmlTestsMakeNoWindow = PlatformTest::ForbidWindows();

// TestClock takes no argument, so the time it gives has to live outside it; UseClock writes it
// here.
int64_t g_clockSeconds = 0;
int64_t TestClock() { return g_clockSeconds; }

}  // namespace

// The time is stored before the hook is set, so the first reading through the hook already gives
// it. A later call moves the same clock.
void UseClock(int64_t seconds) {
    g_clockSeconds = seconds;
    UmlModelSetClockForTests(&TestClock);
}

// The package takes a pointer to the name, so the text is a local that lives until the call
// returns. Neither this nor NamedPackage checks the parent for null.
CMClass* NamedClass(CMCategory* package, const char* name, int kind) {
    CString text(name);
    return package->addNewClass(&text, kind);
}

CMCategory* NamedPackage(CMCategory* parent, const char* name) {
    CString text(name);
    return parent->addNewCategory(&text);
}

// An element whose name really is "null" reads the same as a missing one.
std::string NameOf(const CMModelElement* element) { return element ? element->getName().str() : "null"; }

// The lowest byte goes first: 258 gives 02 01 00 00. The value is made unsigned before the shifts,
// so a negative one gives its two's complement bytes: -2 gives FE FF FF FF.
std::string Int32Bytes(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    return bytes;
}

// "abc" gives 03 61 62 63. The length must fit the single byte, since the cast would cut a longer
// one down: 300 would be written as 44.
std::string TextBytes(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

// Binary mode keeps line ends and control bytes as they are on disk, which byte comparisons need.
// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Old content is dropped, so a shorter text leaves no tail of the former one. The stream closes on
// return, and the bytes can then be read back by path.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Text and OIDs pile up in the members during a walk and are never cleared, so each dump takes a
// new Dumper. A method that calls element() must finish the line itself, because element() leaves
// it open for the caller's own fields.
class Dumper {
public:
    std::ostringstream out;
    std::vector<LONG> oids;
    // When set, every OID is written as "#" and the element's place in the walk (0 stays 0, an OID
    // of no element of the model "?"), so that two models with different OIDs compare.
    const std::unordered_map<LONG, size_t>* places = nullptr;

    // With places set, OID 0 gives "0", an OID listed at place 4 gives "#4", and an unlisted one
    // gives "?". The "#" keeps the first element, "#0", apart from a reference to nothing.
    std::string id(LONG value) const {
        if (!places || value == 0) return std::to_string(value);
        auto it = places->find(value);
        return it == places->end() ? std::string("?") : "#" + std::to_string(it->second);
    }
    // The order of these calls fixes the places DumpModelStructure gives out. An element that is
    // only referred to goes through oid() instead and adds nothing to the list.
    void element(const char* tag, const CMModelElement* e) {
        oids.push_back(e->getOID());
        out << tag << ' ' << id(e->getOID()) << " [" << e->getName().str() << "] <" << e->getStereoType().str()
            << "> {" << e->getDocumentation().str() << "} " << e->getClassTypeByName().str();
    }
    // A null pointer is written like OID 0, so a missing reference is "0" in both kinds of dump.
    std::string oid(const CMModelElement* e) const { return id(e ? e->getOID() : 0); }

    // Serves plain classes and use cases, which differ here only by the tag. Attributes and
    // operations are written in full below the class, and parameters below their operation.
    void cls(const char* tag, CMClass* c) {
        element(tag, c);
        // The int() casts here and below make sure a number is printed; a char put into the stream
        // directly would come out as a raw character.
        out << " abstract " << c->getAbstract() << " visibility " << int(c->getVisibility()) << " singleton "
            << c->getSinglton() << " persistent " << c->getPersistance() << " kind " << c->getType() << " package "
            << oid(c->getCategory()) << " states " << c->HasStateModel() << '\n';
        for (int i = 0; i < c->getAttributesCount(); ++i) {
            CMAttribute* a = c->getAttributeAt(i);
            element("  attribute", a);
            out << " : " << a->getType().str() << " = " << a->getInitValue().str() << " scope " << a->getScope()
                << " static " << a->getStatic() << " of " << oid(a->getClass()) << '\n';
        }
        for (int i = 0; i < c->getOperationsCount(); ++i) {
            CMOperation* o = c->getOperationAt(i);
            element("  operation", o);
            out << " : " << o->getReturnType().str() << " scope " << o->getScope() << " virtual " << o->getVirtual()
                << " pre " << o->getPrecondition().str() << " post " << o->getPostcondition().str() << " semantics "
                << o->getSemantics().str() << " condition " << o->getCondition() << " of " << oid(o->getClass())
                << '\n';
            for (int j = 0; j < o->getParametersCount(); ++j) {
                CMParameter* p = o->getParameterAt(j);
                element("    parameter", p);
                out << " : " << p->getType().str() << " = " << p->getInitial().str() << " const " << p->getConst()
                    << '\n';
            }
        }
        // Relations are given here by OID alone. package() writes the generalizations and the
        // roles in full, and a second element() call for them would list their OIDs twice.
        out << "  roles";
        for (int i = 0; i < c->getRolesCount(); ++i) out << ' ' << oid(c->getRoleAt(i));
        out << " generalizations";
        for (int i = 0; i < c->getGeneralizationsCount(); ++i) out << ' ' << oid(c->getGeneralizationAt(i));
        out << " specializations";
        for (int i = 0; i < c->getSpecializationsCount(); ++i) out << ' ' << oid(c->getSpecializationAt(i));
        out << '\n';
    }

    // The element() call puts the role's OID in the list, which is what lets the role references
    // on a class line turn into places.
    void role(CMRole* r) {
        element("  role", r);
        out << " class " << oid(r->getClass()) << " containment " << int(r->getContainment()) << " cardinality "
            << r->getCardinality().str() << " aggregate " << r->getAggregate() << " navigable " << r->getNavigable()
            << '\n';
    }

    // Writes the start that class, use-case and sequence diagrams share and leaves the line open
    // for the rest.
    void diagramPart(const char* tag, CMDiagram* d) {
        element(tag, d);
        out << " visible " << d->getVisible() << " view " << d->getViewType() << " object " << d->getObjectType()
            << " use case [" << d->getUseCaseName().str() << "]";
    }

    // Also used for use-case diagrams. A diagram's contents are written as references, in the
    // diagram's own order, so the same contents in another order give another dump.
    void classDiagram(const char* tag, CMClassDiagram* d) {
        diagramPart(tag, d);
        out << " package " << oid(d->getDiagramCategory()) << "\n  classes";
        for (int i = 0; i < d->getClassesCount(); ++i) out << ' ' << oid(d->getClassAt(i));
        out << " use cases";
        for (int i = 0; i < d->getUseCasesCount(); ++i) out << ' ' << oid(d->getUseCaseAt(i));
        out << " associations";
        for (int i = 0; i < d->getAssociationsCount(); ++i) out << ' ' << oid(d->getAssociationAt(i));
        out << " generalizations";
        for (int i = 0; i < d->getGeneralizationsCount(); ++i) out << ' ' << oid(d->getGeneralizationAt(i));
        out << " packages";
        for (int i = 0; i < d->getCategoriesCount(); ++i) out << ' ' << oid(d->getCategoryAt(i));
        out << '\n';
    }

    // Objects come before messages, and an object names the messages it sends and receives by OID.
    // The link is thus written from both sides, and a dump shows when the two disagree.
    void scenario(CMScenarioDiagram* d) {
        diagramPart("sequence", d);
        out << " kind " << int(d->getType()) << " package " << oid(d->getDiagramCategory()) << '\n';
        for (int i = 0; i < d->getScenarioObjectsCount(); ++i) {
            CMScenarioObject* o = d->getScenarioObjectAt(i);
            element("  object", o);
            out << " kind " << int(o->getType()) << " class " << oid(o->getClass()) << " persistence "
                << o->getPersistance() << " sends";
            for (int j = 0; j < o->getSndMsgsCount(); ++j) out << ' ' << oid(o->getSndMsgAt(j));
            out << " receives";
            for (int j = 0; j < o->getRcvMsgsCount(); ++j) out << ' ' << oid(o->getRcvMsgAt(j));
            out << '\n';
        }
        for (int i = 0; i < d->getMessagesCount(); ++i) {
            CMMessage* m = d->getMessageAt(i);
            element("  message", m);
            out << " from " << oid(m->getSender()) << " to " << oid(m->getReceiver()) << " frequency "
                << m->getFrequency() << " synchronization " << m->getSynchronization() << " grade "
                << m->getGrade().str() << " option " << m->getOptionName().str() << ' ' << m->getOptionNo()
                << " operations " << oid(m->getSenderOperation()) << ' ' << oid(m->getReceiverOperation())
                << " number " << m->getSeqNo() << '\n';
        }
    }

    // A package's own contents come first and its child packages last, depth first. A root holding
    // class A and a child package P with class B, and nothing else, lists root, A, P, B at places
    // 0 to 3.
    void package(CMCategory* p) {
        element("package", p);
        out << " parent " << oid(p->getParent()) << " states " << p->HasStateModel() << '\n';
        for (int i = 0; i < p->getClassesCount(); ++i) cls("class", p->getClassAt(i));
        for (int i = 0; i < p->getUseCasesCount(); ++i) cls("usecase", p->getUseCaseAt(i));
        for (int i = 0; i < p->getGeneralizationsCount(); ++i) {
            CMGeneralization* g = p->getGeneralizationAt(i);
            element("generalization", g);
            out << " visibility " << int(g->getVisibilty()) << " super " << oid(g->getSuperClass()) << " derived "
                << oid(g->getDrivedClass()) << '\n';
        }
        for (int i = 0; i < p->getAssociationsCount(); ++i) {
            CMAssociation* a = p->getAssociationAt(i);
            element("association", a);
            out << " kind " << int(a->getAssocType()) << '\n';
            // Both roles must be there: role() reads through the pointer without a null check.
            role(a->getRoleA());
            role(a->getRoleB());
        }
        for (int i = 0; i < p->getClassDiagramsCount(); ++i) classDiagram("classdiagram", p->getClassDiagramAt(i));
        for (int i = 0; i < p->getUseCaseDiagramsCount(); ++i)
            classDiagram("usecasediagram", p->getUseCaseDiagramAt(i));
        for (int i = 0; i < p->getScenarioDiagramsCount(); ++i) scenario(p->getScenarioDiagramAt(i));
        for (int i = 0; i < p->getCategoriesCount(); ++i) package(p->getCategoryAt(i));
    }

    // A missing event still gets a line, so having none and having one with empty fields look
    // different. action() does the same.
    void event(const char* tag, CMEvent* e) {
        if (!e) {
            out << "    " << tag << " none\n";
            return;
        }
        element(tag, e);
        out << " arguments " << e->GetArguments().str() << " condition " << e->GetCondition().str() << '\n';
    }

    void action(const char* tag, CMAction* a) {
        if (!a) {
            out << "    " << tag << " none\n";
            return;
        }
        element(tag, a);
        out << " kind " << a->GetActionType() << " arguments " << a->GetArguments().str() << " target "
            << a->GetTarget().str() << '\n';
        // These follow the action's finished line, each on a line of its own, and "none" is
        // written for whichever is missing.
        event("      on", a->GetOnEvent());
        event("      sends", a->GetSendEvent());
    }

    // Holds what all nodes of a state model share. Transitions are written under the node that
    // lists them, yet the source is written too, so a transition kept under the wrong node shows
    // up.
    void node(const char* tag, CMTransiantState* n) {
        element(tag, n);
        out << " model " << oid(n->GetStateModel()) << " lane " << oid(n->GetSwimLane()) << '\n';
        for (int i = 0; i < n->GetTransitionsCount(); ++i) {
            CMTransition* t = n->GetTransitionAt(i);
            element("  transition", t);
            out << " from " << oid(t->GetSourceElement()) << " to " << oid(t->GetTargetElement()) << '\n';
            event("    trigger", t->GetTriggerEvent());
            action("    action", t->GetTriggerAction());
        }
    }

    void abstractNode(const char* tag, CMAbstractState* n) {
        node(tag, n);
        // The node holds the sub-model as a number and not as a pointer, hence id() and not oid().
        out << "  substates " << id(n->GetSubStateModelId()) << '\n';
        for (int i = 0; i < n->GetActionsCount(); ++i) action("  action", n->GetActionAt(i));
    }

    // T is deduced from the getter, so one loop serves lists of different element types; each must
    // convert to CMModelElement for oid(). The caller passes the count, which has to belong to the
    // same list as the getter.
    template <class T>
    void refs(const char* tag, int count, T* (CMStateActivityDiagram::*at)(int) const, CMStateActivityDiagram* d) {
        out << ' ' << tag;
        for (int i = 0; i < count; ++i) out << ' ' << oid((d->*at)(i));
    }

    void stateModel(CMStateModel* s) {
        element("statemodel", s);
        out << " owner " << oid(s->GetOwner()) << " stereotype " << s->GetLocalStereotype().str() << '\n';
        for (int i = 0; i < s->GetSwimLanesCount(); ++i) {
            element("lane", s->GetSwimLaneAt(i));
            out << " class " << oid(s->GetSwimLaneAt(i)->GetClass()) << '\n';
        }
        for (int i = 0; i < s->GetStatesCount(); ++i) {
            CMState* state = s->GetStateAt(i);
            abstractNode("state", state);
            // abstractNode() has already ended its lines, so what only a state has goes on a
            // further one.
            out << "  kind " << state->GetStateKind() << " history " << state->GetHistory() << '\n';
        }
        for (int i = 0; i < s->GetActivitiesCount(); ++i) abstractNode("activity", s->GetActivityAt(i));
        for (int i = 0; i < s->GetDecisionsCount(); ++i) node("decision", s->GetDecisionAt(i));
        for (int i = 0; i < s->GetSynchronizationsCount(); ++i) {
            node("synchronization", s->GetSynchronizationAt(i));
            out << "  horizontal " << s->GetSynchronizationAt(i)->IsHorizontal() << '\n';
        }
        for (int i = 0; i < s->GetObjectInstsCount(); ++i) {
            CMObjectInst* o = s->GetObjectInstAt(i);
            element("object", o);
            out << " class " << oid(o->GetClass()) << " state " << oid(o->GetState()) << " multiple "
                << o->GetMultipleInstances() << " persistence " << o->GetPersistence() << '\n';
        }
        for (int i = 0; i < s->GetObjectFlowsCount(); ++i) {
            CMObjectFlow* f = s->GetObjectFlowAt(i);
            element("flow", f);
            out << " from " << oid(f->GetSourceElement()) << " to " << oid(f->GetTargetElement()) << '\n';
        }
        // Diagrams come after the nodes, lanes, objects and flows and refer to them by OID only.
        for (int i = 0; i < s->GetStateActivityDiagramsCount(); ++i) {
            CMStateActivityDiagram* d = s->GetStateActivityDiagramAt(i);
            element("statediagram", d);
            out << " activity " << d->IsActivityDiagram() << " visible " << d->GetVisible();
            refs("states", d->GetStatesCount(), &CMStateActivityDiagram::GetStateAt, d);
            refs("activities", d->GetActivitiesCount(), &CMStateActivityDiagram::GetActivityAt, d);
            refs("decisions", d->GetDecisionsCount(), &CMStateActivityDiagram::GetDecisionAt, d);
            refs("bars", d->GetSynchronizationsCount(), &CMStateActivityDiagram::GetSynchronizationAt, d);
            refs("lanes", d->GetSwimLanesCount(), &CMStateActivityDiagram::GetSwimLaneAt, d);
            refs("objects", d->GetObjectInstsCount(), &CMStateActivityDiagram::GetObjectInstAt, d);
            refs("flows", d->GetObjectFlowsCount(), &CMStateActivityDiagram::GetObjectFlowAt, d);
            out << '\n';
        }
    }

    // Recurses like package(): own components, dependencies and diagrams first, child packages
    // last.
    void components(CMComCat* p) {
        element("componentpackage", p);
        out << " parent " << oid(p->getParent()) << '\n';
        for (int i = 0; i < p->getComElementsCount(); ++i) {
            CMComElement* c = p->getComElementAt(i);
            element("component", c);
            out << " kind " << c->getType() << " package " << oid(c->getComCat()) << " classes";
            for (int j = 0; j < c->getClassesCount(); ++j) out << ' ' << oid(c->getClassAt(j));
            out << '\n';
        }
        for (int i = 0; i < p->getComDependenciesCount(); ++i) {
            CMComDependency* d = p->getComDependencyAt(i);
            element("dependency", d);
            // A dependency gives its ends as OIDs, so they go straight to id().
            out << " from " << id(d->getSourceID()) << " to " << id(d->getTargetID()) << '\n';
        }
        for (int i = 0; i < p->getComDiagramsCount(); ++i) {
            CMComDiagram* d = p->getComDiagramAt(i);
            element("componentdiagram", d);
            out << " components";
            for (int j = 0; j < d->getComElementsCount(); ++j) out << ' ' << oid(d->getComElementAt(j));
            out << " dependencies";
            for (int j = 0; j < d->getComDependenciesCount(); ++j) out << ' ' << oid(d->getComDependencyAt(j));
            out << " packages";
            for (int j = 0; j < d->getComCatsCount(); ++j) out << ' ' << oid(d->getComCatAt(j));
            out << '\n';
        }
        for (int i = 0; i < p->getComCatsCount(); ++i) components(p->getComCatAt(i));
    }

    void model(CMModel* m) {
        out << "model version " << m->getVersion();
        // The file name is left out of a structural dump, since two equal models may come from
        // different files. The version stays, so models of different versions do not compare
        // equal.
        if (!places) out << " file " << m->getFileName().str();
        out << '\n';
        package(m->getRootCategory());
        // State models are listed by the model itself; classes and packages only tell whether they
        // have one.
        for (int i = 0; i < m->GetStateModelsCount(); ++i) stateModel(m->GetStateModelAt(i));
        components(m->getRootComCat());
    }
};

}  // namespace

std::string DumpModel(CMModel* model) {
    Dumper d;
    d.model(model);
    return d.out.str();
}

// Runs the full dump and drops its text, so the list has exactly the order in which DumpModel
// writes the elements.
std::vector<LONG> AllOids(CMModel* model) {
    Dumper d;
    d.model(model);
    return d.oids;
}

// One walk would not do, because references point forward: a class names roles that are written
// later. OIDs 41, 57, 60 become #0, #1, #2, and so do 7, 9, 12 in another model.
std::string DumpModelStructure(CMModel* model) {
    std::unordered_map<LONG, size_t> places;
    const std::vector<LONG> oids = AllOids(model);
    // emplace keeps the first place if an OID turns up twice.
    for (size_t i = 0; i < oids.size(); ++i) places.emplace(oids[i], i);
    Dumper d;
    d.places = &places;
    d.model(model);
    return d.out.str();
}
