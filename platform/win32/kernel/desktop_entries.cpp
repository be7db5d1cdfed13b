// The desktop entry and MIME package of a program (desktop_entries.h).
#include "platform/win32/desktop_entries.h"

#include "kernel/files_internal.h"

#include "platform/win32/process.h"
#include "platform/win32/strings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace {

std::string ownProgramPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// A desktop entry's string value: backslashes and line ends escaped.
std::string entryString(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// One argument of an Exec key: quoted, with the characters that the quoting reserves escaped and a
// percent sign doubled; the string escaping of the value comes on top.
std::string execArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return entryString(quoted + "\"");
}

std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::vector<DesktopDocumentType> typesWithExtension(const DesktopProgram& program) {
    std::vector<DesktopDocumentType> types;
    for (const DesktopDocumentType& type : program.types)
        if (!type.extension.empty() && !type.typeId.empty()) types.push_back(type);
    return types;
}

// 1 when the file was written, 0 when it already held the text, -1 when it could not be written.
int writeWhenChanged(const std::filesystem::path& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream held;
            held << in.rdbuf();
            if (held.str() == text) return 0;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Written beside it and renamed over it, so that the desktop never reads half a file.
    const std::filesystem::path part = path.string() + ".part" + std::to_string(getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return -1;
        out << text;
        out.close();
        if (!out) {
            std::filesystem::remove(part, error);
            return -1;
        }
    }
    std::filesystem::rename(part, path, error);
    if (error) {
        std::filesystem::remove(part, error);
        return -1;
    }
    return 1;
}

}  // namespace

std::string DesktopDataFolder() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string folder = xdg && xdg[0] == '/' ? std::string(xdg) : win32::HomeFolder() + "/.local/share";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string DesktopMimeType(const std::string& typeId) {
    std::string type = "application/x-";
    for (char c : typeId) {
        const char lower = win32::AsciiLower(c);
        const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '+' || lower == '-';
        type += kept ? lower : '-';
    }
    return type;
}

std::string DesktopEntryText(const DesktopProgram& program) {
    const std::string executable = program.executable.empty() ? ownProgramPath() : program.executable;
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.5\n";
    text += "Name=" + entryString(CodePageToUtf8(program.name)) + "\n";
    text += "Exec=" + execArgument(executable) + (program.opensFiles ? " %f" : "") + "\n";
    text += "TryExec=" + entryString(executable) + "\n";
    text += "Terminal=false\n";
    const std::vector<DesktopDocumentType> types = typesWithExtension(program);
    if (!types.empty()) {
        text += "MimeType=";
        for (const DesktopDocumentType& type : types) text += DesktopMimeType(type.typeId) + ";";
        text += "\n";
    }
    return text;
}

std::string MimePackageText(const DesktopProgram& program) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const DesktopDocumentType& type : typesWithExtension(program)) {
        text += "  <mime-type type=\"" + DesktopMimeType(type.typeId) + "\">\n";
        text += "    <comment>" + xmlText(CodePageToUtf8(type.typeName)) + "</comment>\n";
        text += "    <glob pattern=\"*." + xmlText(CodePageToUtf8(type.extension)) + "\"/>\n";
        text += "  </mime-type>\n";
    }
    text += "</mime-info>\n";
    return text;
}

DesktopRegistration RegisterDesktopProgram(const DesktopProgram& program) {
    DesktopRegistration result;
    const std::string id = program.id.empty() ? std::filesystem::path(ownProgramPath()).filename().string() : program.id;
    if (id.empty()) return result;
    const std::filesystem::path data = DesktopDataFolder();
    auto count = [&result](int outcome) {
        if (outcome > 0) ++result.written;
        if (outcome < 0) ++result.failed;
        return outcome;
    };
    // The desktop's caches of what opens which type are rebuilt where their tools are installed.
    auto update = [](const char* tool, const std::filesystem::path& folder) {
        if (const HANDLE started = SpawnProcess({tool, folder.string()})) CloseHandle(started);
    };
    const bool typed = !typesWithExtension(program).empty();
    if (count(writeWhenChanged(data / "applications" / (id + ".desktop"), DesktopEntryText(program))) > 0 && typed)
        update("update-desktop-database", data / "applications");
    if (!typed) return result;
    if (count(writeWhenChanged(data / "mime" / "packages" / (id + ".xml"), MimePackageText(program))) > 0)
        update("update-mime-database", data / "mime");
    return result;
}
