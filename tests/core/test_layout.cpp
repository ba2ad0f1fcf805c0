// Diagram geometry, routes, hit tests and display states on small databases.

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "TestSupport.h"
#include "core/layout/Diagram.h"
#include "core/model/Editing.h"

namespace kestrel {
namespace {

using test::Lines;
using test::LoadText;

// Two nodes and the pseudo-node; A sends two messages, B one, the pseudo-node none.
std::string SmallDbc() {
    // Each signal exercises one case. Speed is Intel 16|16. Mot is Motorola 3|8, received by B and
    // then A. Wide ends exactly at bit 63 until an edit moves it. Z has no receivers. P1 and P2 in
    // Brake both cover bits 0..3, so they overlap. A sends Engine and Zero, B sends Brake, and the
    // pseudo-node sends nothing, so the busiest node has two messages.
    return Lines({
        "BU_: A B",
        "BO_ 419 Engine: 8 A",
        " SG_ Speed : 16|16@1+ (1,0) [0|0] \"\" B",
        " SG_ Mot : 3|8@0+ (1,0) [0|0] \"\" B,A",
        " SG_ Wide : 48|16@1+ (1,0) [0|0] \"\" B",
        "BO_ 0 Zero: 8 A",
        " SG_ Z : 0|8@1+ (1,0) [0|0] \"\"",
        "BO_ 200 Brake: 8 B",
        " SG_ P1 : 0|8@1+ (1,0) [0|0] \"\" A",
        " SG_ P2 : 0|4@1+ (1,0) [0|0] \"\" A",
    });
}

}  // namespace

// Gives gtest a readable form for rectangles, printed as (left,top,right,bottom) when an EXPECT_EQ
// on CLRect fails. It sits outside the unnamed namespace, beside the point printer below.
void PrintTo(const CLRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
// Prints points as (x,y) in gtest failure messages.
void PrintTo(const CLPoint& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}

namespace {

// Bundles a loaded database with one layout pass over it. The accessors reach elements by
// position: node i, message j of that node, signal k of that message. They index the vectors
// directly, so callers must pass positions that exist.
struct CLaidOut {
    std::unique_ptr<test::CLoaded> loaded;
    CDiagramLayout layout;
    CDBCFileOperate& db() { return *loaded->db; }
    CNODEData& node(int i) { return *db().m_arrNodes[size_t(i)]; }
    CMSGData& message(int i, int j) { return *node(i).m_arrMessages[size_t(j)]; }
    CSIGData& signal(int i, int j, int k) { return *message(i, j).m_arrSignals[size_t(k)]; }
};

// Loads the text, expects the reader's result code 1, and runs one whole layout pass. EXPECT
// rather than ASSERT lets the test go on, and report more, after a failed read.
std::unique_ptr<CLaidOut> LayOut(const std::string& text) {
    auto out = std::make_unique<CLaidOut>();
    out->loaded = LoadText(text);
    EXPECT_EQ(out->loaded->result, 1);
    out->layout.RunLayoutPass(out->db());
    return out;
}

// The pseudo-node is a third column, so the width is 3 * 600 + 200 = 2000. The busiest node sends
// two messages, so the height is 2 * 150 + 490 = 790.
TEST(DiagramLayout, CanvasBusNodesAndMessages) {
    auto d = LayOut(SmallDbc());
    const CDiagramLayout& l = d->layout;
    // 3 nodes, at most 2 messages per node.
    EXPECT_EQ(l.m_metrics.m_nCanvasWidth, 600 * 3 + 200);
    EXPECT_EQ(l.m_metrics.m_nCanvasHeight, 150 * 2 + 490);
    // h and w are the canvas height and width derived above. The bus lies 100 in from each side,
    // and from 240 to 200 above the bottom, 40 high.
    const int h = 790, w = 2000;
    EXPECT_EQ(l.m_bus.m_rcBox, (CLRect{100, h - 240, w - 100, h - 200}));
    // Each cap is 10 wide and 20 high, centred on its end of the bus.
    EXPECT_EQ(l.m_bus.m_rcLeftCap, (CLRect{95, h - 230, 105, h - 210}));
    EXPECT_EQ(l.m_bus.m_rcRightCap, (CLRect{w - 105, h - 230, w - 95, h - 210}));
    // bt and bb are the bus top and bottom. Node boxes hang below bb, and message trunks rise
    // above bt.
    const int bt = h - 240, bb = h - 200;

    // One row per node. Centres step by 600 from 150. The trunk top is bt - 100 for one message,
    // and 150 more for each further message: node 0 has two, node 1 one, and the pseudo-node none,
    // so its trunk stays flat at bt.
    struct NodeCase {
        int index;
        int cx;
        int trunkTop;
    };
    for (const NodeCase c :
         {NodeCase{0, 150, bt - 150 - 100}, NodeCase{1, 750, bt - 100}, NodeCase{2, 1350, bt}}) {
        SCOPED_TRACE(c.index);
        const CNodeGeometry& n = *l.Geometry(d->node(c.index));
        EXPECT_EQ(n.m_ptCentre, (CLPoint{c.cx, bb + 75}));
        EXPECT_EQ(n.m_rcBox, (CLRect{c.cx - 25, bb + 50, c.cx + 25, bb + 100}));
        EXPECT_EQ(n.m_line1[1], (CLPoint{c.cx - 25, bb - 1}));
        EXPECT_EQ(n.m_line2[0], (CLPoint{c.cx + 15, bb + 50}));
        EXPECT_EQ(n.m_line2[1], (CLPoint{c.cx + 15, bt}));
        const int left = c.cx - 25;
        // The trunk starts at the box's left x on the bus top and dips 10 into a notch at left +
        // 10. It comes back up at left + 20, climbs to the trunk top, and turns left. For node 0,
        // left + 20 = 145, the right edge messages attach to.
        const CLPoint trunk[5] = {{left, bt},
                                  {left + 10, bt + 10},
                                  {left + 20, bt},
                                  {left + 20, c.trunkTop},
                                  {left, c.trunkTop}};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(n.m_ptTrunk[k], trunk[k]);
    }
    // Message j of node 0 hangs on the trunk's right edge (x = 145), j steps up.
    EXPECT_EQ(l.Geometry(d->message(0, 0))->m_rcBox, (CLRect{146, bt - 115, 593, bt - 85}));
    EXPECT_EQ(l.Geometry(d->message(0, 1))->m_rcBox,
              (CLRect{146, bt - 150 - 115, 593, bt - 150 - 85}));
    // The connect point is the trunk edge at the box's vertical middle: bt - 115 + 15 = bt - 100.
    EXPECT_EQ(l.Geometry(d->message(0, 0))->ConnectPoint(), (CLPoint{145, bt - 100}));
    EXPECT_EQ(l.Geometry(d->message(1, 0))->m_rcBox, (CLRect{746, bt - 115, 1193, bt - 85}));
}

// The reader refuses a signal past the frame; an edit can make one.
void RunPastTheFrame(CLaidOut& d) {
    // Wide (signal 2, 16 bits) moves to start bit 60, so it covers bits 60..75 and runs 12 bits
    // past an 8-byte frame. The layout is rerun so the edited model is what gets measured.
    d.signal(0, 0, 2).m_nStartBit = 60;
    d.layout.RunLayoutPass(d.db());
}

// Bit columns map onto the 447-wide box by integer division, column * 447 / 64. For example, 16 *
// 447 / 64 = 111 and 4 * 447 / 64 = 27. Box tops and bottoms sit one unit inside the message box.
TEST(DiagramLayout, SignalBoxesIntelAndMotorola) {
    auto d = LayOut(SmallDbc());
    RunPastTheFrame(*d);
    const CDiagramLayout& l = d->layout;
    const CLRect m = l.Geometry(d->message(0, 0))->m_rcBox;  // left 146, width 447
    struct Case {
        int signal;
        std::vector<std::pair<int, int>> boxes;  // left, right; the first holds the start bit
    };
    const Case cases[] = {
        // Intel 16|16: from 146 + 16*447/64, 16*447/64 wide.
        {0, {{146 + 111, 146 + 111 + 111}}},
        // Motorola 3|8 covers bits 0..3 and 12..15: two boxes on the same scale.
        {1, {{146, 146 + 27}, {146 + 83, 146 + 111}}},
        // Intel 60|16 runs past the message box's right edge.
        {2, {{146 + 419, 146 + 419 + 111}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const CSIGData& s = d->signal(0, 0, c.signal);
        // ASSERT first, so a wrong box count stops the case before SignalBox is asked for an index
        // that does not exist.
        ASSERT_EQ(l.BoxCount(s), int(c.boxes.size()));
        for (size_t k = 0; k < c.boxes.size(); ++k) {
            EXPECT_EQ(l.SignalBox(s, int(k)),
                      (CLRect{c.boxes[k].first, m.top + 1, c.boxes[k].second, m.bottom - 1}));
        }
        // Without an index, SignalBox returns the box that holds the start bit, which here is
        // always box 0.
        EXPECT_EQ(l.SignalBox(s), l.SignalBox(s, 0));
    }
}

// The box shows the first 8 bytes of a longer frame; signals beyond them are
// marks on its right edge, Intel or Motorola, never drawn past it.
// A signal a tolerant read keeps although it starts beyond its frame (here
// an 8-byte one) is a mark on the box's right edge.
TEST(DiagramLayout, SignalsBeyondTheFrameAreMarksOnTheEdge) {
    // Both signals are parsed inside the frame and then moved in the model. Intel start 500, and
    // Motorola start 263 over 16 bits, both lie beyond the 64 bits of an 8-byte frame.
    auto d = LayOut(Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ I : 0|8@1+ (1,0) [0|0] \"\"",
                           " SG_ M : 0|8@1+ (1,0) [0|0] \"\""}));
    d->signal(0, 0, 0).m_nStartBit = 500;
    d->signal(0, 0, 1).m_nStartBit = 263;
    d->signal(0, 0, 1).m_nByteOrder = EByteOrder::Motorola;
    d->signal(0, 0, 1).m_nLength = 16;
    d->layout.RunLayoutPass(d->db());
    const CLRect m = d->layout.Geometry(d->message(0, 0))->m_rcBox;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const CLRect box = d->layout.SignalBox(d->signal(0, 0, k));
        // Each out-of-frame signal collapses to a zero-width box at the message's right edge,
        // whatever its byte order.
        EXPECT_EQ(box.left, m.right);
        EXPECT_EQ(box.right, m.right);
    }
}

// Motorola 3|16 gives three runs: columns 0..4, 8..16 and 20..24. Box 1 starts at 8 * 447 / 64 =
// 55, and box 2 ends at 24 * 447 / 64 = 167, both measured from the box's left.
TEST(DiagramLayout, MotorolaSpanningThreeRunsLeadsWithTheStartBitBox) {
    // 3|16@0: bits 3..0, 15..8, 23..20.
    auto d = LayOut(Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 3|16@0+ (1,0) [0|0] \"\""}));
    const CSIGData& s = d->signal(0, 0, 0);
    ASSERT_EQ(d->layout.BoxCount(s), 3);
    const int left = d->layout.Geometry(d->message(0, 0))->m_rcBox.left;
    EXPECT_EQ(d->layout.SignalBox(s, 1).left, left + 8 * 447 / 64);
    EXPECT_EQ(d->layout.SignalBox(s, 2).right, left + 24 * 447 / 64);
    // The lead box (bits 3..0) begins at column 0, so it starts at the message's left edge, and
    // the label is placed 6 units right of that edge.
    EXPECT_EQ(d->layout.SignalBox(s).left, left);
    EXPECT_EQ(d->layout.Geometry(s)->m_nLabelX, left + 6);
}

