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

#include "app/ChildFrame.h"
#include "app/CustomizeDlg.h"
#include "document/DocumentPane.h"

class QActionGroup;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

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
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QToolBar* StandardToolBar() const { return m_pToolBar; }
    QLabel* Indicator(int id) const { return m_indicators.value(id, nullptr); }
    // The message pane's text: the last message set, or the idle text.
    QString MessageText() const;
    void SetMessageText(const QString& text);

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
    // A document window became active: every pane shows its document.
    void BindPanes(CKestrel2Doc* doc);
    // doc is closing: no pane may keep it.
    void ReleaseDocument(CKestrel2Doc* doc);
    // doc was loaded from a file: the panes catch up.
    void OnDocumentLoaded(CKestrel2Doc* doc);
    // doc's elements were renumbered: every pane bound to doc maps the keys it holds.
    void OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew);
    // doc's selection step: every pane bound to doc but sender shows key.
    void NotifySelection(CKestrel2Doc* doc, uint32_t key, const IDocumentPane* sender);
    // An edit changed doc's database: every pane bound to doc follows.
    void NotifyDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key);

    // Document windows.
    void AddChildFrame(CChildFrame* frame);
    void ActivateChildFrame(CChildFrame* frame);
    void OnChildFrameClosed(CChildFrame* frame);
    CChildFrame* ActiveChildFrame() const { return m_pActiveFrame; }
    CKestrel2Doc* ActiveDocument() const;
    void UpdateTitle();
    void UpdateCommandStates();

    // Toolbars. The standard toolbar's buttons can be hidden; user-defined
    // toolbars hold any of the customisable commands.
    QList<int> StandardButtons() const;  // in order, 0 for a separator
    bool IsStandardButtonVisible(int id) const { return !m_hiddenStandardButtons.contains(id); }
    void SetStandardButtonVisible(int id, bool visible);
    void ResetStandardToolBar();
    QList<int> CustomizableCommands() const;
    QList<QToolBar*> UserToolBars() const;
    QToolBar* CreateUserToolBar(const QString& name = {});
    bool DeleteUserToolBar(QToolBar* bar);
    void RenameUserToolBar(QToolBar* bar, const QString& name);
    QList<int> UserToolBarCommands(const QToolBar* bar) const;
    void SetUserToolBarCommands(QToolBar* bar, const QList<int>& commands);
    // Index into UserImages() shown on a user toolbar's button, -1 for the
    // command's own icon.
    int UserButtonImage(const QToolBar* bar, int id) const;
    void SetUserButtonImage(QToolBar* bar, int id, int imageIndex);
    const QList<QImage>& UserImages() const { return m_userImages; }
    // Loads the user-button images from a bitmap strip (16 pixels a button).
    // Files above 819,200 bytes, missing or unreadable give no images.
    bool LoadUserImages(const QString& path);

    void OnViewCustomize();
    CCustomizeDlg* CustomizeDialog() const { return m_pCustomizeDlg; }
    void OnWindowManager();
    // F6 and Shift+F6: the keyboard focus to the next or previous pane.
    void CyclePaneFocus(int direction);
    // Reads the lock keys and lights the indicators.
    void UpdateIndicators();

  signals:
    void UserToolBarsChanged();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    struct CUserToolBar {
        QToolBar* m_pBar = nullptr;
        int m_nId = 0;
        QList<int> m_commands;
        QHash<int, int> m_images;  // command -> user image index
    };

    void CreateActions();
    QAction* MakeAction(int id);
    void CreateMenus();
    void SetDocumentMenu(bool documentOpen);
    void UpdateMenus();
    void UpdateRecentFileMenu();
    void FillToolbarsMenu(QMenu* menu);
    void RebuildWindowMenu();
    void CreateToolBar();
    void RebuildStandardToolBar();
    void AddCustomizeButton(QToolBar* bar);
    void CreateStatusBar();
    void CreateDockingWindows();
    void OnSubWindowActivated(QMdiSubWindow* window);
    void PlaceDocumentMenuButton();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnCommand(int id);
    void RebuildUserToolBar(CUserToolBar& entry);
    CUserToolBar* FindUserToolBar(const QToolBar* bar);
    const CUserToolBar* FindUserToolBar(const QToolBar* bar) const;
    void LoadToolBarSettings();
    void SaveToolBarSettings() const;

    CKestrel2App* m_pApp;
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
    QToolBar* m_pToolBar = nullptr;
    QList<int> m_hiddenStandardButtons;
    QList<CUserToolBar> m_userToolBars;
    QList<QImage> m_userImages;
    QLabel* m_pMessagePane = nullptr;
    QHash<int, QLabel*> m_indicators;
    QTimer* m_pIndicatorTimer = nullptr;
    std::array<QDockWidget*, kPaneCount> m_docks{};
    std::array<IDocumentPane*, kPaneCount> m_panes{};
    QPointer<CChildFrame> m_pActiveFrame;
    QPointer<CCustomizeDlg> m_pCustomizeDlg;
    bool m_bStateRestored = false;
    QByteArray m_savedState;  // dock layout kept from the last run, restored once shown
};

}  // namespace kestrel::ui
