/*
 * Builds and runs the main window: a tabbed MDI area of child frames, menus, toolbars, a status
 * bar with lock-key indicators and four dock panes. Every command is a QAction in m_actions, keyed
 * by its number, and triggering one calls OnCommand. OnCommand hands it to the application, the
 * undo group, the clipboard code, ApplyLook or the diagram commands. OnSubWindowActivated keeps
 * m_pActiveFrame current and refreshes menus, title and enabled states, while BindPanes and
 * ReleaseDocument tie the panes to a document. LoadFrame must run before ShowInitially, which
 * restores the dock layout that SaveFrameState writes.
 */
#include "ui/app/MainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoGroup>
#include <QUrl>
#include <algorithm>

#include "ui/app/ChildFrame.h"
#include "ui/app/CompareCommands.h"
#include "ui/app/CustomizeDlg.h"
#include "ui/app/DiagramCommands.h"
#include "ui/app/Kestrel2App.h"
#include "ui/app/Looks.h"
#include "ui/app/WindowsDlg.h"
#include "ui/document/DocumentPane.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/detail/OutputWnd.h"
#include "ui/panes/properties/PropertiesWnd.h"
#include "ui/panes/search/SearchView.h"
#include "ui/panes/tree/ClipboardCommands.h"
#include "ui/panes/tree/ExplorerCommands.h"
#include "ui/panes/tree/NodeListView.h"
#include "ui/platform/Commands.h"
#include "ui/platform/LockKeys.h"
#include "ui/platform/Settings.h"
#include "ui/platform/StatusText.h"

namespace kestrel::ui {

namespace {

// Passed to saveState and restoreState alike. Qt refuses a state saved under another version, so
// raising this number sends every user back to the default dock sizes of ShowInitially.
constexpr int kFrameStateVersion = 1;
// The eleven look numbers. They are checkable within one exclusive group, and OnCommand recognises
// them as look commands.
const int kLooks[] = {
    ID_VIEW_APPLOOK_WIN_2000,      ID_VIEW_APPLOOK_OFF_XP,         ID_VIEW_APPLOOK_WIN_XP,
    ID_VIEW_APPLOOK_OFF_2003,      ID_VIEW_APPLOOK_VS_2005,        ID_VIEW_APPLOOK_VS_2008,
    ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER,
    ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_WINDOWS_7,
};

struct CPaneInfo {
    const char* m_pszObjectName;
    const char* m_pszCaption;
    int m_nCommand;
    const char* m_pszIcon;
    Qt::DockWidgetAreas m_areas;
};

// Indexed by EPane, so the rows must keep the order of kNodeTreePane, kDetailPane, kPropertyPane
// and kSearchPane. restoreState finds docks by object name, so renaming one loses its saved place.
const CPaneInfo kPaneInfo[CMainFrame::kPaneCount] = {
    {"NodeTreePane", "DBC Node List With Send MSGs", ID_VIEW_NODE_TREE, "node-tree",
     Qt::LeftDockWidgetArea},
    {"DetailPane", "Output", ID_VIEW_OUTPUT, "output", Qt::AllDockWidgetAreas},
    {"PropertyPane", "Properties", ID_VIEW_PROPERTIES, "properties", Qt::RightDockWidgetArea},
    {"SearchPane", "Search View", ID_VIEW_SEARCH, "search", Qt::RightDockWidgetArea},
};

// Takes a 16 and a 32 pixel image from the resources; an empty name gives a null icon.
QIcon IconNamed(const QString& name) {
    QIcon icon;
    if (!name.isEmpty()) {
        icon.addFile(QStringLiteral(":/icons/%1-16.png").arg(name));
        icon.addFile(QStringLiteral(":/icons/%1-32.png").arg(name));
    }
    return icon;
}

// "&1 name" for files in the working folder, "&1 /full/path" for the others.
QString RecentFileText(int index, const QString& path) {
    // With index 0 and /data/a&b.dbc while /data is the working folder, the text is "&1 a&&b.dbc",
    // shown as "1 a&b.dbc" with 1 as its mnemonic. Doubling & keeps a file name from setting a
    // mnemonic of its own.
    const QFileInfo info(path);
    QString shown = info.absolutePath() == QDir::currentPath() ? info.fileName()
                                                               : QDir::toNativeSeparators(path);
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

}  // namespace

CMainFrame::CMainFrame(CKestrel2App* app) : m_pApp(app) {
    setObjectName(QStringLiteral("MainFrame"));
    m_pUndoGroup = new QUndoGroup(this);
    // The look is read here so that LoadFrame can apply it.
    m_pApp->m_nLook = GetProfileInt(QString::fromLatin1(kKeyApplicationLook), kDefaultLook);
    setWindowTitle(QStringLiteral("Kestrel"));
    setAcceptDrops(true);
    // The application owns the frame through a unique pointer, so deleting itself on close would
    // delete it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // What the commands below the frame tell the user goes to the message pane.
    SetStatusTextHandler([this](const QString& text) { SetMessageText(text); });
}

CMainFrame::~CMainFrame() {
    // Removes the handler that captures this, so no status text reaches a destroyed frame.
    SetStatusTextHandler({});
    if (m_pCustomizeDlg) {
        delete m_pCustomizeDlg;
    }
}

bool CMainFrame::LoadFrame() {
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_pMdiArea->setViewMode(QMdiArea::TabbedView);
    m_pMdiArea->setDocumentMode(true);
    m_pMdiArea->setTabsClosable(true);
    m_pMdiArea->setTabsMovable(true);
    m_pMdiArea->setTabShape(QTabWidget::Rounded);
    // The area's next and previous window follow the order in which windows were last active.
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    // The close button only on the active tab.
    if (auto* tabs = m_pMdiArea->findChild<QTabBar*>()) {
        tabs->setExpanding(false);
        tabs->setElideMode(Qt::ElideMiddle);
        auto showActiveClose = [tabs](int current) {
            for (int i = 0; i < tabs->count(); ++i) {
                for (const auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
                    if (QWidget* button = tabs->tabButton(i, side)) {
                        button->setVisible(i == current);
                    }
                }
            }
        };
        connect(tabs, &QTabBar::currentChanged, this, showActiveClose);
    }
    // A menu of the open document windows at the right edge of the tab area.
    m_pDocumentMenuButton = new QToolButton(m_pMdiArea);
    m_pDocumentMenuButton->setObjectName(QStringLiteral("DocumentMenuButton"));
    m_pDocumentMenuButton->setArrowType(Qt::DownArrow);
    m_pDocumentMenuButton->setAutoRaise(true);
    m_pDocumentMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_pDocumentMenuButton->setToolTip(QStringLiteral("Open documents"));
    m_pDocumentMenuButton->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* documentMenu = new QMenu(m_pDocumentMenuButton);
    // The list is rebuilt each time it opens and skips hidden frames. Each entry keeps a QPointer,
    // so choosing a window that closed meanwhile does nothing.
    connect(documentMenu, &QMenu::aboutToShow, this, [this, documentMenu] {
        documentMenu->clear();
        for (QMdiSubWindow* window : m_pMdiArea->subWindowList()) {
            auto* frame = qobject_cast<CChildFrame*>(window);
            if (frame == nullptr || frame->isHidden()) {
                continue;
            }
            QString title = ShownTitle(frame);
            QAction* action = documentMenu->addAction(title.replace(u'&', QStringLiteral("&&")));
            action->setCheckable(true);
            action->setChecked(frame == m_pActiveFrame);
            connect(action, &QAction::triggered, this,
                    [this, target = QPointer<CChildFrame>(frame)] {
                        if (target) {
                            ActivateChildFrame(target);
                        }
                    });
        }
    });
    m_pDocumentMenuButton->setMenu(documentMenu);
    m_pDocumentMenuButton->hide();
    m_pMdiArea->installEventFilter(this);

    // Actions come first, because the menus, the toolbars and ApplyLook all look them up;
    // ApplyLook also needs the look group that CreateActions builds.
    CreateActions();
    CreateMenus();
    m_pToolBars = new CToolBars(
        this, [this](int id) { return m_actions.value(id, nullptr); },
        m_actions.value(ID_VIEW_CUSTOMIZE));
    m_pToolBars->CreateStandardToolBar();
    CreateStatusBar();
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);
    CreateDockingWindows();
    ApplyLook(m_pApp->m_nLook);
    m_pToolBars->LoadUserImages(m_pApp->Options().m_strUserImagesPath);
    m_pToolBars->Load();

