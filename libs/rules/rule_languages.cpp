// The two rule languages as process-wide objects: the file steps they share (a named file written
// only when the whole tree was built; a file parsed, its root checked, then read) around their own
// savers and loaders.
#include "libs/rules/rule_languages.h"
#include "libs/rules/srml_markup.h"
#include "libs/rules/tovex_markup.h"

#include "libs/xmldom/xml_file.h"

#include <functional>
#include <memory>

namespace {

// What differs between the languages in the shared steps: the root name a loaded file must have,
// and the texts added to the error list. The tables below fill it by position, and all members
// have one type, so a swapped pair would still compile.
struct LanguageTexts {
    const char* root;
    const char* nullSet;
    const char* nullSaveFile;
    const char* notWritten;
    const char* nullLoadFile;
    const char* parsing;
    const char* foreignRoot;
};

constexpr LanguageTexts kTovexTexts = {
    "clp",
    "Null RuleSet Error While Exporting Tovex",
    "Null File Name Error While Exporting Tovex",
    "File Could Not Be Written Error While Exporting Tovex",
    "Null File Name Error While Importing Tovex",
    "Tovex File Parsing Failed Error While Importing Tovex",
    "Root Element Is Not clp Error While Importing Tovex",
};

constexpr LanguageTexts kSrmlTexts = {
    "ruleset",
    "Null RuleSet Error While Exporting SRML",
    "Null File Name Error While Exporting SRML",
    "File Could Not Be Written Error While Exporting SRML",
    "Null File Name Error While Importing SRML",
    "SRML File Parsing Failed Error While Importing SRML",
    "Root Element Is Not ruleset Error While Importing SRML",
};

// Checks the set, then the path, then builds the tree and writes it; the first failure ends the
// call with false. When `save` fails no text is added here, as the savers were given the error
// list themselves. Earlier errors stay in the list, so the return value tells whether this call
// worked.
bool saveMarkup(CStringArray& errors, const LanguageTexts& texts, const CString& docType, CRuleSet* set, const CString& path,
                const std::function<bool(CRuleSet&, CXMLElement*)>& save) {
    if (!set) {
        errors.Add(texts.nullSet);
        return false;
    }
    if (path.IsEmpty()) {
        errors.Add(texts.nullSaveFile);
        return false;
    }
    // The pointer holds the root until the tree is complete, so a failed `save` frees it before
    // any file is touched. After that, release() hands it to the document.
    auto root = std::make_unique<CXMLElement>();
    if (!save(*set, root.get())) return false;
    CXMLFile file;
    file.setDocument(new CXMLDocument(root.release()));
    file.setName(path);
    file.SetDocType(docType);
    if (!file.Save()) {
        errors.Add(texts.notWritten);
        return false;
    }
    return true;
}

// Gives null for an empty path, a failed parse or a foreign root, each with its own text.
// Otherwise the result of `load` is passed on unchanged, and that may be null too.
CRuleSet* loadMarkup(CStringArray& errors, const LanguageTexts& texts, const CString& docType, const CString& path,
                     const std::function<CRuleSet*(CXMLElement*)>& load) {
    if (path.IsEmpty()) {
        errors.Add(texts.nullLoadFile);
        return nullptr;
    }
    CXMLFile file;
    file.setName(path);
    file.SetDocType(docType);
    // The document is asked for its element only after Load has succeeded. A file that loads
    // without a root element counts as a parsing failure.
    if (!file.Load() || !file.getDocument()->getElement()) {
        errors.Add(texts.parsing);
        return nullptr;
    }
    CXMLElement* root = file.getDocument()->getElement();
    // The comparison respects case, so a root named "CLP" is refused for Tovex.
    if (root->getName() != texts.root) {
        errors.Add(texts.foreignRoot);
        return nullptr;
    }
    return load(root);
}

}  // namespace

CRuleLanguage::CRuleLanguage() = default;

CRuleLanguage::~CRuleLanguage() = default;

// ---- Tovex -----------------------------------------------------------------------------------------

