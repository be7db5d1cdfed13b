#include "libs/processxml/tests/import_fixture.h"

#include "libs/processxml/processxml.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <filesystem>

namespace {

std::string EndElements(const char* side, const std::string& name, const std::string& type) {
    std::string text = std::string("<") + side + "><" + side + "Name Name=\"" + name + "\"/>";
    if (!type.empty()) text += std::string("<") + side + "Type Type=\"" + type + "\"/>";
    return text + "</" + side + ">";
}

// The view options of a process whose shapes show nothing above or below them.
const char kNoViewTexts[] =
    "<ViewOptions><TaskObjectViewOptions/><PhiObjectViewOptions/><ExternalProcessObjectViewOptions/><ProcessObjectViewOptions/>"
    "<DecisionObjectViewOptions/><ChoiceObjectViewOptions/><ExternalEntityObjectViewOptions/></ViewOptions>";

// The children of a diagram object in the order the schema gives them: the ones the export always
// writes with what a test that leaves them out means (nothing: no time, manual, no container),
// the others (nullptr) as they stand.
struct ObjectChild {
    const char* tag;
    const char* whenLeftOut;
};
const char kNoTime[] = "<Duration Value=\"0.000000\" Unit=\"Week\"/>";
const std::string kNoElapsedTime = std::string("<ElapsedDuration>") + kNoTime + "</ElapsedDuration>";
const std::string kNoWorkingTime = std::string("<WorkingDuration>") + kNoTime + "</WorkingDuration>";
const ObjectChild kTaskObjectChildren[] = {
    {"TaskName", nullptr}, {"TaskRN", nullptr}, {"TaskNotes", nullptr}, {"ApplicationName", nullptr},
    {"OrganizationUnitName", nullptr}, {"RoleName", nullptr}, {"ElapsedDuration", kNoElapsedTime.c_str()},
    {"WorkingDuration", kNoWorkingTime.c_str()}, {"TaskInputContainer", "<TaskInputContainer/>"},
    {"TaskOutputContainer", "<TaskOutputContainer/>"},
    {"TaskAutomation", "<TaskAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/></TaskAutomation>"},
    {"Expiration", nullptr}, {"TaskObjectLayout", nullptr}};
const ObjectChild kExternalProcessObjectChildren[] = {
    {"ExternalProcessName", nullptr}, {"ExternalProcessRN", nullptr}, {"ExternalProcessNotes", nullptr},
    {"ExternalEntityName", nullptr}, {"ElapsedDuration", kNoElapsedTime.c_str()}, {"ExternalProcessObjectLayout", nullptr}};
const ObjectChild kProcessObjectChildren[] = {
    {"ProcessName", nullptr}, {"ProcessRN", nullptr}, {"ProcessNotes", nullptr},
    {"ProcessAutomation", "<ProcessAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/></ProcessAutomation>"},
    {"ProcessObjectLayout", nullptr}};

// Where the child element `tag` begins among the direct children of an object's text ("<Tag>...</Tag>"),
// npos when it has none: children are skipped whole, so a tag inside one does not count.
size_t ChildAt(const std::string& object, const std::string& tag) {
    size_t at = object.find('>') + 1;
    while (at < object.size() && object[at] == '<' && object[at + 1] != '/') {
        const size_t nameEnd = object.find_first_of(" />", at + 1);
        const std::string name = object.substr(at + 1, nameEnd - at - 1);
        if (name == tag) return at;
        const size_t selfClose = object.find('>', at);
        if (object[selfClose - 1] == '/') {
            at = selfClose + 1;
            continue;
        }
        // Past the child's end tag, nested children of the same name counted.
        int depth = 1;
        size_t scan = selfClose + 1;
        while (depth > 0 && scan < object.size()) {
            const size_t open = object.find("<" + name, scan), close = object.find("</" + name + ">", scan);
            if (close == std::string::npos) return std::string::npos;
            if (open != std::string::npos && open < close && (object[open + name.size() + 1] == '>' || object[open + name.size() + 1] == ' ')) {
                const size_t end = object.find('>', open);
                if (object[end - 1] != '/') ++depth;
                scan = end + 1;
            } else {
                --depth;
                scan = close + name.size() + 3;
            }
        }
        at = scan;
    }
    return std::string::npos;
}

// Each object "<tag>...</tag>" of the text gets the children the export always writes where the
// test leaves them out.
template <size_t N>
void CompleteObjects(std::string& text, const std::string& tag, const ObjectChild (&children)[N]) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (size_t start = text.find(open); start != std::string::npos; start = text.find(open, start + 1)) {
        const size_t end = text.find(close, start);
        if (end == std::string::npos) return;
        std::string object = text.substr(start, end + close.size() - start);
        for (size_t k = 0; k < N; ++k) {
            if (children[k].whenLeftOut == nullptr || ChildAt(object, children[k].tag) != std::string::npos) continue;
            size_t before = object.size() - close.size();
            for (size_t later = k + 1; later < N; ++later)
                if (const size_t at = ChildAt(object, children[later].tag); at != std::string::npos) {
                    before = at;
                    break;
                }
            object.insert(before, children[k].whenLeftOut);
        }
        text.replace(start, end + close.size() - start, object);
    }
}

