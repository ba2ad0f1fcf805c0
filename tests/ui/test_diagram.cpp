// The bus diagram: clicks select and colour elements, the route animation,
// tooltips, the zoom modes and their bounds, printing and the export.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QUndoStack>
#include <memory>

#include "UiTestSupport.h"
#include "ui/app/ChildFrame.h"
#include "ui/diagram/DiagramExport.h"
#include "ui/diagram/DiagramPainter.h"
#include "ui/diagram/Kestrel2View.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/tree/NodeListView.h"
#include "ui/platform/Commands.h"

namespace kestrel::ui::test {
namespace {

using kestrel::CLPoint;
using kestrel::CLRect;

// A view of its own document, outside the main window.
class DiagramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(ScratchDir());
        m_doc = std::make_unique<CKestrel2Doc>();
        ASSERT_TRUE(m_doc->OnOpenDocument(DataFile("diagram.dbc")));
        m_view = std::make_unique<CKestrel2View>(m_doc.get());
        m_view->resize(800, 600);
        m_view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        m_view.reset();
        m_doc.reset();
    }

    kestrel::CDiagramLayout& Layout() { return m_doc->m_diagram; }
    kestrel::CNODEData& Node(int i) { return *m_doc->m_database.m_arrNodes[size_t(i)]; }
    kestrel::CMSGData& Message(int i, int j) { return *Node(i).m_arrMessages[size_t(j)]; }
    kestrel::CSIGData& Signal(int i, int j, int k) {
        return *Message(i, j).m_arrSignals[size_t(k)];
    }
    QPoint Device(int x, int y) { return m_view->ToDevice(QPointF(x, y)).toPoint(); }
    void Click(int x, int y) {
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, Device(x, y));
    }
    QImage Picture(const char* name) { return Shot(m_view->viewport(), QString::fromLatin1(name)); }
    // Whether a pixel within 2 of the logical point has colour rgb.
    bool ColourNear(const QImage& image, int x, int y, kestrel::Rgb rgb) {
        const QPoint d = Device(x, y);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p = d + QPoint(dx, dy);
                if (image.rect().contains(p) && (image.pixel(p) & 0xffffffu) == rgb) return true;
            }
        }
        return false;
    }
    void ShowLogical(const QPointF& p) {
        m_view->CentreOnLogical(p);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CKestrel2Doc> m_doc;
    std::unique_ptr<CKestrel2View> m_view;
};

TEST_F(DiagramTest, ClicksSelectThroughTheDocumentAndColourTheDiagram) {
    const CLRect box = Layout().Geometry(Message(0, 0))->m_rcBox;
    ShowLogical(QPointF(box.left + 200, box.top));
    const CLRect speed = Layout().SignalBox(Signal(0, 0, 0));

    // A signal: selected in red, routes in red.
    Click(speed.left + 5, speed.top + 5);
    EXPECT_EQ(m_doc->SelectedKey(), Signal(0, 0, 0).m_nKey);
    EXPECT_EQ(m_doc->m_diagram.StateOf(Signal(0, 0, 0)), kestrel::kStateSelected);
    QImage image = Picture("diagram-signal");
    EXPECT_TRUE(ColourNear(image, speed.left + 20, speed.top, kestrel::kRgbSelected));
    EXPECT_TRUE(ColourNear(image, speed.left, box.bottom + 2, kestrel::kRgbSelected));  // route

    // The message around it: red outline, its signals in state 2.
    Click(box.right - 20, box.top + 10);
    EXPECT_EQ(m_doc->SelectedKey(), Message(0, 0).m_nKey);
    EXPECT_EQ(m_doc->m_diagram.StateOf(Signal(0, 0, 0)), kestrel::kStateOfMessage);
    EXPECT_EQ(m_doc->m_diagram.StateOf(Signal(0, 0, 1)), kestrel::kStateOfMessage);
    image = Picture("diagram-message");
    EXPECT_TRUE(ColourNear(image, box.right - 20, box.top, kestrel::kRgbSelected));
    EXPECT_TRUE(ColourNear(image, speed.left + 20, speed.top, kestrel::kRgbSignal));

    // Empty canvas: nothing changes.
    Click(box.right + 120, box.top - 200);
    EXPECT_EQ(m_doc->SelectedKey(), Message(0, 0).m_nKey);

    // Press on the signal, release over empty canvas: the signal.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {},
                      Device(speed.left + 5, speed.top + 5));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, Device(box.right + 120, box.top));
    EXPECT_EQ(m_doc->SelectedKey(), Signal(0, 0, 0).m_nKey);

    // A release without a press in this view does nothing.
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {},
                        Device(box.right - 20, box.top + 10));
    EXPECT_EQ(m_doc->SelectedKey(), Signal(0, 0, 0).m_nKey);
}

