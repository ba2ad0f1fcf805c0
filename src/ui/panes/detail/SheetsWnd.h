#pragma once
// CSheetsWnd: the tab strip under the detail pages. Four trapezoid tabs hang
// from a line along the top; the current one is light grey and open at the
// top, joined to the page above; a click on a label shows that page.

#include <QFont>
#include <QString>
#include <QWidget>
#include <array>

namespace kestrel::ui {

class COutputWnd;

class CSheetsWnd : public QWidget {
    Q_OBJECT
  public:
    explicit CSheetsWnd(QWidget* parent = nullptr);

    // Tab under the point (x, y), -1 for none.
    int HitTestTab(int x, int y) const;
    int CurrentTab() const { return m_nCurTab; }
    // Makes tab the current one and repaints; does not switch the page.
    void SetCurrentTab(int tab);
    // Left end of the label of tab (its text), for tests and senders.
    QRect LabelRect(int tab) const;

    std::array<QString, 4> m_strNames{QStringLiteral("PRJView"), QStringLiteral("MSGView"),
                                      QStringLiteral("SIGView"), QStringLiteral("ATTRView")};
    COutputWnd* m_pOwner = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void DrawTabs(QPainter& painter) const;

    QFont m_font;
    QColor m_clrFrame;
    int m_nCurTab = 0;
};

}  // namespace kestrel::ui