    auto settings = OpenSettings();
    const QByteArray geometry =
        settings->value(QString::fromLatin1(kKeyFrameGeometry)).toByteArray();
    const QByteArray state = settings->value(QString::fromLatin1(kKeyFrameState)).toByteArray();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    // The dock layout is restored once the window has its final size (see
    // ShowInitially): restored into a window that is still small, the docks are
    // squeezed and keep the squeezed widths.
    m_savedState = state;
    // Starts with the menus for no open document; UpdateMenus switches them once one opens.
    SetDocumentMenu(false);
    FillToolbarsMenu(m_pToolbarsMenu);
    connect(m_pToolBars, &CToolBars::UserToolBarsChanged, this,
            [this] { FillToolbarsMenu(m_pToolbarsMenu); });
    UpdateCommandStates();
    UpdateIndicators();
    return true;
}

void CMainFrame::ShowInitially() {
    // The absence of saved geometry marks the first start.
    const bool firstStart = !OpenSettings()->contains(QString::fromLatin1(kKeyFrameGeometry));
    if (firstStart) {
        // Without a window manager a maximised window keeps its size; give it the
        // screen first.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            setGeometry(screen->availableGeometry());
        }
    }
    // The frame always starts maximised; the kept geometry is the size it takes
    // when the user restores it.
    showMaximized();
    // Restored into a window that does not have its final size yet, the docks
    // would be squeezed and keep the squeezed widths.
    QCoreApplication::sendPostedEvents();
    // Fails, leaving the defaults below in place, when nothing was saved or the saved state has
    // another version.
    m_bStateRestored = !m_savedState.isEmpty() && restoreState(m_savedState, kFrameStateVersion);
    m_savedState.clear();
    if (!m_bStateRestored) {
        // The default layout makes the left and right docks 200 pixels wide. Output gets its size
        // hint, capped at 11/20 of the window height: in a window 1000 pixels high a hint of 700
        // gives 550, and a hint of 300 stays 300.
        resizeDocks({m_docks[kNodeTreePane], m_docks[kPropertyPane]}, {200, 200}, Qt::Horizontal);
        // The detail pane as tall as its lists want, up to about half the window.
        const int detail = m_docks[kDetailPane]->sizeHint().height();
        resizeDocks({m_docks[kDetailPane]}, {std::min(detail, height() * 11 / 20)}, Qt::Vertical);
    }
}

void CMainFrame::SaveFrameState() {
    // A minimised frame still counts as shown.
    if (!isVisible() && !isMinimized()) {
        return;  // never shown: nothing of the user's layout to keep
    }
    auto settings = OpenSettings();
    settings->setValue(QString::fromLatin1(kKeyFrameGeometry), saveGeometry());
    settings->setValue(QString::fromLatin1(kKeyFrameState), saveState(kFrameStateVersion));
    // sync writes the settings out now rather than later.
    settings->sync();
    m_pToolBars->Save();
}