TEST_F(DiagramTest, SelectingANodeShowsOnlyItsRoutesInBlue) {
    // Brakes receives Speed (also received by Body) and Gear.
    const kestrel::CNodeGeometry& brakes = *Layout().Geometry(Node(1));
    m_doc->SelectElement(Node(1).m_nKey, nullptr, ESelectScope::kDiagramOnly);
    EXPECT_EQ(m_doc->m_diagram.StateOf(Signal(0, 0, 0)), kestrel::kStateReceived);
    EXPECT_EQ(m_doc->m_diagram.StateOf(Signal(0, 0, 1)), kestrel::kStateReceived);
    EXPECT_EQ(m_doc->m_diagram.StateOf(Signal(0, 0, 2)), kestrel::kStateNormal);
    EXPECT_FALSE(m_view->IsAnimating());  // only a click on a signal animates
    ShowLogical(QPointF(brakes.m_rcBox.right, brakes.m_rcBox.top));
    const QImage image = Picture("diagram-node");
    const int x = brakes.m_rcBox.right - 3;
    EXPECT_TRUE(ColourNear(image, x, brakes.m_rcBox.top - 8, kestrel::kRgbOfMessage));
    EXPECT_TRUE(
        ColourNear(image, brakes.m_rcBox.left + 5, brakes.m_rcBox.top, kestrel::kRgbSelected));
    // No route runs into Body.
    const kestrel::CNodeGeometry& body = *Layout().Geometry(Node(2));
    ShowLogical(QPointF(body.m_rcBox.right, body.m_rcBox.top));
    EXPECT_FALSE(ColourNear(Picture("diagram-node-body"), body.m_rcBox.right - 3,
                            body.m_rcBox.top - 8, kestrel::kRgbOfMessage));
}

TEST_F(DiagramTest, RouteAnimationRunsOncePerClickOnASignal) {
    const CLRect speed = Layout().SignalBox(Signal(0, 0, 0));
    ShowLogical(QPointF(speed.left, speed.bottom + 20));
    Click(speed.left + 5, speed.top + 5);
    ASSERT_TRUE(m_view->IsAnimating());
    const int limit = Layout().GetLongestRoute(Signal(0, 0, 0));
    EXPECT_EQ(m_view->AnimLimit(), limit);
    EXPECT_EQ(m_view->AnimPos(), 0);
    for (int i = 0; i < 5; ++i) m_view->OnAnimationTick();
    EXPECT_EQ(m_view->AnimPos(), 15);
    // The dots trail down from the signal: a white dot ringed in black.
    std::vector<kestrel::CRoute> routes;
    Layout().BuildRoutes(Signal(0, 0, 0), routes);
    const CLPoint dot = kestrel::CDiagramLayout::PointOnRoute(routes[0], 15);
    const QImage image = Picture("diagram-animation");
    EXPECT_TRUE(ColourNear(image, dot.x, dot.y, kestrel::kRgbBlack));
    int ticks = 5;
    while (m_view->IsAnimating() && ticks < 100000) {
        m_view->OnAnimationTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, (limit + 2) / 3);
    EXPECT_EQ(m_view->AnimPos(), 0);

    // A signal without receivers: the animation ends at its first tick.
    const CLRect spare = Layout().SignalBox(Signal(0, 0, 2));
    Click(spare.left + 3, spare.top + 3);
    EXPECT_EQ(m_doc->SelectedKey(), Signal(0, 0, 2).m_nKey);
    EXPECT_EQ(m_view->AnimLimit(), 0);
    m_view->OnAnimationTick();
    EXPECT_FALSE(m_view->IsAnimating());

    // A message does not animate.
    const CLRect box = Layout().Geometry(Message(0, 0))->m_rcBox;
    Click(box.right - 20, box.top + 10);
    EXPECT_FALSE(m_view->IsAnimating());
}