TEST(DiagramLayout, LabelsShareRowsAfterTheLabelRowCount) {
    // Seven signals and six label rows: the seventh label shares the first's row
    // and starts after the first label when that end lies right of its box.
    std::vector<std::string> lines = {"BU_: A", "BO_ 1 M: 8 A"};
    // Signal Si is one Intel bit at bit i, so the boxes sit side by side in columns 0..6.
    for (int i = 0; i < 7; ++i) {
        lines.push_back(" SG_ S" + std::to_string(i) + " : " + std::to_string(i) +
                        "|1@1+ (1,0) [0|0] \"\"");
    }
    std::string text;
    // The lines are joined by hand with CRLF ends, and the resulting text goes to LayOut.
    for (const auto& line : lines) text += line + "\r\n";
    auto d = LayOut(text);
    const CDiagramLayout& l = d->layout;
    // top is the signal boxes' top, one unit below the message box.
    const int top = l.Geometry(d->message(0, 0))->m_rcBox.top + 1;
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const CSignalGeometry& g = *l.Geometry(d->signal(0, 0, k));
        // Label rows are 15 apart and cycle every six signals. Row k % 6 sits 15 * (6 - k % 6) + 1
        // above the box top: k = 0 gives top - 91, and k = 5 gives top - 16. k = 6 shares k = 0's
        // row.
        EXPECT_EQ(g.m_nLabelY, top - 15 * (6 - k % 6) - 1);
        if (k < 6) {
            EXPECT_EQ(g.m_nLabelX, g.m_nLeft + 6);
        }
    }
    const CSignalGeometry& first = *l.Geometry(d->signal(0, 0, 0));
    // "S0(0:1)" is 7 characters.
    EXPECT_EQ(l.Geometry(d->signal(0, 0, 6))->m_nLabelX, first.m_nLabelX + 7 * 7);
}

