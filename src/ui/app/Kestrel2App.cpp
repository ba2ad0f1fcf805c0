/*
 * Starts the program and owns what it opens. InitInstance sets up names, icon, recent files,
 * settings and the main frame, then opens what the command line names. Documents live in
 * m_documents as owning pointers, while their child frames are tracked as raw pointers in m_frames
 * and matched to a document by FramesOf, in creation order. Closing runs through CloseDocument or
 * CloseAllDocuments: they ask through SaveModified and close the frames, and OnFrameClosed reaches
 * DestroyDocument once a document's last frame goes. m_bCloseWithoutQuestion keeps the question
 * from being asked twice while such a batch runs.
 */
#include "ui/app/Kestrel2App.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPageSetupDialog>
#include <QPrinter>
#include <algorithm>
#include <utility>

#include "core/model/Database.h"
#include "ui/app/AboutDlg.h"
#include "ui/app/ChildFrame.h"
#include "ui/app/MainFrame.h"
#include "ui/app/ShellRegistration.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/FileDialogs.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/PendingEdits.h"
#include "ui/platform/Settings.h"

// Resources live in the static UI library; pull them in explicitly so the
// linker keeps them.
static void InitKestrelResources() {
    Q_INIT_RESOURCE(kestrel);
}

namespace kestrel::ui {

namespace {

// The object that Instance returns. The constructor sets it, and the destructor clears it only
// while it still points at that object, so destroying an earlier instance does not clear a later
// one.
CKestrel2App* g_pApp = nullptr;

// Gives one spelling per file so that OpenDocumentFile can tell when a file is already open.
// canonicalFilePath resolves links and dot segments but is empty for a file that does not exist;
// the absolute path is used then, so a missing relative "x.dbc" still becomes the current folder
// joined with x.dbc.
QString NormalisedPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

CKestrel2App::CKestrel2App(CAppOptions options) : m_options(std::move(options)) {
    InitKestrelResources();
    g_pApp = this;
}

// ExitInstance returns at once when the main frame is already gone, so running it here after an
// explicit call does nothing more.
CKestrel2App::~CKestrel2App() {
    ExitInstance();
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

CKestrel2App* CKestrel2App::Instance() {
    return g_pApp;
}

CMainFrame* CKestrel2App::MainFrameOf() {
    return g_pApp != nullptr ? g_pApp->MainFrame() : nullptr;
}

bool CKestrel2App::InitInstance(const QStringList& arguments) {
    // These names are set before ReadRecentFiles and OpenSettings run below.
    QApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrel"));
    QIcon appIcon;
    // One image per size, from :/icons/kestrel-16.png up to kestrel-256.png; the icon picks the
    // closest size wherever it is drawn.
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        appIcon.addFile(QStringLiteral(":/icons/kestrel-%1.png").arg(size));
    }
    QApplication::setWindowIcon(appIcon);

    // Read before the main frame is built, because its menus show this list as soon as they are
    // created.
    m_recentFiles = ReadRecentFiles();
    // The support address of the reader's messages is a setting; keep the
    // default in the store so that it can be found and changed.
    {
        auto settings = OpenSettings();
        if (!settings->contains(QString::fromLatin1(kKeySupportEmail))) {
            settings->setValue(QString::fromLatin1(kKeySupportEmail),
                               QString::fromLatin1(kestrel::kDefaultSupportEmail));
        }
    }

    m_pMainFrame = std::make_unique<CMainFrame>(this);
    // On failure the frame is dropped, so a later ExitInstance finds no frame and does nothing.
    if (!m_pMainFrame->LoadFrame()) {
        m_pMainFrame.reset();
        return false;
    }

    if (m_options.m_bRegisterShell) {
        // An empty m_strExecutable falls back to the path of the running program.
        const QString executable = m_options.m_strExecutable.isEmpty()
                                       ? QCoreApplication::applicationFilePath()
                                       : m_options.m_strExecutable;
        RegisterShellFileTypes(UserDataHome(), executable, m_options.m_bRunShellUpdaters);
    }

    // The frame is shown, and its dock layout restored, before any document opens from the command
    // line.
    m_pMainFrame->ShowInitially();
    ProcessShellCommand(arguments);
    return true;
}

void CKestrel2App::ExitInstance() {
    if (!m_pMainFrame) {
        return;
    }
    // The layout is saved first, while the frame is still shown; SaveFrameState keeps nothing for
    // a frame that was never shown.
    m_pMainFrame->SaveFrameState();
    // The program ends here; questions were asked when the main window closed.
    m_bCloseWithoutQuestion = true;
    // Documents() returns a copy, so the loop is not disturbed when DestroyDocument removes
    // documents during it.
    for (CKestrel2Doc* doc : Documents()) {
        CloseDocument(doc);
    }
    // Runs pending deferred deletions now, so objects handed to deleteLater go while the documents
    // and the main frame still exist. The lists are cleared afterwards, documents before the
    // frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_frames.clear();
    m_documents.clear();
    m_closingDocuments.clear();
    m_pMainFrame.reset();
}

// Switches are skipped until a "--", after which every argument is a path; a lone "-" is taken as
// a path. For example, "--tolerant a.dbc -- -b.dbc" opens a.dbc and -b.dbc, and no path at all
// gives one new document.
void CKestrel2App::ProcessShellCommand(const QStringList& arguments) {
    QStringList paths;
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            continue;  // a switch; none of them changes what is opened
        } else {
            paths.append(argument);
        }
    }
    if (paths.isEmpty()) {
        OnFileNew();
        return;
    }
    for (const QString& path : paths) {
        OpenDocumentFile(path);
    }
}

