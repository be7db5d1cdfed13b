// The run of a Plim export: set-up of the model server, the three phases, commit, save, the user's
// box, the log footer and the teardown. Problems inside the phases are counted and logged by their
// exporters; a step that fails here stops as its handler says, and nothing escapes the run.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/umlmodel/umlmodel.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/bridge_progress.h"

#include <algorithm>
#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <functional>

namespace {

constexpr char kServerProgId[] = "ModelServer.QvsServer";
// The same text loads the definition and then looks it up in InitializeServer, so both calls have
// to go on using this one constant.
constexpr char kDefinition[] = "UML 7.0";
// The long date and time ("Tuesday, March 14, 1995 12:41:29").
constexpr char kLongDateTime[] = "%A, %B %d, %Y %H:%M:%S";
constexpr int kRuleLength = 95;

HWND g_hOwnerWnd = 0;
CProgress* g_pProgress = nullptr;
PlimPhaseProbe g_phaseProbe = nullptr;

namespace server_dispid {
// A dispatch number has meaning only for the object it is called on: 4 is NewTransaction on the
// application, End on the transaction and Root on the model. That is why each object has its own
// namespace here.
constexpr DISPID Name = 0;
constexpr DISPID Application = 1;
constexpr DISPID LoadDefinition = 2;
constexpr DISPID Definition = 3;
constexpr DISPID VersionHolder = 12;
constexpr DISPID VersionText = 11;
}  // namespace server_dispid

namespace app_dispid {
constexpr DISPID NewTransaction = 4;
constexpr DISPID ShutDown = 5;
constexpr DISPID NewModel = 23;
}  // namespace app_dispid

namespace transaction_dispid {
constexpr DISPID End = 4;
constexpr DISPID NewInterval = 6;
constexpr DISPID Close = 7;
constexpr DISPID Open = 10;
constexpr DISPID Mark = 13;
constexpr DISPID Commit = 15;
}  // namespace transaction_dispid

namespace model_dispid {
constexpr DISPID Root = 4;
constexpr DISPID CanSave = 8;
constexpr DISPID Save = 11;
constexpr DISPID Close = 12;
constexpr DISPID OwnerModel = 3;
constexpr DISPID PackageElements = 86;
constexpr DISPID Prepare = 118;
constexpr DISPID Profiles = 105;
constexpr DISPID ProfileElements = 18;
constexpr DISPID StyleName = 35;
}  // namespace model_dispid

constexpr int kSaveFlags = 130;

HWND OwnerOfProgress() { return g_hOwnerWnd; }

// This runs during static initialization, before an owner window can have been set. The settings
// therefore take the function OwnerOfProgress rather than the handle's value at that moment.
const bool kPlimProgressSet = [] {
    BridgeProgressSettings() = ProgressSettings{12002, 12001, false, &OwnerOfProgress};
    return true;
}();

// The day and month names follow the C locale. In English the longest form, such as "Wednesday,
// September 30, 1998 12:41:29", takes 38 characters, well within the buffer.
CString NowText() {
    const std::time_t now = std::time(nullptr);
    char text[96] = "";
    std::strftime(text, sizeof text, kLongDateTime, std::localtime(&now));
    return CString(text);
}

void Box(const CString& text, UINT icon) {
    MessageBoxA(g_hOwnerWnd, static_cast<const char*>(text), plim_text::Caption, MB_OK | icon);
}

// Trimming turns a reason made of blanks into an empty one, which is what InitializeServer and
// ReportException test for before they show or log it.
CString ErrorText(const COleDispatchException& e) {
    CString text = ToolErrorText(e);
    text.Trim();
    return text;
}

// May be called repeatedly: SaveAndReport closes the window before its box, and the destructor
// calls this again for runs that ended earlier. The null pointer makes the later call do nothing.
void CloseExportProgress() {
    if (!g_pProgress) return;
    CloseProgress();
    g_pProgress = nullptr;
}

void OpenExportProgress() {
    g_pProgress = OpenProgress();
    if (!g_pProgress) return;
    const HWND window = g_pProgress->m_hWnd;
    SetWindowTextA(window, "Exporting to Sorbeck Plim");
    BringWindowToTop(window);
    RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Centres the window on the primary screen: 400 by 200 pixels on a 1024 by 768 screen goes to
    // (312, 284). SWP_NOSIZE makes the call ignore the two zero sizes.
    SetWindowPos(window, 0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

HWND PlimOwnerWindow() { return g_hOwnerWnd; }

void SetPlimOwnerWindow(HWND owner) { g_hOwnerWnd = owner; }

void SetPlimPhaseProbeForTests(PlimPhaseProbe probe) { g_phaseProbe = probe; }

CPlimExport::CPlimExport(CMModel* model, CString fileName, CItemViewList* itemViews, PlimStepsOnly)
    : m_strFile(fileName), m_pStyles(std::make_unique<CPlimViewStyles>()), m_pItemViews(itemViews), m_pModel(model) {}

// The delegated constructor has finished before this body starts, so the members are complete
// while the export runs. With a missing argument the object stays idle, with both counts at zero.
CPlimExport::CPlimExport(CMModel* model, CString fileName, CItemViewList* itemViews)
    : CPlimExport(model, fileName, itemViews, PlimStepsOnly{}) {
    if (!model || !itemViews || fileName.IsEmpty()) return;
    try {
        Run();
    } catch (...) {
        // Whatever a step outside the run's handlers raised: counted, and the run ends normally.
        try {
            Error("Error : Unknown exception - Export aborted.\n");
        } catch (...) {
        }
    }
}

void CPlimExport::Run() {
    // Taken before anything else, because the footer prints it as the start of the export.
    m_startTime = NowText();
    Guarded("Export aborted", true, [this] {
        OpenExportProgress();
        // The set-up has already shown its box and returned 1 without raising, so the step ends
        // here normally and neither the export nor the save is tried.
        if (InitializeServer() != 0) return;
        ExportModel(m_pModel);
        SaveAndReport();
    });
    // Stands outside the guarded step, so a run that was aborted still gets its footer. The server
    // is released only in the destructor, so its name can still be read here.
    Footer();
}

// Guards nest: Run holds one around the whole work and ExportModel one around each phase. What an
// inner guard handles is counted there and does not reach the outer one, so one failure gives one
// error line.
bool CPlimExport::Guarded(const char* what, bool catchAll, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const COleDispatchException& e) {
        ReportException(e);
    } catch (const PlimAbort& abort) {
        Error("Error : %s - %s.\n", static_cast<const char*>(abort.text), what);
    } catch (...) {
        // Hands the same exception on to the next guard outward, uncounted, so that only the guard
        // that finally stops it adds to the errors.
        if (!catchAll) throw;
        Error("Error : Unknown exception - %s.\n", what);
    }
    return false;
}

void CPlimExport::Footer() {
    if (m_nErrors == 0 && m_nWarnings == 0) return;
    const CString finish = NowText();
    CString server;
    try {
        server = GetToolText(m_server, server_dispid::Name);
    } catch (const COleDispatchException&) {
        // The footer still closes the log; the server's name stays empty.
    }
    server.Trim();
    const CString rule('=', kRuleLength);
    m_log.Printf("\n\n%s\n", static_cast<const char*>(rule));
    m_log.Printf("\tExport to Plim using      : \t %s\n", static_cast<const char*>(server));
    m_log.Printf("\tExport to Plim started at : \t %s\n", static_cast<const char*>(m_startTime));
    m_log.Printf("\tExport to Plim finished at: \t %s\n", static_cast<const char*>(finish));
    m_log.Printf("\n\t%d\terror(s) found.\n", m_nErrors);
    m_log.Printf("\t%d\twarning(s) found.\n", m_nWarnings);
    m_log.Printf("%s\n", static_cast<const char*>(rule));
}

// Returns 0 when the export can go on and 1 when it must stop; the failures handled here show a
// box and are not counted as errors. The folder comes last, so a server that cannot be used does
// not leave an empty folder behind.
int CPlimExport::InitializeServer() {
    SetProgressText("Initializing Sorbeck Plim");
    if (!m_server.CreateDispatch(kServerProgId)) {
        Box(plim_text::LoadFailed, MB_ICONSTOP);
        return 1;
    }
    try {
        m_application = CallTool(m_server, server_dispid::Application);
        CallTool(m_server, server_dispid::LoadDefinition, kDefinition);
        m_umlDefinition = CallTool(m_server, server_dispid::Definition, kDefinition);
        IDispatch* transaction = nullptr;
        m_application.InvokeHelper(app_dispid::NewTransaction, DISPATCH_METHOD, VT_DISPATCH, &transaction,
                                   VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4, "CreateModelElements",
                                   "Creates a new model and adds elements", "", 0);
        // AttachDispatch takes over the reference that the call returned, so the raw pointer must
        // not be released separately.
        m_transaction.AttachDispatch(transaction);
        m_plimModel = CallTool(m_application, app_dispid::NewModel, m_umlDefinition);
        m_transaction.InvokeHelper(transaction_dispid::NewInterval, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                   VTS_BSTR VTS_BSTR VTS_I4, "NewUndoInterval", "Main export processing", 1);
        m_transaction.InvokeHelper(transaction_dispid::Mark, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR VTS_I4,
                                   2, "", 2);
        ToolObject root = GetToolObject(m_plimModel, model_dispid::Root);
        m_rootPackage = PlimFace(root, "UMLPackage");
        m_umlModel = PlimTypedFace(m_rootPackage, "UMLModel");
        PutToolText(m_rootPackage, plim_dispid::TypedName, "Untitled");
        // Thrown rather than returned, so that the handler below shows it as the reason in the
        // same box as the server's own refusals.
        if (CheckServerVersion() != 0) throw PlimAbort{plim_text::IncompatibleVersion};

        ToolObject owned = CallTool(m_rootPackage, model_dispid::PackageElements);
        // Positions count from 1: the logical package goes in first and the component package
        // second, in the same collection.
        ToolObject logical = PlimCreate(owned, plim_kind::Package, 1);
        m_logicalPackage = PlimFace(logical, "UMLPackage");
        PutToolText(m_logicalPackage, plim_dispid::TypedName, MakeValidName(m_pModel->getRootCategory()->getName()));
        ToolObject component = PlimCreate(owned, plim_kind::Package, 2);
        m_componentPackage = PlimFace(component, "UMLPackage");
        PutToolText(m_componentPackage, plim_dispid::TypedName, MakeValidName(m_pModel->getRootComCat()->getName()));

        // Both views of the root must lead back to the model just created. If either names another
        // model, the set-up stops before any element of the user's model is exported.
        ToolObject packageModel = GetToolObject(m_rootPackage, model_dispid::OwnerModel);
        ToolObject umlModelModel = GetToolObject(m_umlModel, model_dispid::OwnerModel);
        if (!SameToolObject(packageModel, m_plimModel) || !SameToolObject(umlModelModel, m_plimModel)) {
            throw PlimAbort{plim_text::ValidationFailure};
        }

        CallToolVoid(m_umlModel, model_dispid::Prepare);
        if (LoadDefaultProfiles() != 0) {
            // An incomplete set of profiles is no reason to stop. The default profile is let go
            // even if it was the one found, so DefaultProfile() is then empty.
            m_defaultProfile.ReleaseDispatch();
            Warning("Warning : Some of Plim default profiles couldn't be loaded.\n");
        }
        // Unlike the profiles, the styles are required: any result but 0 ends the set-up.
        if (m_pStyles->LoadStyles(m_umlModel) != 0) throw PlimAbort{plim_text::NoStyles};
    } catch (const COleDispatchException& e) {
        CString text = plim_text::InitFailed;
        const CString reason = ErrorText(e);
        if (!reason.IsEmpty()) text += CString(plim_text::Reason) + reason;
        Box(text, MB_ICONSTOP);
        return 1;
    } catch (const PlimAbort& abort) {
        Box(CString(plim_text::InitFailed) + plim_text::Reason + abort.text, MB_ICONSTOP);
        return 1;
    }

    // The export folder: the target's folder and base name, made anew. The file dialog answers in
    // Windows form, which the file system does not read as folders.
    namespace fs = std::filesystem;
    // A target out/shop.ext gives the folder out/shop, the model file out/shop/shop.ext and the
    // log out/shop/shop.log.
    const fs::path target(MapWindowsPath(m_strFile.str()));
    const fs::path folder = target.parent_path() / target.stem();
    // create_directory also returns false when the folder already exists, so the folder of an
    // earlier export stops the run instead of being written over. It makes one level only, so the
    // parent must exist. In the comma expression permissions() runs first, and then its error code
    // decides.
    std::error_code failure;
    // Its files hold passwords: the folder is its owner's alone, whatever the creation mask.
    if (!fs::create_directory(folder, failure) || (fs::permissions(folder, fs::perms::owner_all, failure), failure)) {
        Box(CString(plim_text::FolderFailed) + CString((folder / "").string()) + "\"", MB_ICONSTOP);
        return 1;
    }
    // From here on the member holds the path inside the new folder, no longer the path the caller
    // gave; ExportModel and SaveAndReport rely on that.
    m_strFile = CString((folder / target.filename()).string());
    m_strLogFile = CString((folder / target.stem()).string() + ".log");
    m_log.SetPath(m_strLogFile);
    return 0;
}

int CPlimExport::CheckServerVersion() {
    ToolObject holder = GetToolObject(m_server, server_dispid::VersionHolder);
    CString version = GetToolText(holder, server_dispid::VersionText);
    version.Trim();
    if (version.GetLength() < 6) return 1;
    if (version.Left(6).CompareNoCase("8.0.03") == 0 || version.Left(5).CompareNoCase("8.0.3") == 0) return 0;
    return 1;
}

// Three finds make a full set: the profiles Default and Print, and the style DiagramPrint inside
// Print. If Print is missing the second loop is skipped, so a lone Default gives one hit and the
// result 1.
int CPlimExport::LoadDefaultProfiles() {
    int hits = 0;
    ToolObject profiles = CallTool(m_umlModel, model_dispid::Profiles);
    for (int i = 1; i <= PlimCount(profiles); ++i) {
        ToolObject member = PlimMember(profiles, i);
        const CString name = GetToolText(member, plim_dispid::BaseName);
        if (name.CompareNoCase("Default") == 0) {
            m_defaultProfile = PlimFace(member, "UMLProfile");
            ++hits;
        } else if (name.CompareNoCase("Print") == 0) {
            m_printProfile = PlimFace(member, "UMLProfile");
            ++hits;
        }
    }
    if (!IsNone(m_printProfile)) {
        ToolObject styles = CallTool(m_printProfile, model_dispid::ProfileElements);
        for (int i = 1; i <= PlimCount(styles); ++i) {
            ToolObject member = PlimMember(styles, i);
            ToolObject style = PlimFace(member, "UMLStyle");
            if (GetToolText(style, model_dispid::StyleName).CompareNoCase("DiagramPrint") == 0) {
                // Keeps the collection's member itself; the "UMLStyle" face is needed only to read
                // the name.
                m_diagramPrintStyle = member;
                ++hits;
            }
        }
    }
    return hits >= 3 ? 0 : 1;
}

void CPlimExport::ExportModel(CMModel* model) {
    const std::filesystem::path file(m_strFile.str());
    // The model takes the file's base name, so out/shop/shop.ext is named "shop" in place of the
    // "Untitled" from the set-up.
    PutToolText(m_umlModel, plim_dispid::TypedName, file.stem().string().c_str());
    CMCategory* root = model->getRootCategory();
    CMComCat* componentRoot = model->getRootComCat();
    // A failure in the package phase ends the model's export; the later phases stand alone.
    if (!Guarded("Export aborted", false, [&] {
            ExportPackage(m_logicalPackage, root);
            ExportComponentPackage(m_componentPackage, componentRoot);
        })) {
        // After a server error or a PlimAbort the run still goes on to SaveAndReport, so the
        // packages made so far are saved. Any other exception passes this guard, reaches the one
        // in Run and skips the save.
        return;
    }
    Guarded("Export diagram views aborted", true, [&] {
        // The probe is called inside the guard, so whatever it throws is counted and ends the
        // phase just as an exporter's failure would.
        if (g_phaseProbe) g_phaseProbe(*this, 1);
        ExportDiagrams(m_logicalPackage, root);
        ExportComponentDiagrams(m_componentPackage, componentRoot);
    });
    // Has a guard of its own, so the state models are tried even when the diagram phase failed.
    Guarded("Export state models aborted", true, [&] {
        if (g_phaseProbe) g_phaseProbe(*this, 2);
        ExportStateModels(m_logicalPackage, root);
    });
}

void CPlimExport::SaveAndReport() {
    // The transaction is committed and closed before the model is asked whether it can be saved. A
    // server error in these calls goes to the guard in Run and ends the run without a save.
    CallToolVoid(m_transaction, transaction_dispid::Commit);
    CallToolVoid(m_transaction, transaction_dispid::Close);
    if (!GetToolBool(m_plimModel, model_dispid::CanSave)) {
        CloseExportProgress();
        Error("Error : Save failed.\n");
        Box(plim_text::SaveFailed, MB_ICONSTOP);
        return;
    }
    SetProgressText("Saving Plim file ...");
    StepProgress("");
    // The save is believed only when the server says it saved and the file is there.
    BOOL saved = FALSE;
    // Remembers that ReportException has already counted the failure, so the check below does not
    // add a second error for the same save.
    bool raised = false;
    try {
        m_plimModel.InvokeHelper(model_dispid::Save, DISPATCH_METHOD, VT_BOOL, &saved, VTS_BSTR VTS_I4,
                                 static_cast<const char*>(m_strFile), kSaveFlags);
    } catch (const COleDispatchException& e) {
        ReportException(e);
        raised = true;
    }
    // Closed before any of the boxes that follow, so the progress window is gone while the user
    // reads the outcome.
    CloseExportProgress();
    std::error_code failure;
    if (raised || !saved || !std::filesystem::is_regular_file(m_strFile.str(), failure)) {
        if (!raised) Error("Error : Save failed.\n");
        Box(plim_text::SaveFailed, MB_ICONSTOP);
        return;
    }
    CString text;
    if (m_nErrors == 0) text = plim_text::Succeeded;
    else text.Format(plim_text::CompletedWithErrors, m_nErrors);
    if (!m_leftUnnamed.empty()) {
        text += plim_text::LeftUnnamed;
        // With 12 unnamed elements the box lists ten and ends with "and 2 more, named in the log";
        // with ten or fewer the last line is left out.
        const size_t shown = std::min<size_t>(m_leftUnnamed.size(), plim_text::LeftUnnamedShown);
        for (size_t i = 0; i < shown; ++i) text += "\n" + m_leftUnnamed[i];
        if (m_leftUnnamed.size() > shown) {
            CString more;
            more.Format("\nand %d more, named in the log", static_cast<int>(m_leftUnnamed.size() - shown));
            text += more;
        }
    }
    // Elements left without a name call for the exclamation icon even when the text says the
    // export succeeded. Warnings alone change neither the text nor the icon.
    Box(text, m_nErrors == 0 && m_leftUnnamed.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

// Each step is tried on its own, so that one refusal does not keep the server running.
int CPlimExport::CloseServer() {
    // Covers a run that never started, a server that could not be created, and a second call after
    // the release below.
    if (IsNone(m_server)) return 0;
    auto attempt = [](auto step) {
        try {
            step();
        } catch (const COleDispatchException&) {
        }
    };
    attempt([&] {
        // The transaction is still open when the run stopped before SaveAndReport closed it.
        // Committing here only settles it before the model is closed; it does not write the file.
        if (GetToolBool(m_transaction, transaction_dispid::Open)) {
            CallToolVoid(m_transaction, transaction_dispid::Commit);
            CallToolVoid(m_transaction, transaction_dispid::Close);
        }
    });
    attempt([&] { CallToolVoid(m_plimModel, model_dispid::Close); });
    attempt([&] { CallToolVoid(m_transaction, transaction_dispid::End); });
    attempt([&] { CallToolVoid(m_application, app_dispid::ShutDown); });
    // Released after the other calls, since letting go of the server also makes a further
    // CloseServer return at once.
    m_server.ReleaseDispatch();
    return 0;
}

CPlimExport::~CPlimExport() {
    try {
        // An exception leaving a destructor would end the program, so anything CloseServer lets
        // through stops here and the clean-up below still runs.
        CloseServer();
    } catch (...) {
    }
    m_oidMap.clear();
    m_viewMap.clear();
    m_lifelineMap.clear();
    m_pStyles.reset();
    m_defaultProfile.ReleaseDispatch();
    CloseExportProgress();
}

// Counts one error whether or not the server gave a reason. The reason is passed as an argument
// and not as the format, so a percent sign in it is printed as it stands.
int CPlimExport::ReportException(const COleDispatchException& e) {
    const CString text = ErrorText(e);
    if (text.IsEmpty()) {
        Error("Error : Unknown exception.\n");
    } else {
        Error("Error : %s\n", static_cast<const char*>(text));
    }
    return 0;
}

// The double colon must be replaced first: "A::B" becomes "A_B", whereas replacing single colons
// first would give "A__B". Trimming comes last, and the caller's string is left as it was because
// the name is passed by value.
CString CPlimExport::MakeValidName(CString name) {
    name.Replace("::", "_");
    name.Replace(":", "_");
    name.Trim();
    return name;
}

// Only counts and logs; it does not stop the caller, which has to return or throw itself. Strings
// need the cast to const char* at the call, because a CString object cannot go through a
// printf-style argument list.
void CPlimExport::Error(const char* format, ...) {
    ++m_nErrors;
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    m_log.WriteLine(text);
}

// Warnings are counted apart from errors: they bring out the log footer, but do not make the
// closing box speak of errors.
void CPlimExport::Warning(const char* format, ...) {
    ++m_nWarnings;
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    m_log.WriteLine(text);
}
