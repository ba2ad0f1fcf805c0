/*
 * Turns mouse drags on the message grid into signal placements, watching the grid through an event
 * filter that never consumes events. A left press picks the mode (draw on free bits, move, or
 * resize from the first or last cell) and records the original place. Each move recomputes m_place
 * and its refusal, updates the status bar and repaints a transparent overlay. Release copies that
 * state and ends the drag, and if the pointer left the pressed cell and nothing refused, it pushes
 * one insert or field-change command on the document. The arithmetic runs on positions in signal
 * order, so one range covers a signal in either byte order.
 */
#include "ui/panes/detail/GridDrag.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <memory>

#include "core/model/EditRules.h"
#include "core/model/Editing.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/PasteEdits.h"
#include "ui/panes/detail/MsgSigStatic.h"
#include "ui/panes/tree/EditDialogs.h"
#include "ui/panes/tree/ExplorerCommands.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/StatusText.h"

namespace kestrel::ui {

namespace {

// Position of frame bit k in a signal's bit order: Intel counts up through
// the frame, Motorola down within a byte and on at bit 7 of the next one, so
// that every signal covers one run of positions. The map is its own inverse.
int OrderOf(int bit, kestrel::EByteOrder byteOrder) {
    // For Motorola, frame bit 7 is position 0, bit 0 is position 7 and bit 15 is position 8, so
    // positions 0..9 are bits 7 down to 0, then 15 and 14.
    return byteOrder == kestrel::EByteOrder::Intel ? bit : (bit / 8) * 8 + (7 - bit % 8);
}

// The largest length the signal's length field can hold; longer drags are refused before the
// model's check is asked.
constexpr int kMaxLength = std::numeric_limits<decltype(kestrel::CSIGData::m_nLength)>::max();

// Paints the bits a drag would give the signal over the grid.
class CGridOverlay : public QWidget {
  public:
    CGridOverlay(CMSGSIGStatic* grid, const CGridDrag* drag)
        : QWidget(grid), m_pGrid(grid), m_pDrag(drag) {
        // Mouse events pass through to the grid beneath, where the event filter sees them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Clipped to the grid plus its outline, so cells of rows scrolled out of view are not
        // painted over the captions.
        painter.setClipRect(m_pGrid->GridRect().adjusted(0, 0, 1, 1));
        const bool refused = !m_pDrag->Refusal().isEmpty();
        const QColor fill = refused ? QColor(255, 80, 80, 120) : QColor(40, 110, 230, 110);
        painter.setPen(QPen(refused ? QColor(200, 0, 0) : QColor(20, 60, 160), 2));
        painter.setBrush(fill);
        const int rows = m_pGrid->RowCount();
        for (const int bit : m_pDrag->PlaceBits()) {
            // Positions before bit 0 or past the frame, which a refused move can produce, have no
            // cell.
            if (bit < 0 || bit >= rows * 8) continue;
            painter.drawRect(m_pGrid->CellRect(bit / 8, bit % 8).adjusted(1, 1, -1, -1));
        }
    }

