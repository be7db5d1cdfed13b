// Properties: the loop check ends with 0, 1 or -2 and closes its progress dialog; the readers never
// fail on a loaded document; the organisation they read is written whole as a file the layer can
// write again, or the layer says why not; each process read, laid out whatever its connectors (loops
// included), is written as a process file of its own.
#include "fuzz/process_xml_harness.h"

#include "fuzz/fuzz_base.h"
#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_loop_check.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "libs/processxml/xml_run.h"
#include "platform/win32/memory.h"
#include "shared/recordfiles/table_file.h"

#include <filesystem>
#include <fstream>

namespace {

// The shape elements below a process element go to their import factories, at any depth.
void ReadShapes(XMLProcess& process, const IXMLDOMNode& node) {
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling()) {
        // Text and comments between the elements are passed over; only an element can be a shape
        // or hold one.
        if (child.nodeType() != NODE_ELEMENT) continue;
        const std::string name = child.nodeName();
        // The names are compared whole, so a container such as DecisionObjects matches no branch
        // and is merely descended into. The same goes for TaskObject and ProcessObject, which have
        // no branch here.
        if (name == "DecisionObject") ImportDecisionObjectElement(process, child);
        else if (name == "ExternalEntityObject") ImportExternalEntityObjectElement(process, child);
        else if (name == "GoToObject") ImportGoToObjectElement(process, child);
        else if (name == "PhiObject") ImportPhiObjectElement(process, child);
        else if (name == "AnnotationObject") ImportAnnotationObjectElement(process, child);
        // The descent goes on below an element that a factory has just taken as well, so a shape
        // nested in another, such as a GoToObject inside a DecisionObject, still reaches its own
        // factory, with the same process.
        ReadShapes(process, child);
    }
}

// Looks for Process elements at any depth by descending through the elements that are something
// else. It does not look for further processes inside a Process: ReadShapes goes through that
// whole subtree, so the shapes of a nested Process are handed over with the outer one. The root
// must have its lists already, because list 20 is used without a check.
void ReadProcesses(XMLOrg& root, const IXMLDOMNode& node) {
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (child.nodeName() != "Process") {
            ReadProcesses(root, child);
            continue;
        }
        // The order matters: the process gets its parent and its diagram lists before any shape is
        // read into it. Nothing here deletes it; once pushed, it is reached through the root's
        // list 20, the list in which RunProcessXmlInput counts the processes of its own root.
        auto* process = new XMLProcess;
        process->SetParent(&root);
        process->CreateDiagramLists();
        root.FindList(20)->Elements().push_back(process);
        ReadShapes(*process, child);
    }
}

}  // namespace