// Each case sets the length of a single label. The rows, message step and extra width the canvas
// grows by follow from it.
TEST(DiagramLayout, WideLabelRowsRaiseTheCanvas) {
    struct Case {
        int labelLength;
        int rows, step, extraWidth;
    };
    // One signal per message: the widest row is its label; the budget is 75.
    const Case cases[] = {
        {78, 6, 150, 0},
        {79, 7, 175, 7 * 79},
        {85, 8, 190, 7 * 85},
        {90, 9, 190, 200 + 7 * 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labelLength);
        // Builds a name of labelLength - 6 x's; "y(0:8)" supplies the other six characters of the
        // label.
        const std::string name(size_t(c.labelLength - 6), 'x');  // + "y(0:8)"
        auto loaded = LoadText(
            Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ " + name + "y : 0|8@1+ (1,0) [0|0] \"\""}));
        ASSERT_EQ(loaded->result, 1);
        CDiagramLayout layout;
        // The 2 and 1 match the checks below: two columns (A and the pseudo-node), one message per
        // node.
        const CCanvasRecord canvas = layout.ComputeCanvas(*loaded->db, 2, 1);
        EXPECT_EQ(canvas.m_nLabelRows, c.rows);
        EXPECT_EQ(canvas.m_nMessageStep, c.step);
        EXPECT_EQ(canvas.m_nWidth, 600 * 2 + 200 + c.extraWidth);
        EXPECT_EQ(canvas.m_nHeight, c.step + 490);
    }
}

// With no nodes, the canvas is just the fixed margins: 600 * 0 + 200 by 150 * 0 + 490. Nothing can
// be hit.
TEST(DiagramLayout, EmptyDatabaseKeepsAPositiveCanvas) {
    CDBCFileOperate db;
    CDiagramLayout layout;
    layout.RunLayoutPass(db);
    EXPECT_EQ(layout.m_metrics.m_nCanvasWidth, 200);
    EXPECT_EQ(layout.m_metrics.m_nCanvasHeight, 490);
    EXPECT_EQ(layout.HitTest(db, 5, 5), nullptr);
    // A zero-sized client still leaves a canvas of at least 1 by 1.
    layout.PlaceBusInClient(0, 0);
    EXPECT_GE(layout.m_metrics.m_nCanvasWidth, 1);
    EXPECT_GE(layout.m_metrics.m_nCanvasHeight, 1);
    layout.PlaceBusInClient(800, 600);
    // In an 800 by 600 client, the bus is inset 10 from each side, and its top is 190 above the
    // bottom.
    EXPECT_EQ(layout.m_bus.m_rcBox, (CLRect{10, 410, 790, 450}));
}

TEST(DiagramLayout, RoutesIntoEachReceiver) {
    auto d = LayOut(SmallDbc());
    const CDiagramLayout& l = d->layout;
    // Mot's receivers are listed as B,A, but routes come out in node order: A first, then B.
    const CSIGData& mot = d->signal(0, 0, 1);  // receivers A, B in node order
    std::vector<CRoute> routes;
    l.BuildRoutes(mot, routes);
    ASSERT_EQ(routes.size(), 2u);
    const CLRect box = l.SignalBox(mot);
    const CLRect msg = l.Geometry(d->message(0, 0))->m_rcBox;
    // The bus middle is its top (790 - 240) plus half its 40-unit height.
    const int busMiddle = 790 - 240 + 20;
    const CNodeGeometry& b = *l.Geometry(d->node(1));
    // Route into B: down from the box's lower left to 2 below the message box. Then across to x =
    // 135, the trunk's notch (left + 10 of node A). Then down to the bus middle, along to 3 inside
    // the receiver box's right edge, and down onto the box top.
    const CLPoint expected[6] = {{box.left, box.bottom},
                                 {box.left, msg.bottom + 2},
                                 {135, msg.bottom + 2},
                                 {135, busMiddle},
                                 {b.m_rcBox.right - 3, busMiddle},
                                 {b.m_rcBox.right - 3, b.m_rcBox.top}};
    EXPECT_EQ(routes[0].m_pNode, &d->node(0));
    EXPECT_EQ(routes[1].m_pNode, &d->node(1));
    // m_nLen is cumulative. Each segment adds its Manhattan length plus 1, and point 0 starts at
    // 0.
    int length = 0;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(routes[1].m_pt[k], expected[k]);
        if (k > 0) {
            length += std::abs(expected[k].x - expected[k - 1].x) +
                      std::abs(expected[k].y - expected[k - 1].y) + 1;
        }
        EXPECT_EQ(routes[1].m_nLen[k], length);
    }
    // The longest route is the largest final length over all receivers. A signal with no
    // receivers, like Z, gives 0.
    EXPECT_EQ(l.GetLongestRoute(mot), std::max(routes[0].m_nLen[5], routes[1].m_nLen[5]));
    EXPECT_EQ(l.GetLongestRoute(d->signal(0, 1, 0)), 0);  // no receivers
}