CTovexLanguage* CTovexLanguage::pInstance = nullptr;

CTovexLanguage::CTovexLanguage() {
    // Each word stands at the index that is its operator's number in COperatorsHelper, though the
    // spelling differs: index 3 is "equals" here and "eq" there, index 8 "greaterThanOrEquals" and
    // "gte". Reordering would break that match.
    for (const char* word : {"plus", "minus", "not", "equals", "notEquals", "lessThan", "equalsOrLessThan", "greaterThan",
                             "greaterThanOrEquals", "add", "subtract", "multiply", "divide", "remainder", "and", "or"}) {
        operatorWords_.Add(word);
    }
    // Saver and loader get the same error list and words, so the messages of both directions
    // collect in one place.
    saver_ = std::make_unique<CTovexSaver>(errors_, operatorWords_);
    loader_ = std::make_unique<CTovexLoader>(errors_, operatorWords_);
}

CTovexLanguage::~CTovexLanguage() = default;

CTovexLanguage* CTovexLanguage::GetInstance() {
    if (!pInstance) pInstance = new CTovexLanguage;
    return pInstance;
}

// The error list and document type go with the object; the next GetInstance starts with new ones.
void CTovexLanguage::DeleteInstance() {
    delete pInstance;
    pInstance = nullptr;
}

CRuleSet* CTovexLanguage::Load(const CString& path) {
    return loadMarkup(errors_, kTovexTexts, docType_, path, [this](CXMLElement* root) { return loader_->Load(root); });
}

bool CTovexLanguage::Save(CRuleSet* set, const CString& path) {
    return saveMarkup(errors_, kTovexTexts, docType_, set, path,
                      [this](CRuleSet& s, CXMLElement* root) { return saver_->Save(s, root); });
}

bool CTovexLanguage::Verify(CRuleSet*) { return true; }

void CTovexLanguage::SetDocType(CString text) { docType_ = "<!DOCTYPE clp SYSTEM \"" + text; }

// ---- SRML ------------------------------------------------------------------------------------------

CSRMLLanguage* CSRMLLanguage::pInstance = nullptr;

CSRMLLanguage::CSRMLLanguage() {
    for (const char* word : {"plus", "minus", "not", "eq", "neq", "lt", "lte", "gt", "gte", "add", "subtract", "multiply",
                             "divide", "remainder", "and", "or"}) {
        operatorWords_.Add(word);
    }
    // "unknown" takes index 0, the number of an expression without a type. That moves "string" to
    // 1 and "null" to 10, so each index equals the CTypesHelper number without an offset.
    for (const char* word : {"unknown", "string", "boolean", "byte", "short", "char", "long", "int", "float", "double", "null"}) {
        typeWords_.Add(word);
    }
    saver_ = std::make_unique<CSRMLSaver>(errors_, operatorWords_, typeWords_);
    loader_ = std::make_unique<CSRMLLoader>(errors_, operatorWords_, typeWords_);
}

CSRMLLanguage::~CSRMLLanguage() = default;

CSRMLLanguage* CSRMLLanguage::GetInstance() {
    if (!pInstance) pInstance = new CSRMLLanguage;
    return pInstance;
}

void CSRMLLanguage::DeleteInstance() {
    delete pInstance;
    pInstance = nullptr;
}

CRuleSet* CSRMLLanguage::Load(const CString& path) {
    return loadMarkup(errors_, kSrmlTexts, docType_, path, [this](CXMLElement* root) { return loader_->Load(root); });
}

bool CSRMLLanguage::Save(CRuleSet* set, const CString& path) {
    return saveMarkup(errors_, kSrmlTexts, docType_, set, path,
                      [this](CRuleSet& s, CXMLElement* root) { return saver_->Save(s, root); });
}

bool CSRMLLanguage::Verify(CRuleSet*) { return true; }

void CSRMLLanguage::SetDocType(CString text) { docType_ = "<!DOCTYPE ruleset SYSTEM \"" + text; }