// Titles count up as Kestrel1, Kestrel2 and so on. The counter moves only once OnNewDocument has
// succeeded; a failed document is destroyed with its owning pointer.
CKestrel2Doc* CKestrel2App::OnFileNew() {
    auto doc = std::make_unique<CKestrel2Doc>();
    if (!doc->OnNewDocument()) {
        return nullptr;
    }
    doc->SetTitle(QStringLiteral("Kestrel%1").arg(++m_nUntitledCount));
    CKestrel2Doc* raw = doc.get();
    m_documents.push_back(std::move(doc));
    CreateFrameFor(raw);
    emit DocumentsChanged();
    return raw;
}

void CKestrel2App::OnFileOpen() {
    CFileDialogRequest request;
    request.m_strTitle = QStringLiteral("Open");
    request.m_strFilter = DocumentOpenFilters();
    // The dialog starts in the folder of the most recent file, when there is one.
    if (!m_recentFiles.isEmpty()) {
        request.m_strInitial = QFileInfo(m_recentFiles.constFirst()).absolutePath();
    }
    const QString path = PromptFileName(m_pMainFrame.get(), request);
    if (!path.isEmpty()) {
        OpenDocumentFile(path);
    }
}

CKestrel2Doc* CKestrel2App::OpenDocumentFile(const QString& path) {
    const QString normalised = NormalisedPath(path);
    // Only documents that have a path take part. A match brings its first window forward and is
    // returned as it is, without touching the recent-file list.
    for (const auto& doc : m_documents) {
        if (!doc->PathName().isEmpty() && NormalisedPath(doc->PathName()) == normalised) {
            const std::vector<CChildFrame*> frames = FramesOf(doc.get());
            if (!frames.empty() && m_pMainFrame) {
                m_pMainFrame->ActivateChildFrame(frames.front());
            }
            return doc.get();
        }
    }
    auto doc = std::make_unique<CKestrel2Doc>();
    doc->SetOpenTolerant(m_options.m_bOpenTolerant);
    if (m_pMainFrame) {
        CMainFrame* frame = m_pMainFrame.get();
        CKestrel2Doc* loading = doc.get();
        // Connected before OnOpenDocument, so a Loaded signal sent while the file is read still
        // reaches the main frame.
        connect(loading, &CKestrel2Doc::Loaded, frame,
                [frame, loading] { frame->OnDocumentLoaded(loading); });
    }
    // A failed open destroys the new document and leaves the recent-file list alone;
    // OpenRecentFile drops the entry itself.
    if (!doc->OnOpenDocument(normalised)) {
        return nullptr;
    }
    CKestrel2Doc* raw = doc.get();
    m_documents.push_back(std::move(doc));
    CreateFrameFor(raw);
    AddToRecentFileList(raw->PathName());
    emit DocumentsChanged();
    return raw;
}

void CKestrel2App::OpenRecentFile(int index) {
    if (index < 0 || index >= m_recentFiles.size()) {
        return;
    }
    // Copied, because a successful open moves the entry to the front of m_recentFiles. A failed
    // open removes the stale path from the list.
    const QString path = m_recentFiles.at(index);
    if (OpenDocumentFile(path) == nullptr) {
        RemoveFromRecentFileList(path);
    }
}

// A snapshot of raw pointers, so callers may close and destroy documents while walking it.
std::vector<CKestrel2Doc*> CKestrel2App::Documents() const {
    std::vector<CKestrel2Doc*> docs;
    docs.reserve(m_documents.size());
    for (const auto& doc : m_documents) {
        docs.push_back(doc.get());
    }
    return docs;
}

std::vector<CChildFrame*> CKestrel2App::FramesOf(const CKestrel2Doc* doc) const {
    std::vector<CChildFrame*> frames;
    for (CChildFrame* frame : m_frames) {
        if (frame->GetActiveDocument() == doc) {
            frames.push_back(frame);
        }
    }
    return frames;
}