// Builds a route by hand, with lengths accumulated the same way BuildRoutes does, and walks points
// along it by distance.
TEST(DiagramLayout, PointOnRoute) {
    CRoute r;
    // Down 10, right 20, down 30, left 40, down 5.
    const CLPoint pts[6] = {{100, 0}, {100, 10}, {120, 10}, {120, 40}, {80, 40}, {80, 45}};
    for (int k = 0; k < 6; ++k) {
        r.m_pt[k] = pts[k];
        if (k > 0) {
            r.m_nLen[k] = r.m_nLen[k - 1] + std::abs(pts[k].x - pts[k - 1].x) +
                          std::abs(pts[k].y - pts[k - 1].y) + 1;
        }
    }
    // L = 0, 11, 32, 63, 104, 110.
    const std::pair<int, CLPoint> cases[] = {
        {0, {100, 0}},   {3, {100, 3}},   {11, {100, 10}}, {20, {109, 10}},
        {32, {120, 10}}, {40, {120, 18}}, {70, {113, 40}}, {104, {80, 40}},
        {107, {80, 43}}, {200, {80, 45}},  // stops at the end point
    };
    for (const auto& [d, p] : cases) {
        SCOPED_TRACE(d);
        EXPECT_EQ(CDiagramLayout::PointOnRoute(r, d), p);
    }
}