// ---------------------------------------------------------------- actions

QAction* CMainFrame::MakeAction(int id) {
    // info may be null; the action then carries only its number and has no text.
    const CCommandInfo* info = FindCommand(id);
    // Undo and Redo act on the stack of the document in front, whose next
    // step they name and whose state enables them.
    const QString undoPrefix = info != nullptr ? info->m_strMenuText : QString();
    // The Undo and Redo actions belong to the undo group, which enables, names and triggers them
    // itself, so they are never connected to OnCommand.
    QAction* action = id == ID_EDIT_UNDO   ? m_pUndoGroup->createUndoAction(this, undoPrefix)
                      : id == ID_EDIT_REDO ? m_pUndoGroup->createRedoAction(this, undoPrefix)
                                           : new QAction(this);
    action->setData(id);
    if (info != nullptr) {
        action->setText(info->m_strMenuText);
        action->setStatusTip(info->m_strPrompt);
        if (!info->m_strTip.isEmpty()) {
            QString tip = info->m_strTip;
            if (!info->m_shortcuts.isEmpty()) {
                // A tip "Open" whose first shortcut is Ctrl+O reads "Open (Ctrl+O)", with the key
                // written as the platform shows it.
                tip += QStringLiteral(" (%1)").arg(
                    info->m_shortcuts.constFirst().toString(QKeySequence::NativeText));
            }
            action->setToolTip(tip);
        }
        if (!info->m_shortcuts.isEmpty()) {
            action->setShortcuts(info->m_shortcuts);
            // WindowShortcut makes the key work anywhere in the main window, not only when a
            // widget of the action has focus.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (!info->m_strIcon.isEmpty()) {
            action->setIcon(IconNamed(info->m_strIcon));
        }
    }
    m_actions.insert(id, action);
    if (id != ID_EDIT_UNDO && id != ID_EDIT_REDO) {
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return action;
}

void CMainFrame::CreateActions() {
    for (const CCommandInfo& info : AllCommands()) {
        // The recent-file command gets no ordinary action; the numbered recent entries built below
        // stand in for it.
        if (info.m_nId == ID_FILE_MRU_FILE1) {
            continue;
        }
        MakeAction(info.m_nId);
        addAction(m_actions.value(info.m_nId));  // shortcuts work with any bar hidden
    }
    // Cut, Copy and Paste wait for a document; Print, Print Preview and the
    // zoom commands for a diagram. (Undo and Redo follow the undo group.)
    for (const int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT,
                         ID_FILE_PRINT_PREVIEW, ID_ZOOM_IN_MODE, ID_ZOOM_OUT_MODE, ID_ZOOM_FIT}) {
        // These are enabled later by UpdateCommandStates and UpdateDiagramCommands.
        m_actions.value(id)->setEnabled(false);
    }
    m_pLookGroup = new QActionGroup(this);
    m_pLookGroup->setExclusive(true);
    for (const int look : kLooks) {
        QAction* action = m_actions.value(look);
        action->setCheckable(true);
        m_pLookGroup->addAction(action);
    }
    QAction* statusBarAction = m_actions.value(ID_VIEW_STATUS_BAR);
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);

    // Shown greyed in place of the list while the list is empty.
    m_pRecentPlaceholder = new QAction(QStringLiteral("Recent File"), this);
    m_pRecentPlaceholder->setEnabled(false);
    m_pRecentPlaceholder->setStatusTip(FindCommand(ID_FILE_MRU_FILE1)->m_strPrompt);
    // kRecentFileCount entries, the same cap as the list, so every kept file has one. Entry i
    // opens m_recentFiles at index i, whatever its text says.
    for (int i = 0; i < kRecentFileCount; ++i) {
        auto* action = new QAction(this);
        action->setData(ID_FILE_MRU_FILE1 + i);
        action->setStatusTip(FindCommand(ID_FILE_MRU_FILE1)->m_strPrompt);
        connect(action, &QAction::triggered, this, [this, i] { m_pApp->OpenRecentFile(i); });
        m_recentActions.append(action);
    }
    connect(m_pApp, &CKestrel2App::RecentFilesChanged, this, &CMainFrame::UpdateRecentFileMenu);
}

void CMainFrame::OnCommand(int id) {
    // Commands that need a document do nothing without an active one. ID_APP_EXIT goes through
    // close, and so through closeEvent with its questions.
    switch (id) {
        case ID_FILE_NEW:
            m_pApp->OnFileNew();
            break;
        case ID_FILE_OPEN:
            m_pApp->OnFileOpen();
            break;
        case ID_FILE_CLOSE:
            if (CKestrel2Doc* doc = ActiveDocument()) {
                m_pApp->CloseDocument(doc);
            }
            break;
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS:
            if (CKestrel2Doc* doc = ActiveDocument()) {
                m_pApp->SaveDocument(doc, id == ID_FILE_SAVE_AS);
            }
            break;
        case ID_EDIT_UNDO:
            m_pUndoGroup->undo();
            break;
        case ID_EDIT_REDO:
            m_pUndoGroup->redo();
            break;
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
        case ID_EDIT_PASTE:
            OnClipboardCommand(id);
            break;
        case ID_FILE_PRINT_SETUP:
            m_pApp->OnFilePrintSetup();
            break;
        case ID_APP_EXIT:
            close();
            break;
        case ID_WINDOW_NEW:
            if (CKestrel2Doc* doc = ActiveDocument()) {
                m_pApp->CreateNewFrame(doc);
            }
            break;
        case ID_WINDOW_MANAGER:
            OnWindowManager();
            break;
        case ID_APP_ABOUT:
            m_pApp->OnAppAbout();
            break;
        case ID_NEXT_PANE:
            CyclePaneFocus(1);
            break;
        case ID_PREV_PANE:
            CyclePaneFocus(-1);
            break;
        case ID_VIEW_STATUS_BAR:
            // triggered arrives after the check mark has flipped, so isChecked gives the new
            // state.
            statusBar()->setVisible(m_actions.value(ID_VIEW_STATUS_BAR)->isChecked());
            break;
        case ID_VIEW_CUSTOMIZE:
            OnViewCustomize();
            break;
        default:
            // Numbers not handled above are either looks listed in kLooks or are offered to
            // HandleDiagramCommand, whose false for an unknown number is ignored.
            if (std::find(std::begin(kLooks), std::end(kLooks), id) != std::end(kLooks)) {
                ApplyLook(id);
            } else {
                HandleDiagramCommand(this, id);
            }
            break;
    }
}

