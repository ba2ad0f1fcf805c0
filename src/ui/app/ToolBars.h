#pragma once
// CToolBars: the main window's toolbars and what is kept of them. The standard
// toolbar, whose buttons can be hidden, and up to ten user-defined toolbars
// that hold any of the customisable commands, optionally shown with images
// from a user bitmap strip. Every change is kept in the settings at once and
// read back at the next start. The customise dialog works on this class.

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "ui/platform/Commands.h"

class QAction;
class QMainWindow;
class QToolBar;

namespace kestrel::ui {

class CToolBars : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxUserToolBars = ID_TOOLS_USER_LAST - ID_TOOLS_USER_FIRST + 1;

    // window: where the bars dock; actionOf(id): the window's action of a
    // command (null for none); customize: the action that the arrow at the end
    // of every bar offers.
    CToolBars(QMainWindow* window, std::function<QAction*(int)> actionOf, QAction* customize);
    ~CToolBars() override;

    // Builds and docks the standard toolbar (every button shown).
    void CreateStandardToolBar();
    // The kept state: hidden standard buttons and the user-defined toolbars.
    void Load();
    void Save() const;

    QAction* Action(int id) const;
    QToolBar* StandardToolBar() const { return m_pToolBar; }

    // The standard toolbar's buttons can be hidden.
    QList<int> StandardButtons() const;  // in order, 0 for a separator
    bool IsStandardButtonVisible(int id) const { return !m_hiddenStandardButtons.contains(id); }
    void SetStandardButtonVisible(int id, bool visible);
    void ResetStandardToolBar();

    // User-defined toolbars hold any of the customisable commands.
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

  signals:
    // A user-defined toolbar came, went or was renamed.
    void UserToolBarsChanged();

  private:
    struct CUserToolBar {
        QToolBar* m_pBar = nullptr;
        int m_nId = 0;
        QList<int> m_commands;
        QHash<int, int> m_images;  // command -> user image index
    };

    void RebuildStandardToolBar();
    void AddCustomizeButton(QToolBar* bar);
    void RebuildUserToolBar(CUserToolBar& entry);
    CUserToolBar* FindUserToolBar(const QToolBar* bar);
    const CUserToolBar* FindUserToolBar(const QToolBar* bar) const;

    QMainWindow* m_pWindow;
    std::function<QAction*(int)> m_actionOf;
    QAction* m_pCustomize;
    QToolBar* m_pToolBar = nullptr;
    QList<int> m_hiddenStandardButtons;
    QList<CUserToolBar> m_userToolBars;
    QList<QImage> m_userImages;
};

}  // namespace kestrel::ui