TEST(DiagramLayout, HitTest) {
    auto d = LayOut(SmallDbc());
    // Moves Wide to bits 60..75, so its box runs from 565 past the message's right edge at 593,
    // out to 676.
    RunPastTheFrame(*d);
    const CDiagramLayout& l = d->layout;
    CDBCFileOperate& db = d->db();
    const CLRect msg = l.Geometry(d->message(0, 0))->m_rcBox;
    const CLRect speed = l.SignalBox(d->signal(0, 0, 0));
    const CLRect motSecond = l.SignalBox(d->signal(0, 0, 1), 1);
    const CLRect wide = l.SignalBox(d->signal(0, 0, 2));
    const CSignalGeometry& label = *l.Geometry(d->signal(0, 0, 0));
    struct Case {
        const char* what;
        CLPoint p;
        const CDBCElementBase* expected;
    };
    const Case cases[] = {
        {"signal", {speed.left, speed.top}, &d->signal(0, 0, 0)},
        {"second box of a Motorola signal",
         {motSecond.left + 1, motSecond.top + 2},
         &d->signal(0, 0, 1)},
        {"message outside signals", {msg.right - 60, msg.top + 5}, &d->message(0, 0)},
        {"box edge excluded", {msg.right, msg.top + 5}, &d->signal(0, 0, 2)},
        {"signal past its message", {wide.right - 1, wide.top + 1}, &d->signal(0, 0, 2)},
        {"node", {150, 790 - 200 + 75}, &d->node(0)},
        {"bus", {1000, 790 - 230}, &db.m_bus},
        {"left cap outside the bus", {97, 790 - 220}, nullptr},
        {"label", {label.m_nLabelX + 2, label.m_nLabelY}, nullptr},
        {"empty canvas", {5, 5}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(l.HitTest(db, c.p.x, c.p.y), c.expected);
    }
}

// A 64-byte frame beside an 8-byte one: the signals are placed in the model
// (the strict reader keeps a frame's signals in its first eight bytes).
std::unique_ptr<CLaidOut> LayOutLongFrame() {
    // The reader keeps every signal of this 64-byte frame in its first eight bytes, so the start
    // bits are set in the model afterwards. They cover byte 40 (320), a row crossing at 63/64
    // (60), Motorola bytes 15 and 16 (127), the frame's end (508) and Motorola in the last row
    // (455).
    auto d = LayOut(Lines({
        "BU_: A B",
        "BO_ 1 Classic: 8 A",
        " SG_ C : 0|8@1+ (1,0) [0|0] \"\"",
        "BO_ 2 Long: 64 A",
        " SG_ InByte40 : 0|16@1+ (1,0) [0|0] \"\" B",
        " SG_ IntelAcross : 0|16@1+ (1,0) [0|0] \"\"",
        " SG_ MotAcross : 7|16@0+ (1,0) [0|0] \"\"",
        " SG_ PastTheEnd : 0|8@1+ (1,0) [0|0] \"\"",
        " SG_ MotLastRow : 7|4@0+ (1,0) [0|0] \"\"",
    }));
    const std::pair<int, int> starts[] = {{0, 320}, {1, 60}, {2, 127}, {3, 508}, {4, 455}};
    for (const auto& [k, bit] : starts) d->signal(0, 1, k).m_nStartBit = bit;
    d->layout.RunLayoutPass(d->db());
    return d;
}

// A 64-byte frame is eight rows of eight bytes. Each row is one 30-unit row of the message box.
TEST(DiagramLayout, LongFramesStackRowsOfEightBytes) {
    auto d = LayOutLongFrame();
    const CDiagramLayout& l = d->layout;
    // Eight rows: every message step grows by seven rows of 30.
    EXPECT_EQ(l.m_metrics.m_nFrameRows, 8);
    // The extra seven rows add 7 * 30 to every message step: 150 + 210 = 360. Two steps give the
    // height 2 * 360 + 490 = 1210.
    EXPECT_EQ(l.m_metrics.m_nMessageStep, 150 + 7 * 30);
    EXPECT_EQ(l.m_metrics.m_nCanvasHeight, 2 * 360 + 490);
    const int bt = l.m_metrics.m_rcBus.top;
    // The 8-byte message keeps its box; the long one grows upwards from the
    // same bottom, and both meet their trunk in the middle of the bottom row.
    const CMessageGeometry& classic = *l.Geometry(d->message(0, 0));
    const CMessageGeometry& longer = *l.Geometry(d->message(0, 1));
    EXPECT_EQ(classic.m_rcBox, (CLRect{146, bt - 115, 593, bt - 85}));
    // The long message is node A's second, one step (360) higher. Its box is 8 * 30 = 240 high and
    // keeps the classic box's bottom offset. Its connect point is 15 above that bottom, in the
    // middle of row 7.
    EXPECT_EQ(longer.m_rcBox, (CLRect{146, bt - 360 - 115 - 210, 593, bt - 360 - 85}));
    EXPECT_EQ(longer.m_nRows, 8);
    EXPECT_EQ(longer.ConnectPoint(), (CLPoint{145, bt - 360 - 100}));
    EXPECT_EQ(classic.ConnectPoint(), (CLPoint{145, bt - 100}));
    // Node A's trunk must reach at least as high as its highest connect point. Otherwise the long
    // message would hang off the trunk's end.
    EXPECT_LE(l.m_nodes[0].m_ptTrunk[3].y, longer.ConnectPoint().y);

    struct Box {
        int row, first, end;  // bits within the row
    };
    struct Case {
        int signal;
        std::vector<Box> boxes;  // in bit order
        int lead;                // the box that holds the start bit
    };
    // Row is bit / 64, and columns are bits within that row. A box's top is the message top + 30 *
    // row, inset by one unit above and below.
    const Case cases[] = {
        // 320|16 Intel: byte 40, the first two columns of row 5.
        {0, {{5, 0, 16}}, 0},
        // 60|16 Intel: the end of row 0 and the start of row 1.
        {1, {{0, 60, 64}, {1, 0, 12}}, 0},
        // 127|16 Motorola: byte 15 then byte 16, cut at the row boundary.
        {2, {{1, 56, 64}, {2, 0, 8}}, 0},
        // 508|8 Intel runs past the frame's last bit in the last row.
        {3, {{7, 60, 68}}, 0},
        // 455|4 Motorola: bits 452..455 of byte 56.
        {4, {{7, 4, 8}}, 0},
    };
    // 447 is the message box width. Each column boundary maps to x = 146 + column * 447 / 64.
    const int w = 447;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const CSIGData& s = d->signal(0, 1, c.signal);
        ASSERT_EQ(l.BoxCount(s), int(c.boxes.size()));
        for (size_t k = 0; k < c.boxes.size(); ++k) {
            const Box& b = c.boxes[k];
            const int top = longer.m_rcBox.top + 30 * b.row;
            EXPECT_EQ(l.SignalBox(s, int(k)),
                      (CLRect{146 + b.first * w / 64, top + 1, 146 + b.end * w / 64, top + 29}));
        }
        EXPECT_EQ(l.SignalBox(s), l.SignalBox(s, c.lead));
        // Every box is a hit area of the signal.
        for (int k = 0; k < l.BoxCount(s); ++k) {
            const CLRect r = l.SignalBox(s, k);
            EXPECT_EQ(l.HitTest(d->db(), r.left + 1, r.top + 1), &s);
        }
    }
    // Labels stay above the whole box.
    for (const auto& s : d->message(0, 1).m_arrSignals) {
        EXPECT_LT(l.Geometry(*s)->m_nLabelY, longer.m_rcBox.top);
    }
    // The route of the byte-40 signal leaves its box downwards, below the frame.
    std::vector<CRoute> routes;
    l.BuildRoutes(d->signal(0, 1, 0), routes);
    ASSERT_EQ(routes.size(), 1u);
    // The route leaves from the lower left of the byte-40 box, at the bottom of row 5. It then
    // drops to 2 below the whole frame, not to the bottom of its own row.
    EXPECT_EQ(routes[0].m_pt[0], (CLPoint{146, longer.m_rcBox.top + 5 * 30 + 29}));
    EXPECT_EQ(routes[0].m_pt[1].y, longer.m_rcBox.bottom + 2);
    // A point of the long message between its signals hits the message.
    EXPECT_EQ(l.HitTest(d->db(), 146 + w / 2, longer.m_rcBox.top + 3 * 30 + 5), &d->message(0, 1));
}

// The labels of a frame of several rows, where signals of different rows share
// columns (a real 48-byte frame): no two overlap, and all stay above the box.
TEST(DiagramLayout, LabelsOfALongFrameDoNotOverlap) {
    // The signals are parsed at 0|1 and then given these start bits and lengths in the model.
    // Several rows of the 48-byte frame share columns, so labels from different rows compete for
    // the same x.
    const std::pair<const char*, std::pair<int, int>> signals[] = {
        {"CRC", {0, 8}},
        {"CNT", {8, 4}},
        {"Engine_RPM_Max", {12, 14}},
        {"Engine_RPM_Min", {26, 14}},
        {"In_Motion_04", {48, 3}},
        {"In_Motion_03", {52, 1}},
        {"In_Motion_02", {54, 1}},
        {"Engine_Power", {56, 12}},
        {"In_Motion", {68, 1}},
        {"Standstill", {71, 1}},
        {"Unknown_04", {72, 10}},
        {"Battery_Voltage", {86, 12}},
        {"Unknown_01", {100, 9}},
        {"Battery_Voltage_02", {113, 11}},
        {"Engine_Status", {296, 2}},
        {"Inactive", {300, 1}},
        {"Inactive_02", {303, 1}},
    };
    std::string text = Lines({"BU_: A", "BO_ 190 MEB_HVEM_01: 48 A"});
    for (const auto& signal : signals) {
        text += std::string(" SG_ ") + signal.first + " : 0|1@1+ (1,0) [0|0] \"\"\r\n";
    }
    auto d = LayOut(text);
    for (size_t k = 0; k < std::size(signals); ++k) {
        CSIGData& s = d->signal(0, 0, int(k));
        s.m_nStartBit = signals[k].second.first;
        s.m_nLength = static_cast<uint8_t>(signals[k].second.second);
    }
    d->layout.RunLayoutPass(d->db());
    const CDiagramLayout& l = d->layout;
    const CMessageGeometry& box = *l.Geometry(d->message(0, 0));
    // 48 bytes / 8 = 6 rows.
    ASSERT_EQ(box.m_nRows, 6);
    // A label covers its characters at up to 9 units each, 15 high.
    struct Label {
        std::string text;
        int left, right, top, bottom;
    };
    std::vector<Label> labels;
    for (const auto& s : d->message(0, 0).m_arrSignals) {
        const CSignalGeometry& g = *l.Geometry(*s);
        EXPECT_LT(g.m_nLabelY, box.m_rcBox.top) << s->m_szName;
        // A label may be pushed right of its box but never left of it.
        EXPECT_GE(g.m_nLabelX, g.m_nLeft) << s->m_szName;
        labels.push_back(Label{CDiagramLayout::FormatLabel(*s), int(g.m_nLabelX),
                               int(g.m_nLabelX) + 9 * CDiagramLayout::LabelLength(*s),
                               int(g.m_nLabelY) - 7, int(g.m_nLabelY) + 8});
    }
    for (size_t a = 0; a < labels.size(); ++a) {
        for (size_t b = a + 1; b < labels.size(); ++b) {
            const Label& p = labels[a];
            const Label& q = labels[b];
            // The comparisons are strict, so labels that only touch at an edge do not count as
            // overlapping.
            const bool overlap =
                p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
            EXPECT_FALSE(overlap) << p.text << " and " << q.text;
        }
    }
}