// ---------------------------------------------------------------- menus

void CMainFrame::CreateMenus() {
    // One QAction may sit in several menus, so both File menus share the same actions; the menu
    // for an open document adds Save, the compare commands and printing.
    auto fileMenu = [this](bool documentOpen) {
        auto* menu = new QMenu(QStringLiteral("&File"), this);
        menu->setObjectName(documentOpen ? QStringLiteral("FileMenuDocument")
                                         : QStringLiteral("FileMenu"));
        menu->addAction(m_actions.value(ID_FILE_NEW));
        menu->addAction(m_actions.value(ID_FILE_OPEN));
        menu->addAction(m_actions.value(ID_FILE_CLOSE));
        if (documentOpen) {
            menu->addAction(m_actions.value(ID_FILE_SAVE));
            menu->addAction(m_actions.value(ID_FILE_SAVE_AS));
            menu->addSeparator();
            AddCompareCommands(this, menu);
            menu->addSeparator();
            menu->addAction(m_actions.value(ID_FILE_PRINT));
            menu->addAction(m_actions.value(ID_FILE_PRINT_PREVIEW));
            menu->addAction(m_actions.value(ID_FILE_PRINT_SETUP));
        } else {
            menu->addSeparator();
            menu->addAction(m_actions.value(ID_FILE_PRINT_SETUP));
        }
        menu->addSeparator();
        menu->addAction(m_pRecentPlaceholder);
        for (QAction* action : m_recentActions) {
            menu->addAction(action);
        }
        menu->addSeparator();
        menu->addAction(m_actions.value(ID_APP_EXIT));
        return menu;
    };
    // SetDocumentMenu decides which of the two is on the bar.
    m_pFileMenuNoDoc = fileMenu(false);
    m_pFileMenuDoc = fileMenu(true);

    m_pEditMenu = new QMenu(QStringLiteral("&Edit"), this);
    m_pEditMenu->setObjectName(QStringLiteral("EditMenu"));
    m_pEditMenu->addAction(m_actions.value(ID_EDIT_UNDO));
    m_pEditMenu->addAction(m_actions.value(ID_EDIT_REDO));
    m_pEditMenu->addSeparator();
    m_pEditMenu->addAction(m_actions.value(ID_EDIT_CUT));
    m_pEditMenu->addAction(m_actions.value(ID_EDIT_COPY));
    m_pEditMenu->addAction(m_actions.value(ID_EDIT_PASTE));

    m_pViewMenu = new QMenu(QStringLiteral("&View"), this);
    m_pViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    m_pToolbarsMenu = m_pViewMenu->addMenu(QStringLiteral("&Toolbars and Docking Windows"));
    m_pToolbarsMenu->setObjectName(QStringLiteral("ToolbarsMenu"));
    connect(m_pToolbarsMenu, &QMenu::aboutToShow, this,
            [this] { FillToolbarsMenu(m_pToolbarsMenu); });
    m_pViewMenu->addAction(m_actions.value(ID_VIEW_STATUS_BAR));
    QMenu* looks = m_pViewMenu->addMenu(QStringLiteral("&Application Look"));
    looks->setObjectName(QStringLiteral("ApplicationLookMenu"));
    for (const int id :
         {ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_OFF_XP, ID_VIEW_APPLOOK_WIN_XP,
          ID_VIEW_APPLOOK_OFF_2003, ID_VIEW_APPLOOK_VS_2005, ID_VIEW_APPLOOK_VS_2008}) {
        looks->addAction(m_actions.value(id));
    }
    QMenu* office2007 = looks->addMenu(QStringLiteral("Office 200&7"));
    office2007->setObjectName(QStringLiteral("Office2007Menu"));
    for (const int id : {ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK,
                         ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_AQUA}) {
        office2007->addAction(m_actions.value(id));
    }
    // Kept between runs: every file opens with the tolerant reader.
    m_pViewMenu->addSeparator();
    // These two toggles are not in m_actions and do not pass through OnCommand; each writes its
    // setting the moment it changes.
    QAction* openAnyway = m_pViewMenu->addAction(QStringLiteral("Always &Open Anyway"));
    openAnyway->setObjectName(QStringLiteral("OpenAnywayAction"));
    openAnyway->setCheckable(true);
    openAnyway->setChecked(GetProfileInt(QString::fromLatin1(kKeyOpenAnyway), 0) != 0);
    connect(openAnyway, &QAction::toggled, this,
            [](bool on) { WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), on ? 1 : 0); });
    // Kept between runs: a save writes a file read from disk in its own layout.
    QAction* keepLayout = m_pViewMenu->addAction(QStringLiteral("Keep File &Layout on Save"));
    keepLayout->setObjectName(QStringLiteral("KeepLayoutAction"));
    keepLayout->setCheckable(true);
    keepLayout->setChecked(GetProfileInt(QString::fromLatin1(kKeyKeepLayout), 0) != 0);
    connect(keepLayout, &QAction::toggled, this,
            [](bool on) { WriteProfileInt(QString::fromLatin1(kKeyKeepLayout), on ? 1 : 0); });

    m_pWindowMenu = new QMenu(QStringLiteral("&Window"), this);
    m_pWindowMenu->setObjectName(QStringLiteral("WindowMenu"));
    // Rebuilt each time it opens, so the window titles and the check mark are current.
    connect(m_pWindowMenu, &QMenu::aboutToShow, this, &CMainFrame::RebuildWindowMenu);

    m_pHelpMenu = new QMenu(QStringLiteral("&Help"), this);
    m_pHelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    m_pHelpMenu->addAction(m_actions.value(ID_APP_ABOUT));

    // Filled once now, so the menus are complete before they are first shown.
    FillToolbarsMenu(m_pToolbarsMenu);
    RebuildWindowMenu();
    UpdateRecentFileMenu();
}

