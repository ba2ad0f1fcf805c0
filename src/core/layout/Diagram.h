#pragma once
// The bus diagram's geometry and display states, without any drawing: where the
// bus, every node, message and signal lies on the logical canvas, the routes of
// a signal to its receivers, what lies under a point, and which colour each
// element has in its display state. One CDiagramLayout per open database, so
// two documents never share metrics.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

// A colour as 0x00RRGGBB.
using Rgb = uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
    return (static_cast<Rgb>(r) << 16) | (static_cast<Rgb>(g) << 8) | static_cast<Rgb>(b);
}
inline constexpr Rgb kRgbBlack = MakeRgb(0, 0, 0);
inline constexpr Rgb kRgbWhite = MakeRgb(255, 255, 255);
inline constexpr Rgb kRgbDimmed = MakeRgb(192, 192, 192);
inline constexpr Rgb kRgbSelected = MakeRgb(255, 0, 0);
inline constexpr Rgb kRgbOfMessage = MakeRgb(0, 0, 255);
inline constexpr Rgb kRgbReceived = MakeRgb(192, 192, 0);
inline constexpr Rgb kRgbSignal = MakeRgb(0, 150, 50);
inline constexpr Rgb kRgbOverlapped = MakeRgb(255, 140, 85);
inline constexpr Rgb kRgbSeparator = MakeRgb(192, 192, 192);
inline constexpr Rgb kRgbCircle = MakeRgb(255, 240, 0);
inline constexpr Rgb kRgbDot = MakeRgb(255, 255, 0);

// Display states of the diagram.
enum EDisplayState : int {
    kStateDimmed = 0,
    kStateNormal = 1,
    kStateOfMessage = 2,  // signal of the selected message
    kStateSelected = 3,
    kStateReceived = 4,  // signal received by the selected node
};

// A rectangle in logical units; a point is inside when left <= x < right and
// top <= y < bottom.
struct CLRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool Intersects(const CLRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const CLRect&) const = default;
};
struct CLPoint {
    int x = 0, y = 0;
    bool operator==(const CLPoint&) const = default;
};

// Result of ComputeCanvas.
struct CCanvasRecord {
    int m_nMessageStep = 150;
    int m_nNodeStep = 600;
    int m_nLabelRows = 6;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameRows = 1;  // rows of the longest frame
    bool operator==(const CCanvasRecord&) const = default;
};

// Written by the layout pass, read by every per-element layout step.
struct CDiagramMetrics {
    int m_nCanvasWidth = 0;
    int m_nCanvasHeight = 0;
    CLRect m_rcBus;
    int m_nMessageStep = 150;
    int m_nNodeStep = 600;
    int m_nLabelRows = 6;
    int m_nFrameRows = 1;  // rows of the longest frame
};

struct CBusGeometry {
    CLRect m_rcBox;
    CLRect m_rcLeftCap;
    CLRect m_rcRightCap;
};

struct CNodeGeometry {
    int m_nColumn = -1;
    CLPoint m_ptCentre;
    CLRect m_rcBox;           // the square
    CLPoint m_line1[2];       // connection line 1
    CLPoint m_line2[2];       // connection line 2, across the bus
    CLPoint m_ptTrunk[5];     // trunk polygon
    int m_nFirstMessage = 0;  // index into CDiagramLayout::m_messages
    int m_nMessageCount = 0;
    // Horizontal reach of everything drawn for the node's column (labels and
    // signals that run past their message included), for painting and hits.
    int m_nReachLeft = 0;
    int m_nReachRight = 0;
};

// A message is drawn as rows of eight byte columns, 64 bits to a row, one row
// per eight bytes of its frame (bytes 0..7 in the top row); every row is
// kFrameRowHeight high, and the rows below the first lengthen the box upwards,
// so that the bottom row lies where a one-row message lies.
inline constexpr int kFrameRowHeight = 30;

