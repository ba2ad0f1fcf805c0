#pragma once
// Splitter bars for the detail pages: the 4-pixel gaps between a page's areas
// that the user drags to share out the page. A page states its bars (where
// they are, which way they move, the limits of a drop) and applies a drop; the
// cursor, the tracking line and the mouse handling live here once.

#include <QRect>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "core/model/Database.h"
#include "ui/panes/detail/EditTarget.h"

namespace kestrel::ui {

class CAttrValueEditor;

struct CSplitBar {
    QRect m_rect;             // where a press grabs the bar
    bool m_bVertical = true;  // true: moves left and right
    int m_nLower = 0;         // limits of the drop position (the bar's centre)
    int m_nUpper = 0;
    int m_nTrackFrom = 0;  // span of the tracking line across the move direction
    int m_nTrackTo = 0;
};

// Rectangle from its edges, never of negative size.
inline QRect EdgeRect(int left, int top, int right, int bottom) {
    return QRect(left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0);
}

class CSplitterPage : public QWidget {
    Q_OBJECT
  public:
    explicit CSplitterPage(QWidget* parent = nullptr);

    // The page's bars, in hit-test order.
    virtual std::vector<CSplitBar> SplitBars() const = 0;
    // Number of the bar being dragged, -1 when none.
    int DraggedBar() const { return m_nBar; }
    // Where the tracking line stands while dragging.
    int DropPosition() const { return m_nDrop; }
    // Forgets a drag in progress.
    void ResetSplitter();
    // Lays the page out for its current size (also while it is hidden).
    virtual void Relayout() = 0;
    // The element the page shows (a message or a signal), null when none.
    virtual const kestrel::CDBCElementBase* ShownElement() const { return nullptr; }
    // The document the page shows (null: none); edits typed into the page
    // name it as their target.
    void SetDocument(CKestrel2Doc* doc) { m_pDocument = doc; }
    CKestrel2Doc* Document() const { return m_pDocument; }
    // The element of key in the page's document, as an edit's target.
    CEditTarget TargetOf(uint32_t key) const;
    // Key of the element whose comment the page's comment box shows (the
    // bus's for the network comment), 0 when it shows none.
    virtual uint32_t CommentKey() const {
        const kestrel::CDBCElementBase* shown = ShownElement();
        return shown != nullptr ? shown->m_nKey : 0;
    }
    // Elements were renumbered while a structure edit runs: the key of the
    // element shown before it follows.
    void OnKeysChanged(const kestrel::CKeyMap& oldToNew) {
        m_nShownKey = kestrel::MapKey(oldToNew, m_nShownKey);
    }

    // A comment typed for target was refused (the box has said why): the
    // box shows the typed text again, with the caret at position, while it
    // still shows target's comment.
    void KeepRefusedComment(const CEditTarget& target, const QString& text, int position);
    QWidget* CommentBox() const { return m_pCommentBox; }

  signals:
    // The user changed the comment box's text and left the box (or the box
    // is about to show another comment).
    void CommentEdited(const kestrel::ui::CEditTarget& target, const QString& text);
    // The user typed a value of the attribute name of the target element
    // (kBusKey: the network); record as CAttrValueCommand::Set takes it.
    void AttrValueTyped(const kestrel::ui::CEditTarget& target, const QString& name, int record,
                        const QString& text);
    // The user asked for the default of name on the target element again.
    void AttrResetRequested(const kestrel::ui::CEditTarget& target, const QString& name);

  protected:
    // Makes box (a QLineEdit or QPlainTextEdit) the page's comment box; its
    // text is set with ShowComment. It takes typing only while it shows the
    // comment of an element (CommentKey() at ShowComment), and looks it.
    void WatchComment(QWidget* box);
    // Makes list an editable value list of the element keyOf() names when
    // the user edits; its edits go out as AttrValueTyped and
    // AttrResetRequested.
    void WatchAttributes(CAttrValueEditor* editor, std::function<uint32_t()> keyOf);
    // A structure edit begins: the shown element's key is kept (and followed
    // through renumbering) until TakeShownKey hands it back once it is over.
    void KeepShownKey() {
        const kestrel::CDBCElementBase* shown = ShownElement();
        m_nShownKey = shown != nullptr ? shown->m_nKey : 0;
    }
    uint32_t TakeShownKey() { return std::exchange(m_nShownKey, 0u); }
    // Shows text in the comment box, for the element CommentKey() names now;
    // what was typed for the comment shown before is stored first.
    void ShowComment(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Moves bar so that its centre stands at pos (within the bar's limits).
    // Returns false, storing nothing, when the page refuses the new shares.
    virtual bool DropBar(int bar, int pos) = 0;

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int BarAt(const QPoint& pos) const;
    void Track(int pos);

    int m_nBar = -1;
    int m_nDrop = 0;
    CSplitBar m_active;
    QWidget* m_pTrackLine = nullptr;
    // Hands on what the user typed into the comment box, if anything.
    void StoreComment(bool again);
    QString CommentText() const;

    QWidget* m_pCommentBox = nullptr;
    CEditTarget m_commentTarget;  // whose comment the box shows
    QString m_strRefused;         // typed text refused for it, not asked again
    uint32_t m_nShownKey = 0;
    QPointer<CKestrel2Doc> m_pDocument;
};

}  // namespace kestrel::ui
