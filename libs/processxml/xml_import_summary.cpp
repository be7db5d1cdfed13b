#include "libs/processxml/xml_import_summary.h"

#include "libs/processxml/xml_obj_list.h"
#include "libs/processxml/xml_org.h"

#include <string>
#include <vector>

namespace {

constexpr int kEmployeeList = 7;
constexpr size_t kNamesShown = 10;

long CountElements(const IXMLDOMElement& document, const char* name) {
    return document ? document.getElementsByTagName(name).length() : 0;
}

std::string Counted(long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Every process left out, each as the document names it (in quotes, so that blanks show), and why.
std::string LeftOutProcessesText(const std::vector<std::string>& names) {
    std::string text = "\n\nLeft out: " + Counted(static_cast<long>(names.size()), "process", "processes") + " (";
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
    return text + "): an earlier process or a go-to label has the same name (names are one when they differ only "
                  "in blanks at either end), or the process has no name. Give each a name of its own in the document and "
                  "import it again to bring them in.";
}

}  // namespace

std::string ImportClosingText(XMLOrg& root, const IXMLDOMElement& document) {
    std::string text = "Import XML completed.";
    if (!root.LeftOutProcesses().empty()) text += LeftOutProcessesText(root.LeftOutProcesses());
    std::vector<std::string> employees;
    if (const XMLObjList* list = root.FindList(kEmployeeList))
        for (const XMLObj* employee : list->Elements()) employees.push_back(employee->GetName());
    if (employees.empty()) return text;
    text += "\n\nNot brought in: " + Counted(static_cast<long>(employees.size()), "employee", "employees") + " (";
    for (size_t i = 0; i < employees.size() && i < kNamesShown; ++i) text += (i ? ", " : "") + employees[i];
    if (employees.size() > kNamesShown) text += " and " + std::to_string(employees.size() - kNamesShown) + " more";
    text += "). The process XML import reads employees only as names that other entries refer to: "
            "enter them in the new organisation, or import them from a text file.";
    const long managers = CountElements(document, "OrganizationUnitManager");
    const long coordinators = CountElements(document, "RoleCoordinator");
    std::vector<std::string> references;
    if (managers > 0) references.push_back("the manager of " + Counted(managers, "organisation unit", "organisation units"));
    if (coordinators > 0) references.push_back("the coordinator of " + Counted(coordinators, "role", "roles"));
    if (!references.empty()) {
        text += "\nLeft out with them: " + references[0];
        for (size_t i = 1; i < references.size(); ++i) text += ", " + references[i];
        text += ".";
    }
    return text;
}