// Sweeps both byte orders, with starts below zero, inside, at the frame's last bit (2039), at 2040
// (one past the 255 * 8 bits) and far beyond. Lengths run from 0 to 255.
TEST(DiagramLayout, ExtremeSignalsInTheLongestFrameStayWithinTheirRuns) {
    // A 255-byte frame (32 rows) and signals at its ends, of every length.
    auto d = LayOut(Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|1@1+ (1,0) [0|0] \"\""}));
    CMSGData& message = d->message(0, 0);
    // The DLC is raised in the model after reading, so the read itself stays within an 8-byte
    // frame.
    message.m_nDlc = 255;
    CSIGData& s = d->signal(0, 0, 0);
    // Reruns the layout for the new DLC and keeps the resulting box as a constant for the whole
    // sweep.
    const CLRect frame = [&] {
        d->layout.RunLayoutPass(d->db());
        return d->layout.Geometry(message)->m_rcBox;
    }();
    // ceil(255 / 8) = 32 rows of 30 units.
    EXPECT_EQ(frame.bottom - frame.top, 32 * 30);
    for (const int order : {0, 1}) {
        for (const int start : {-9, 0, 7, 63, 64, 1000, 2039, 2040, 5000}) {
            for (const int length : {0, 1, 64, 200, 255}) {
                SCOPED_TRACE(std::to_string(start) + "|" + std::to_string(length) + "@" +
                             std::to_string(order));
                s.m_nStartBit = start;
                s.m_nLength = static_cast<uint8_t>(length);
                s.m_nByteOrder = static_cast<EByteOrder>(order);
                d->layout.RunLayoutPass(d->db());
                CBitRun runs[kMaxBitRuns];
                // The 32 passed here matches the frame's row count. At most kMaxBitRuns runs come
                // back, and runs is sized for that.
                const int count = SignalBitRuns(s, 32, runs);
                ASSERT_LE(count, kMaxBitRuns);
                int covered = 0;
                // Runs must be non-empty, in increasing order and disjoint, with the previous end
                // at or before the next start.
                for (int k = 0; k < count; ++k) {
                    EXPECT_LT(runs[k].first, runs[k].end);
                    if (k > 0) {
                        EXPECT_LE(runs[k - 1].end, runs[k].first);
                    }
                    covered += runs[k].end - runs[k].first;
                }
                // When any run exists, the bits covered never exceed the signal's length. A signal
                // with no runs still gets a box.
                if (count > 0) {
                    EXPECT_LE(covered, length);
                }
                const int boxes = d->layout.BoxCount(s);
                ASSERT_GE(boxes, 1);
                // Every box stays within the frame vertically and does not start left of it, and
                // no box has negative width. Its right edge is not bounded, because boxes may run
                // past the frame.
                for (int k = 0; k < boxes; ++k) {
                    const CLRect box = d->layout.SignalBox(s, k);
                    EXPECT_GE(box.top, frame.top);
                    EXPECT_LE(box.bottom, frame.bottom);
                    EXPECT_GE(box.left, frame.left);
                    EXPECT_LE(box.left, box.right);
                }
            }
        }
    }
}

// A message outside any node's list is enough, since FrameRows reads only its DLC.
TEST(DiagramLayout, FrameRowsFollowTheLength) {
    CDBCFileOperate db;
    CMSGData message(&db);
    for (const auto& [dlc, rows] :
         {std::pair{0, 1}, {8, 1}, {9, 2}, {12, 2}, {16, 2}, {48, 6}, {64, 8}, {255, 32}}) {
        message.m_nDlc = static_cast<uint8_t>(dlc);
        EXPECT_EQ(FrameRows(message), rows) << dlc;
    }
}