TEST_F(DiagramTest, TooltipShowsTheLabelUnderThePointer) {
    const CLRect speed = Layout().SignalBox(Signal(0, 0, 0));
    ShowLogical(QPointF(speed.left, speed.top));
    QTest::mouseMove(m_view->viewport(), Device(speed.left + 5, speed.top + 5));
    EXPECT_EQ(m_view->TipText(), QStringLiteral("Speed(16:16)"));
    QTest::mouseMove(m_view->viewport(), Device(speed.left + 5, speed.top - 100));
    EXPECT_TRUE(m_view->TipText().isEmpty());
}

TEST_F(DiagramTest, ContextMenuRunsTheEditingCommandsOnWhatItHits) {
    ASSERT_NE(m_view->ContextMenu(), nullptr);
    QStringList texts;
    for (QAction* action : m_view->ContextMenu()->actions()) texts.append(action->text());
    EXPECT_EQ(texts, (QStringList{"Add Node", "Add Message", "Add Signal", "Edit....", "&Delete",
                                  "", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V"}));
    auto rightClick = [&](const QPoint& logical) {
        const QPoint at = Device(logical.x(), logical.y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(m_view->viewport(), &event);
        m_view->ContextMenu()->hide();
    };
    auto enabled = [&] {
        QList<int> ids;
        for (QAction* action : m_view->ContextMenu()->actions()) {
            if (action->isEnabled() && !action->isSeparator()) ids.append(action->data().toInt());
        }
        return ids;
    };
    // A right click on a message selects it and offers what applies to it
    // (Paste once the clipboard holds something).
    QApplication::clipboard()->clear();
    kestrel::CMSGData& message = Message(0, 0);
    const CLRect box = Layout().Geometry(message)->m_rcBox;
    ShowLogical(QPointF(box.left + 200, box.top));
    rightClick(QPoint(box.right - 20, box.top + 10));
    EXPECT_EQ(m_doc->SelectedKey(), message.m_nKey);
    EXPECT_EQ(enabled(), (QList<int>{ID_ADD_SIGNAL, ID_EDIT_ELEMENT, ID_EDIT_CLEAR, ID_EDIT_CUT,
                                     ID_EDIT_COPY}));
    QApplication::clipboard()->setText(QStringLiteral("BO_ 1 X: 8 Y"));
    rightClick(QPoint(box.right - 20, box.top + 10));
    EXPECT_TRUE(enabled().contains(ID_EDIT_PASTE));
    QApplication::clipboard()->clear();
    const size_t signalCount = message.m_arrSignals.size();
    m_view->ContextAction(ID_ADD_SIGNAL)->trigger();
    EXPECT_EQ(message.m_arrSignals.size(), signalCount + 1);
    EXPECT_EQ(m_doc->SelectedKey(), message.m_arrSignals.back()->m_nKey);
    m_doc->UndoStack()->undo();
    EXPECT_EQ(message.m_arrSignals.size(), signalCount);
    // Empty canvas: nothing applies.
    rightClick(QPoint(box.right + 40, box.top - 60));
    EXPECT_TRUE(enabled().isEmpty());
    // Only a paste, which goes on the bus.
    QApplication::clipboard()->setText(QStringLiteral("BO_ 1 X: 8 Y"));
    rightClick(QPoint(box.right + 40, box.top - 60));
    EXPECT_EQ(enabled(), QList<int>{ID_EDIT_PASTE});
    QApplication::clipboard()->clear();
}

TEST_F(DiagramTest, TheWindowStartsOnTheBusUntilTheUserScrolls) {
    QScrollBar* vertical = m_view->verticalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);  // the canvas is taller than the window
    EXPECT_EQ(vertical->value(), vertical->maximum());
    EXPECT_EQ(m_view->horizontalScrollBar()->value(), 0);
    m_view->resize(800, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(vertical->value(), vertical->maximum());
    // Once the user has scrolled, a new size keeps the user's place.
    vertical->triggerAction(QAbstractSlider::SliderToMinimum);
    m_view->resize(800, 450);
    QCoreApplication::processEvents();
    EXPECT_EQ(vertical->value(), 0);
}

TEST_F(DiagramTest, ASelectionFromAnotherPaneIsBroughtIntoView) {
    m_view->horizontalScrollBar()->setValue(0);
    m_view->verticalScrollBar()->setValue(0);
    const int last = static_cast<int>(m_doc->m_database.m_arrNodes.size()) - 1;
    for (int i = last; i >= 0; --i) {
        if (Node(i).m_arrMessages.empty()) continue;
        kestrel::CSIGData& signal = *Message(i, 0).m_arrSignals.front();
        const CLRect box = Layout().Geometry(Message(i, 0))->m_rcBox;
        const QPoint centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        ASSERT_FALSE(m_view->ToLogicalRect(m_view->viewport()->rect()).contains(centre));
        m_doc->SelectElement(signal.m_nKey);
        EXPECT_TRUE(m_view->ToLogicalRect(m_view->viewport()->rect()).contains(centre));
        break;
    }
}

TEST_F(DiagramTest, ZoomStepsBoxesAndFit) {
    const QSize view100 = m_view->ViewSize100();
    // A click in zoom-in mode: one step of 1.25.
    m_view->OnZoomInMode();
    EXPECT_EQ(m_view->ZoomMode(), CZoomView::kZoomInMode);
    const QPoint middle = m_view->viewport()->rect().center();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_FLOAT_EQ(m_view->Zoom(), 1.25f);
    EXPECT_EQ(m_view->ViewSize().width(), int(view100.width() * 1.25f));

    // A box 9 by 200 device pixels: its height fills the window.
    const QPointF a = m_view->ToLogical(QPointF(100, 100));
    const QPointF b = m_view->ToLogical(QPointF(109, 300));
    const float zoom = m_view->Zoom();
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(m_view->viewport(), QPoint(109, 300));
    EXPECT_TRUE(m_view->IsDragging());
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, QPoint(109, 300));
    const int logicalHeight = b.toPoint().y() - a.toPoint().y();
    EXPECT_NEAR(m_view->Zoom(), float(m_view->viewport()->height()) / logicalHeight, 0.01f);
    EXPECT_GT(m_view->Zoom(), zoom);

    // A right press during a drag cancels it and keeps the mode; a second leaves it.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(m_view->viewport(), QPoint(200, 200));
    QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, QPoint(200, 200));
    EXPECT_FALSE(m_view->IsDragging());
    EXPECT_EQ(m_view->ZoomMode(), CZoomView::kZoomInMode);
    QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, QPoint(200, 200));
    EXPECT_EQ(m_view->ZoomMode(), CZoomView::kNoZoomMode);

    // Zoom-out mode: a click steps out.
    m_view->OnZoomOutMode();
    const float before = m_view->Zoom();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_FLOAT_EQ(m_view->Zoom(), before / 1.25f);

    // Fit: the whole canvas, aspect kept, no mode.
    m_view->OnZoomFit();
    QCoreApplication::processEvents();  // the scroll bars go
    EXPECT_EQ(m_view->ZoomMode(), CZoomView::kNoZoomMode);
    const QSize client = m_view->maximumViewportSize();
    const QSize fitted = m_view->ViewSize();
    EXPECT_TRUE(fitted.width() == client.width() || fitted.height() == client.height());
    EXPECT_LE(fitted.width(), client.width());
    EXPECT_LE(fitted.height(), client.height());
    EXPECT_FLOAT_EQ(m_view->Zoom(), float(fitted.width()) / view100.width());
    // Smaller than the window: drawn centred.
    const QPointF origin = m_view->ToDevice(QPointF(0, 0));
    EXPECT_NEAR(origin.x(), (m_view->viewport()->width() - fitted.width()) / 2, 1);
    EXPECT_NEAR(origin.y(), (m_view->viewport()->height() - fitted.height()) / 2, 1);
}

// Edits that change the canvas keep the zoom; what the window showed stays
// where it was, unless the edit selects an element out of sight.
TEST_F(DiagramTest, EditsThatChangeTheCanvasKeepTheZoomAndThePlace) {
    // The node with the most messages: one more makes the canvas taller.
    int busiest = 0;
    for (int i = 0; i < static_cast<int>(m_doc->m_database.m_arrNodes.size()); ++i) {
        if (Node(i).m_arrMessages.size() > Node(busiest).m_arrMessages.size()) busiest = i;
    }
    const kestrel::CMSGData& shown = Message(busiest, 0);
    auto centreOf = [&](const kestrel::CDBCElementBase& element) {
        CLRect box{};
        if (element.GetKind() == kestrel::kKindNode) {
            box = Layout().Geometry(static_cast<const kestrel::CNODEData&>(element))->m_rcBox;
        } else {
            box = Layout().Geometry(static_cast<const kestrel::CMSGData&>(element))->m_rcBox;
        }
        return QPointF((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
    };
    auto inWindow = [&](const kestrel::CDBCElementBase& element) {
        return m_view->viewport()->rect().contains(m_view->ToDevice(centreOf(element)).toPoint());
    };
    ShowLogical(centreOf(shown));
    m_view->OnZoomInMode();
    const QPoint middle = m_view->viewport()->rect().center();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, middle);
    const float zoom = m_view->Zoom();
    ASSERT_FLOAT_EQ(zoom, 1.25f * 1.25f);

    // Add Message: a taller canvas; the new message is brought into view.
    const QSize canvas = m_view->CanvasSize();
    ASSERT_TRUE(m_doc->PushEdit(std::make_unique<CAddElementCommand>(
        m_doc.get(), kestrel::kKindMessage, Node(busiest).m_nKey)));
    EXPECT_GT(m_view->CanvasSize().height(), canvas.height());
    EXPECT_FLOAT_EQ(m_view->Zoom(), zoom);
    const kestrel::CDBCElementBase* added = m_doc->m_database.FindByKey(m_doc->SelectedKey());
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(inWindow(*added));

    // Delete selects nothing: what the window shows stays in place.
    ShowLogical(centreOf(shown));
    const QPointF before = m_view->ToDevice(centreOf(shown));
    ASSERT_TRUE(
        m_doc->PushEdit(std::make_unique<CDeleteElementCommand>(m_doc.get(), added->m_nKey)));
    EXPECT_EQ(m_view->CanvasSize(), canvas);
    EXPECT_FLOAT_EQ(m_view->Zoom(), zoom);
    const QPointF after = m_view->ToDevice(centreOf(shown));
    EXPECT_NEAR(after.x(), before.x(), 2);
    EXPECT_NEAR(after.y(), before.y(), 2);

    // Undo, and Add Node (a wider canvas) keep the zoom too.
    m_doc->UndoStack()->undo();
    EXPECT_NE(m_view->CanvasSize(), canvas);
    EXPECT_FLOAT_EQ(m_view->Zoom(), zoom);
    ASSERT_TRUE(m_doc->PushEdit(
        std::make_unique<CAddElementCommand>(m_doc.get(), kestrel::kKindNode, kestrel::kBusKey)));
    EXPECT_FLOAT_EQ(m_view->Zoom(), zoom);
    const kestrel::CDBCElementBase* node = m_doc->m_database.FindByKey(m_doc->SelectedKey());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(inWindow(*node));
    Picture("diagram-zoom-kept");
}

TEST_F(DiagramTest, ZoomStopsAtItsBounds) {
    for (int i = 0; i < 300; ++i) m_view->ZoomToBox(QRect(100, 100, 1, 1));
    EXPECT_LE(m_view->ViewSize().width(), CZoomView::kMaxViewSide);
    EXPECT_LE(m_view->ViewSize().height(), CZoomView::kMaxViewSide);
    EXPECT_GT(m_view->ViewSize().width(), CZoomView::kMaxViewSide / 2);
    EXPECT_FALSE(Picture("diagram-max-zoom").isNull());  // paints at the bound

    for (int i = 0; i < 400; ++i) m_view->ZoomOutAt();
    EXPECT_GE(m_view->ViewSize().width(), 1);
    EXPECT_GE(m_view->ViewSize().height(), 1);
    EXPECT_GT(m_view->Zoom(), 0.0f);
    const QPointF back = m_view->ToLogical(m_view->ToDevice(QPointF(50, 60)));
    EXPECT_NEAR(back.x(), 50, 1);  // the mapping stays invertible
    EXPECT_FALSE(Picture("diagram-min-zoom").isNull());

    // Fit with no room in the window changes nothing.
    m_view->ZoomOutAt();
    const float zoom = m_view->Zoom();
    m_view->resize(0, 0);
    m_view->OnZoomFit();
    EXPECT_FLOAT_EQ(m_view->Zoom(), zoom);
}

TEST_F(DiagramTest, PrintMappingPlacesTheCanvasOnThePage) {
    struct Case {
        QSize canvas, page;
        QRectF placed;
    };
    const Case cases[] = {
        {{2000, 500}, {1000, 1000}, {0, 750, 1000, 250}},  // wide: along the bottom
        {{500, 2000}, {1000, 1000}, {750, 0, 250, 1000}},  // tall: at the right edge
        {{1000, 500}, {2000, 1000}, {0, 0, 2000, 1000}},   // same proportions
        {{0, 500}, {2000, 1000}, {}},                      // no canvas: nothing
    };
    for (const Case& c : cases) {
        const QTransform map = CZoomView::PrintMapping(c.canvas, c.page);
        if (c.placed.isNull()) {
            EXPECT_TRUE(map.isIdentity());
            continue;
        }
        EXPECT_EQ(map.mapRect(QRectF(QPointF(0, 0), QSizeF(c.canvas))), c.placed);
    }
}

TEST_F(DiagramTest, PrintsToAPdfFile) {
    const QString path = ScratchDir() + QStringLiteral("/diagram-print.pdf");
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    m_view->PrintTo(&printer);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_GT(file.size(), 1000);
}

// The share of dark pixels of picture played onto an image of size, scaled by
// factor (saved as name with the other shots).
double DarkShare(QPicture& picture, const QSize& size, double factor, const QString& name) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(factor, factor);
    picture.play(&painter);
    painter.end();
    if (const QString folder = qEnvironmentVariable("KESTREL_UI_SHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(folder + u'/' + name + QStringLiteral(".png"));
    }
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) dark += qGray(line[x]) < 160 ? 1 : 0;
    }
    return double(dark) / double(image.width() * image.height());
}