  private:
    CMSGSIGStatic* m_pGrid;
    const CGridDrag* m_pDrag;
};

}  // namespace

CGridDrag::CGridDrag(CMSGSIGStatic* grid, std::function<CKestrel2Doc*()> document)
    : QObject(grid), m_pGrid(grid), m_document(std::move(document)) {
    m_pOverlay = new CGridOverlay(grid, this);
    // Installed on the grid so presses, moves and releases reach the drag before the grid's own
    // handlers.
    grid->installEventFilter(this);
}

int CGridDrag::BitAt(const QPoint& pos) const {
    const QRect grid = m_pGrid->GridRect();
    // A grid under 8 pixels on a side has no cells to hit.
    if (!grid.contains(pos) || grid.width() < 8 || grid.height() < 8) return -1;
    const int row = std::min(7, (pos.y() - grid.top()) * 8 / grid.height());
    // Columns count from the right edge, with bit 0 rightmost: for a grid from x = 25 that is 160
    // wide, x = 184 gives column 0 and x = 25 gives 159 × 8 / 160 = 7.
    const int column = std::min(7, (grid.left() + grid.width() - 1 - pos.x()) * 8 / grid.width());
    const int byte = m_pGrid->FirstRow() + row;
    // Rows count from the first row shown, and a row past the frame's last byte is no bit.
    return byte < m_pGrid->RowCount() ? byte * 8 + column : -1;
}

std::vector<int> CGridDrag::PlaceBits() const {
    std::vector<int> bits;
    if (m_mode == kNone) return bits;
    // Walks m_nLength positions on from the start bit's position: Motorola start 3, length 6 gives
    // positions 4..9, that is frame bits 3, 2, 1, 0, 15, 14.
    const int first = OrderOf(m_place.m_nStartBit, m_place.m_nByteOrder);
    for (int i = 0; i < m_place.m_nLength; ++i) {
        bits.push_back(OrderOf(first + i, m_place.m_nByteOrder));
    }
    return bits;
}

kestrel::EByteOrder CGridDrag::DrawByteOrder() const {
    // The byte order most signals of the message have; Intel for the first.
    const kestrel::CMSGData* message = m_pGrid->Message();
    int intel = 0, motorola = 0;
    for (const auto& signal : message->m_arrSignals) {
        (signal->m_nByteOrder == kestrel::EByteOrder::Intel ? intel : motorola) += 1;
    }
    // A tie, which includes a message without signals, gives Intel. Called only from Press after
    // the message was found not null.
    return motorola > intel ? kestrel::EByteOrder::Motorola : kestrel::EByteOrder::Intel;
}

bool CGridDrag::eventFilter(QObject* watched, QEvent* event) {
    // Every path returns false, so the grid still handles each event itself (tooltip,
    // double-click, repaint).
    if (watched != m_pGrid) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) Press(mouse->position().toPoint());
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_mode != kNone && (mouse->buttons() & Qt::LeftButton)) {
                Drag(mouse->position().toPoint());
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_mode != kNone) {
                Release();
            }
            return false;
        case QEvent::MouseButtonDblClick:
            // The second press of a double-click arrives as this event rather than as a press, so
            // no drag starts from it; any drag still on is ended, and the grid's own double-click
            // handler runs.
            Finish();
            return false;
        case QEvent::Resize:
            // The overlay covers the whole grid widget, so the grid's cell rectangles serve it
            // unchanged.
            m_pOverlay->setGeometry(m_pGrid->rect());
            return false;
        default:
            return false;
    }
}

void CGridDrag::Press(const QPoint& pos) {
    // Any earlier drag is ended first, so each press starts fresh.
    Finish();
    const kestrel::CMSGData* message = m_pGrid->Message();
    CKestrel2Doc* doc = m_document();
    const int bit = BitAt(pos);
    // Without a shown message, without a document or off the cells, a press starts nothing and the
    // mode stays kNone.
    if (message == nullptr || doc == nullptr || bit < 0) return;
    m_nPressBit = bit;
    m_bMoved = false;
    // The signal drawn on top of the cell, if any.
    const kestrel::CSIGData* hit = nullptr;
    std::vector<uint64_t> words;
    for (const auto& signal : message->m_arrSignals) {
        signal->FrameBitsWide(m_pGrid->RowCount(), words);
        // No break: the last signal covering the bit wins, as later signals are drawn on top.
        // words holds the frame as 64-bit words, frame bit k at word k / 64, position k % 64.
        if (((words[static_cast<size_t>(bit / 64)] >> (bit % 64)) & 1u) != 0) hit = signal.get();
    }
    if (hit == nullptr) {
        m_mode = kDraw;
        m_nSignalKey = 0;
        // The name the new signal will have.
        auto* owner = const_cast<kestrel::CMSGData*>(message);
        // Only the name is kept; it goes into the place check while drawing.
        m_strName = FromCore(kestrel::NewSignal(doc->m_database, *owner)->m_szName);
        // A drawn signal starts as one bit at the pressed cell, in the byte order most of the
        // message's signals have.
        m_original = {bit, 1, DrawByteOrder(), kestrel::kMuxPlain, 0};
    } else {
        m_nSignalKey = hit->m_nKey;
        m_strName = FromCore(hit->m_szName);
        m_original = kestrel::PlaceOf(*hit);
        const int first = OrderOf(m_original.m_nStartBit, m_original.m_nByteOrder);
        const int last = OrderOf(first + m_original.m_nLength - 1, m_original.m_nByteOrder);
        // A one-bit signal is always moved. For a longer signal, pressing its start bit resizes
        // from the start and pressing its last bit resizes from the end. The last bit is found in
        // signal order and mapped back to a frame bit. Any other of its cells moves it.
        m_mode = m_original.m_nLength > 1 && bit == m_original.m_nStartBit ? kResizeStart
                 : m_original.m_nLength > 1 && bit == last                 ? kResizeEnd
                                                                           : kMove;
    }
    m_place = m_original;
}

