#pragma once
// CKestrel2App: start-up, the open documents and their windows, the recent-file
// list, and the application-wide commands (New, Open, Save, Print Setup,
// About), with their file dialogs and status texts.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPrinter;

namespace kestrel::ui {

class CChildFrame;
class CKestrel2Doc;
class CMainFrame;

struct CAppOptions {
    // Write the MIME package and the .desktop entry at start-up.
    bool m_bRegisterShell = true;
    // Refresh the desktop's caches when the registration changed.
    bool m_bRunShellUpdaters = true;
    // Program that the .desktop entry starts; empty: this process's executable.
    QString m_strExecutable;
    // Images for user-defined toolbar buttons.
    QString m_strUserImagesPath = QStringLiteral("UserImages.bmp");
    // Read every file of this run with the tolerant reader (kestrel --tolerant),
    // as View Always Open Anyway does, without keeping it.
    bool m_bOpenTolerant = false;
};

class CKestrel2App : public QObject {
    Q_OBJECT
  public:
    explicit CKestrel2App(CAppOptions options = {});
    ~CKestrel2App() override;

    // The application object of this run, and its main frame (either may be null).
    static CKestrel2App* Instance();
    static CMainFrame* MainFrameOf();

    // Start-up: settings, main frame, shell registration, command line (the
    // arguments after the program name), then the maximised window. Returns
    // false when the program cannot start.
    bool InitInstance(const QStringList& arguments);
    // Closes the documents and the main frame, keeping its layout.
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    const CAppOptions& Options() const { return m_options; }

    // Command line: no path gives one new document, each path opens that file.
    void ProcessShellCommand(const QStringList& arguments);

    // Documents.
    CKestrel2Doc* OnFileNew();
    void OnFileOpen();
    // Opens path, or brings its window to the front when it is open already.
    // Returns the document, or null when the file was not opened.
    CKestrel2Doc* OpenDocumentFile(const QString& path);
    void OpenRecentFile(int index);
    std::vector<CKestrel2Doc*> Documents() const;
    std::vector<CChildFrame*> FramesOf(const CKestrel2Doc* doc) const;
    // A second window on the document (Window > New Window).
    CChildFrame* CreateNewFrame(CKestrel2Doc* doc);
    // Closes every window of doc, and with the last one the document. A
    // modified document asks first (SaveModified); returns false when it stays.
    bool CloseDocument(CKestrel2Doc* doc);
    // Save (saveAs false) or Save As of doc: asks for a file name when it has
    // none yet or when saving as, saves, and on success gives doc the new name
    // and puts it on the recent-file list. Nothing to save is said in the
    // status bar. Returns true when the file was written.
    bool SaveDocument(CKestrel2Doc* doc, bool saveAs);
    // For a modified document asks "Save changes to FILE?": Save saves (a
    // failed save keeps the document), Discard goes on, Cancel stays. Returns
    // true when the document may close.
    bool SaveModified(CKestrel2Doc* doc);
    // Closing every document: each modified one asks first, then all close.
    // Returns false, with nothing closed, when one of them stays.
    bool CloseAllDocuments();
    // True while windows close whose question has been answered.
    bool ClosingWithoutQuestion() const { return m_bCloseWithoutQuestion; }
    // Told by a child frame that it closes.
    void OnFrameClosed(CChildFrame* frame);

    // Recent files, most recent first.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(const QString& path);

    void OnAppAbout();
    void OnFilePrintSetup();
    // The printer that Print Setup configures and printing uses.
    QPrinter* Printer();

    // Command number of the current look; read from the settings at start.
    int m_nLook = 210;
    int m_bHighColourIcons = 1;

  signals:
    void RecentFilesChanged();
    void DocumentsChanged();

  private:
    CChildFrame* CreateFrameFor(CKestrel2Doc* doc);
    void UpdateFrameTitles(const CKestrel2Doc* doc);
    void DestroyDocument(CKestrel2Doc* doc, CChildFrame* lastFrame);

    CAppOptions m_options;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::vector<std::unique_ptr<CKestrel2Doc>> m_documents;
    std::vector<std::unique_ptr<CKestrel2Doc>> m_closingDocuments;  // last window closing
    std::vector<CChildFrame*> m_frames;  // every open child frame, in creation order
    QStringList m_recentFiles;
    int m_nUntitledCount = 0;
    bool m_bCloseWithoutQuestion = false;
    std::unique_ptr<QPrinter> m_pPrinter;
};

}  // namespace kestrel::ui
