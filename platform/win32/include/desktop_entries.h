// A program and its document types made known to the desktop by the freedesktop conventions: a
// desktop entry (applications/<id>.desktop) that starts the program, with a file to open when it
// takes one, and a shared MIME-info package (mime/packages/<id>.xml) naming each document type and
// its file name pattern, both under the user's data folder ($XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share). After a change the desktop's caches of that folder are rebuilt
// (update-mime-database, update-desktop-database, each when installed, started and not waited for).
#pragma once

#include <string>
#include <vector>

struct DesktopDocumentType {
    std::string extension;  // without its point: "pnq"
    std::string typeId;     // "Panelcraft.Document", whose MIME type is application/x-panelcraft-document
    std::string typeName;   // what the desktop calls such a file, in the code page
};

struct DesktopProgram {
    std::string id;          // the entries' file name; empty: the program's own file name
    std::string name;        // what the desktop shows, in the code page
    std::string executable;  // the program's path; empty: this process's own program
    bool opensFiles = false; // the desktop starts it with the path of a file to open
    std::vector<DesktopDocumentType> types;  // those without an extension are left out
};

struct DesktopRegistration {
    int written = 0;  // files written because they were missing or differed
    int failed = 0;   // files that could not be written
};

// The user's data folder as above, without a closing slash.
std::string DesktopDataFolder();
// The MIME type of a document type id: "application/x-" and the id in lower case, each character
// other than a letter, a digit, "+" or "-" as "-".
std::string DesktopMimeType(const std::string& typeId);
// The two files' texts (UTF-8).
std::string DesktopEntryText(const DesktopProgram& program);
std::string MimePackageText(const DesktopProgram& program);
// Writes each of the two files that is missing or differs; never more. The package is written (and
// the entry names MIME types) only when a type has an extension.
DesktopRegistration RegisterDesktopProgram(const DesktopProgram& program);