TEST_F(DiagramTest, APrintPreviewLooksLikeThePrintedPage) {
    // A preview records the page as a picture and shows it scaled to its
    // window: a page 8 times the canvas shown at 1/8 must look like the
    // canvas printed at its own size, not with lines 8 pixels wide.
    const QSize canvas = m_view->CanvasSize();
    ASSERT_FALSE(canvas.isEmpty());
    QPicture page;
    {
        QPainter painter(&page);
        m_view->PaintPage(painter, canvas * 8);
    }
    QPicture small;
    {
        QPainter painter(&small);
        m_view->PaintPage(painter, canvas);
    }
    const double printed = DarkShare(small, canvas, 1.0, QStringLiteral("print-page"));
    const double preview = DarkShare(page, canvas, 1.0 / 8, QStringLiteral("print-preview"));
    ASSERT_GT(printed, 0.0);
    EXPECT_LT(preview, printed * 1.5) << preview << " " << printed;
    EXPECT_GT(preview, printed * 0.5) << preview << " " << printed;
}

TEST_F(DiagramTest, NewDocumentShowsTheBusAcrossTheWindow) {
    CKestrel2Doc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CKestrel2View view(&doc);
    view.resize(640, 480);
    view.show();
    QCoreApplication::processEvents();
    const QSize client = view.viewport()->size();
    EXPECT_EQ(view.CanvasSize(), client);
    EXPECT_EQ(doc.m_diagram.m_bus.m_rcBox,
              (CLRect{10, client.height() - 190, client.width() - 10, client.height() - 150}));
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(10, client.height() - 190) & 0xffffffu, kestrel::kRgbBlack);
}

