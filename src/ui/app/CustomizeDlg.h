#pragma once
// CCustomizeDlg: the modeless "Customize" dialog. Its Toolbars page shows and
// hides toolbars and creates, renames and deletes user-defined ones; its
// Commands page puts commands on a toolbar or takes them off, and gives the
// buttons of user-defined toolbars an image from the user images.

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace kestrel::ui {

class CToolBars;

class CCustomizeDlg : public QDialog {
    Q_OBJECT
  public:
    CCustomizeDlg(CToolBars* toolBars, QWidget* parent);

    // Reads the toolbars and their buttons again.
    void Refresh();

    QListWidget* ToolBarList() const { return m_pToolBarList; }
    QComboBox* CommandToolBarCombo() const { return m_pToolBarCombo; }
    QListWidget* CommandList() const { return m_pCommandList; }
    QComboBox* ImageCombo() const { return m_pImageCombo; }
    QPushButton* NewButton() const { return m_pNew; }
    QPushButton* DeleteButton() const { return m_pDelete; }

    void OnNewToolBar();
    void OnRenameToolBar();
    void OnDeleteToolBar();
    void OnResetToolBar();

  private:
    QToolBar* SelectedListToolBar() const;
    QToolBar* CommandToolBar() const;
    void FillToolBarList();
    void FillCommandPage();
    void FillCommandList();
    void UpdateImageCombo();
    void OnToolBarItemChanged(QListWidgetItem* item);
    void OnCommandItemChanged(QListWidgetItem* item);
    void OnImageChosen(int index);
    void UpdateButtons();

    CToolBars* m_pToolBars;
    QTabWidget* m_pTabs = nullptr;
    QListWidget* m_pToolBarList = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pRename = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pReset = nullptr;
    QComboBox* m_pToolBarCombo = nullptr;
    QListWidget* m_pCommandList = nullptr;
    QComboBox* m_pImageCombo = nullptr;
    QLabel* m_pImagesNote = nullptr;
    bool m_bFilling = false;
};

}  // namespace kestrel::ui