struct CMessageGeometry {
    CLRect m_rcBox;
    int m_nNode = 0;         // index of the transmitting node
    int m_nFirstSignal = 0;  // index into CDiagramLayout::m_signals
    int m_nSignalCount = 0;
    int m_nRows = 1;  // rows of eight bytes
    // Horizontal reach of the message's box, signals, labels, circle and caption.
    int m_nReachLeft = 0;
    int m_nReachRight = 0;
    // The connection point: where the message meets its node's trunk (the
    // middle of the bottom row).
    CLPoint ConnectPoint() const { return {m_rcBox.left - 1, m_rcBox.bottom - 15}; }
    // Right end of the separator k (1..7) between the byte columns.
    int SeparatorX(int k) const { return m_rcBox.left + k * ((m_rcBox.right - m_rcBox.left) / 8); }
    // Top of row r (0 holds bytes 0..7).
    int RowTop(int r) const { return m_rcBox.top + kFrameRowHeight * r; }
};

// Rows of eight bytes a message's frame is drawn in: one up to 8 bytes.
int FrameRows(const CMSGData& message);

// A run of frame bits [first, end) a signal covers, all in one row of 64 bits
// (row first / 64); only the last run of an Intel signal that runs past the
// frame may end beyond its row.
struct CBitRun {
    int first = 0;
    int end = 0;
};
inline constexpr int kMaxBitRuns = 8;
// The runs of signal in a frame of rows rows, in ascending bit order, as many
// as it covers (at most kMaxBitRuns): a Motorola signal one per stretch of
// covered bits (counted down within a byte and on at bit 7 of the next), an
// Intel one one per row it crosses. 0 when one box from the start bit stands
// for the signal: an Intel signal within one row, or a signal that starts
// outside the frame.
int SignalBitRuns(const CSIGData& signal, int rows, CBitRun (&runs)[kMaxBitRuns]);

// A signal's boxes: the box that holds its start bit (left, right, in row
// m_nRow) and, when it is drawn as runs (SignalBitRuns), their count; the runs
// themselves are found again from the signal when asked for. Top and bottom
// come from the row of the message box (one unit inside).
struct CSignalGeometry {
    int32_t m_nLeft = 0;
    int32_t m_nRight = 0;
    int32_t m_nLabelX = 0;
    int32_t m_nLabelY = 0;
    uint8_t m_nRuns = 0;  // 0: one box, (left, right)
    uint8_t m_nRow = 0;   // row of the start bit's box
};

// One route of a signal into one receiving node.
struct CRoute {
    const CNODEData* m_pNode = nullptr;
    CLPoint m_pt[6];
    int m_nLen[6] = {};  // cumulative lengths, m_nLen[0] = 0; m_nLen[5] is the length
};

class CDiagramLayout {
  public:
    CDiagramLayout() = default;
    CDiagramLayout(const CDiagramLayout&) = delete;
    CDiagramLayout& operator=(const CDiagramLayout&) = delete;

    // Layout parameters of the database; ComputeCanvas may raise the label
    // band and the message step, and they stay raised.
    int m_nLabelBand = 95;
    int m_nLabelBudget = 525;
    int m_nMessageStep = 150;
    int m_nNodeStep = 600;

    CDiagramMetrics m_metrics;
    CBusGeometry m_bus;
    std::vector<CNodeGeometry> m_nodes;
    std::vector<CMessageGeometry> m_messages;
    std::vector<CSignalGeometry> m_signals;
    const CDBCFileOperate* m_pDatabase = nullptr;  // of the last layout pass

    // ---- layout
    CCanvasRecord ComputeCanvas(const CDBCFileOperate& db, int nodeCount, int maxMessages);
    void LayoutDiagram(CDBCFileOperate& db, const CCanvasRecord& canvas);
    // ComputeCanvas with the node count and the largest message count, then
    // LayoutDiagram: the whole pass, as after a load.
    void RunLayoutPass(CDBCFileOperate& db);
    // The same pass after an edit: the label rows of every message the last
    // pass laid out are taken from that pass, except those of changed (whose
    // signals' names, start bits, lengths or list changed) and of messages
    // whose signal count differs. The result is that of the whole pass.
    void RunLayoutPass(CDBCFileOperate& db, const std::vector<const CMSGData*>& changed);
    // The bus of a database without nodes, across a client area of width x
    // height: 10 units from each side, 150 above the bottom.
    void PlaceBusInClient(int width, int height);
    // Forgets every geometry (the database is about to change shape).
    void Clear();

