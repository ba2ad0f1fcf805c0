/*
 * Base for detail pages that split their area with draggable bars and show an element's comment in
 * a box that reports edits. A subclass lists its bars in SplitBars and applies a drop in DropBar.
 * A left press on a bar starts a drag, moves draw a dark 2 px line clamped to the bar's limits,
 * and the release hands the last position to DropBar. ShowComment first sends what was typed for
 * the previous element, then loads the new text against the target found for CommentKey; typed
 * text leaves as CommentEdited on focus-out, and KeepRefusedComment puts a refused text back.
 */
#include "ui/panes/detail/SplitterPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "ui/document/DocumentPane.h"
#include "ui/panes/detail/AttrValueEditor.h"

namespace kestrel::ui {

CSplitterPage::CSplitterPage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // One child widget serves as the drag line for every bar; it stays hidden until a drag starts.
    m_pTrackLine = new QWidget(this);
    m_pTrackLine->setObjectName(QStringLiteral("SplitterTrackLine"));
    m_pTrackLine->setAutoFillBackground(true);
    QPalette palette = m_pTrackLine->palette();
    palette.setColor(QPalette::Window, QColor(64, 64, 64));
    m_pTrackLine->setPalette(palette);
    m_pTrackLine->hide();
}

// ---------------------------------------------------------------- comment box

CEditTarget CSplitterPage::TargetOf(uint32_t key) const {
    CEditTarget target;
    target.m_pDoc = m_pDocument;
    // The key is kept only when it resolves to an element of the document; otherwise the target
    // carries key 0, which every sender in this file treats as no target.
    if (m_pDocument != nullptr && key != 0) {
        target.m_pElement = FindElement(m_pDocument->m_database, key);
        target.m_nKey = target.m_pElement != nullptr ? key : 0;
    }
    return target;
}

namespace {

// A box that takes no typing has the window's background, as a disabled one.
void SetTyping(QWidget* box, bool typing) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setReadOnly(!typing);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
        text->setReadOnly(!typing);
    }
    QPalette palette = box->palette();
    const QPalette standard = QApplication::palette(box);
    palette.setColor(QPalette::Base,
                     typing ? standard.color(QPalette::Base) : standard.color(QPalette::Window));
    box->setPalette(palette);
}

bool SameTarget(const CEditTarget& a, const CEditTarget& b) {
    return a.m_pDoc == b.m_pDoc && a.m_nKey == b.m_nKey && a.m_pElement == b.m_pElement;
}

}  // namespace

void CSplitterPage::WatchComment(QWidget* box) {
    m_pCommentBox = box;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setMaxLength(std::numeric_limits<int>::max());  // comments are kept whole
    }
    // The box starts read-only until ShowComment loads a comment with a valid target.
    SetTyping(box, false);
    box->installEventFilter(this);
}

QString CSplitterPage::CommentText() const {
    if (auto* line = qobject_cast<QLineEdit*>(m_pCommentBox)) {
        return line->text();
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(m_pCommentBox)) {
        return box->toPlainText();
    }
    return {};
}

void CSplitterPage::ShowComment(const QString& text) {
    // Runs before the target is replaced, so text typed for the previous element is sent with that
    // element's target.
    StoreComment(false);
    m_commentTarget = TargetOf(CommentKey());
    m_strRefused.clear();
    if (auto* line = qobject_cast<QLineEdit*>(m_pCommentBox)) {
        line->setText(text);  // clears the modified flag
        line->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(m_pCommentBox)) {
        box->setPlainText(text);
        box->document()->setModified(false);
    }
    if (m_pCommentBox != nullptr) {
        // Typing is allowed only when the new target resolved to an element.
        SetTyping(m_pCommentBox, m_commentTarget.m_nKey != 0);
    }
}