// Two documents keep their own geometry.
TEST(DiagramDocuments, LayoutsAreKeptPerDocument) {
    CBoxRecorder boxes;  // the overlap warnings
    CKestrel2Doc small, good;
    ASSERT_TRUE(small.OnOpenDocument(DataFile("diagram.dbc")));
    const kestrel::CDiagramMetrics before = small.m_diagram.m_metrics;
    ASSERT_TRUE(good.OnOpenDocument(DataFile("overlap.dbc")));
    small.RunLayoutPass();
    EXPECT_EQ(small.m_diagram.m_metrics.m_nCanvasWidth, before.m_nCanvasWidth);
    EXPECT_EQ(small.m_diagram.m_metrics.m_rcBus, before.m_rcBus);
    EXPECT_NE(good.m_diagram.m_pDatabase, small.m_diagram.m_pDatabase);
}

// The diagram in the main window: the zoom buttons, their status texts and
// pressed states.
class DiagramWindowTest : public AppTest {};

TEST_F(DiagramWindowTest, ZoomButtonsToggleModesAndStatusTexts) {
    Start({DataFile("diagram.dbc")});
    ASSERT_NE(Frame()->ActiveChildFrame(), nullptr);
    auto* view = qobject_cast<CKestrel2View*>(Frame()->ActiveChildFrame()->View());
    ASSERT_NE(view, nullptr);
    QAction* in = Frame()->Action(ID_ZOOM_IN_MODE);
    QAction* out = Frame()->Action(ID_ZOOM_OUT_MODE);
    QAction* fit = Frame()->Action(ID_ZOOM_FIT);
    EXPECT_TRUE(in->isEnabled());
    EXPECT_TRUE(Frame()->Action(ID_FILE_PRINT)->isEnabled());

    in->trigger();
    EXPECT_EQ(view->ZoomMode(), CZoomView::kZoomInMode);
    EXPECT_TRUE(in->isChecked());
    EXPECT_EQ(Frame()->MessageText(),
              QStringLiteral("Click to zoom in on point or drag a zoom box."));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::BitmapCursor);
    // The hint stays while the mode is on: a command's prompt shows over it
    // only while the pointer is on the command.
    Frame()->Action(ID_ZOOM_FIT)->showStatusText(Frame());
    EXPECT_NE(Frame()->MessageText(),
              QStringLiteral("Click to zoom in on point or drag a zoom box."));
    QStatusTipEvent left{QString()};
    QCoreApplication::sendEvent(Frame(), &left);
    EXPECT_EQ(Frame()->MessageText(),
              QStringLiteral("Click to zoom in on point or drag a zoom box."));

    out->trigger();
    EXPECT_EQ(view->ZoomMode(), CZoomView::kZoomOutMode);
    EXPECT_FALSE(in->isChecked());
    EXPECT_TRUE(out->isChecked());
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Click to zoom out on point."));

    out->trigger();
    EXPECT_EQ(view->ZoomMode(), CZoomView::kNoZoomMode);
    EXPECT_FALSE(out->isChecked());
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Frame()->MessageText(), IdleMessage());
    // A right click in the view leaves the mode, and its hint goes too.
    out->trigger();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(view->ZoomMode(), CZoomView::kNoZoomMode);
    EXPECT_EQ(Frame()->MessageText(), IdleMessage());

    in->trigger();
    fit->trigger();
    EXPECT_EQ(view->ZoomMode(), CZoomView::kNoZoomMode);
    EXPECT_FALSE(in->isChecked());
    // A click in the diagram reaches the other panes through the document.
    Shot(Frame(), QStringLiteral("diagram-window"));
}

