#pragma once
// CMainFrame: the main window. A tabbed MDI area of document windows, the menu
// bar (one menu while no document is open, another while one is), the standard
// toolbar and user-defined toolbars, the status bar with the message pane and
// the lock-key indicators, and the four docking panes.

#include <QHash>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>

#include "ui/app/ChildFrame.h"
#include "ui/app/CustomizeDlg.h"
#include "ui/app/ToolBars.h"
#include "ui/document/DocumentPane.h"

class QActionGroup;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QUndoGroup;

namespace kestrel::ui {

class CKestrel2App;
class CKestrel2Doc;
class IDocumentPane;

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    enum EPane { kNodeTreePane = 0, kDetailPane, kPropertyPane, kSearchPane, kPaneCount };
    // Status-bar indicators.
    enum EIndicator {
        ID_INDICATOR_CAPS = 59137,
        ID_INDICATOR_NUM = 59138,
        ID_INDICATOR_SCRL = 59139
    };

    explicit CMainFrame(CKestrel2App* app);
    ~CMainFrame() override;

    // Builds menus, bars and panes, then restores the kept layout. Returns
    // false when the frame cannot be created.
    bool LoadFrame();
    // Shows the frame: maximised at first start, else as it was left.
    void ShowInitially();
    // Keeps the window geometry, docking layout and toolbar state.
    void SaveFrameState();

    QAction* Action(int id) const { return m_actions.value(id, nullptr); }
    // The undo stacks of the open documents; the active one is the stack of
    // the document in front, which Undo and Redo act on.
    QUndoGroup* UndoGroup() const { return m_pUndoGroup; }
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QToolBar* StandardToolBar() const;
    QLabel* Indicator(int id) const { return m_indicators.value(id, nullptr); }
    // The message pane's text: the last message set, or the idle text.
    QString MessageText() const;
    void SetMessageText(const QString& text);
    // The message pane's text while no other message shows (empty: the idle
    // text); a message or a command's prompt shows over it for a while.
    void SetIdleText(const QString& text);

    // Looks.
    int Look() const;
    void ApplyLook(int id);

    // Menus: true while the document menu is shown.
    bool HasDocumentMenu() const { return m_bDocumentMenu; }
    // The submenu "&Toolbars and Docking Windows", filled for the current bars.
    QMenu* ToolbarsMenu() const { return m_pToolbarsMenu; }
    QMenu* WindowMenu() const { return m_pWindowMenu; }
    QMenu* createPopupMenu() override;

    // Panes. Each dock shows a widget that is an IDocumentPane; SetPane lets
    // a pane's own widget take the place of its placeholder.
    QDockWidget* PaneDock(EPane pane) const { return m_docks.at(pane); }
    IDocumentPane* Pane(EPane pane) const { return m_panes.at(pane); }
    void SetPane(EPane pane, QWidget* widget, IDocumentPane* documentPane);
    // A document window became active: every pane shows its document, and
    // Undo and Redo act on its undo stack.
    void BindPanes(CKestrel2Doc* doc);
    // doc is closing: no pane may keep it.
    void ReleaseDocument(CKestrel2Doc* doc);
    // doc was loaded from a file: the tree takes the focus, the property grid
    // comes to the front of its tab group. (The panes hear of their document's
    // changes from the document itself.)
    void OnDocumentLoaded(CKestrel2Doc* doc);

    // Document windows.
    void AddChildFrame(CChildFrame* frame);
    void ActivateChildFrame(CChildFrame* frame);
    void OnChildFrameClosed(CChildFrame* frame);
    CChildFrame* ActiveChildFrame() const { return m_pActiveFrame; }
    CKestrel2Doc* ActiveDocument() const;
    void UpdateTitle();
    void UpdateCommandStates();

    // The standard and user-defined toolbars and their kept state.
    CToolBars* ToolBars() const { return m_pToolBars; }

    void OnViewCustomize();
    CCustomizeDlg* CustomizeDialog() const { return m_pCustomizeDlg; }
    void OnWindowManager();
    // F6 and Shift+F6: the keyboard focus to the next or previous pane.
    void CyclePaneFocus(int direction);
    // Reads the lock keys and lights the indicators.
    void UpdateIndicators();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void CreateActions();
    QAction* MakeAction(int id);
    void CreateMenus();
    void SetDocumentMenu(bool documentOpen);
    void UpdateMenus();
    void UpdateRecentFileMenu();
    void FillToolbarsMenu(QMenu* menu);
    void RebuildWindowMenu();
    void CreateStatusBar();
    void CreateDockingWindows();
    void OnSubWindowActivated(QMdiSubWindow* window);
    void PlaceDocumentMenuButton();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnCommand(int id);
    // Binds doc to pane; a pane that did not show doc yet shows its selection.
    void BindPane(IDocumentPane* pane, CKestrel2Doc* doc);
    // Cut, Copy and Paste of the Edit menu, on the active document's selection.
    void OnClipboardCommand(int id);

    CKestrel2App* m_pApp;
    QUndoGroup* m_pUndoGroup = nullptr;
    QMdiArea* m_pMdiArea = nullptr;
    QToolButton* m_pDocumentMenuButton = nullptr;  // the open windows, right of the tabs
    QHash<int, QAction*> m_actions;
    QActionGroup* m_pLookGroup = nullptr;
    QList<QAction*> m_recentActions;
    QAction* m_pRecentPlaceholder = nullptr;
    QMenu* m_pFileMenuNoDoc = nullptr;
    QMenu* m_pFileMenuDoc = nullptr;
    QMenu* m_pEditMenu = nullptr;
    QMenu* m_pViewMenu = nullptr;
    QMenu* m_pWindowMenu = nullptr;
    QMenu* m_pHelpMenu = nullptr;
    QMenu* m_pToolbarsMenu = nullptr;
    bool m_bDocumentMenu = false;
    bool m_bMenusBuilt = false;
    CToolBars* m_pToolBars = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QHash<int, QLabel*> m_indicators;
    QTimer* m_pIndicatorTimer = nullptr;
    std::array<QDockWidget*, kPaneCount> m_docks{};
    std::array<IDocumentPane*, kPaneCount> m_panes{};
    QPointer<CChildFrame> m_pActiveFrame;
    QMetaObject::Connection m_propertiesToFront;  // to the document in front
    QPointer<CCustomizeDlg> m_pCustomizeDlg;
    bool m_bStateRestored = false;
    QByteArray m_savedState;  // dock layout kept from the last run, restored once shown
};

}  // namespace kestrel::ui