void CMainFrame::SetDocumentMenu(bool documentOpen) {
    // The first call always builds the bar; later calls do so only when the document state
    // changes.
    if (m_bMenusBuilt && m_bDocumentMenu == documentOpen) {
        return;
    }
    m_bMenusBuilt = true;
    m_bDocumentMenu = documentOpen;
    QMenuBar* bar = menuBar();
    // clear takes the menus off the bar, but they stay alive as children of the frame.
    bar->clear();
    if (documentOpen) {
        bar->addMenu(m_pFileMenuDoc);
        bar->addMenu(m_pEditMenu);
        bar->addMenu(m_pViewMenu);
        bar->addMenu(m_pWindowMenu);
        bar->addMenu(m_pHelpMenu);
    } else {
        bar->addMenu(m_pFileMenuNoDoc);
        bar->addMenu(m_pViewMenu);
        bar->addMenu(m_pHelpMenu);
    }
}

void CMainFrame::UpdateMenus() {
    // Follows whether any document is open, not which one is active.
    SetDocumentMenu(!m_pApp->Documents().empty());
}

void CMainFrame::UpdateRecentFileMenu() {
    const QStringList& files = m_pApp->RecentFiles();
    m_pRecentPlaceholder->setVisible(files.isEmpty());
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions.at(i);
        if (i < files.size()) {
            action->setText(RecentFileText(i, files.at(i)));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
}

void CMainFrame::FillToolbarsMenu(QMenu* menu) {
    // Rebuilt from scratch each time. The toggle actions belong to their bars and docks, so clear
    // deletes only the separators.
    menu->clear();
    if (QToolBar* standard = StandardToolBar()) {
        menu->addAction(standard->toggleViewAction());
    }
    if (m_pToolBars != nullptr) {
        for (QToolBar* bar : m_pToolBars->UserToolBars()) {
            menu->addAction(bar->toggleViewAction());
        }
    }
    menu->addSeparator();
    // m_docks gives the panes in kPaneInfo order.
    for (QDockWidget* dock : m_docks) {
        if (dock != nullptr) {
            menu->addAction(dock->toggleViewAction());
        }
    }
    menu->addSeparator();
    menu->addAction(m_actions.value(ID_VIEW_CUSTOMIZE));
}

// QMainWindow calls this on a right click over a bar or dock; it offers the same toggles as the
// View sub-menu.
QMenu* CMainFrame::createPopupMenu() {
    auto* menu = new QMenu(this);
    FillToolbarsMenu(menu);
    return menu;
}

void CMainFrame::RebuildWindowMenu() {
    m_pWindowMenu->clear();
    m_pWindowMenu->addAction(m_actions.value(ID_WINDOW_NEW));
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList();
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* window : windows) {
        auto* frame = qobject_cast<CChildFrame*>(window);
        if (frame != nullptr && !frame->isHidden()) {
            open.append(window);
        }
    }
    if (!open.isEmpty()) {
        m_pWindowMenu->addSeparator();
    }
    // At most nine windows get numbered entries, &1 to &9; more windows can be reached through the
    // Window Manager entry that always ends the menu.
    for (int i = 0; i < open.size() && i < 9; ++i) {
        QMdiSubWindow* window = open.at(i);
        QString title = ShownTitle(window);
        title.replace(u'&', QStringLiteral("&&"));
        QAction* action = m_pWindowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        action->setCheckable(true);
        action->setChecked(window == m_pActiveFrame);
        action->setStatusTip(QStringLiteral("Activate this window"));
        // The QPointer makes choosing a window that closed meanwhile do nothing.
        connect(action, &QAction::triggered, this,
                [this, window = QPointer<QMdiSubWindow>(window)] {
                    if (auto* frame = qobject_cast<CChildFrame*>(window.data())) {
                        ActivateChildFrame(frame);
                    }
                });
    }
    m_pWindowMenu->addAction(m_actions.value(ID_WINDOW_MANAGER));
}

QToolBar* CMainFrame::StandardToolBar() const {
    return m_pToolBars != nullptr ? m_pToolBars->StandardToolBar() : nullptr;
}

