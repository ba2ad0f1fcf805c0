#include "ui/panes/detail/SplitterPage.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <algorithm>
#include <limits>

#include "ui/panes/detail/AttrValueEditor.h"

namespace kestrel::ui {

CSplitterPage::CSplitterPage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    m_pTrackLine = new QWidget(this);
    m_pTrackLine->setObjectName(QStringLiteral("SplitterTrackLine"));
    m_pTrackLine->setAutoFillBackground(true);
    QPalette palette = m_pTrackLine->palette();
    palette.setColor(QPalette::Window, QColor(64, 64, 64));
    m_pTrackLine->setPalette(palette);
    m_pTrackLine->hide();
}

// ---------------------------------------------------------------- comment box

void CSplitterPage::WatchComment(QWidget* box) {
    m_pCommentBox = box;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setReadOnly(false);
        line->setMaxLength(std::numeric_limits<int>::max());  // comments are kept whole
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
        text->setReadOnly(false);
    }
    box->installEventFilter(this);
}

void CSplitterPage::ShowComment(const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(m_pCommentBox)) {
        line->setText(text);  // clears the modified flag
        line->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(m_pCommentBox)) {
        box->setPlainText(text);
        box->document()->setModified(false);
    }
}

bool CSplitterPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pCommentBox && event->type() == QEvent::FocusOut) {
        // Only what the user typed is stored: a comment shown and left alone
        // keeps its bytes.
        QString text;
        bool modified = false;
        if (auto* line = qobject_cast<QLineEdit*>(m_pCommentBox)) {
            modified = line->isModified();
            line->setModified(false);
            text = line->text();
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(m_pCommentBox)) {
            modified = box->document()->isModified();
            box->document()->setModified(false);
            text = box->toPlainText();
        }
        const uint32_t key = CommentKey();
        if (modified && key != 0) {
            emit CommentEdited(key, text);
        }
    }
    return QWidget::eventFilter(watched, event);
}

int CSplitterPage::BarAt(const QPoint& pos) const {
    const std::vector<CSplitBar> bars = SplitBars();
    for (size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].m_rect.contains(pos)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CSplitterPage::ResetSplitter() {
    m_nBar = -1;
    m_nDrop = 0;
    m_pTrackLine->hide();
}

void CSplitterPage::Track(int pos) {
    m_nDrop = std::clamp(pos, m_active.m_nLower, m_active.m_nUpper);
    if (m_active.m_bVertical) {
        m_pTrackLine->setGeometry(m_nDrop - 1, 0, 2, height());
    } else {
        m_pTrackLine->setGeometry(m_active.m_nTrackFrom, m_nDrop - 1,
                                  std::max(0, m_active.m_nTrackTo - m_active.m_nTrackFrom), 2);
    }
    m_pTrackLine->raise();
    m_pTrackLine->show();
}

void CSplitterPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void CSplitterPage::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const int bar = event->button() == Qt::LeftButton ? BarAt(pos) : -1;
    if (bar < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_active = SplitBars()[static_cast<size_t>(bar)];
    if (m_active.m_nLower > m_active.m_nUpper) {
        return;  // no room to move: the drag is ignored
    }
    m_nBar = bar;
    Track(m_active.m_bVertical ? pos.x() : pos.y());
    event->accept();
}

void CSplitterPage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_nBar >= 0) {
        Track(m_active.m_bVertical ? pos.x() : pos.y());
        return;
    }
    const int bar = BarAt(pos);
    if (bar >= 0) {
        setCursor(SplitBars()[static_cast<size_t>(bar)].m_bVertical ? Qt::SplitHCursor
                                                                    : Qt::SplitVCursor);
    } else {
        unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void CSplitterPage::mouseReleaseEvent(QMouseEvent* event) {
    if (m_nBar < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int bar = m_nBar;
    const int drop = m_nDrop;
    m_pTrackLine->hide();
    m_nBar = -1;
    DropBar(bar, drop);
    update();
}

void CSplitterPage::WatchAttributes(CAttrValueEditor* editor, std::function<uint32_t()> keyOf) {
    connect(editor, &CAttrValueEditor::ValueTyped, this,
            [this, keyOf](const QString& name, int record, const QString& text) {
                if (const uint32_t key = keyOf()) emit AttrValueTyped(key, name, record, text);
            });
    connect(editor, &CAttrValueEditor::ResetRequested, this, [this, keyOf](const QString& name) {
        if (const uint32_t key = keyOf()) emit AttrResetRequested(key, name);
    });
}

}  // namespace kestrel::ui