TEST(DiagramLayout, DisplayStatesAndColours) {
    auto d = LayOut(SmallDbc());
    CDiagramLayout& l = d->layout;
    CDBCFileOperate& db = d->db();
    CSIGData& speed = d->signal(0, 0, 0);
    CSIGData& p1 = d->signal(1, 0, 0);
    CSIGData& p2 = d->signal(1, 0, 1);
    // P1 and P2 share bit 0: both overlapped.
    EXPECT_EQ(l.OutlineColour(p1), kRgbOverlapped);
    EXPECT_EQ(l.OutlineColour(speed), kRgbSignal);

    // A node: every signal it receives goes to state 4, routes only into it.
    l.SetState(d->node(0), kStateSelected);
    EXPECT_EQ(l.OutlineColour(d->node(0)), kRgbSelected);
    EXPECT_EQ(l.StateOf(p1), kStateReceived);
    EXPECT_EQ(l.StateOf(d->signal(0, 0, 1)), kStateReceived);  // Mot: B and A
    EXPECT_EQ(l.StateOf(speed), kStateNormal);
    // The overlap colour still wins over the received state for P1's outline.
    EXPECT_EQ(l.OutlineColour(p1), kRgbOverlapped);
    EXPECT_EQ(l.RouteColour(p1), kRgbOfMessage);
    std::vector<CRoute> routes;
    l.BuildRoutes(d->signal(0, 0, 1), routes);
    // The highlighted node limits which routes are drawn: only the route into A is shown for Mot.
    const CNODEData* highlight = l.HighlightNode(d->signal(0, 0, 1));
    EXPECT_EQ(highlight, &d->node(0));
    EXPECT_TRUE(l.RouteShown(d->signal(0, 0, 1), routes[0], highlight));   // into A
    EXPECT_FALSE(l.RouteShown(d->signal(0, 0, 1), routes[1], highlight));  // into B
    // Reset touches only what the selection changed.
    l.ResetDisplayStates(db);
    const auto changed = l.Changed();
    EXPECT_EQ(changed.size(), 4u);  // node A, P1, P2, Mot
    EXPECT_EQ(l.StateOf(d->node(0)), kStateNormal);
    EXPECT_EQ(l.StateOf(p2), kStateNormal);
    EXPECT_EQ(l.HighlightNode(p2), nullptr);
    EXPECT_TRUE(l.MarkedElements().empty());

    // A message: its signals go to state 2, drawn in their normal colours.
    l.SetState(d->message(0, 0), kStateSelected);
    EXPECT_EQ(l.StateOf(speed), kStateOfMessage);
    EXPECT_EQ(l.OutlineColour(speed), kRgbSignal);
    EXPECT_EQ(l.RouteColour(speed), kRgbSelected);
    l.ResetDisplayStates(db);
    // A signal: red outline and routes.
    l.SetState(speed, kStateSelected);
    EXPECT_EQ(l.OutlineColour(speed), kRgbSelected);
    EXPECT_EQ(l.RouteColour(speed), kRgbSelected);

    struct ColourCase {
        int state;
        Rgb outline;
    };
    // State 7, outside the named states, also gives black.
    for (const ColourCase c : {ColourCase{0, kRgbDimmed},
                               {1, kRgbBlack},
                               {2, kRgbOfMessage},
                               {3, kRgbSelected},
                               {4, kRgbReceived},
                               {7, kRgbBlack}}) {
        l.SetState(d->node(1), c.state);
        EXPECT_EQ(l.OutlineColour(d->node(1)), c.outline) << c.state;
    }
}

TEST(DiagramLayout, RelayoutKeepsDisplayStates) {
    auto d = LayOut(SmallDbc());
    CDiagramLayout& l = d->layout;
    // Display states are kept across ForgetElements and a new pass, so the message's signals are
    // still in the of-message state.
    d->layout.SetState(d->message(0, 0), kStateSelected);
    d->layout.ForgetElements();
    d->layout.RunLayoutPass(d->db());
    EXPECT_EQ(l.StateOf(d->signal(0, 0, 0)), kStateOfMessage);
    d->layout.ResetDisplayStates(d->db());
    EXPECT_EQ(l.StateOf(d->signal(0, 0, 0)), kStateNormal);
    EXPECT_EQ(l.StateOf(d->message(0, 0)), kStateNormal);

    // An element taken out of the tree leaves its state behind at the next pass.
    l.SetState(d->signal(0, 0, 1), kStateSelected);
    // TakeSignal removes Mot from its message and hands ownership to the test. The object stays
    // alive, so its state can still be queried.
    std::unique_ptr<CSIGData> taken = TakeSignal(d->message(0, 0), 1);
    l.ForgetElements();
    l.RunLayoutPass(d->db());
    // The pass drops states of elements no longer in the tree, so the taken signal reads normal
    // and nothing stays marked.
    EXPECT_EQ(l.StateOf(*taken), kStateNormal);
    EXPECT_TRUE(l.MarkedElements().empty());
}