// One loaded document goes through four stages: the loop check, the section readers into `root`,
// the shape factories into `shapes`, and the writing of `root`. The only ordinary refusal is a
// document that does not load; whatever goes wrong later is either a broken property or an answer
// of the writer that is accepted as a failure. `folder` must end with a separator, since the file
// and folder names are appended to it as they stand.
int RunProcessXmlInput(const std::string& folder, const uint8_t* data, size_t size, const CTableFile* systemTables) {
    const std::string input = folder + "input.xml";
    {
        // The braces close the stream, and so write out its buffer, before load opens the same
        // path.
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    // With validation off, an input has only to load as XML. Elements that are missing, repeated
    // or out of place therefore reach the readers instead of being refused here.
    document.put_validateOnParse(false);
    if (!document.load(input.c_str())) return 1;

    std::error_code ignored;
    // Clears what an earlier input may have left when it did not get as far as the removal at the
    // end. The process files are counted in this folder further down, so a leftover one would
    // upset the count.
    std::filesystem::remove_all(folder + "Fuzz", ignored);
    const int loops = CheckConnectorLoops(document, folder + "Fuzz");
    FuzzRequire(loops == 0 || loops == 1 || loops == -2, "the loop check answers 0, 1 or -2");
    // The process goes on to the next input, so a dialog left standing would still be there then.
    // This is checked whatever the loop check answered.
    FuzzRequire(ProgressDialogWindow() == 0, "the loop check closes its progress dialog");

    XMLOrg root;
    root.CreateLists();
    // The lists are made, and the import setting given, before ReadSections runs, because it fills
    // this tree.
    root.SetListsImport(1);
    try {
        // A document without a root element is passed over, and the organisation stays as
        // CreateLists left it. A DOM error turns into a broken property; an exception of another
        // type is not caught here.
        if (IXMLDOMElement element = document.documentElement()) root.ReadSections(element);
    } catch (const XmlDomError&) {
        FuzzRequire(false, "the section readers read a loaded document without a DOM failure");
    }
    // The shapes go into a tree of their own. `root` has already been read from the same document,
    // and processes added to it here would be written, and counted against the files, a second
    // time. This tree is not written; it serves to run the factories.
    XMLOrg shapes;
    shapes.CreateLists();
    try {
        if (IXMLDOMElement element = document.documentElement()) ReadProcesses(shapes, element);
    } catch (const XmlDomError&) {
        FuzzRequire(false, "the shape readers read a loaded document without a DOM failure");
    }
    // The caller's tables are copied for each input, because the organisation path set below, and
    // the writing, belong to one input while the original serves the next. Without tables from the
    // caller, the organisation makes its own for code page 1252, which costs a fresh read of the
    // system data file.
    if (systemTables)
        root.SetTableFile(systemTables->Copy());
    else
        root.CreateTableFile(1252);
    // The pointer is tested first, so a table file that was not made is reported as a broken
    // property and not as a crash. The lines below use it without a further test.
    FuzzRequire(root.GetTableFile() && root.GetTableFile()->loaded(), "the system data file is read");
    // The folder was removed before the loop check, so it is made anew here, before the
    // organisation is written into it.
    std::filesystem::create_directories(folder + "Fuzz", ignored);
    root.GetTableFile()->SetOrganizationPath(folder + "Fuzz/Fuzz.org");
    const int written = root.WriteOrganisation(0);
    // A result other than 0 is accepted, since the writer may say that it cannot write what was
    // read. A result of 0 is a promise, and the organisation file must then exist.
    FuzzRequire(written != 0 || std::filesystem::exists(folder + "Fuzz/Fuzz.org"), "a written organisation is on disk");
    // Every process read is written with its laid-out diagram: a process file each.
    if (written == 0) {
        size_t processes = 0, files = 0;
        // Counts the objects of class XMLProcess alone, so another kind of object in list 20 does
        // not call for a file.
        for (const XMLObj* object : *root.FindChildList(20)) processes += object->IsRuntimeClass("XMLProcess") ? 1 : 0;
        // A process file is known by its name: eleven characters, with "WF" in the fourth and
        // fifth place. Fuzz.org has eight characters and is not counted. The length is tested
        // first, which also keeps the comparison at position 3 within the name.
        for (const auto& entry : std::filesystem::directory_iterator(folder + "Fuzz", ignored))
            files += entry.path().filename().string().size() == 11 && entry.path().filename().string().compare(3, 2, "WF") == 0 ? 1 : 0;
        // The counts must be equal, not merely large enough: too few files means that a process
        // was lost or that two were written under one name, too many that a file has no process
        // behind it.
        FuzzRequire(files == processes, "each process read is written as a process file");
    }
    // Leaves the folder empty of this input's organisation. Errors are ignored here, and the
    // removal at the start of the next input tries again.
    std::filesystem::remove_all(folder + "Fuzz", ignored);
    return 0;
}

// The three statics are made on the first call, in the order they stand in, and each builds on
// those above it: the platform and its folder first, then the system tables, then the handle
// counts, which need both to run the seeds. Moving one of them up would use something not made
// yet. Later calls run just the input and the handle check.
int RunProcessXmlFuzzInput(const uint8_t* data, size_t size) {
    // Started once: reading the system data file again, and starting the platform again, were a
    // good part of each input's time. Never destroyed: its tables' blocks go with the platform.
    static const std::string folder = FuzzCleanPlatformFolder("processxml");
    static const XMLOrg& system = *[] {
        auto* org = new XMLOrg;
        // These tables are read once and handed to each run as the original to copy from, so no
        // run may change them.
        org->CreateTableFile(1252);
        return org;
    }();
    // What the readers make once for good (the library's host window, its fonts) is made by the
    // seeds, read once first; from then on nothing may grow.
    static LiveHandleCounts kept = [] {
        // The seeds go through the same run as an input, properties included, so a seed that
        // breaks one stops the program on its first input, whatever that input is. Their results
        // are not looked at.
        for (const auto& [name, text] : ProcessXmlSeeds())
            RunProcessXmlInput(folder, reinterpret_cast<const uint8_t*>(text.data()), text.size(), system.GetTableFile());
        // Counted after the last seed. Counted before them, the things made once for good would
        // look like growth caused by the first input.
        return CountLiveHandles();
    }();
    const int result = RunProcessXmlInput(folder, data, size, system.GetTableFile());
    // Document and organisations are locals of RunProcessXmlInput and are gone by now, so what is
    // counted here is what outlives a run. A refused input is checked as well, since its result is
    // returned only after this.
    FuzzRequireNoMoreHandlesThan(kept);
    return result;
}

// The seeds are put together from fragments: definitions for the organisation, definitions for the
// processes, and one Processes element per seed, which `document` sets into a common frame. A name
// in one fragment often has to match a name in another, so renaming a field or a task can quietly
// turn a reference that is found into one that is not.
std::vector<std::pair<std::string, std::string>> ProcessXmlSeeds() {
    // One entry or more for each organisation section, with some names that have no entry of their
    // own: Board appears only as the head of Sales, and the employee's unit Back is not among the
    // units. The currency Crowns is named as the organisation's own and defined under Currencies
    // with its exchange value.
    const std::string organisation =
        "<OrganizationInfo><OrganizationName Name=\"Acme\"/><OrganizationCurrency><CurrencyName Name=\"Crowns\"/>"
        "</OrganizationCurrency><OrganizationCodePage CodePage=\"1252\"/></OrganizationInfo>"
        "<OrganizationUnits><OrganizationUnit><OrganizationUnitName Name=\"Sales\"/><HeadOrganization>"
        "<OrganizationUnitName Name=\"Board\"/></HeadOrganization></OrganizationUnit></OrganizationUnits>"
        "<ExternalEntities><ExternalEntity><ExternalEntityName Name=\"Customer\"/></ExternalEntity></ExternalEntities>"
        "<Roles><Role><RoleName Name=\"Clerk\"/></Role></Roles>"
        "<Resources><Resource><ResourceName Name=\"Press\"/><ResourceType Type=\"Machine\"/></Resource></Resources>"
        "<Employees><Employee><EmployeeName UserId=\"kim\"/><EmployeeOrganizationUnit><OrganizationUnitName Name=\"Back\"/>"
        "</EmployeeOrganizationUnit><EmployeeData/></Employee></Employees>"
        "<Currencies><Currency><CurrencyName Name=\"Crowns\"/><CurrencySymbol Symbol=\"Cr\"/><CurrencyExchange Value=\"2.5\"/>"
        "</Currency></Currencies>";
    // The definitions that the larger process seeds refer to. The field Street stands alone and
    // also as an element of the structure Address, under the alias Line, so a path such as
    // Address.Street in the conditions has something to lead to. Order is a phi here and not a
    // data field, so the data flow's path Order.Name has no field of that name to start from.
    const std::string processData =
        "<Tasks><Task><TaskName Name=\"Pack\"/><OrganizationUnitName Name=\"Sales\"/><RoleName Name=\"Packer\"/></Task></Tasks>"
        "<Phis><Phi><PhiName Name=\"Order\"/><PhiType><PhiTypeName Name=\"Form\"/></PhiType><PhiStates><PhiState>"
        "<PhiStateName Name=\"Open\"/></PhiState></PhiStates></Phi></Phis>"
        "<Decisions><Decision><DecisionName Name=\"Ok\"/><DecisionType Type=\"Boolean\"/><Choices><Choice><ChoiceName Name=\"Yes\"/>"
        "<ChoiceType Type=\"True\"/></Choice></Choices></Decision></Decisions>"
        "<DataFields><DataField><DataFieldName Name=\"Street\"/><DataFieldType Type=\"Char\"/></DataField></DataFields>"
        "<DataStructures><DataStructure><DataStructureHeaderField><DataFieldName Name=\"Address\"/></DataStructureHeaderField>"
        "<DataStructureElements><DataStructureElement><DataFieldName Name=\"Street\"/><DataStructureElementAlias Name=\"Line\"/>"
        "</DataStructureElement></DataStructureElements></DataStructure></DataStructures>";
    // Two connectors, A to B and B back to A, form the smallest loop between two shapes, which
    // gives the loop check something to follow. The second connector leaves out its target's type,
    // and neither A nor B has an object of its own in the process, so both ends are known by name
    // alone.
    const std::string processes =
        "<Processes><Process><ProcessName Name=\"Main\"/><ProcessType Type=\"StandardProcess\"/><Connectors><Connector><Source><SourceName Name=\"A\"/><SourceType "
        "Type=\"TaskObject\"/></Source><Target><TargetName Name=\"B\"/><TargetType Type=\"ExternalEntityObject\"/></Target></Connector>"
        "<Connector><Source><SourceName Name=\"B\"/><SourceType Type=\"ExternalEntityObject\"/></Source><Target><TargetName Name=\"A\"/>"
        "</Target></Connector></Connectors></Process></Processes>";
    // One or more of each of the five shape elements that ReadShapes hands to a factory, in a
    // process without connectors. The choices carry 40 and 140 percent, so one lies above a
    // hundred and together they make 180, which a reader of percentages has to bear.
    const std::string shapes =
        "<Processes><Process><ProcessName Name=\"Shapes\"/><ProcessType Type=\"StandardProcess\"/><PhiObjects><PhiObject><PhiName Name=\"Form\"/><PhiRN RN=\"01\"/>"
        "<PhiType><PhiTypeName Name=\"Paper\"/></PhiType></PhiObject></PhiObjects><DecisionObjects><DecisionObject>"
        "<DecisionName Name=\"Ok\"/><DecisionType Type=\"Multiple\"/><ChoiceObjects><ChoiceObject><ChoiceName Name=\"Yes\"/>"
        "<ChoicePercent Percent=\"40\"/></ChoiceObject><ChoiceObject><ChoiceName Name=\"No\"/><ChoicePercent Percent=\"140\"/>"
        "</ChoiceObject></ChoiceObjects></DecisionObject></DecisionObjects><ExternalEntityObjects><ExternalEntityObject>"
        "<ExternalEntityName Name=\"Bank\"/><ExternalEntityRN RN=\"01\"/></ExternalEntityObject></ExternalEntityObjects>"
        "<GoToObjects><GoToObject><GoToName Name=\"Again\"/><GoToDescription Description=\"Back\"/><GoToRework Rework=\"Yes\"/>"
        "</GoToObject></GoToObjects><AnnotationObjects><AnnotationObject><AnnotationNotes><Notes>Check</Notes></AnnotationNotes>"
        "</AnnotationObject></AnnotationObjects></Process></Processes>";
    // Whole processes: tasks with their references, a sub-process, a decision split through choices,
    // a Boolean decision, a phi carried, and a loop, which the layout must place all the same.
    const std::string whole =
        "<Processes><Process><ProcessName Name=\"Whole\"/><ProcessType Type=\"LineOfVisibility\"/><RoleName Name=\"Clerk\"/>"
        "<TaskObjects><TaskObject><TaskName Name=\"A\"/><ApplicationName Name=\"Mail\"/><RoleName Name=\"Boss\"/>"
        "<ElapsedDuration><Duration Value=\"2.5\" Unit=\"Hour\"/></ElapsedDuration></TaskObject><TaskObject><TaskName Name=\"B\"/>"
        "</TaskObject><TaskObject><TaskName Name=\"C\"/></TaskObject></TaskObjects>"
        "<ProcessObjects><ProcessObject><ProcessName Name=\"Sub\"/></ProcessObject></ProcessObjects>"
        "<DecisionObjects><DecisionObject><DecisionName Name=\"Pick\"/><DecisionType Type=\"Multiple\"/></DecisionObject>"
        "<DecisionObject><DecisionName Name=\"Ok\"/><DecisionType Type=\"Boolean\"/></DecisionObject></DecisionObjects><Connectors>"
        "<Connector><Source><SourceName Name=\"A\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Pick\"/>"
        "<TargetType Type=\"DecisionObject\"/></Target><ConnectorPhi><PhiName Name=\"Form\"/><PhiLayout><HorizontalCell Count=\"1\"/>"
        "<VerticalCell Count=\"1\"/><Bitmap Name=\"f.bmp\"/></PhiLayout></ConnectorPhi></Connector>"
        "<Connector><Source><SourceName Name=\"Pick\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"B\"/>"
        "<TargetType Type=\"TaskObject\"/></Target></Connector>"
        "<Connector><Source><SourceName Name=\"Pick\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"Sub\"/>"
        "<TargetType Type=\"ProcessObject\"/></Target><ConnectorChoice><ChoiceName Name=\"Other\"/></ConnectorChoice></Connector>"
        "<Connector><Source><SourceName Name=\"B\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Ok\"/>"
        "<TargetType Type=\"DecisionObject\"/></Target></Connector>"
        "<Connector><Source><SourceName Name=\"Ok\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"C\"/>"
        "<TargetType Type=\"TaskObject\"/></Target><ConnectorChoice><ChoiceName Name=\"Yes\"/></ConnectorChoice></Connector>"
        "<Connector><Source><SourceName Name=\"C\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"B\"/>"
        "<TargetType Type=\"TaskObject\"/></Target></Connector></Connectors></Process></Processes>";
    // The data flow, view options, task settings and phi states the import reads back: values and
    // mappings whose paths and ends are partly unknown.
    const std::string flow =
        "<Processes><Process><ProcessName Name=\"Flow\"/><ProcessType Type=\"StandardProcess\"/><DataFlow><InputContainer><DataFieldName Name=\"Nowhere\"/><InitialValues>"
        "<InitialValue QualifiedName=\"Order.Name\" Value=\"Kim\"/><InitialValue QualifiedName=\"..\" Value=\"\"/></InitialValues>"
        "</InputContainer><GlobalContainer><InitialValues><InitialValue QualifiedName=\"Name\" Value=\"x\"/></InitialValues>"
        "</GlobalContainer><DataMapping><Mapping><Source><SourceName Name=\"Source\"/></Source><SourceField QualifiedName=\"Name\"/>"
        "<Target><TargetName Name=\"A\"/><TargetType Type=\"TaskObject\"/></Target><TargetField QualifiedName=\"Order.Name\"/>"
        "<DirectionType Type=\"Loop\"/></Mapping><Mapping><Source><SourceName Name=\"A\"/><SourceType Type=\"TaskObject\"/>"
        "</Source><Target><TargetName Name=\"Ghost\"/><TargetType Type=\"ProcessObject\"/></Target></Mapping><Mapping/></DataMapping>"
        "</DataFlow><ViewOptions><TaskObjectViewOptions><UpperText Text=\"RoleName\"/><LowerText Text=\"Nothing\"/>"
        "</TaskObjectViewOptions><PhiObjectViewOptions><UpperText Text=\"PhiStateName\"/></PhiObjectViewOptions>"
        "<ExternalProcessObjectViewOptions/><ProcessObjectViewOptions/><DecisionObjectViewOptions/><ChoiceObjectViewOptions/>"
        "<ExternalEntityObjectViewOptions/></ViewOptions>"
        "<TaskObjects><TaskObject><TaskName Name=\"A\"/><TaskInputContainer><DataFieldName Name=\"Order\"/><InitialValues>"
        "<InitialValue QualifiedName=\"Order.Name\" Value=\"Ann\"/></InitialValues></TaskInputContainer><TaskAutomation>"
        "<StartExecution Type=\"Automatic\"/><StartCondition Type=\"WaitAllInputs\"/></TaskAutomation><Expiration "
        "Type=\"TakenFromInputContainer\"><TakenFromInputContainer QualifiedName=\"Order.Name\"/></Expiration></TaskObject>"
        "<TaskObject><TaskName Name=\"B\"/><Expiration Type=\"Duration\"><Duration Value=\"-1\" Unit=\"Day\"/></Expiration>"
        "</TaskObject></TaskObjects><PhiObjects><PhiObject><PhiName Name=\"Form\"/><PhiObjectStates><PhiObjectState>"
        "<PhiStateName Name=\"Open\"/><PhiSource><Source><SourceName Name=\"A\"/><SourceType Type=\"TaskObject\"/></Source>"
        "</PhiSource></PhiObjectState></PhiObjectStates></PhiObject></PhiObjects><Connectors><Connector><Source>"
        "<SourceName Name=\"A\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"B\"/>"
        "<TargetType Type=\"TaskObject\"/></Target><ConnectorPhi><PhiName Name=\"Form\"/><PhiLayout><HorizontalCell Count=\"1\"/>"
        "<VerticalCell Count=\"1\"/><Bitmap Name=\"f.bmp\"/></PhiLayout></ConnectorPhi><ConnectorType Type=\"Data\"/></Connector>"
        "</Connectors></Process></Processes>";
    // Conditions read back into expressions: references through structures and scoped to shapes,
    // numbers, texts, NULL, calls, and texts that name what the document lacks or do not close.
    const std::string conditions =
        "<Processes><Process><ProcessName Name=\"Rules\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects><TaskObject><TaskName Name=\"A\"/>"
        "<TaskAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/><EndConditionExpression "
        "Text=\"Address.Street[1]&lt;&gt; &quot;x&quot;  AND A_00:Street= &quot;y&quot; \"/></TaskAutomation></TaskObject><TaskObject>"
        "<TaskName Name=\"B\"/><TaskAutomation><EndConditionExpression Text=\"(Street+ 2 )* 3 &gt; UPPER(Street\"/></TaskAutomation>"
        "</TaskObject></TaskObjects><ProcessObjects><ProcessObject><ProcessName Name=\"Sub\"/><ProcessAutomation>"
        "<EndConditionExpression Text=\"_BLOCK:Street IS  NULL \"/></ProcessAutomation></ProcessObject></ProcessObjects>"
        "<DecisionObjects><DecisionObject><DecisionName Name=\"Ok\"/><ChoiceObjects><ChoiceObject><ChoiceName Name=\"Yes\"/>"
        "<ChoiceType Type=\"True\"/><ChoicePercent Percent=\"50\"/><ChoiceExpression Text=\"Ghost_07:Street= 1.5 \"/>"
        "</ChoiceObject></ChoiceObjects></DecisionObject><DecisionObject><DecisionName Name=\"Pick\"/><DecisionType Type=\"Multiple\"/>"
        "<ChoiceObjects><ChoiceObject><ChoiceName Name=\"Far\"/><ChoicePercent Percent=\"50\"/><ChoiceExpression Text=\"OTHERWISE\"/>"
        "</ChoiceObject></ChoiceObjects></DecisionObject></DecisionObjects></Process></Processes>";
    // Shapes placed by their layout cells: two in one cell, cells beyond the grid and below it, a
    // stop and a go-to without a cell beside them, a phi box's cell, a group linked with no placed shape.
    const std::string cells =
        "<Processes><Process><ProcessName Name=\"Placed\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects><TaskObject><TaskName Name=\"A\"/>"
        "<TaskObjectLayout><HorizontalCell Count=\"2\"/><VerticalCell Count=\"1\"/></TaskObjectLayout></TaskObject><TaskObject>"
        "<TaskName Name=\"B\"/><TaskObjectLayout><HorizontalCell Count=\"2\"/><VerticalCell Count=\"1\"/></TaskObjectLayout></TaskObject>"
        "<TaskObject><TaskName Name=\"C\"/><TaskObjectLayout><HorizontalCell Count=\"32767\"/><VerticalCell Count=\"99999999999\"/>"
        "</TaskObjectLayout></TaskObject><TaskObject><TaskName Name=\"D\"/><TaskObjectLayout><HorizontalCell Count=\"-1\"/>"
        "<VerticalCell Count=\"0\"/></TaskObjectLayout></TaskObject><TaskObject><TaskName Name=\"E\"/></TaskObject></TaskObjects>"
        "<DecisionObjects><DecisionObject><DecisionName Name=\"Pick\"/><DecisionType Type=\"Multiple\"/><ChoiceObjects><ChoiceObject>"
        "<ChoiceName Name=\"Far\"/><ChoiceObjectLayout><HorizontalCell Count=\"5\"/><VerticalCell Count=\"0\"/></ChoiceObjectLayout>"
        "</ChoiceObject></ChoiceObjects><DecisionObjectLayout><HorizontalCell Count=\"4\"/><VerticalCell Count=\"1\"/>"
        "</DecisionObjectLayout></DecisionObject></DecisionObjects><GoToObjects><GoToObject><GoToName Name=\"G\"/></GoToObject>"
        "</GoToObjects><Connectors><Connector><Source><SourceName Name=\"Stop\"/><SourceType Type=\"Stop\"/></Source><Target>"
        "<TargetName Name=\"A\"/><TargetType Type=\"TaskObject\"/></Target></Connector><Connector><Source><SourceName Name=\"A\"/>"
        "<SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Pick\"/><TargetType Type=\"DecisionObject\"/></Target>"
        "<ConnectorPhi><PhiName Name=\"Form\"/><PhiLayout><HorizontalCell Count=\"3\"/><VerticalCell Count=\"1\"/><Bitmap Name=\"f.bmp\"/>"
        "</PhiLayout></ConnectorPhi></Connector><Connector><Source><SourceName Name=\"Pick\"/><SourceType Type=\"DecisionObject\"/>"
        "</Source><Target><TargetName Name=\"G\"/><TargetType Type=\"GoToObject\"/></Target><ConnectorChoice><ChoiceName Name=\"Far\"/>"
        "</ConnectorChoice></Connector><Connector><Source><SourceName Name=\"E\"/><SourceType Type=\"TaskObject\"/></Source><Target>"
        "<TargetName Name=\"Stop\"/><TargetRN RN=\"01\"/><TargetType Type=\"Stop\"/></Target></Connector></Connectors>"
        "<AnnotationObjects><AnnotationObject><AnnotationNotes><Notes>Here</Notes></AnnotationNotes><AnnotationObjectLayout>"
        "<HorizontalCell Count=\"1\"/><VerticalCell Count=\"7\"/></AnnotationObjectLayout></AnnotationObject></AnnotationObjects>"
        "</Process></Processes>";
    // Puts the definitions inside RepositoryData and the processes beside it, directly below the
    // root element. Empty arguments still leave the enclosing elements, so each seed has a root
    // element. The fragments are plain ASCII and read the same under the declared encoding; signs
    // such as < and quotes inside an attribute value must be given as entities, as the conditions
    // do.
    auto document = [](const std::string& org, const std::string& data, const std::string& tail) {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<BRVL><RepositoryData><OrganizationData>" + org +
               "</OrganizationData><ProcessData>" + data + "</ProcessData></RepositoryData>" + tail + "</BRVL>\n";
    };
    // The first three seeds leave out the fragments they do not need, so each exercises one group
    // of readers. The next four add the process definitions, so that their names can be looked up.
    // The last holds the frame alone: there is nothing to read in it, yet it still goes through
    // the loop check and the writing.
    return {{"organisation-sections", document(organisation, processData, "")},
            {"process-connectors", document("", "", processes)},
            {"process-shapes", document("", "", shapes)},
            {"process-whole", document("", processData, whole)},
            {"process-data-flow", document("", processData, flow)},
            {"process-conditions", document("", processData, conditions)},
            {"process-cells", document("", processData, cells)},
            {"empty", document("", "", "")}};
}