void CMainFrame::OnViewCustomize() {
    // Created once, modeless, and reused; Refresh brings it up to date each time it opens.
    if (!m_pCustomizeDlg) {
        m_pCustomizeDlg = new CCustomizeDlg(m_pToolBars, this);
    }
    m_pCustomizeDlg->Refresh();
    m_pCustomizeDlg->show();
    m_pCustomizeDlg->raise();
    m_pCustomizeDlg->activateWindow();
}

void CMainFrame::OnWindowManager() {
    CWindowsDlg dialog(this);
    dialog.exec();
}

// ---------------------------------------------------------------- status bar

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Stretch 1 lets the message pane take all room the indicators leave.
    m_pMessagePane = new QLabel(IdleMessage(), bar);
    m_pMessagePane->setObjectName(QStringLiteral("MessagePane"));
    bar->addWidget(m_pMessagePane, 1);
    const struct {
        int id;
        const char* text;
    } indicators[] = {
        {ID_INDICATOR_CAPS, "CAP"}, {ID_INDICATOR_NUM, "NUM"}, {ID_INDICATOR_SCRL, "SCRL"}};
    for (const auto& indicator : indicators) {
        auto* label = new QLabel(QString::fromLatin1(indicator.text), bar);
        label->setObjectName(QStringLiteral("Indicator%1").arg(indicator.id));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Each indicator is as wide as "SCRL" plus 12 pixels, so all three match.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        label->setEnabled(false);
        bar->addPermanentWidget(label);
        m_indicators.insert(indicator.id, label);
    }
    // The lock keys are polled every 400 ms; a greyed, disabled label means the key is off.
    m_pIndicatorTimer = new QTimer(this);
    m_pIndicatorTimer->setInterval(400);
    connect(m_pIndicatorTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    m_pIndicatorTimer->start();
}

void CMainFrame::UpdateIndicators() {
    // When the state cannot be read, all three indicators stay grey.
    const std::optional<CLockKeys> keys = QueryLockKeys();
    m_indicators.value(ID_INDICATOR_CAPS)->setEnabled(keys && keys->m_bCaps);
    m_indicators.value(ID_INDICATOR_NUM)->setEnabled(keys && keys->m_bNum);
    m_indicators.value(ID_INDICATOR_SCRL)->setEnabled(keys && keys->m_bScroll);
}

QString CMainFrame::MessageText() const {
    // A temporary message from showMessage, including an action's status tip, covers the pane. It
    // is returned while shown, and the pane's text otherwise.
    const QString message = statusBar()->currentMessage();
    return message.isEmpty() ? m_pMessagePane->text() : message;
}

void CMainFrame::SetMessageText(const QString& text) {
    // Without a timeout, the message stays until another message or status tip replaces it.
    statusBar()->showMessage(text);
}

void CMainFrame::SetIdleText(const QString& text) {
    // Empty text brings back the idle message.
    m_pMessagePane->setText(text.isEmpty() ? IdleMessage() : text);
}

// ---------------------------------------------------------------- looks

int CMainFrame::Look() const {
    return m_pApp->m_nLook;
}

void CMainFrame::ApplyLook(int id) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pApp->m_nLook = id;
    ApplyLookToApplication(id);
    // Only the action whose data matches id is checked. The block after it unchecks any action
    // left checked under another number, so no stale look stays ticked.
    for (QAction* action : m_pLookGroup->actions()) {
        action->setChecked(action->data().toInt() == id);
    }
    if (m_pLookGroup->checkedAction() != nullptr &&
        m_pLookGroup->checkedAction()->data().toInt() != id) {
        m_pLookGroup->checkedAction()->setChecked(false);
    }
    update();
    // Saved for the next start, when the constructor reads it back.
    WriteProfileInt(QString::fromLatin1(kKeyApplicationLook), id);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- panes

void CMainFrame::CreateDockingWindows() {
    // Every dock gets a placeholder first, so each one has a widget and an m_panes entry before
    // SetPane swaps in the real pane.
    for (int i = 0; i < kPaneCount; ++i) {
        const CPaneInfo& info = kPaneInfo[i];
        auto* dock = new QDockWidget(QString::fromLatin1(info.m_pszCaption), this);
        dock->setObjectName(QString::fromLatin1(info.m_pszObjectName));
        dock->setAllowedAreas(info.m_areas);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        dock->setWindowIcon(IconNamed(QString::fromLatin1(info.m_pszIcon)));
        dock->toggleViewAction()->setData(info.m_nCommand);
        auto* placeholder = new CPanePlaceholder(dock);
        placeholder->setObjectName(QString::fromLatin1(info.m_pszObjectName) +
                                   QStringLiteral("Placeholder"));
        dock->setWidget(placeholder);
        m_docks[i] = dock;
        m_panes[i] = placeholder;
    }
    auto* nodeTree = new CNodeListView(m_docks[kNodeTreePane]);
    ConnectExplorerCommands(nodeTree);
    ConnectClipboardCommands(nodeTree);
    SetPane(kNodeTreePane, nodeTree, nodeTree);
    auto* detail = new COutputWnd(m_docks[kDetailPane]);
    // However far its bar is dragged down, the Output pane keeps its page tabs.
    detail->setMinimumHeight(COutputWnd::kStripHeight + 1);
    SetPane(kDetailPane, detail, detail);
    // The left docks take both left corners, the right dock the top right and the bottom area the
    // bottom right. Output therefore runs under the right docks but not under the tree.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, m_docks[kNodeTreePane]);
    addDockWidget(Qt::BottomDockWidgetArea, m_docks[kDetailPane]);
    addDockWidget(Qt::RightDockWidgetArea, m_docks[kPropertyPane]);
    // Properties and Search share one tabbed area. Search is raised now; OnDocumentLoaded brings
    // Properties forward later.
    tabifyDockWidget(m_docks[kPropertyPane], m_docks[kSearchPane]);
    m_docks[kSearchPane]->show();
    m_docks[kSearchPane]->raise();
    auto* properties = new CPropertiesWnd;
    SetPane(kPropertyPane, properties, properties);
    auto* search = new CSearchView;
    SetPane(kSearchPane, search, search);
}