void CGridDrag::Drag(const QPoint& pos) {
    // Past the top or bottom of a long frame's rows the grid scrolls a row;
    // past its sides the drag stays in the row.
    const QRect grid = m_pGrid->GridRect();
    // x is clamped, so a pointer past the sides stays in its row.
    QPoint at(std::clamp(pos.x(), grid.left(), grid.right()), pos.y());
    if (pos.y() < grid.top() && m_pGrid->FirstRow() > 0) {
        // ScrollToByte(FirstRow() - 1) scrolls up one row and ScrollToByte(FirstRow() + 8) down
        // one; y is then put on the edge row, so the bit hit lies in the newly shown byte.
        m_pGrid->ScrollToByte(m_pGrid->FirstRow() - 1);
        at.setY(grid.top());
    } else if (pos.y() > grid.bottom() && m_pGrid->FirstRow() + 8 < m_pGrid->RowCount()) {
        m_pGrid->ScrollToByte(m_pGrid->FirstRow() + 8);
        at.setY(grid.bottom());
    }
    const int bit = BitAt(at);
    // Until the pointer first leaves the pressed cell nothing changes, so a plain click stays a
    // click; after that, coming back to it updates like any cell. A pointer above or below a grid
    // that cannot scroll gives -1 and is ignored.
    if (bit < 0 || (bit == m_nPressBit && !m_bMoved)) return;
    m_bMoved = true;
    Update(bit);
}

void CGridDrag::Update(int bit) {
    // All bounds below are positions in the original byte order; a drag never changes the byte
    // order.
    const kestrel::EByteOrder order = m_original.m_nByteOrder;
    const int at = OrderOf(bit, order);
    const int first = OrderOf(m_original.m_nStartBit, order);
    const int last = first + m_original.m_nLength - 1;
    int from = first, to = last;
    switch (m_mode) {
        case kDraw: {
            const int pressed = OrderOf(m_nPressBit, order);
            from = std::min(pressed, at);
            to = std::max(pressed, at);
            break;
        }
        case kMove:
            // Shifts the whole range by how far the pointer moved in signal order: Intel start 8,
            // length 4, pressed at 9 and now at 12 gives 11..14.
            from = first + at - OrderOf(m_nPressBit, order);
            to = from + m_original.m_nLength - 1;
            break;
        case kResizeStart:
            // Clamping to the fixed end keeps at least one bit: dragging the start past the end
            // leaves a one-bit signal at the end.
            from = std::min(at, last);
            break;
        case kResizeEnd:
            to = std::max(at, first);
            break;
        case kNone:
            return;
    }
    m_place.m_nStartBit = OrderOf(from, order);
    m_place.m_nLength = to - from + 1;
    const kestrel::CMSGData* message = m_pGrid->Message();
    const kestrel::CSIGData* self = nullptr;
    for (const auto& signal : message->m_arrSignals) {
        // self stays null while drawing, since m_nSignalKey is 0 then.
        if (signal->m_nKey == m_nSignalKey && m_nSignalKey != 0) self = signal.get();
    }
    const std::string name = ToCore(m_strName);
    // A start before bit 0 or a length over kMaxLength is refused here without asking the model's
    // check.
    if (from < 0) {
        m_strRefusal = QStringLiteral("The signal would start before bit 0 of the frame.");
    } else if (m_place.m_nLength > kMaxLength) {
        m_strRefusal = QStringLiteral("A signal holds at most %1 bits.").arg(kMaxLength);
    } else {
        m_strRefusal = FromCore(kestrel::SignalPlaceRefusal(*message, self, name, m_place));
    }
    const QString where =
        QStringLiteral("Start bit %1, length %2, %3")
            .arg(m_place.m_nStartBit)
            .arg(m_place.m_nLength)
            .arg(order == kestrel::EByteOrder::Intel ? QStringLiteral("Intel")
                                                     : QStringLiteral("Motorola"));
    // The status bar shows the refusal if there is one, otherwise for example "Start bit 11,
    // length 4, Intel".
    ShowStatusText(m_strRefusal.isEmpty() ? where : m_strRefusal);
    m_pOverlay->setGeometry(m_pGrid->rect());
    m_pOverlay->show();
    // Raised above the grid's other children, such as its scroll bar, so the bits stay visible.
    m_pOverlay->raise();
    m_pOverlay->update();
}