CChildFrame* CKestrel2App::CreateNewFrame(CKestrel2Doc* doc) {
    if (doc == nullptr) {
        return nullptr;
    }
    return CreateFrameFor(doc);
}

// Requires the main frame. The signal connections are made only with a document's first frame, so
// each signal updates titles once however many windows show the document; DestroyDocument drops
// them with the document.
CChildFrame* CKestrel2App::CreateFrameFor(CKestrel2Doc* doc) {
    auto* frame = new CChildFrame(doc);
    m_frames.push_back(frame);
    if (FramesOf(doc).size() == 1) {
        connect(doc, &CKestrel2Doc::TitleChanged, this, [this, doc] {
            UpdateFrameTitles(doc);
            if (m_pMainFrame) {
                m_pMainFrame->UpdateTitle();
            }
        });
        connect(doc, &CKestrel2Doc::ModifiedChanged, this, [this, doc] {
            UpdateFrameTitles(doc);
            if (m_pMainFrame) {
                m_pMainFrame->UpdateTitle();
            }
        });
        connect(doc->UndoStack(), &QUndoStack::indexChanged, this, [this] {
            if (m_pMainFrame) {
                m_pMainFrame->UpdateCommandStates();
            }
        });
    }
    UpdateFrameTitles(doc);
    m_pMainFrame->AddChildFrame(frame);
    return frame;
}

// With the title Kestrel1, a single window is titled "Kestrel1[*]", and two windows are
// "Kestrel1:1[*]" and "Kestrel1:2[*]". The numbers follow creation order and are given anew when a
// window closes.
void CKestrel2App::UpdateFrameTitles(const CKestrel2Doc* doc) {
    const std::vector<CChildFrame*> frames = FramesOf(doc);
    for (size_t i = 0; i < frames.size(); ++i) {
        // "[*]" shows the modified state the usual way.
        frames[i]->setWindowTitle(frames.size() == 1
                                      ? doc->Title() + QStringLiteral("[*]")
                                      : QStringLiteral("%1:%2[*]").arg(doc->Title()).arg(i + 1));
        frames[i]->setWindowModified(doc->IsModified());
    }
}

// Asks only when no batch close is running. std::exchange keeps the earlier flag, so a call from
// CloseAllDocuments or ExitInstance leaves it as it was; while it is set, the frames close without
// asking again. FramesOf returns a copy, so frames removed as they close do not upset the loop.
bool CKestrel2App::CloseDocument(CKestrel2Doc* doc) {
    if (!m_bCloseWithoutQuestion && !SaveModified(doc)) {
        return false;
    }
    const bool previous = std::exchange(m_bCloseWithoutQuestion, true);
    for (CChildFrame* frame : FramesOf(doc)) {
        frame->close();
    }
    m_bCloseWithoutQuestion = previous;
    return true;
}

bool CKestrel2App::SaveDocument(CKestrel2Doc* doc, bool saveAs) {
    StorePendingEdits();  // what is being typed goes into the file too
    if (doc == nullptr) {
        return false;
    }
    QString target = doc->PathName();
    // A name is asked for when the document has none or Save As was chosen; Cancel in the dialog
    // returns false with nothing written.
    if (target.isEmpty() || saveAs) {
        CFileDialogRequest request;
        request.m_bSave = true;
        request.m_strTitle = QStringLiteral("Save As");
        QString proposed = doc->PathName();
        // An untitled document proposes its title plus the document extension, unless the title
        // already ends with it.
        if (proposed.isEmpty()) {
            proposed = doc->Title();
            if (!proposed.endsWith(DocumentExtension(), Qt::CaseInsensitive)) {
                proposed += DocumentExtension();
            }
        }
        request.m_strInitial = proposed;
        request.m_strFilter = DocumentOpenFilters();
        // The extension without its first character.
        request.m_strDefaultSuffix = DocumentExtension().mid(1);
        target = PromptFileName(QApplication::activeWindow(), request);
        if (target.isEmpty()) {
            return false;
        }
    }
    if (!doc->OnSaveDocument(target)) {
        // Only the nothing-to-save result is reported, in the status bar; any other failure just
        // returns false here.
        if (doc->LastSaveResult() == kestrel::ESaveResult::kNothingToSave && m_pMainFrame) {
            m_pMainFrame->SetMessageText(doc->LastSaveError());
        }
        return false;
    }
    // The name and the recent list change only after the file was written.
    doc->SetPathName(target);
    AddToRecentFileList(doc->PathName());
    return true;
}