void CSplitterPage::StoreComment(bool again) {
    // Only what the user typed is stored: a comment shown and left alone
    // keeps its bytes.
    bool modified = false;
    if (auto* line = qobject_cast<QLineEdit*>(m_pCommentBox)) {
        modified = line->isModified();
        // The flag is reset before sending, so the same edit is not sent twice.
        line->setModified(false);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(m_pCommentBox)) {
        modified = box->document()->isModified();
        box->document()->setModified(false);
    }
    const QString text = CommentText();
    // A refused text is asked about again only when the user leaves the box.
    if (modified && m_commentTarget.m_nKey != 0 && (again || text != m_strRefused)) {
        emit CommentEdited(m_commentTarget, text);
    }
}

void CSplitterPage::KeepRefusedComment(const CEditTarget& target, const QString& text,
                                       int position) {
    // A refusal for a target no longer shown is dropped, so it cannot overwrite another element's
    // comment.
    if (m_pCommentBox == nullptr || !SameTarget(target, m_commentTarget)) {
        return;
    }
    m_strRefused = text;
    if (auto* line = qobject_cast<QLineEdit*>(m_pCommentBox)) {
        line->setText(text);
        // Marked as modified so that the next StoreComment still sees unsent text.
        line->setModified(true);
        line->setCursorPosition(std::clamp<int>(position, 0, static_cast<int>(text.size())));
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(m_pCommentBox)) {
        // The text is set only when it differs, so an unchanged box keeps its undo history.
        if (box->toPlainText() != text) {
            box->setPlainText(text);
        }
        box->document()->setModified(true);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(std::clamp<int>(position, 0, static_cast<int>(text.size())));
        box->setTextCursor(cursor);
    }
    // Back into the box once the click that left it is over, if it still
    // shows the same comment.
    QTimer::singleShot(0, this, [this, target] {
        if (m_pCommentBox != nullptr && SameTarget(target, m_commentTarget) &&
            m_pCommentBox->isVisible()) {
            m_pCommentBox->setFocus(Qt::OtherFocusReason);
        }
    });
}

bool CSplitterPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pCommentBox && event->type() == QEvent::FocusOut) {
        StoreComment(true);
    }
    // The event is never consumed; the box still handles its own focus-out.
    return QWidget::eventFilter(watched, event);
}

int CSplitterPage::BarAt(const QPoint& pos) const {
    // The bars are asked for afresh from the current layout, and the first bar containing the
    // point wins.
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
    // Clamped to the bar's limits, so neither the line nor the drop ever passes them.
    m_nDrop = std::clamp(pos, m_active.m_nLower, m_active.m_nUpper);
    if (m_active.m_bVertical) {
        m_pTrackLine->setGeometry(m_nDrop - 1, 0, 2, height());
    } else {
        // A horizontal bar's line spans only from m_nTrackFrom to m_nTrackTo, and never takes a
        // negative width.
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
    // Taking focus here ends typing in a comment box, whose focus-out then stores the text before
    // a drag.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const int bar = event->button() == Qt::LeftButton ? BarAt(pos) : -1;
    if (bar < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The bar is copied, so its limits stay fixed for the whole drag.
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
        // On hover only: vertical bars show a horizontal resize cursor, and the horizontal bar a
        // vertical one.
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
    // The drag state is cleared before DropBar runs; a drop that DropBar refuses leaves the layout
    // unchanged.
    const int bar = m_nBar;
    const int drop = m_nDrop;
    m_pTrackLine->hide();
    m_nBar = -1;
    DropBar(bar, drop);
    update();
}

void CSplitterPage::WatchAttributes(CAttrValueEditor* editor, std::function<uint32_t()> keyOf) {
    // The target is resolved when an edit happens, not when the editor is set up, so it follows
    // whichever element is shown at that moment.
    editor->SetTargetSource([this, keyOf] { return TargetOf(keyOf()); });
    connect(
        editor, &CAttrValueEditor::ValueTyped, this,
        [this](const CEditTarget& target, const QString& name, int record, const QString& text) {
            if (target.m_nKey != 0) emit AttrValueTyped(target, name, record, text);
        });
    connect(editor, &CAttrValueEditor::ResetRequested, this,
            [this](const CEditTarget& target, const QString& name) {
                if (target.m_nKey != 0) emit AttrResetRequested(target, name);
            });
}

}  // namespace kestrel::ui
