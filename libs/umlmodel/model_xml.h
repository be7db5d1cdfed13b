// What every writer of the model XML shares: the document of the export that is running, and the
// helpers that make elements and attributes in it in the value forms of the format. Every failure
// is thrown as a _com_error with its HRESULT: E_POINTER outside an export or for a null parent,
// E_FAIL when the DOM refuses an element or an attribute.
#pragma once

#include "libs/umlmodel/model_element.h"

#include "platform/xmldom/xmldom.h"

#include <vector>

namespace umlmodel_xml {

// The document every element is made in until EndExport; a null one fails the first use.
void BeginExport(const IXMLDOMDocument& document);
void EndExport();
IXMLDOMDocument& Document();

[[noreturn]] void Fail(HRESULT hr);

// A new element appended to `parent`.
IXMLDOMElement AppendElement(IXMLDOMElement& parent, const char* name);
// A section container or a reference list ("Classes", "ClassRefs"): an element without attributes.
inline IXMLDOMElement AppendContainer(IXMLDOMElement& parent, const char* name) { return AppendElement(parent, name); }

void SetText(IXMLDOMElement& element, const char* name, const CString& value);
// "%i"
void SetNumber(IXMLDOMElement& element, const char* name, int value);
// A signed 8-bit value widened to int ("%i": a stored 255 reads "-1").
void SetSmall(IXMLDOMElement& element, const char* name, char value);
// An unsigned 16-bit value ("%d").
void SetShort(IXMLDOMElement& element, const char* name, unsigned short value);
// "True" or "False".
void SetFlag(IXMLDOMElement& element, const char* name, bool value);
// The referenced element's OID, "0" for none.
void SetReference(IXMLDOMElement& element, const char* name, const CMModelElement* referenced);

// A reference list: the container, then one `item` element with "ID" per entry.
template <class T>
void AppendReferences(IXMLDOMElement& parent, const char* container, const char* item, const std::vector<T*>& list) {
    IXMLDOMElement refs = AppendContainer(parent, container);
    for (const T* element : list) {
        IXMLDOMElement ref = AppendElement(refs, item);
        SetNumber(ref, "ID", element->getOID());
    }
}

}  // namespace umlmodel_xml
