#pragma once
// CWindowsDlg: the "Windows" dialog of the Window menu. Lists the open document
// windows; activates, saves or closes the chosen ones.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kestrel::ui {

class CMainFrame;

class CWindowsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CWindowsDlg(CMainFrame* frame);

    QListWidget* List() const { return m_pList; }
    void Refresh();
    void OnActivate();
    void OnSave();
    void OnCloseWindows();

  private:
    void UpdateButtons();

    CMainFrame* m_pFrame;
    QListWidget* m_pList = nullptr;
    QPushButton* m_pActivate = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pClose = nullptr;
};

}  // namespace kestrel::ui
