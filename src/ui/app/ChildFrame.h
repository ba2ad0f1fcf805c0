#pragma once
// CChildFrame: one document window, a tab of the main frame's MDI area holding
// the document's view. When it becomes the active window it binds the docked
// panes to its document.

#include <QMdiSubWindow>
#include <QString>

namespace kestrel::ui {

class CKestrel2Doc;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
  public:
    explicit CChildFrame(CKestrel2Doc* doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CKestrel2Doc* GetActiveDocument() const { return m_pDocument; }
    // The document's view in this window.
    QWidget* View() const { return widget(); }

    // Called by the main frame when this window becomes (true) or stops
    // being (false) the active document window.
    void OnMDIActivate(bool active);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    CKestrel2Doc* m_pDocument;
    bool m_bClosed = false;
};

// A window's title as shown: the "[*]" mark of a modified document as "*".
QString ShownTitle(const QWidget* window);

}  // namespace kestrel::ui
