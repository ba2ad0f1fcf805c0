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

  signals:
    // The user changed the comment box's text and left the box.
    void CommentEdited(uint32_t key, const QString& text);
    // The user typed a value of the attribute name of the element of key
    // (kBusKey: the network); record as CAttrValueCommand::Set takes it.
    void AttrValueTyped(uint32_t key, const QString& name, int record, const QString& text);
    // The user asked for the default of name on the element of key again.
    void AttrResetRequested(uint32_t key, const QString& name);

  protected:
    // Makes box (a QLineEdit or QPlainTextEdit) the page's editable comment
    // box; its text is set with ShowComment.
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
    QWidget* m_pCommentBox = nullptr;
    uint32_t m_nShownKey = 0;
};

}  // namespace kestrel::ui
