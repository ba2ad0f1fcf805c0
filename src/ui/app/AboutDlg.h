#pragma once
// CAboutDlg: the About box of the Help menu.

#include <QDialog>

namespace kestrel::ui {

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kestrel::ui