bool CKestrel2App::SaveModified(CKestrel2Doc* doc) {
    StorePendingEdits();  // text still being typed counts as a change
    if (doc == nullptr || !doc->IsModified()) {
        return true;
    }
    // A saved document is named by its full path in native separators, an untitled one by its
    // title.
    const QString name =
        doc->PathName().isEmpty() ? doc->Title() : QDir::toNativeSeparators(doc->PathName());
    const EBoxResult answer =
        ShowMessageBox(m_pMainFrame.get(), QStringLiteral("Save changes to %1?").arg(name), {},
                       EBoxIcon::kQuestion, EBoxButtons::kSaveDiscardCancel);
    // kSave and kYes both save and return the save's result, so a failed or cancelled save keeps
    // the document open. A value outside the switch falls through to the final false.
    switch (answer) {
        case EBoxResult::kSave:
        case EBoxResult::kYes:
            return SaveDocument(doc, false);
        case EBoxResult::kDiscard:
        case EBoxResult::kNo:
        case EBoxResult::kOk:  // a box that could only be acknowledged
            return true;
        case EBoxResult::kCancel:
        case EBoxResult::kOpenAnyway:  // not offered here
            return false;
    }
    return false;
}

// Works in two passes. The first asks each modified document in turn and stops at the first one
// kept, before anything is closed; documents saved earlier in that pass stay saved. The second
// pass closes all of them with the flag set, so none asks again. When the flag is already set, as
// in ExitInstance, no question is asked at all.
bool CKestrel2App::CloseAllDocuments() {
    for (CKestrel2Doc* doc : Documents()) {
        if (!m_bCloseWithoutQuestion && !SaveModified(doc)) {
            return false;
        }
    }
    const bool previous = std::exchange(m_bCloseWithoutQuestion, true);
    for (CKestrel2Doc* doc : Documents()) {
        CloseDocument(doc);
    }
    m_bCloseWithoutQuestion = previous;
    return true;
}

void CKestrel2App::OnFrameClosed(CChildFrame* frame) {
    // A frame not in the list, such as one already reported, is ignored.
    const auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it == m_frames.end()) {
        return;
    }
    m_frames.erase(it);
    CKestrel2Doc* doc = frame->GetActiveDocument();
    // A document's last frame takes the document with it. Otherwise the remaining windows are
    // renumbered, so closing one of two leaves a title without ":n".
    if (FramesOf(doc).empty()) {
        DestroyDocument(doc, frame);
    } else {
        UpdateFrameTitles(doc);
    }
    if (m_pMainFrame) {
        m_pMainFrame->OnChildFrameClosed(frame);
    }
}

void CKestrel2App::DestroyDocument(CKestrel2Doc* doc, CChildFrame* lastFrame) {
    if (m_pMainFrame) {
        // The main frame first takes the undo stack out of its group and unbinds the panes still
        // showing the document.
        m_pMainFrame->ReleaseDocument(doc);
    }
    const auto it = std::find_if(m_documents.begin(), m_documents.end(),
                                 [doc](const auto& owned) { return owned.get() == doc; });
    if (it == m_documents.end()) {
        return;
    }
    // The closing window is deleted after this call returns; the document and
    // its database go with it, so no widget of that window outlives them.
    m_closingDocuments.push_back(std::move(*it));
    m_documents.erase(it);
    // Drops the title and modified-state connections made in CreateFrameFor.
    doc->disconnect(this);
    // The document is deleted only when its last frame is destroyed, found again by its pointer in
    // m_closingDocuments.
    connect(lastFrame, &QObject::destroyed, this, [this, doc] {
        std::erase_if(m_closingDocuments, [doc](const auto& owned) { return owned.get() == doc; });
    });
    emit DocumentsChanged();
}

// With [b, a], adding a gives [a, b]. A new path goes to the front, and the oldest falls off once
// more than kRecentFileCount are listed. The list is then written to the settings, and
// RecentFilesChanged tells the menus.
void CKestrel2App::AddToRecentFileList(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(absolute);
    m_recentFiles.prepend(absolute);
    while (m_recentFiles.size() > kRecentFileCount) {
        m_recentFiles.removeLast();
    }
    WriteRecentFiles(m_recentFiles);
    emit RecentFilesChanged();
}

void CKestrel2App::RemoveFromRecentFileList(const QString& path) {
    // Compared by exact string, as stored; the settings are written only when something was
    // removed.
    if (m_recentFiles.removeAll(path) > 0) {
        WriteRecentFiles(m_recentFiles);
        emit RecentFilesChanged();
    }
}

void CKestrel2App::OnAppAbout() {
    CAboutDlg dialog(m_pMainFrame.get());
    dialog.exec();
}

// Created on first use and kept for the program's life, so the page settings chosen in Print Setup
// carry over to printing.
QPrinter* CKestrel2App::Printer() {
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return m_pPrinter.get();
}

void CKestrel2App::OnFilePrintSetup() {
    QPageSetupDialog dialog(Printer(), m_pMainFrame.get());
    dialog.exec();
}

}  // namespace kestrel::ui