void CMainFrame::SetPane(EPane pane, QWidget* widget, IDocumentPane* documentPane) {
    // The replaced widget is deleted later rather than at once, since it may still be handling an
    // event. A new pane is bound at once when a document is active.
    QDockWidget* dock = m_docks.at(pane);
    QWidget* old = dock->widget();
    dock->setWidget(widget);
    m_panes[pane] = documentPane;
    if (old != nullptr && old != widget) {
        old->deleteLater();
    }
    if (CKestrel2Doc* doc = ActiveDocument(); doc != nullptr && documentPane != nullptr) {
        BindPane(documentPane, doc);
    }
}

void CMainFrame::BindPane(IDocumentPane* pane, CKestrel2Doc* doc) {
    // Binding the same document again refreshes the pane after its database was read anew. Only a
    // new binding also receives the current selection, where a key of 0 means nothing is selected.
    if (pane->BoundDocument() == doc) {
        pane->BindDocument(doc);  // a database read anew is shown anew
        return;
    }
    pane->BindDocument(doc);
    // Every page shows the element the document has selected.
    if (doc != nullptr && doc->SelectedKey() != 0) {
        pane->OnSelectionChanged(doc, doc->SelectedKey());
    }
}

void CMainFrame::BindPanes(CKestrel2Doc* doc) {
    if (doc != nullptr) {
        // Adding a stack that is already in the group does nothing. With no document there is no
        // active stack, so Undo and Redo turn off.
        m_pUndoGroup->addStack(doc->UndoStack());
    }
    m_pUndoGroup->setActiveStack(doc != nullptr ? doc->UndoStack() : nullptr);
    // A pick in the tree, an added or an edited element of the document in
    // front brings the property grid in front of its tab group.
    disconnect(m_propertiesToFront);
    // Only the front document may raise the grid. It is raised only when it shares a tab group,
    // since otherwise it is visible already.
    if (doc != nullptr) {
        m_propertiesToFront = connect(doc, &CKestrel2Doc::PropertiesToFront, this, [this] {
            if (!tabifiedDockWidgets(m_docks[kPropertyPane]).isEmpty()) {
                m_docks[kPropertyPane]->raise();
            }
        });
    }
    for (IDocumentPane* pane : m_panes) {
        if (pane != nullptr) {
            BindPane(pane, doc);
        }
    }
}

void CMainFrame::ReleaseDocument(CKestrel2Doc* doc) {
    // Runs before the document is destroyed, so neither a pane nor the undo group keeps its
    // pointer.
    if (doc != nullptr) {
        m_pUndoGroup->removeStack(doc->UndoStack());
    }
    for (IDocumentPane* pane : m_panes) {
        if (pane != nullptr && pane->BoundDocument() == doc) {
            pane->BindDocument(nullptr);
        }
    }
}

void CMainFrame::OnDocumentLoaded(CKestrel2Doc* doc) {
    (void)doc;  // its panes catch up when its window comes to the front
    // Focus goes to the tree pane of a freshly loaded file.
    if (QWidget* tree = m_docks[kNodeTreePane]->widget()) {
        tree->setFocus(Qt::OtherFocusReason);
    }
    // The property grid's tab group shows its first tab.
    if (!tabifiedDockWidgets(m_docks[kPropertyPane]).isEmpty()) {
        m_docks[kPropertyPane]->raise();
    }
}

void CMainFrame::CyclePaneFocus(int direction) {
    // The stops are the active view, then each dock, in pane order, that is visible and not hidden
    // behind another tab.
    QList<QWidget*> stops;
    if (m_pActiveFrame && m_pActiveFrame->View() != nullptr) {
        stops.append(m_pActiveFrame->View());
    }
    for (QDockWidget* dock : m_docks) {
        if (dock->isVisible() && dock->widget() != nullptr && !dock->visibleRegion().isEmpty()) {
            stops.append(dock->widget());
        }
    }
    if (stops.isEmpty()) {
        return;
    }
    int current = -1;
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < stops.size(); ++i) {
        if (focus != nullptr && (focus == stops.at(i) || stops.at(i)->isAncestorOf(focus))) {
            current = i;
            break;
        }
    }
    const int count = static_cast<int>(stops.size());
    // With three stops and focus inside stop 0, direction -1 gives (0 - 1 + 3) % 3 = 2. With focus
    // outside every stop, forward starts at 0 and backward at the last stop.
    const int next =
        current < 0 ? (direction > 0 ? 0 : count - 1) : (current + direction + count) % count;
    QWidget* target = stops.at(next);
    // The focus proxy, or else the next widget in the focus chain, is used when it lies inside the
    // stop and accepts focus; otherwise the stop itself takes focus.
    if (QWidget* child = target->focusProxy() ? target->focusProxy() : target->nextInFocusChain();
        child != nullptr && target->isAncestorOf(child) && child->focusPolicy() != Qt::NoFocus) {
        child->setFocus(Qt::ShortcutFocusReason);
    } else {
        target->setFocus(Qt::ShortcutFocusReason);
    }
}

// ---------------------------------------------------------------- windows

void CMainFrame::AddChildFrame(CChildFrame* frame) {
    // New windows open maximised and in front, and the menus switch to their document set when
    // this is the first window.
    m_pMdiArea->addSubWindow(frame);
    frame->showMaximized();
    ActivateChildFrame(frame);
    UpdateMenus();
    RebuildWindowMenu();
}

