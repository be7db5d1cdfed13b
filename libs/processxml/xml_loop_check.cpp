// The connector-loop check: every process of the document is searched, connector by connector in
// document order, for a chain of connectors that comes back to an end already on the chain. Ends
// are compared in code, never through a query built from the document's names; ends of external
// entities and go-to labels are followed but are no loop themselves, and are not followed twice on
// one chain, so every search ends.
#include "libs/processxml/xml_loop_check.h"

#include "libs/processxml/xml_run.h"
#include "libs/processxml/xml_text_log.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>

namespace {

constexpr uint8_t kUnread = 254;
constexpr uint8_t kSentinel = 255;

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

// Ends are compared as ConnectorEnd::operator== does: ASCII letters without regard to case.
uint8_t FoldedByte(uint8_t b) { return b < 128 ? static_cast<uint8_t>(std::tolower(b)) : b; }

struct EndHash {
    size_t operator()(const ConnectorEnd& end) const {
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : end.bytes) h = (h ^ FoldedByte(b)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// A depth-first search over the connectors, kept on its own stack (a chain of connectors may be as
// long as the document), each end numbered once and the connectors leaving it listed once. Every
// table is sized once for the whole check from the number of connectors: a long chain grows none of
// them connector by connector.
class LoopSearch {
public:
    explicit LoopSearch(const std::vector<ProcessConnector>& connectors)
        : connectors_(connectors), sourceOf_(connectors.size(), kNoEnd), targetOf_(connectors.size(), kNoEnd), passThrough_(connectors.size(), 0) {
        // Two ends a connector at most; the slots stay at most half full.
        size_t slots = 16;
        while (slots < 4 * connectors.size()) slots *= 2;
        slots_.assign(slots, kNoEnd);
        ends_.reserve(2 * connectors.size());
        for (size_t i = 0; i < connectors.size(); ++i) {
            const ProcessConnector& c = connectors[i];
            if (c.hasSource) sourceOf_[i] = Number(c.source);
            if (!c.hasSource || !c.hasTarget) continue;
            targetOf_[i] = Number(c.target);
            passThrough_[i] = IsPassThrough(c.target) ? 1 : 0;
        }
        const size_t ends = ends_.size();
        // The connectors leaving each end, in document order: end e's run from firstLeaving_[e].
        firstLeaving_.assign(ends + 1, 0);
        for (size_t i = 0; i < connectors.size(); ++i)
            if (targetOf_[i] != kNoEnd) ++firstLeaving_[sourceOf_[i] + 1];
        for (size_t e = 0; e < ends; ++e) firstLeaving_[e + 1] += firstLeaving_[e];
        leaving_.resize(firstLeaving_[ends]);
        std::vector<size_t> fill(firstLeaving_.begin(), firstLeaving_.end() - 1);
        for (size_t i = 0; i < connectors.size(); ++i)
            if (targetOf_[i] != kNoEnd) leaving_[fill[sourceOf_[i]]++] = i;
        sourceAt_.assign(ends, kOffPath);
        finished_.assign(ends, 0);
        visited_.assign(ends, 0);
        // The ends of a path are distinct: one more entry than there are ends at most.
        pathEnds_.reserve(ends + 1);
        pathConnectors_.reserve(ends + 1);
        frames_.reserve(ends + 1);
    }

    // The path of the last search: entry 0 leads to its start, each further one follows a connector;
    // when a loop was found, it runs from loopStart to the end.
    size_t loopStart = 1;
    bool skipped = false;

    size_t PathSize() const { return pathEnds_.size(); }
    // An entry's source is the end the entry before led to, as written there.
    ConnectorPathEntry PathEntry(size_t k) const { return {k == 0 ? SentinelEnd() : PathTarget(k - 1), PathTarget(k)}; }

    // Whether the source of the connector (one with a source) was reached by an earlier search.
    bool SourceVisited(size_t connector) const { return visited_[sourceOf_[connector]] != 0; }

    // Searches from the source of the connector (one with a source); true when a loop was found.
    bool Start(size_t connector) {
        for (size_t k = 0; k + 1 < pathEnds_.size(); ++k) sourceAt_[pathEnds_[k]] = kOffPath;
        pathEnds_.clear();
        pathConnectors_.clear();
        frames_.clear();
        ++search_;
        start_ = connectors_[connector].source;
        pathEnds_.push_back(sourceOf_[connector]);
        if (!Enter()) return false;
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            const size_t target = pathEnds_[frame.entry];
            if (frame.next == firstLeaving_[target + 1]) {
                finished_[target] = search_;
                frames_.pop_back();
                if (!frames_.empty()) Pop();
                continue;
            }
            const size_t c = leaving_[frame.next++];
            const size_t nextTarget = targetOf_[c];
            if (!passThrough_[c]) {
                if (nextTarget == target || sourceAt_[nextTarget] != kOffPath) {
                    loopStart = nextTarget == target ? pathEnds_.size() : sourceAt_[nextTarget];
                    Push(c, nextTarget);
                    return true;
                }
            } else if (sourceAt_[nextTarget] != kOffPath) {
                continue;  // a chain through pass-through ends only: no loop, and no end
            }
            // An end searched to its end already on this search leads to no loop.
            if (finished_[nextTarget] == search_) continue;
            Push(c, nextTarget);
            if (!Enter()) return false;
        }
        return false;
    }

private:
    static constexpr size_t kOffPath = SIZE_MAX;
    static constexpr size_t kNoEnd = SIZE_MAX;

    struct Frame {
        size_t entry;
        size_t next;  // into leaving_
    };

    // The number of the end, given on first sight.
    size_t Number(const ConnectorEnd& end) {
        const size_t mask = slots_.size() - 1;
        for (size_t slot = EndHash()(end) & mask;; slot = (slot + 1) & mask) {
            size_t& number = slots_[slot];
            if (number == kNoEnd) {
                number = ends_.size();
                ends_.push_back(&end);
                return number;
            }
            if (*ends_[number] == end) return number;
        }
    }

    const ConnectorEnd& PathTarget(size_t k) const { return k == 0 ? start_ : connectors_[pathConnectors_[k - 1]].target; }

    void Push(size_t connector, size_t target) {
        sourceAt_[pathEnds_.back()] = pathEnds_.size();
        pathEnds_.push_back(target);
        pathConnectors_.push_back(connector);
    }

    void Pop() {
        pathConnectors_.pop_back();
        pathEnds_.pop_back();
        sourceAt_[pathEnds_.back()] = kOffPath;
    }

    // Starts searching from the last end of the path; false when the user asked to skip.
    bool Enter() {
        if (SkipRequested()) {
            skipped = true;
            return false;
        }
        PumpMessages();
        const size_t target = pathEnds_.back();
        if (!visited_[target]) {
            visited_[target] = 1;
            SetProgressPosition(static_cast<int32_t>(++visitedCount_));
        }
        frames_.push_back({pathEnds_.size() - 1, firstLeaving_[target]});
        return true;
    }

    static void PumpMessages() {
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    const std::vector<ProcessConnector>& connectors_;
    std::vector<size_t> slots_;                   // open addressing over the ends: an end's number, or kNoEnd
    std::vector<const ConnectorEnd*> ends_;       // by end: its first sight
    std::vector<size_t> sourceOf_;                // by connector: its source's number, or kNoEnd
    std::vector<size_t> targetOf_;                // by connector with both ends: its target's number, else kNoEnd
    std::vector<uint8_t> passThrough_;            // by connector: its target is one
    std::vector<size_t> firstLeaving_;            // by end, one more: where its run of leaving_ starts
    std::vector<size_t> leaving_;                 // connectors grouped by source, in document order
    // By end: the path entry it is the source of. An end is the source of one entry at most: an end
    // met again on the path is a loop, or a pass-through end that is not followed again.
    std::vector<size_t> sourceAt_;
    std::vector<uint64_t> finished_;              // by end: the search that finished it
    std::vector<uint8_t> visited_;
    ConnectorEnd start_;
    std::vector<size_t> pathEnds_;                // by path entry: its target's number
    std::vector<size_t> pathConnectors_;          // by path entry from 1: its connector
    std::vector<Frame> frames_;
    uint64_t search_ = 0;
    int32_t visitedCount_ = 0;
};

// The log of the loop found: "<base>_ConnLoop.Log". The number of entries written, -1 when the file
// cannot be made.
int WriteConnectorLoopLog(const std::string& base, const std::string& processName, LoopSearch& search) {
    const std::string fileName = base + "_ConnLoop.Log";
    TextLogFile& log = LibraryTextLog();
    if (!log.Create(fileName)) {
        const DWORD error = GetLastError();
        const std::string text = error == ERROR_STOPPED_ON_SYMLINK ? FileNotMadeText(fileName.c_str(), error)
                                                                   : std::string("Couldn't create log file!");
        ShowXmlErrorBox(XmlRun().host, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
        return -1;
    }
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
    for (size_t i = search.loopStart; i < search.PathSize(); ++i) {
        const ConnectorPathEntry e = search.PathEntry(i);
        log.Printf("%-10d\t%-36s\t%-3s\t------>\t\t%-36s\t%-3s\n", ++position, e.source.Name().c_str(), e.source.Number().c_str(),
                   e.target.Name().c_str(), e.target.Number().c_str());
    }
    log.Write("\n" + std::string(125, '_') + "\n\n\n");
    return static_cast<int>(search.PathSize());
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

        // Counted first, so the list is made at its size at once.
        auto eachConnector = [&](auto&& take) {
            for (IXMLDOMNode list = processes[i].firstChild(); list; list = list.nextSibling()) {
                if (list.nodeType() != NODE_ELEMENT || list.nodeName() != "Connectors") continue;
                for (IXMLDOMNode c = list.firstChild(); c; c = c.nextSibling())
                    if (c.nodeType() == NODE_ELEMENT && c.nodeName() == "Connector") take(c);
            }
        };
        size_t connectorCount = 0;
        eachConnector([&](const IXMLDOMNode&) { ++connectorCount; });
        std::vector<ProcessConnector> connectors(connectorCount);
        size_t read = 0;
        eachConnector([&](const IXMLDOMNode& c) {
            ProcessConnector& pc = connectors[read++];
            pc.hasSource = ReadConnectorEnd(c, pc.source, 1);
            pc.hasTarget = ReadConnectorEnd(c, pc.target, 2);
        });
        SetProgressRange(1, static_cast<int32_t>(connectors.size()));
        LoopSearch search(connectors);
        for (size_t k = 0; k < connectors.size(); ++k) {
            if (SkipRequested()) return finish(0);
            if (!connectors[k].hasSource) continue;
            if (search.SourceVisited(k)) continue;
            if (search.Start(k)) {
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