// A pass after an edit takes what it can from the pass before: after each
// edit it lays out exactly what a whole pass of another layout with the same
// history lays out, whether the edit reported the messages it changed or not,
// and whether the boxes stay, move or change size.
TEST(DiagramLayout, AnEditPassLaysOutWhatTheWholePassDoes) {
    // Node n sends 3 + n messages, with ids 100 * n + m. Message 1 of each node is 16 bytes and
    // the rest 8. Message m carries 2 + 3m four-bit signals at (5k) % 64, Motorola for every third
    // k, all received by B.
    std::vector<std::string> lines = {"BU_: A B C"};
    for (int node = 0; node < 3; ++node) {
        for (int m = 0; m < 3 + node; ++m) {
            const std::string name = "M" + std::to_string(node) + std::to_string(m);
            lines.push_back("BO_ " + std::to_string(100 * node + m) + " " + name + ": " +
                            (m == 1 ? "16" : "8") + " " + "ABC"[node]);
            for (int k = 0; k < 2 + 3 * m; ++k) {
                lines.push_back(" SG_ " + name + "_S" + std::to_string(k) + " : " +
                                std::to_string((5 * k) % 64) + "|4@" + (k % 3 ? "1" : "0") +
                                "+ (1,0) [0|0] \"\" B");
            }
        }
    }
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    auto d = LayOut(text);
    // A second layout that only ever runs whole passes over the same database, as the reference
    // each edit pass is compared with.
    CDiagramLayout whole;
    whole.RunLayoutPass(d->db());
    // Holds the node taken out of the database, so it and its messages stay alive for the rest of
    // the test.
    std::vector<std::unique_ptr<CNODEData>> gone;

    // Appends a 3-bit signal with its back pointer set to the message. It is not reported to the
    // layout.
    auto newSignal = [&](CMSGData& message, const std::string& name, int start) {
        auto signal = std::make_unique<CSIGData>(&d->db());
        signal->m_szName = name;
        signal->m_pMessage = &message;
        signal->m_nStartBit = start;
        signal->m_nLength = 3;
        message.m_arrSignals.push_back(std::move(signal));
    };
    // The edits run in order, and each sees the model the previous ones left. Once the first node
    // is taken out, node 0 means the former B and node 1 the former C.
    const struct {
        const char* edit;
        std::function<std::vector<const CMSGData*>()> run;
    } edits[] = {
        {"rename a signal, reported",
         [&]() -> std::vector<const CMSGData*> {
             d->signal(1, 2, 3).m_szName = "Renamed_Longer";
             return {&d->message(1, 2)};
         }},
        {"move a signal, reported",
         [&]() -> std::vector<const CMSGData*> {
             d->signal(0, 1, 0).m_nStartBit = 100;
             return {&d->message(0, 1)};
         }},
        {"add a signal, not reported",
         [&]() -> std::vector<const CMSGData*> {
             newSignal(d->message(2, 0), "Added", 40);
             return {};
         }},
        {"add a message to the node of the most: every box moves down",
         [&]() -> std::vector<const CMSGData*> {
             auto message = std::make_unique<CMSGData>(&d->db());
             message->m_szName = "New";
             message->m_nDlc = 8;
             newSignal(*message, "Fresh", 0);
             d->node(2).m_arrMessages.push_back(std::move(message));
             return {};
         }},
        {"take the first node out: every column moves left",
         [&]() -> std::vector<const CMSGData*> {
             gone.push_back(std::move(d->db().m_arrNodes.front()));
             d->db().m_arrNodes.erase(d->db().m_arrNodes.begin());
             return {};
         }},
        {"lengthen a frame: every message step grows",
         [&]() -> std::vector<const CMSGData*> {
             d->message(0, 0).m_nDlc = 64;
             return {&d->message(0, 0)};
         }},
        {"a long label: the label rows rise",
         [&]() -> std::vector<const CMSGData*> {
             d->signal(1, 0, 0).m_szName = std::string(120, 'L');
             return {&d->message(1, 0)};
         }},
        {"nothing changed", [&]() -> std::vector<const CMSGData*> { return {}; }},
    };
    // The edit runs before either pass. The reported messages go only to the edit pass; the
    // reference runs whole.
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.edit);
        const std::vector<const CMSGData*> changed = edit.run();
        d->layout.RunLayoutPass(d->db(), changed);  // first: it reads the last pass's indexes
        whole.RunLayoutPass(d->db());
        const CDiagramLayout& a = d->layout;
        const CDiagramLayout& b = whole;
        // Canvas metrics, then every node, message and signal geometry are compared position by
        // position. An equal count is asserted first, so the index loops stay in range.
        EXPECT_EQ(a.m_metrics.m_nCanvasWidth, b.m_metrics.m_nCanvasWidth);
        EXPECT_EQ(a.m_metrics.m_nCanvasHeight, b.m_metrics.m_nCanvasHeight);
        EXPECT_EQ(a.m_metrics.m_nLabelRows, b.m_metrics.m_nLabelRows);
        EXPECT_EQ(a.m_metrics.m_nMessageStep, b.m_metrics.m_nMessageStep);
        EXPECT_EQ(a.m_metrics.m_rcBus, b.m_metrics.m_rcBus);
        ASSERT_EQ(a.m_nodes.size(), b.m_nodes.size());
        for (size_t i = 0; i < a.m_nodes.size(); ++i) {
            EXPECT_EQ(a.m_nodes[i].m_rcBox, b.m_nodes[i].m_rcBox) << i;
            EXPECT_EQ(a.m_nodes[i].m_nReachLeft, b.m_nodes[i].m_nReachLeft) << i;
            EXPECT_EQ(a.m_nodes[i].m_nReachRight, b.m_nodes[i].m_nReachRight) << i;
        }
        ASSERT_EQ(a.m_messages.size(), b.m_messages.size());
        for (size_t i = 0; i < a.m_messages.size(); ++i) {
            EXPECT_EQ(a.m_messages[i].m_rcBox, b.m_messages[i].m_rcBox) << i;
            EXPECT_EQ(a.m_messages[i].m_nFirstSignal, b.m_messages[i].m_nFirstSignal) << i;
            EXPECT_EQ(a.m_messages[i].m_nReachRight, b.m_messages[i].m_nReachRight) << i;
        }
        ASSERT_EQ(a.m_signals.size(), b.m_signals.size());
        for (size_t i = 0; i < a.m_signals.size(); ++i) {
            const CSignalGeometry& x = a.m_signals[i];
            const CSignalGeometry& y = b.m_signals[i];
            EXPECT_EQ(
                std::tie(x.m_nLeft, x.m_nRight, x.m_nLabelX, x.m_nLabelY, x.m_nRuns, x.m_nRow),
                std::tie(y.m_nLeft, y.m_nRight, y.m_nLabelX, y.m_nLabelY, y.m_nRuns, y.m_nRow))
                << i;
        }
    }
}

TEST(DiagramLayout, Captions) {
    auto d = LayOut(SmallDbc());
    // The caption is the id in lowercase hex with a 0x prefix (419 is 0x1a3), two spaces, then the
    // name. Id 0 is written as a bare 0.
    EXPECT_EQ(CDiagramLayout::FormatCaption(d->message(0, 0)), "0x1a3  Engine");
    EXPECT_EQ(CDiagramLayout::FormatCaption(d->message(0, 1)), "0  Zero");
    // A label is the name followed by (start:length). Its length counts characters: "Speed(16:16)"
    // is 12.
    EXPECT_EQ(CDiagramLayout::FormatLabel(d->signal(0, 0, 0)), "Speed(16:16)");
    EXPECT_EQ(CDiagramLayout::LabelLength(d->signal(0, 0, 0)), 12);
}

}  // namespace
}  // namespace kestrel
