// The form as a document: its child frame (frame object, object bar with three tabs, run-mode and
// script-window items) and its view (the view section of the form file with the code page at its
// end, checked against the system's).
//
// A document is writable from its creation or opening until a code page other than the system's
// is found in its file; a form that is not writable is never written (Save and Save As are off and
// a save is refused). Opening a form never writes it.
#pragma once

#include "programs/formdesigner/xpro_view.h"

#include "platform/formkit/form_frame.h"

class CPanelcraftDoc : public CHyperDoc {
    DECLARE_DYNCREATE(CPanelcraftDoc)
public:
    CPanelcraftDoc();
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override;
    BOOL OnSaveDocument(const char* path) override;
    void OnCloseDocument() override;
    void Serialize(CArchive& ar) override;
    BOOL IsModified() override { return CHyperDoc::IsModified(); }
    BOOL m_writable = TRUE;
};

class CXObjectBar : public CTabsObjectBar {
    DECLARE_DYNAMIC(CXObjectBar)
};

class CPanelcraftFrame : public CHyperFrame {
    DECLARE_DYNCREATE(CPanelcraftFrame)
public:
    CPanelcraftFrame();
    CHyperFrameOb* CreateFrameObject() override;
    CTabsObjectBar* CreateFormObjectBar() override;
    ObjectBarTab GetObjectBarTab(int tab) override;
    void Serialize(CArchive& ar) override;
};

class CPanelcraftView : public CXProView {
    DECLARE_DYNCREATE(CPanelcraftView)
public:
    CPanelcraftView();
    void Serialize(CArchive& ar) override;
    // The code page recorded for the form (0 until one is read or written).
    int m_codePage = 0;
};