void CMainFrame::ActivateChildFrame(CChildFrame* frame) {
    m_pMdiArea->setActiveSubWindow(frame);
    // Activation is reported by the MDI area only while the frame is shown;
    // report it here as well so that a hidden frame binds its panes too.
    OnSubWindowActivated(frame);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the MDI area move the button; every event is passed on.
    if (watched == m_pMdiArea && event->type() == QEvent::Resize) {
        PlaceDocumentMenuButton();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::PlaceDocumentMenuButton() {
    const auto* tabs = m_pMdiArea->findChild<QTabBar*>();
    // Shown only while the tab bar is visible and a document is open.
    const bool any = tabs != nullptr && tabs->isVisible() && !m_pApp->Documents().empty();
    m_pDocumentMenuButton->setVisible(any);
    if (!any) {
        return;
    }
    // A tab bar 28 high in an area 800 wide gives a 24 pixel square at x 774, centred on the bar's
    // height. The side never drops below 16.
    const int height = std::max(16, tabs->height() - 4);
    m_pDocumentMenuButton->setGeometry(m_pMdiArea->width() - height - 2,
                                       tabs->geometry().top() + (tabs->height() - height) / 2,
                                       height, height);
    m_pDocumentMenuButton->raise();
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    auto* frame = qobject_cast<CChildFrame*>(window);
    // A null window, another kind of sub-window, the frame already active or a hidden frame leave
    // m_pActiveFrame unchanged, but the refresh below runs in every case. The old frame is told it
    // is deactivated before the new one is activated.
    if (frame != nullptr && frame != m_pActiveFrame && !frame->isHidden()) {
        if (m_pActiveFrame) {
            m_pActiveFrame->OnMDIActivate(false);
        }
        m_pActiveFrame = frame;
        frame->OnMDIActivate(true);
    }
    UpdateMenus();
    UpdateTitle();
    UpdateCommandStates();
    PlaceDocumentMenuButton();
}

void CMainFrame::OnChildFrameClosed(CChildFrame* frame) {
    if (m_pActiveFrame == frame) {
        // The window the MDI area brings forward next takes the panes.
        m_pActiveFrame = nullptr;
    }
    // ActiveDocument gives null until another window is activated, so Save and Close turn off
    // meanwhile.
    UpdateMenus();
    UpdateTitle();
    UpdateCommandStates();
    RebuildWindowMenu();
    PlaceDocumentMenuButton();
}

CKestrel2Doc* CMainFrame::ActiveDocument() const {
    return m_pActiveFrame ? m_pActiveFrame->GetActiveDocument() : nullptr;
}

void CMainFrame::UpdateTitle() {
    CKestrel2Doc* doc = ActiveDocument();
    // An unsaved change in Kestrel1 titles the frame "Kestrel1* - Kestrel", and [*] shows nothing
    // while the document is unmodified. The Window menu is rebuilt because it shows the titles.
    setWindowTitle(doc != nullptr ? QStringLiteral("%1[*] - Kestrel").arg(doc->Title())
                                  : QStringLiteral("Kestrel"));
    setWindowModified(doc != nullptr && doc->IsModified());
    RebuildWindowMenu();
}

void CMainFrame::UpdateCommandStates() {
    // Document commands follow the active document; Window Manager needs only some open document.
    const bool hasDocument = ActiveDocument() != nullptr;
    for (const int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_WINDOW_NEW, ID_EDIT_CUT,
                         ID_EDIT_COPY, ID_EDIT_PASTE}) {
        m_actions.value(id)->setEnabled(hasDocument);
    }
    m_actions.value(ID_WINDOW_MANAGER)->setEnabled(!m_pApp->Documents().empty());
    UpdateDiagramCommands(this);
}

// ---------------------------------------------------------------- events

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Each modified document asks first; Cancel or a failed save keeps all open.
    if (!m_pApp->CloseAllDocuments()) {
        event->ignore();
        return;
    }
    // The layout is kept only once every document has agreed to close. The customize dialog is
    // closed as well, since it is a window of its own.
    SaveFrameState();
    if (m_pCustomizeDlg) {
        m_pCustomizeDlg->close();
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted when at least one URL is a local file; dropEvent skips the others.
    if (event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    activateWindow();
    // Each path opens through OpenDocumentFile, so a file that is already open only comes to the
    // front.
    for (const QString& path : paths) {
        m_pApp->OpenDocumentFile(path);
    }
}

}  // namespace kestrel::ui

namespace kestrel::ui {

void CMainFrame::OnClipboardCommand(int id) {
    CKestrel2Doc* doc = ActiveDocument();
    if (doc == nullptr) return;
    // A key of 0, or a key with no element, counts as nothing selected.
    const uint32_t key = doc->SelectedKey();
    const kestrel::CDBCElementBase* element = key != 0 ? doc->m_database.FindByKey(key) : nullptr;
    // Paste with nothing selected goes on the bus.
    if (id == ID_EDIT_PASTE) {
        // Paste goes into the selected element when there is one.
        PasteFromClipboard(doc, this, element != nullptr ? key : kestrel::kBusKey);
        return;
    }
    // Cut and Copy need an element whose kind suits the command; otherwise the status bar says so.
    if (element == nullptr || !ClipboardCommandApplies(id, element->GetKind())) {
        SetMessageText(QStringLiteral("Select a node, message or signal first."));
        return;
    }
    RunClipboardCommand(doc, this, key, id);
}

}  // namespace kestrel::ui