// Each process gets the elements the export always writes (export type, data flow, view options,
// a connector's type and layout, a task's durations, containers and automation, an external
// process's duration, a sub-process's automation) where the test leaves them out, so that a test
// writes only what it is about. A control connector without line breaks is what the import makes of
// a connector without either.
std::string WithAlwaysWrittenElements(std::string text) {
    CompleteObjects(text, "TaskObject", kTaskObjectChildren);
    CompleteObjects(text, "ExternalProcessObject", kExternalProcessObjectChildren);
    CompleteObjects(text, "ProcessObject", kProcessObjectChildren);
    static const char* const kAfterViewOptions[] = {"<ViewOptions", "<TaskObjects", "<PhiObjects", "<ExternalProcessObjects",
                                                    "<ProcessObjects", "<DecisionObjects", "<ExternalEntityObjects", "<GoToObjects",
                                                    "<Connectors", "<AnnotationObjects", "</Process>"};
    for (size_t start = text.find("<Process>"); start != std::string::npos; start = text.find("<Process>", start + 1)) {
        const size_t end = text.find("</Process>", start);
        if (end == std::string::npos) break;
        std::string process = text.substr(start, end - start + 10);
        const size_t type = process.find("<ProcessType");
        if (process.find("<ExportType") == std::string::npos && type != std::string::npos)
            process.insert(process.find("/>", type) + 2, "<ExportType Type=\"Process\"/>");
        size_t point = process.size();
        for (const char* tag : kAfterViewOptions) point = std::min(point, process.find(tag, process.find("<ProcessName")));
        std::string missing;
        if (process.find("<DataFlow") == std::string::npos) missing += "<DataFlow/>";
        if (process.find("<ViewOptions") == std::string::npos) missing += kNoViewTexts;
        process.insert(point, missing);
        // Copied once with the additions, not inserted in place: a process of tens of thousands of
        // connectors would be moved along once per connector.
        std::string completed;
        completed.reserve(process.size() + process.size() / 2);
        size_t copied = 0;
        for (size_t c = process.find("<Connector>"); c != std::string::npos; c = process.find("<Connector>", c + 1)) {
            const size_t close = process.find("</Connector>", c);
            if (close == std::string::npos) break;
            const std::string connector = process.substr(c, close - c);
            std::string added;
            size_t at = close;
            if (connector.find("<ConnectorType") == std::string::npos) {
                const size_t layout = connector.find("<ConnectorLayout");
                if (layout != std::string::npos) at = c + layout;
                added += "<ConnectorType Type=\"Control\"/>";
            }
            if (connector.find("<ConnectorLayout") == std::string::npos) added += "<ConnectorLayout/>";
            completed.append(process, copied, at - copied);
            completed += added;
            copied = at;
        }
        completed.append(process, copied, std::string::npos);
        text.replace(start, end - start + 10, completed);
    }
    return text;
}

}  // namespace

std::string ProcessXmlText(const std::string& organisationData, const std::string& processData, const std::string& processes) {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<BRVL><RepositoryData><OrganizationData>" + organisationData +
                       "</OrganizationData><ProcessData>" + processData + "</ProcessData></RepositoryData>";
    if (!processes.empty()) text += "<Processes>" + WithAlwaysWrittenElements(processes) + "</Processes>";
    return text + "</BRVL>\n";
}

std::string ProcessWithConnectors(const std::string& name, const std::vector<TestConnector>& connectors) {
    std::string text = "<Process><ProcessName Name=\"" + name + "\"/><ProcessType Type=\"StandardProcess\"/><Connectors>";
    for (const TestConnector& c : connectors)
        text += "<Connector>" + EndElements("Source", c.source, c.sourceType) + EndElements("Target", c.target, c.targetType) + "</Connector>";
    return text + "</Connectors></Process>";
}

void XmlImportFixture::SetUp() {
    HostWindowFixture::SetUp();
    // The notes dialog of the import: OK with the basic notes.
    presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
}

int XmlImportFixture::Import(const std::string& text, const std::string& name, const std::string& file) {
    in_.write(file, text);
    presenter_->answerFile(in_.file(file));
    presenter_->answerFile(in_.file(name + ".org"));
    return Parse_XML(0, host_);
}

std::string XmlImportFixture::OrgFilePath(const std::string& name) const { return in_.file(name + "/" + name + ".org"); }

bool XmlImportFixture::Written(const std::string& name) const { return std::filesystem::exists(in_.file(name)); }

std::vector<std::vector<uint8_t>> XmlImportFixture::Records(int table, const std::string& name) const {
    std::vector<std::vector<uint8_t>> records;
    if (!std::filesystem::exists(OrgFilePath(name))) return records;
    const std::string file = in_.read(name + "/" + name + ".org");
    const int32_t tables = bytes::load_i32(file.data(), 8);
    for (int32_t i = 0; i < tables; ++i) {
        const char* e = file.data() + 36 + 20 * i;
        if (bytes::load_i32(e, 0) != table) continue;
        const int32_t size = bytes::load_i32(e, 4);
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r) {
            const char* at = file.data() + bytes::load_i32(e, 16) + static_cast<size_t>(size) * r;
            records.emplace_back(at, at + size);
        }
    }
    return records;
}

std::vector<std::string> XmlImportFixture::BoxTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : presenter_->boxes()) texts.push_back(box.text);
    return texts;
}
