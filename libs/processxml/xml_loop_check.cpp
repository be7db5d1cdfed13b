// The connector-loop check: every process of the document is searched, connector by connector in
// document order, for a chain of connectors that comes back to an end already on the chain. Ends
// are compared in code, never through a query built from the document's names; ends of external
// entities and go-to labels are followed but are no loop themselves, and are not followed twice on
// one chain, so every search ends.
#include "libs/processxml/xml_loop_check.h"

#include "libs/processxml/xml_run.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

namespace {

constexpr uint8_t kUnread = 254;
constexpr uint8_t kSentinel = 255;

class TextLogFile {
public:
    void SetPath(const std::string& path) {
        const size_t first = path.find_first_not_of(' ');
        path_ = first == std::string::npos ? std::string() : path.substr(first, path.find_last_not_of(' ') - first + 1);
    }
    void Write(const std::string& text) const {
        if (path_.empty()) return;
        if (std::FILE* file = std::fopen(path_.c_str(), "a")) {
            std::fputs(text.c_str(), file);
            std::fclose(file);
        }
    }
    template <class... Args>
    void Printf(const char* format, Args... args) const {
        char text[1024];
        std::snprintf(text, sizeof text, format, args...);
        Write(text);
    }

private:
    std::string path_;
};

ConnectorEnd SentinelEnd() {
    ConnectorEnd end;
    end.bytes[0] = kSentinel;
    end.bytes[ConnectorEnd::kNameBytes] = kSentinel;
    end.bytes[ConnectorEnd::kNameBytes + ConnectorEnd::kNumberBytes] = kSentinel;
    return end;
}

std::string FieldText(const uint8_t* field, size_t width) {
    if (field[0] == kUnread || field[0] == kSentinel) return {};
    size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// The text of the attribute of the element at that path of child names; false when missing.
bool ReadPath(const IXMLDOMNode& node, const char* first, const char* second, const char* attribute, std::string& out) {
    for (IXMLDOMNode a = node.firstChild(); a; a = a.nextSibling()) {
        if (a.nodeType() != NODE_ELEMENT || a.nodeName() != first) continue;
        for (IXMLDOMNode b = a.firstChild(); b; b = b.nextSibling()) {
            if (b.nodeType() != NODE_ELEMENT || b.nodeName() != second) continue;
            const _variant_t value = IXMLDOMElement(b).getAttribute(attribute);
            if (value.vt == VT_NULL || value.vt == VT_EMPTY) continue;
            const _bstr_t text(value);
            const char* chars = static_cast<const char*>(text);
            out = chars ? std::string(chars) : std::string();
            return true;
        }
    }
    return false;
}

void StoreField(uint8_t* field, size_t width, bool read, const std::string& text) {
    if (!read) {
        field[0] = kUnread;
        return;
    }
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

bool IsPassThrough(const ConnectorEnd& end) {
    const std::string type = end.Type();
    return type == "ExternalEntityObject" || type == "GoToObject";
}

struct ProcessConnector {
    ConnectorEnd source;
    ConnectorEnd target;
    bool hasSource;
    bool hasTarget;
};

class LoopSearch {
public:
    explicit LoopSearch(const std::vector<ProcessConnector>& connectors) : connectors_(connectors) {}

    std::vector<ConnectorEnd> visited;
    std::vector<ConnectorPathEntry> path;
    size_t loopStart = 1;
    bool skipped = false;

    bool Start(const ConnectorEnd& start) {
        path.clear();
        finished_.clear();
        path.push_back({SentinelEnd(), start});
        return Follow(0);
    }

private:
    bool Follow(size_t entry) {
        if (SkipRequested()) {
            skipped = true;
            return false;
        }
        PumpMessages();
        const ConnectorEnd target = path[entry].target;
        if (!Contains(visited, target)) {
            visited.push_back(target);
            SetProgressPosition(static_cast<int32_t>(visited.size()));
        }
        for (const ProcessConnector& c : connectors_) {
            if (!c.hasSource || !c.hasTarget || !(c.source == target)) continue;
            ConnectorPathEntry next{target, c.target};
            const bool passThrough = IsPassThrough(next.target);
            if (!passThrough) {
                if (next.target == next.source) {
                    loopStart = path.size();
                    path.push_back(next);
                    return true;
                }
                for (size_t k = path.size(); k-- > 1;) {
                    if (next.target == path[k].source) {
                        loopStart = k;
                        path.push_back(next);
                        return true;
                    }
                }
            } else if (OnPath(next.target)) {
                continue;  // a chain through pass-through ends only: no loop, and no end
            }
            // An end searched to its end already on this search leads to no loop.
            if (Contains(finished_, next.target)) continue;
            path.push_back(next);
            if (Follow(path.size() - 1)) return true;
            if (skipped) return false;
            path.pop_back();
        }
        finished_.push_back(target);
        return false;
    }

    bool OnPath(const ConnectorEnd& end) const {
        for (size_t k = 1; k < path.size(); ++k)
            if (path[k].source == end) return true;
        return false;
    }

    static bool Contains(const std::vector<ConnectorEnd>& ends, const ConnectorEnd& end) {
        for (const ConnectorEnd& e : ends)
            if (e == end) return true;
        return false;
    }

    static void PumpMessages() {
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    const std::vector<ProcessConnector>& connectors_;
    std::vector<ConnectorEnd> finished_;
};

// The log of the loop found: "<base>_ConnLoop.Log". The number of entries written, -1 when the file
// cannot be made.
int WriteConnectorLoopLog(const std::string& base, const std::string& processName, LoopSearch& search) {
    const std::string fileName = base + "_ConnLoop.Log";
    std::FILE* file = std::fopen(MapWindowsPath(fileName).c_str(), "w");
    if (!file) {
        ShowXmlErrorBox(XmlRun().host, "Couldn't create log file!", nullptr, MB_OK | MB_ICONERROR);
        return -1;
    }
    std::fclose(file);
    TextLogFile log;
    log.SetPath(MapWindowsPath(fileName));
    char when[128] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%c", std::localtime(&now));
    log.Printf("\tNorvik Velmora Kestrelle: XML Import \t %s\n", when);
    const size_t point = processName.find_last_of('.');
    const std::string heading = point == std::string::npos ? processName : processName.substr(0, point);
    log.Printf("\nConnectors Creating a loop in process \"%s\":\n\n", heading.c_str());
    const char* format = "%-10s\t%-36s\t%-3s\t       \t\t%-36s\t%-3s\n";
    log.Printf(format, "Index", "Source", "RN", "Targe", "RN");
    log.Printf(format, "=====", "======", "==", "=====", "==");
    int position = 0;
    for (size_t i = search.loopStart; i < search.path.size(); ++i) {
        const ConnectorPathEntry& e = search.path[i];
        log.Printf("%-10d\t%-36s\t%-3s\t------>\t\t%-36s\t%-3s\n", ++position, e.source.Name().c_str(), e.source.Number().c_str(),
                   e.target.Name().c_str(), e.target.Number().c_str());
    }
    log.Write("\n" + std::string(125, '_') + "\n\n\n");
    const int written = static_cast<int>(search.path.size());
    search.path.clear();
    return written;
}

void CenterOverOwner(HWND dialog, HWND owner) {
    RECT box{};
    RECT area{};
    GetWindowRect(dialog, &box);
    if (!IsWindow(owner) || !GetWindowRect(owner, &area)) return;
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    SetWindowPos(dialog, 0, area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// The "Process" elements of the document, in document order.
void ListProcesses(const IXMLDOMNode& node, std::vector<IXMLDOMNode>& out) {
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (child.nodeName() == "Process") out.push_back(child);
        ListProcesses(child, out);
    }
}

}  // namespace

std::string ConnectorEnd::Name() const { return FieldText(bytes, kNameBytes); }
std::string ConnectorEnd::Number() const { return FieldText(bytes + kNameBytes, kNumberBytes); }
std::string ConnectorEnd::Type() const { return FieldText(bytes + kNameBytes + kNumberBytes, kTypeBytes); }

bool ConnectorEnd::operator==(const ConnectorEnd& other) const {
    for (size_t i = 0; i < kBytes; ++i)
        if (std::tolower(bytes[i] < 128 ? bytes[i] : 0) != std::tolower(other.bytes[i] < 128 ? other.bytes[i] : 0) ||
            (bytes[i] >= 128 && bytes[i] != other.bytes[i]))
            return false;
    return true;
}

bool ReadConnectorEnd(const IXMLDOMNode& connector, ConnectorEnd& end, int which) {
    end = ConnectorEnd{};
    const bool source = which == 1;
    const char* side = source ? "Source" : "Target";
    std::string name;
    std::string number;
    std::string type;
    const bool hasName = ReadPath(connector, side, source ? "SourceName" : "TargetName", "Name", name);
    const bool hasNumber = ReadPath(connector, side, source ? "SourceRN" : "TargetRN", "RN", number);
    const bool hasType = ReadPath(connector, side, source ? "SourceType" : "TargetType", "Type", type);
    StoreField(end.bytes, ConnectorEnd::kNameBytes, hasName, name);
    StoreField(end.bytes + ConnectorEnd::kNameBytes, ConnectorEnd::kNumberBytes, hasNumber, number);
    StoreField(end.bytes + ConnectorEnd::kNameBytes + ConnectorEnd::kNumberBytes, ConnectorEnd::kTypeBytes, hasType, type);
    return hasName || hasNumber || hasType;
}

std::string SafeLogComponent(const std::string& name) {
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || std::strchr(":*?\"<>|", c) || static_cast<unsigned char>(c) < 32) c = '_';
    if (safe.find_first_not_of('.') == std::string::npos) safe = "_";
    return safe;
}

int CheckConnectorLoops(IXMLDOMDocument& document, const std::string& orgBase) {
    const IXMLDOMElement root = document.documentElement();
    if (!root) return -2;
    std::vector<IXMLDOMNode> processes;
    ListProcesses(document, processes);
    const size_t count = processes.size();
    if (count == 0) return 0;
    const HWND owner = ProgressOwner();
    const HWND dialog = OpenProgressDialog();
    if (dialog) {
        SetWindowTextA(dialog, "Checking Connector Loops");
        CenterOverOwner(dialog, owner);
        SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
    }
    if (owner) EnableWindow(owner, FALSE);
    if (dialog) EnableWindow(dialog, TRUE);
    auto finish = [&](int result) {
        if (owner) EnableWindow(owner, TRUE);
        CloseProgressDialog();
        return result;
    };

    for (size_t i = 0; i < count; ++i) {
        std::string name;
        for (IXMLDOMNode c = processes[i].firstChild(); c; c = c.nextSibling()) {
            if (c.nodeType() != NODE_ELEMENT || c.nodeName() != "ProcessName") continue;
            const _variant_t value = IXMLDOMElement(c).getAttribute("Name");
            if (value.vt != VT_NULL && value.vt != VT_EMPTY) name = std::string(static_cast<const char*>(_bstr_t(value))).substr(0, 256);
            break;
        }
        if (name.empty()) name = "ProcessNo_" + std::to_string(i + 1);
        SetProgressLine1("Checking process " + std::to_string(i + 1) + " of " + std::to_string(count));
        SetProgressLine2("Process: " + name);
        if (dialog) UpdateWindow(dialog);

        std::vector<ProcessConnector> connectors;
        for (IXMLDOMNode list = processes[i].firstChild(); list; list = list.nextSibling()) {
            if (list.nodeType() != NODE_ELEMENT || list.nodeName() != "Connectors") continue;
            for (IXMLDOMNode c = list.firstChild(); c; c = c.nextSibling()) {
                if (c.nodeType() != NODE_ELEMENT || c.nodeName() != "Connector") continue;
                ProcessConnector pc{};
                pc.hasSource = ReadConnectorEnd(c, pc.source, 1);
                pc.hasTarget = ReadConnectorEnd(c, pc.target, 2);
                connectors.push_back(pc);
            }
        }
        SetProgressRange(1, static_cast<int32_t>(connectors.size()));
        LoopSearch search(connectors);
        for (const ProcessConnector& c : connectors) {
            if (SkipRequested()) return finish(0);
            if (!c.hasSource) continue;
            bool seen = false;
            for (const ConnectorEnd& v : search.visited) seen = seen || v == c.source;
            if (seen) continue;
            if (search.Start(c.source)) {
                CreateDirectoryA(orgBase.c_str(), nullptr);  // an existing folder is fine
                const std::string base = orgBase + "\\" + SafeLogComponent(name);
                WriteConnectorLoopLog(base, name, search);
                return finish(1);
            }
            if (search.skipped) return finish(0);
        }
    }
    return finish(0);
}