    void PlaceBus(int left, int top, int right, int bottom);
    void SetColumn(CNodeGeometry& node, int index);
    void Place(CNodeGeometry& node, int cx, int cy);
    void LayoutTrunk(CNodeGeometry& node, int messageCount) const;
    // Places message position j with its box's left edge at x + 1; its row
    // count (m_nRows) is set before.
    void Place(CMessageGeometry& message, int x, int y, int j);
    void Place(const CSIGData& signal, CSignalGeometry& geometry,
               const CMessageGeometry& message) const;
    void PlaceLabel(const CMSGData& message, int position);
    // The labels of a frame of several rows: signals of different rows share
    // columns, so each label takes the highest label row free from its
    // signal's column down to the box (its leader crosses no label), or else
    // the row that ends first, after the label there; no two labels overlap.
    void PlaceFrameLabels(const CMSGData& message);

    // Widest label row of a message when its labels are dealt over rows rows;
    // -2 without signals. Of the database: the largest over every message, at
    // least 0.
    static int GetWidestLabelRow(const CMSGData& message, int rows);
    static int GetWidestLabelRow(const CDBCFileOperate& db, int rows);
    // Length in characters of a signal's label.
    static int LabelLength(const CSIGData& signal);

    // ---- geometry lookups (null when the element was not laid out)
    const CNodeGeometry* Geometry(const CNODEData& node) const;
    const CMessageGeometry* Geometry(const CMSGData& message) const;
    const CSignalGeometry* Geometry(const CSIGData& signal) const;
    // The signal's box that holds its start bit, and its k-th box (k below
    // BoxCount), in ascending bit order.
    CLRect SignalBox(const CSIGData& signal) const;
    int BoxCount(const CSIGData& signal) const;
    CLRect SignalBox(const CSIGData& signal, int k) const;

    // ---- routes
    void BuildRoutes(const CSIGData& signal, std::vector<CRoute>& routes) const;
    int GetLongestRoute(const CSIGData& signal) const;
    static CLPoint PointOnRoute(const CRoute& route, int d);

    // ---- hit test: the element under p (logical), or null. Signals before
    // their message, the bus and node squares as boxes; caps, labels, trunks,
    // circles and captions are not hit areas.
    CDBCElementBase* HitTest(CDBCFileOperate& db, int x, int y) const;
    // Signal under p, or null (for tooltips).
    CSIGData* SignalAt(CDBCFileOperate& db, int x, int y) const;
    // Indices of the nodes whose column reaches across [left, right).
    void NodesInRange(int left, int right, std::vector<int>& out) const;
    // Range [first, last] of message positions of a node whose band (labels
    // above, caption below) may meet [top, bottom); empty when first > last.
    void MessagesInRange(const CNodeGeometry& node, int top, int bottom, int& first,
                         int& last) const;

    // ---- display states: kept here, beside the geometry, for the elements
    // not in the normal state; the element tree holds only what the file says.
    int StateOf(const CDBCElementBase& element) const {
        if (m_states.empty()) return kStateNormal;
        const auto it = m_states.find(&element);
        return it == m_states.end() ? int{kStateNormal} : int{it->second};
    }
    void SetState(CDBCElementBase& element, int state);
    void SetSignalState(CSIGData& signal, int state, const CNODEData* node);
    void PropagateState(CMSGData& message, int state);
    void MarkReceivingSignals(CDBCFileOperate& db, const CNODEData& node);
    void ResetDisplayStates(CDBCFileOperate& db);
    // The node whose selection put signal in state 4, or null.
    const CNODEData* HighlightNode(const CSIGData& signal) const;
    // Elements not in the normal state (may repeat an element).
    const std::vector<CDBCElementBase*>& MarkedElements() const { return m_marked; }
    // Elements whose state changed since the last ResetDisplayStates began
    // (so, after a selection step, what that step changed; may repeat one).
    const std::vector<CDBCElementBase*>& Changed() const { return m_changed; }
    // Drops every pointer into the element tree (before a structure change);
    // the next layout pass finds the marked elements again.
    void ForgetElements();

