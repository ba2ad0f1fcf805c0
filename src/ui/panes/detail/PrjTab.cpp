#include "panes/detail/PrjTab.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "panes/detail/AttrLists.h"

namespace kestrel::ui {

CPrjTAB::CPrjTAB(QWidget* parent) : CSplitterPage(parent) {
    setObjectName(QStringLiteral("PrjTAB"));
    m_pListLabel = new QLabel(QStringLiteral("Project Attributes:"), this);
    m_pCommentLabel = new QLabel(QStringLiteral("Project Comments:"), this);
    m_pList = MakeReportList(this, AttrValueColumns(160), true);
    m_pList->setObjectName(QStringLiteral("ProjectAttributes"));
    m_pComment = new QPlainTextEdit(this);
    m_pComment->setObjectName(QStringLiteral("ProjectComment"));
    m_pComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    WatchComment(m_pComment);
}

void CPrjTAB::FillProjectAttributes(const std::vector<kestrel::CAttrRecord>& records) {
    FillAttributeList(m_pList, records, true);
}

void CPrjTAB::ClearTab() {
    m_pList->clear();
    m_pComment->clear();
}

void CPrjTAB::SetComment(const QString& text) {
    ShowComment(text);
}

void CPrjTAB::Relayout() {
    if (width() > 10 && height() > 10) {
        Layout(width(), height());
    }
}

void CPrjTAB::Layout(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
    const int b = static_cast<int>(static_cast<float>(w - 4) * m_fList);
    m_nListRight = b;
    m_pList->setGeometry(EdgeRect(0, 30, b, h - 20));
    m_pComment->setGeometry(EdgeRect(b + 4, 30, w, h - 20));
    m_pListLabel->setGeometry(0, 0, 400, 30);
    m_pCommentLabel->setGeometry(b + 4, 0, 400, 30);
}

std::vector<CSplitBar> CPrjTAB::SplitBars() const {
    CSplitBar bar;
    bar.m_rect = EdgeRect(m_nListRight, 30, m_nListRight + 4, m_nHeight - 20);
    bar.m_nLower = 300;
    bar.m_nUpper = m_nWidth - 100;
    return {bar};
}

bool CPrjTAB::DropBar(int bar, int pos) {
    const float f = static_cast<float>(m_nWidth - 4);
    if (bar != 0 || f <= 0) {
        return false;
    }
    // The list ends 2 left of the drop, the comment starts 2 right of it.
    const float share = (static_cast<float>(pos - 2) + 0.5f) / f;
    if (!(share > 0.f && share < 1.f)) {
        return false;
    }
    m_fList = share;
    Relayout();
    return true;
}

}  // namespace kestrel::ui
