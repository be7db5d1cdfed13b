// CXMLFile: a node tree (xml_node.h) in a file. Writing puts the XML declaration first, naming the
// encoding of the file's code page, then the document type text and the tree; the tree's ANSI text
// is converted into that encoding (characters it lacks become character references). Loading goes
// through the platform's XML DOM, validating against the DTD beside the file when a document type
// is set; transforming runs an XSLT style sheet over the file's text.
#pragma once

#include "libs/xmldom/xml_node.h"
#include "shared/xmlencoding/xml_encoding_names.h"

class IXMLDOMDocument;

class CXMLFile {
public:
    CXMLFile();
    virtual ~CXMLFile();
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    // Takes ownership of the document, deleting the one held; null is ignored.
    void setDocument(CXMLDocument* document);
    CXMLDocument* getDocument() const { return document_; }
    void setName(CString name) { name_ = name; }
    CString getName() const { return name_; }
    // Stores the document type text (written between the declaration and the tree, and put in front
    // of the file's text when loading); ignored when empty or when the file has no name yet.
    void SetDocType(CString text);
    void SetValidateOnPares(int validate) { validateOnParse_ = validate; }
    int GetValidateOnParse() const { return validateOnParse_; }

    // The whole file text in the ANSI code page: declaration line, document type, tree.
    CString getSyntax();
    void print() {}
    int Save() { return SaveAs(name_); }
    // Writes the file text converted into the declared encoding, replacing the file only when
    // complete; 1 when written, 0 when the file could not be written.
    int SaveAs(CString path);
    // 0 without a name, else Load(name).
    int Load();
    // Parses the file (validated when asked for) into a new document; 1 on success, 0 when it cannot
    // be read, parsed or validated (the file keeps the document it held).
    int Load(CString path);
    int Load(IXMLDOMDocument& dom);
    // Transforms the file's text with the style sheet into the output file; 1 when the style sheet
    // loaded, the transformation ran and the output was written, else 0.
    int Transform(CString stylesheetPath, CString outputPath);

    // The code page whose encoding the declaration names; -1: the ANSI code page.
    int codePage = -1;

private:
    // Writes the private temporary copy of `path` that carries the file's document type; its name,
    // or empty when the file cannot be read or the copy cannot be written.
    CString PrepareTempFile(CString path);

    CString name_;
    CXMLDocument* document_ = nullptr;
    int validateOnParse_ = 1;
    int hasDocType_ = 0;
    CString docType_;
};

// Loads the file into a file object and discards it; always 0.
int ImportXML(CString path);