    // Message caption: the identifier in hexadecimal with 0x (0 alone for 0),
    // two blanks, the name.
    static std::string FormatCaption(const CMSGData& message);
    // Signal label: name(start:length).
    static std::string FormatLabel(const CSIGData& signal);

    // Colours by display state.
    Rgb OutlineColour(const CDBCElementBase& element) const;
    // The colour of a signal's routes in its state (red in 2 and 3, blue in 4).
    Rgb RouteColour(const CSIGData& signal) const;
    // The signal's routes that are drawn in its state: all in 2 and 3, those
    // into highlight in 4, none otherwise.
    bool RouteShown(const CSIGData& signal, const CRoute& route, const CNODEData* highlight) const;

  private:
    void Mark(CDBCElementBase& element, int oldState);
    // The label rows of every message in tree order, from the last pass where
    // allowed (see RunLayoutPass), else counted again.
    void CountLabelRows(const CDBCFileOperate& db, const std::vector<const CMSGData*>* changed);
    // The largest widest label row over the database, from the counted rows
    // where they hold rows.
    int WidestLabelRow(const CDBCFileOperate& db, int rows) const;

    // Widest label rows of one message for the row counts the canvas takes
    // (kFirstCountedRows and the three after it).
    static constexpr int kFirstCountedRows = 6;
    struct CLabelRows {
        const CMSGData* m_pMessage = nullptr;
        size_t m_nSignals = 0;
        int m_nWidest[4] = {};
    };
    // By message layout index of the last pass, of m_pLabelRowsDatabase;
    // m_bLabelRowsFresh while a pass lays out what they were counted of.
    std::vector<CLabelRows> m_labelRows;
    const CDBCFileOperate* m_pLabelRowsDatabase = nullptr;
    bool m_bLabelRowsFresh = false;
    // CountLabelRows, ComputeCanvas, LayoutDiagram.
    void RunCountedPass(CDBCFileOperate& db, const std::vector<const CMSGData*>* changed);
    // What a pass after an edit may take from the pass before.
    struct CPreviousPass {
        bool m_bReuse = false;
        int m_nLabelRows = 0;
        std::vector<CMessageGeometry> m_messages;
        std::vector<CSignalGeometry> m_signals;
    };
    // Sorts, marks and places message's signals and labels, and sets its reach.
    void LayoutSignals(CMSGData& message, CMessageGeometry& mg);
    // The geometry of message in the last pass when its signals and labels,
    // moved with its box to mg (message index in this pass), lie where they
    // would be placed now; else null.
    const CMessageGeometry* Reusable(const CMSGData& message, int index, const CMessageGeometry& mg,
                                     const CPreviousPass& previous) const;
    // Layout index in the last pass of each message of this one that
    // CountLabelRows found unchanged, else -1; m_bReusing during such a pass.
    std::vector<int> m_previousIndex;
    bool m_bReusing = false;
    std::vector<char> m_seen;  // scratch of the signal order check
    void StoreState(const CDBCElementBase& element, int state);
    // Notes element as marked when its state is not the normal one, and keeps
    // its state in states (a layout pass: the states of elements still in the
    // tree).
    void Remark(CDBCElementBase& element,
                std::unordered_map<const CDBCElementBase*, uint8_t>& states);

    std::vector<CDBCElementBase*> m_marked;
    std::vector<CDBCElementBase*> m_changed;
    std::unordered_map<const CSIGData*, const CNODEData*> m_highlightNodes;
    std::unordered_map<const CDBCElementBase*, uint8_t> m_states;  // none normal
};

}  // namespace kestrel
