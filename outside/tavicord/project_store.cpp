// The stand-in's store over the platform DOM. Components are matched by Name and Type inside the
// project of the same Name; their Path is kept as the request gives it.
#include "project_store.h"

#include "platform/win32/files.h"
#include "platform/xmldom/xmldom.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kEmptyStore =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Projects><Project Name=\"Default\"><Components/>"
    "<Path>Default</Path></Project></Projects>";

std::string StoreFolder() { return SettingsFolder() + "/tavicord"; }
std::string StorePath() { return StoreFolder() + "/projects.xml"; }

std::string Attribute(const IXMLDOMElement& element, const char* name) {
    _variant_t value = element.getAttribute(name);
    return value.vt == VT_BSTR ? std::string(static_cast<const char*>(_bstr_t(value))) : std::string();
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Result(bool error, const std::string& id, const std::string& type, const std::string& name,
                   const std::string& text) {
    return "<Result isError=\"" + std::string(error ? "Yes" : "No") + "\"><Error ID=\"" + id + "\" CompnentType=\"" +
           Escaped(type) + "\" ComponentName=\"" + Escaped(name) + "\">" + Escaped(text) + "</Error></Result>";
}

std::string Results(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Results>" + body + "</Results>";
}

void WriteText(const std::string& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(StoreFolder(), ignored);
    std::ofstream out(path + ".new", std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    std::filesystem::rename(path + ".new", path, ignored);
}

IXMLDOMElement ChildNamed(const IXMLDOMElement& parent, const char* tag) {
    for (IXMLDOMNode child = parent.firstChild(); child; child = child.nextSibling()) {
        IXMLDOMElement element(child);
        if (element && element.tagName() == tag) return element;
    }
    return IXMLDOMElement();
}

}  // namespace

std::string ReadProjectStore() {
    std::ifstream in(StorePath(), std::ios::binary);
    if (!in) return kEmptyStore;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SaveComponents(const std::string& request, bool overwrite) {
    IXMLDOMDocument incoming = IXMLDOMDocument::Create();
    IXMLDOMDocument store = IXMLDOMDocument::Create();
    if (!incoming.loadXML(request.c_str()) || !incoming.documentElement() ||
        incoming.documentElement().tagName() != "Projects")
        return Results(Result(true, "100", "", "", "The request is no Projects document."));
    if (!store.loadXML(ReadProjectStore().c_str()) || !store.documentElement())
        return Results(Result(true, "101", "", "", "The project store cannot be read."));
    std::string body;
    for (IXMLDOMNode node = incoming.documentElement().firstChild(); node; node = node.nextSibling()) {
        IXMLDOMElement project(node);
        if (!project || project.tagName() != "Project") continue;
        const std::string projectName = Attribute(project, "Name");
        IXMLDOMElement target;
        for (IXMLDOMNode each = store.documentElement().firstChild(); each; each = each.nextSibling()) {
            IXMLDOMElement candidate(each);
            if (candidate && candidate.tagName() == "Project" && Attribute(candidate, "Name") == projectName) target = candidate;
        }
        if (!target) {
            target = store.createElement("Project");
            target.setAttribute("Name", _variant_t(projectName.c_str()));
            store.documentElement().appendChild(target);
        }
        IXMLDOMElement components = ChildNamed(target, "Components");
        if (!components) {
            components = store.createElement("Components");
            target.insertBefore(components, target.firstChild());
        }
        IXMLDOMElement sent = ChildNamed(project, "Components");
        if (!sent) continue;
        for (IXMLDOMNode item = sent.firstChild(); item; item = item.nextSibling()) {
            IXMLDOMElement component(item);
            if (!component || component.tagName() != "Component") continue;
            const std::string name = Attribute(component, "Name");
            const std::string type = Attribute(component, "Type");
            IXMLDOMElement existing;
            for (IXMLDOMNode kept = components.firstChild(); kept; kept = kept.nextSibling()) {
                IXMLDOMElement k(kept);
                if (k && Attribute(k, "Name") == name && Attribute(k, "Type") == type) existing = k;
            }
            if (existing && !overwrite) {
                body += Result(true, "2", type, name, "The component exists already.");
                continue;
            }
            IXMLDOMNode copy = component.cloneNode(true);
            if (existing)
                components.replaceChild(copy, existing);
            else
                components.appendChild(copy);
            body += Result(false, "0", type, name, "Saved.");
        }
    }
    WriteText(StorePath(), store.xml());
    return Results(body);
}

std::string EditComponents(const std::string& request) {
    WriteText(StoreFolder() + "/edited.xml", request);
    return Results(Result(false, "0", "Collaboration", "", "Opened for editing."));
}

std::string ErrorAnswer(const std::string& text) { return Results(Result(true, "1", "", "", text)); }