TEST(DiagramExport, WritesEachFormat) {
    QDir().mkpath(ScratchDir());
    const QString input = DataFile("diagram.dbc");
    struct Case {
        const char* name;
        QByteArray magic;
    };
    for (const Case& c : {Case{"export.png", QByteArray("\x89PNG")}, Case{"export.svg", "<?xml"},
                          Case{"export.PDF", "%PDF"}}) {
        SCOPED_TRACE(c.name);
        const QString output = ScratchDir() + u'/' + QString::fromLatin1(c.name);
        QFile::remove(output);
        QString error;
        EXPECT_EQ(ExportDiagram(input, output, &error), kExportDone) << error.toStdString();
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(16).startsWith(c.magic));
    }
    // The PNG is the whole canvas at zoom 1.
    CKestrel2Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(input));
    const QImage png(ScratchDir() + QStringLiteral("/export.png"));
    EXPECT_EQ(png.size(), QSize(doc.m_diagram.m_metrics.m_nCanvasWidth,
                                doc.m_diagram.m_metrics.m_nCanvasHeight));

    QString error;
    EXPECT_EQ(ExportDiagram(input, ScratchDir() + QStringLiteral("/x.gif"), &error), kExportUsage);
    EXPECT_EQ(ExportDiagram(ScratchDir() + QStringLiteral("/missing.dbc"),
                            ScratchDir() + QStringLiteral("/x.png"), &error),
              kExportUsage);
    EXPECT_EQ(
        ExportDiagram(DataFile("refused.dbc"), ScratchDir() + QStringLiteral("/x.png"), &error),
        kExportFailed);
    EXPECT_EQ(ExportDiagram(input, QStringLiteral("/nonexistent-folder/x.svg"), &error),
              kExportFailed);
    EXPECT_EQ(RunExportCommand({input}), kExportUsage);
}

}  // namespace
}  // namespace kestrel::ui::test
