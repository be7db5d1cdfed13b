// CXMLFile: the declaration and the tree written as one text, loading through the DOM (with the
// temporary copy that carries a configured document type), and transformation by a style sheet.
//
// The temporary copy: a file of its own in the system's temporary folder (readable by its owner
// only), holding the original's text behind a declaration that names the original's encoding and
// the configured document type; the DOM validates it against the DTD beside the original, and the
// copy is removed as soon as the DOM has read it.
#include "libs/xmldom/xml_file.h"
#include "libs/xmldom/xml_encodings.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/files.h"
#include "platform/xmldom/xmldom.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr const char* kCannotInitialize = "Cannot Initialize XML";

bool readWhole(const CString& path, std::string* bytes) {
    std::ifstream in(MapWindowsPath(path.str()), std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The encoding that the text's XML declaration names; empty when it names none.
std::string declaredEncoding(const std::string& declaration) {
    size_t at = declaration.find("encoding");
    if (at == std::string::npos) return std::string();
    size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string::npos) return std::string();
    size_t end = declaration.find(declaration[quote], quote + 1);
    return end == std::string::npos ? std::string() : declaration.substr(quote + 1, end - quote - 1);
}

// Where the text after the original's declaration and document type begins, and the encoding the
// declaration names.
size_t bodyStart(const std::string& text, std::string* encoding) {
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t body = 0;
    if (text.compare(start, 5, "<?xml") == 0) {
        size_t end = text.find("?>", start);
        if (end != std::string::npos) {
            *encoding = declaredEncoding(text.substr(start, end - start));
            body = end + 2;
        }
    }
    size_t doctype = text.find("<!DOCTYPE", body);
    if (doctype == std::string::npos) return body;
    // The declaration ends at the first '>' after it, or after its internal subset when it has one.
    size_t close = text.find('>', doctype);
    size_t subset = text.find('[', doctype);
    if (subset != std::string::npos && subset < close) {
        size_t subsetEnd = text.find(']', subset);
        close = subsetEnd == std::string::npos ? std::string::npos : text.find('>', subsetEnd);
    }
    return close == std::string::npos ? body : close + 1;
}

}  // namespace

CXMLFile::CXMLFile() = default;

CXMLFile::~CXMLFile() { delete document_; }

void CXMLFile::setDocument(CXMLDocument* document) {
    if (!document || document == document_) return;
    delete document_;
    document_ = document;
}

void CXMLFile::SetDocType(CString text) {
    if (text.IsEmpty() || name_.IsEmpty()) return;
    docType_ = text;
    hasDocType_ = 1;
}

CString CXMLFile::getSyntax() {
    CString text = "<?xml version=\"1.0\" encoding=\"" + XMLEncodingName(codePage) + "\"?>\r\n";
    if (document_) text += docType_ + document_->getSyntax(CString());
    return text;
}

int CXMLFile::SaveAs(CString path) {
    const std::string bytes = domkeep::EncodeAnsiText(getSyntax().str(), XMLEncodingName(codePage).str());
    return WriteFileAtomically(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int CXMLFile::Load() { return name_.IsEmpty() ? 0 : Load(name_); }

int CXMLFile::Load(CString path) {
    IXMLDOMDocument dom = IXMLDOMDocument::Create();
    if (!dom) {
        AfxMessageBox(kCannotInitialize);
        return 0;
    }
    dom.put_validateOnParse(validateOnParse_ != 0);
    bool loaded = false;
    if (hasDocType_) {
        CString copy = PrepareTempFile(path);
        if (copy.IsEmpty()) return 0;
        loaded = dom.load(copy, path);
        unlink(copy);
    } else {
        loaded = dom.load(path);
    }
    return loaded ? Load(dom) : 0;
}

int CXMLFile::Load(IXMLDOMDocument& dom) {
    if (!dom) {
        AfxMessageBox(kCannotInitialize);
        return 0;
    }
    auto* document = new CXMLDocument;
    if (!document->Load(dom)) {
        delete document;
        return 0;
    }
    setDocument(document);
    return 1;
}

CString CXMLFile::PrepareTempFile(CString path) {
    std::string text;
    if (!readWhole(path, &text)) return CString();
    std::string encoding;
    const size_t body = bodyStart(text, &encoding);
    const std::string copy = "<?xml version=\"1.0\" encoding=\"" + (encoding.empty() ? std::string("UTF-8") : encoding) +
                             "\"?>\r\n" + docType_.str() + "\r\n" + text.substr(body);

    std::string name = (std::filesystem::temp_directory_path() / "procyra-xml-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) return CString();
    size_t written = 0;
    while (written < copy.size()) {
        const ssize_t n = write(fd, copy.data() + written, copy.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    close(fd);
    if (written != copy.size()) {
        unlink(name.c_str());
        return CString();
    }
    return CString(std::string_view(name));
}

int CXMLFile::Transform(CString stylesheetPath, CString outputPath) {
    IXMLDOMDocument source = IXMLDOMDocument::Create();
    IXMLDOMDocument stylesheet = IXMLDOMDocument::Create();
    IXMLDOMDocument output = IXMLDOMDocument::Create();
    if (!source || !stylesheet || !output) {
        AfxMessageBox(kCannotInitialize);
        return 0;
    }
    if (!source.loadXML(getSyntax()) || !stylesheet.load(stylesheetPath)) return 0;
    if (FAILED(source.transformNodeToObject(stylesheet, output))) return 0;
    return SUCCEEDED(output.save(outputPath)) ? 1 : 0;
}

int ImportXML(CString path) {
    CXMLFile file;
    file.Load(path);
    return 0;
}