void CGridDrag::Release() {
    // Copied before Finish resets the mode and hides the overlay; everything after works from the
    // copies.
    const EMode mode = m_mode;
    const kestrel::CSignalPlace place = m_place;
    const QString refusal = m_strRefusal;
    const bool moved = m_bMoved;
    const uint32_t key = m_nSignalKey;
    Finish();
    CKestrel2Doc* doc = m_document();
    const kestrel::CMSGData* shown = m_pGrid->Message();
    // A click alone changes nothing: a signal is drawn, moved or resized
    // once the pointer has left the cell it pressed.
    if (doc == nullptr || shown == nullptr || !moved) return;
    if (!refusal.isEmpty()) {
        ShowStatusText(refusal);  // nothing changes
        return;
    }
    if (mode == kDraw) {
        auto* message = const_cast<kestrel::CMSGData*>(shown);
        // A fresh signal with the dragged place; the dialog opens on it, and cancelling discards
        // it with nothing pushed.
        std::unique_ptr<kestrel::CSIGData> signal = kestrel::NewSignal(doc->m_database, *message);
        signal->m_nStartBit = place.m_nStartBit;
        signal->m_nLength = static_cast<decltype(signal->m_nLength)>(place.m_nLength);
        signal->m_nByteOrder = place.m_nByteOrder;
        CSIGEdit dialog(m_pGrid->window());
        dialog.Load(doc->m_database, *signal);
        if (RunEditDialog(dialog) != QDialog::Accepted) return;
        const CSignalFields fields = dialog.Fields();
        fields.ApplyTo(*signal);
        doc->PushEdit(
            std::make_unique<CInsertSignalCommand>(doc, message->m_nKey, std::move(signal)));
        return;
    }
    // Looked up again by key, as the signal may be gone by now; the kind is checked before the
    // cast is relied on.
    const auto* signal = static_cast<const kestrel::CSIGData*>(doc->m_database.FindByKey(key));
    if (signal == nullptr || signal->GetKind() != kestrel::kKindSignal) return;
    // Only start bit and length change; every other field comes from the signal as it is now.
    CSignalFields fields = CSignalFields::Of(*signal);
    fields.m_nStartBit = place.m_nStartBit;
    fields.m_nLength = static_cast<decltype(fields.m_nLength)>(place.m_nLength);
    doc->PushEdit(std::make_unique<CSignalFieldsCommand>(
        doc, key, fields,
        mode == kMove ? QStringLiteral("Move Signal") : QStringLiteral("Resize Signal")));
}

void CGridDrag::Finish() {
    // m_place and m_strRefusal are kept; only the mode and the overlay are reset.
    m_mode = kNone;
    m_pOverlay->hide();
}

}  // namespace kestrel::ui
