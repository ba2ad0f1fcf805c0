/*
 * Lays out the bus diagram. Each node gets a column below a horizontal bus, and that node's
 * messages stack above the bus as boxes 64 bits wide per frame row, with signal boxes and label
 * rows above them. A pass first counts label row widths per message (CountLabelRows).
 * ComputeCanvas then picks the label rows, message step and canvas size, and LayoutDiagram writes
 * geometry into flat arrays indexed by each element's m_nLayoutIndex; after an edit it copies the
 * geometry of unchanged messages. Lookups, hit tests and receiver routes read those arrays.
 * Display states live in m_states, keyed by element pointer, and elements in any other state are
 * listed in m_marked so they can be reset.
 */
#include "core/layout/Diagram.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace kestrel {

namespace {

// Largest canvas side: the scaled canvas must still fit the int coordinates of
// the views and scroll bars.
constexpr int64_t kMaxCanvasSide = int64_t{1} << 30;
// Generous width of one label character as drawn (the layout itself counts 7).
constexpr int kDrawnCharWidth = 9;

// Keeps a side between 1 and 2^30 before the int cast, so it cannot overflow: a computed width of
// 0 becomes 1.
int ClampSide(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 1, kMaxCanvasSide));
}

// Counts the characters of v in decimal, sign included: -120 gives 4, 0 gives 1, 99 gives 2.
int Digits(int64_t v) {
    // As std::to_chars writes it: a sign, then the digits.
    int digits = v < 0 ? 2 : 1;
    // Negates in unsigned arithmetic, so the most negative int64_t still yields its magnitude
    // without overflow.
    uint64_t magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

// Whether message's signal order is the one SortSignals gives: every signal
// once, by ascending start bit, equal start bits by ascending index. Reads
// what the layout reads anyway, and spares the sort of every message in
// every pass.
bool SignalOrderSorted(const CMSGData& message, std::vector<char>& seen) {
    const size_t n = message.m_arrSignals.size();
    // An order of a different length than the signal list counts as unsorted, and SortSignals
    // rebuilds it.
    if (message.m_vecSignalOrder.size() != n) return false;
    // seen is the caller's buffer, reset here to n zeros. It flags the indices already met, so a
    // repeated index fails the check.
    seen.assign(n, 0);
    int previous = -1;
    int32_t previousStart = 0;
    for (const int index : message.m_vecSignalOrder) {
        if (index < 0 || static_cast<size_t>(index) >= n || seen[static_cast<size_t>(index)]) {
            return false;
        }
        seen[static_cast<size_t>(index)] = 1;
        const int32_t start = message.m_arrSignals[static_cast<size_t>(index)]->m_nStartBit;
        // Start bits 0, 8, 8 at indices 2, 0, 1 pass. At equal start bits, index 1 followed by
        // index 0 fails.
        if (previous >= 0 &&
            (start < previousStart || (start == previousStart && index < previous))) {
            return false;
        }
        previous = index;
        previousStart = start;
    }
    return true;
}

// Any value outside kStateDimmed..kStateReceived is treated as normal, so the colour switches see
// only those states.
int NormalState(int state) {
    return state >= kStateDimmed && state <= kStateReceived ? state : kStateNormal;
}

}  // namespace

// ---------------------------------------------------------------- frames

int FrameRows(const CMSGData& message) {
    // One 64-bit row per 8 bytes of DLC, rounded up: a DLC of 8 or less gives 1, DLC 12 gives
    // (12+7)/8 = 2, and DLC 64 gives 8.
    return message.m_nDlc > 8 ? (message.m_nDlc + 7) / 8 : 1;
}

// Splits the signal's bits into runs [first, end), numbered as frame bits, each inside one 64-bit
// row; at most kMaxBitRuns are recorded. Returns 0 when one box from the start bit will do: an
// Intel signal that stays in one row or is in a one-row frame, or any start bit outside the frame.
int SignalBitRuns(const CSIGData& signal, int rows, CBitRun (&runs)[kMaxBitRuns]) {
    const int frameBits = 64 * std::max(rows, 1);
    const int start = signal.m_nStartBit;
    if (start < 0 || start >= frameBits) return 0;
    int count = 0;
    // Adds [first, end), which lies in one row, joined to the run before when
    // it goes on from it in the same row.
    auto add = [&](int first, int end) {
        // The first % 64 test keeps a run that starts a new row apart from the run ending at that
        // row boundary, so each run stays in one row.
        if (count > 0 && runs[count - 1].end == first && first % 64 != 0) {
            runs[count - 1].end = end;
        } else if (count < kMaxBitRuns) {
            runs[count++] = {first, end};
        }
    };
    if (signal.m_nByteOrder == EByteOrder::Intel) {
        // In a one-row frame nothing is split; Place draws one box from the start bit.
        if (rows <= 1) return 0;
        // Cut at each row boundary inside the frame; past the frame the last
        // run goes on in the last row.
        int first = start;
        const int end = start + signal.m_nLength;
        while (first < end) {
            const int rowEnd = (first / 64 + 1) * 64;
            // Start 60 with length 10 in two rows gives [60,64) and [64,70). In the last row stop
            // is end, so a signal running past the frame stays one run there.
            const int stop = rowEnd < frameBits ? std::min(end, rowEnd) : end;
            add(first, stop);
            first = stop;
        }
        // A single run means no row boundary was crossed, and 0 asks for the single-box drawing.
        return count == 1 ? 0 : count;
    }
    // Motorola: down from the start bit to bit 0 of its byte, then every
    // following byte from bit 7 down, up to the end of the frame.
    int remaining = signal.m_nLength;
    // Motorola example: start 12, length 10. Byte 1 gives [8,13) with 5 bits, then byte 2 from bit
    // 7 gives [19,24). The two do not join, since 13 is not 19.
    int high = start % 8;
    // The loop stops at the frame's end, so bits beyond it get no run.
    for (int byte = start / 8; remaining > 0 && byte * 8 < frameBits; ++byte, high = 7) {
        const int take = std::min(remaining, high + 1);
        add(byte * 8 + high + 1 - take, byte * 8 + high + 1);
        remaining -= take;
    }
    return count;
}

// ---------------------------------------------------------------- texts

std::string CDiagramLayout::FormatLabel(const CSIGData& signal) {
    // Builds name(start:length), for example Speed(12:16). LabelLength must count exactly these
    // characters.
    std::string label = signal.m_szName;
    label += '(';
    label += std::to_string(signal.m_nStartBit);
    label += ':';
    label += std::to_string(static_cast<int>(signal.m_nLength));
    label += ')';
    return label;
}

int CDiagramLayout::LabelLength(const CSIGData& signal) {
    // Counts the label without building it: the name, both numbers and the three characters '(',
    // ':' and ')'. Speed(12:16) gives 5+2+2+3 = 12.
    return static_cast<int>(signal.m_szName.size()) + Digits(signal.m_nStartBit) +
           Digits(signal.m_nLength) + 3;
}

std::string CDiagramLayout::FormatCaption(const CMSGData& message) {
    std::string caption;
    // Identifier 0 is written as plain 0. Any other is written in lowercase hex after 0x, with two
    // spaces before the name.
    if (message.m_nId == 0) {
        caption = "0";
    } else {
        char buffer[24];
        // 24 characters hold the 16 hex digits of any 64-bit identifier.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, message.m_nId, 16);
        caption = "0x";
        caption.append(buffer, result.ptr);
    }
    caption += "  ";
    caption += message.m_szName;
    return caption;
}

// ---------------------------------------------------------------- canvas

int CDiagramLayout::GetWidestLabelRow(const CMSGData& message, int rows) {
    // Labels go round-robin over rows, signal i in row i mod rows, in list order. Each label takes
    // its length plus a 2-character gap, and the trailing gap is taken off the widest row. Lengths
    // 10, 8 and 6 on two rows give 12+8 = 20 and 10, so the widest is 18. A message without
    // signals gives -2.
    rows = std::clamp(rows, 1, 64);
    int64_t sums[64] = {};
    for (size_t i = 0; i < message.m_arrSignals.size(); ++i) {
        sums[i % static_cast<size_t>(rows)] += LabelLength(*message.m_arrSignals[i]) + 2;
    }
    const int64_t widest = *std::max_element(sums, sums + rows) - 2;
    return static_cast<int>(std::min<int64_t>(widest, kMaxCanvasSide));
}

void CDiagramLayout::CountLabelRows(const CDBCFileOperate& db,
                                    const std::vector<const CMSGData*>* changed) {
    // Records each message's widest label row for the four row counts from kFirstCountedRows on,
    // in tree order, so WidestLabelRow can answer those counts without reading the signals again.
    // m_previousIndex holds, per message, the message's index in the last pass when its entry was
    // reused, and -1 otherwise. Reusable reads it.
    std::vector<CLabelRows> counted;
    counted.reserve(db.CountMessages());
    m_previousIndex.clear();
    m_previousIndex.reserve(counted.capacity());
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            CLabelRows rows;
            rows.m_pMessage = message.get();
            rows.m_nSignals = message->m_arrSignals.size();
            const auto last = static_cast<size_t>(message->m_nLayoutIndex);
            // An entry is reused only on a pass after an edit and for the same database. The
            // message's last layout index must still name an entry for this message with the same
            // signal count, and the message must not be in changed. This runs before LayoutDiagram
            // renumbers m_nLayoutIndex.
            if (changed != nullptr && m_pLabelRowsDatabase == &db && message->m_nLayoutIndex >= 0 &&
                last < m_labelRows.size() && m_labelRows[last].m_pMessage == message.get() &&
                m_labelRows[last].m_nSignals == rows.m_nSignals &&
                std::find(changed->begin(), changed->end(), message.get()) == changed->end()) {
                counted.push_back(m_labelRows[last]);
                m_previousIndex.push_back(message->m_nLayoutIndex);
                continue;
            }
            m_previousIndex.push_back(-1);
            // Counts four row counts in one walk: sums[r] spreads the labels over
            // kFirstCountedRows + r rows.
            int64_t sums[4][kFirstCountedRows + 3] = {};
            for (size_t i = 0; i < message->m_arrSignals.size(); ++i) {
                const int length = LabelLength(*message->m_arrSignals[i]) + 2;
                for (int r = 0; r < 4; ++r) {
                    sums[r][i % static_cast<size_t>(kFirstCountedRows + r)] += length;
                }
            }
            for (int r = 0; r < 4; ++r) {
                // A message without signals counts -2, below any real width.
                const int64_t widest =
                    message->m_arrSignals.empty()
                        ? -2
                        : *std::max_element(sums[r], sums[r] + kFirstCountedRows + r) - 2;
                rows.m_nWidest[r] = static_cast<int>(std::min<int64_t>(widest, kMaxCanvasSide));
            }
            counted.push_back(rows);
        }
    }
    m_labelRows = std::move(counted);
    m_pLabelRowsDatabase = &db;
}

int CDiagramLayout::WidestLabelRow(const CDBCFileOperate& db, int rows) const {
    // Counted widths are used only while the pass that counted them runs (m_bLabelRowsFresh) and
    // only for the four counted row counts. Otherwise every signal is read again.
    if (!m_bLabelRowsFresh || rows < kFirstCountedRows || rows > kFirstCountedRows + 3) {
        return GetWidestLabelRow(db, rows);
    }
    int widest = 0;
    for (const CLabelRows& counted : m_labelRows) {
        widest = std::max(widest, counted.m_nWidest[rows - kFirstCountedRows]);
    }
    return widest;
}

int CDiagramLayout::GetWidestLabelRow(const CDBCFileOperate& db, int rows) {
    int widest = 0;
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            widest = std::max(widest, GetWidestLabelRow(*message, rows));
        }
    }
    return widest;
}

CCanvasRecord CDiagramLayout::ComputeCanvas(const CDBCFileOperate& db, int nodeCount,
                                            int maxMessages) {
    // Each label row takes 15 of the label band.
    int rows = m_nLabelBand / 15;
    // m_nNodeStep per node plus a margin of 200. Label rows too wide for the budget add 7 per
    // character further below.
    int64_t width = int64_t{m_nNodeStep} * nodeCount + 200;
    int widest = WidestLabelRow(db, rows);
    const int budget = m_nLabelBudget / 7;
    // When the widest row is 4 or more characters over budget, more rows are used and the message
    // step grows. Under 10 over gives 7 rows, under 15 over gives 8 rows, and beyond that 9 rows
    // plus 200 more width. With m_nLabelBudget 420 the budget is 60, and a widest row of 66 picks
    // 7 rows. The band and step stay set for later passes.
    if (widest >= budget + 4) {
        if (widest < budget + 10) {
            widest = WidestLabelRow(db, 7);
            rows = 7;
            m_nMessageStep = 175;
            m_nLabelBand = 120;
        } else if (widest < budget + 15) {
            widest = WidestLabelRow(db, 8);
            rows = 8;
            m_nLabelBand = 135;
            m_nMessageStep = 190;
        } else {
            widest = WidestLabelRow(db, 9);
            rows = 9;
            width += 200;
            m_nLabelBand = 135;
            m_nMessageStep = 190;
        }
        // widest has been measured again at the new row count before it widens the canvas.
        width += int64_t{7} * widest;
    }
    // Longer frames need room for their rows below every message's labels.
    int frameRows = 1;
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            frameRows = std::max(frameRows, FrameRows(*message));
        }
    }
    // Every extra row of the longest frame adds kFrameRowHeight to the step of every message, so
    // all columns share one step.
    const int step = m_nMessageStep + kFrameRowHeight * (frameRows - 1);
    const int64_t height = int64_t{step} * maxMessages + 490;
    return {step, m_nNodeStep, rows, ClampSide(width), ClampSide(height), frameRows};
}

// ---------------------------------------------------------------- layout pass

void CDiagramLayout::Clear() {
    // Drops all geometry and forgets both databases. The next pass then reuses nothing, and
    // HitTest answers nothing but the bus.
    m_nodes.clear();
    m_messages.clear();
    m_signals.clear();
    m_labelRows.clear();
    m_previousIndex.clear();
    m_pLabelRowsDatabase = nullptr;
    m_pDatabase = nullptr;
    ForgetElements();
}

void CDiagramLayout::RunLayoutPass(CDBCFileOperate& db) {
    // Full pass: no message keeps its last geometry.
    RunCountedPass(db, nullptr);
}

void CDiagramLayout::RunLayoutPass(CDBCFileOperate& db,
                                   const std::vector<const CMSGData*>& changed) {
    // Pass after an edit: messages that are not in changed and are otherwise alike may keep their
    // geometry.
    RunCountedPass(db, &changed);
}

void CDiagramLayout::RunCountedPass(CDBCFileOperate& db,
                                    const std::vector<const CMSGData*>* changed) {
    CountLabelRows(db, changed);
    const int maxMessages = db.CountMaxMessages();
    // The counted rows count as fresh only while ComputeCanvas runs. The flag is cleared before
    // LayoutDiagram, so later calls of WidestLabelRow count again.
    m_bLabelRowsFresh = true;
    const CCanvasRecord canvas =
        ComputeCanvas(db, static_cast<int>(db.m_arrNodes.size()), maxMessages);
    m_bLabelRowsFresh = false;
    m_bReusing = changed != nullptr;
    LayoutDiagram(db, canvas);
    m_bReusing = false;
}

void CDiagramLayout::PlaceBusInClient(int width, int height) {
    // Places the bus for a client area of this size: 10 in from each side, from 190 to 150 above
    // the bottom.
    m_metrics.m_nCanvasWidth = std::max(width, 1);
    m_metrics.m_nCanvasHeight = std::max(height, 1);
    PlaceBus(10, height - 190, width - 10, height - 150);
}

void CDiagramLayout::LayoutDiagram(CDBCFileOperate& db, const CCanvasRecord& canvas) {
    // The last pass's label row count, read before m_metrics is overwritten, so Reusable can
    // compare against it.
    const int labelRowsBefore = m_metrics.m_nLabelRows;
    m_pDatabase = &db;
    m_metrics.m_nCanvasWidth = std::max(canvas.m_nWidth, 1);
    m_metrics.m_nCanvasHeight = std::max(canvas.m_nHeight, 1);
    m_metrics.m_nMessageStep = std::max(canvas.m_nMessageStep, 1);
    m_metrics.m_nNodeStep = canvas.m_nNodeStep;
    m_metrics.m_nLabelRows = std::max(canvas.m_nLabelRows, 1);
    m_metrics.m_nFrameRows = std::max(canvas.m_nFrameRows, 1);

    const int width = m_metrics.m_nCanvasWidth;
    const int height = m_metrics.m_nCanvasHeight;
    // The bus is 40 high, 240 to 200 above the canvas bottom and 100 in from each side. Node boxes
    // hang below it, and messages stack above it.
    PlaceBus(100, height - 240, width - 100, height - 200);
    m_metrics.m_rcBus = m_bus.m_rcBox;
    db.m_bus.m_nLayoutIndex = 0;

    size_t messageCount = 0, signalCount = 0;
    for (const auto& node : db.m_arrNodes) {
        messageCount += node->m_arrMessages.size();
        for (const auto& message : node->m_arrMessages) {
            signalCount += message->m_arrSignals.size();
        }
    }
    CPreviousPass previous;
    previous.m_bReuse = m_bReusing;
    previous.m_nLabelRows = labelRowsBefore;
    // On a reuse pass the last pass's message and signal geometry moves into previous before the
    // arrays are refilled for the current tree.
    if (m_bReusing) {
        previous.m_messages.swap(m_messages);
        previous.m_signals.swap(m_signals);
    }
    m_nodes.assign(db.m_arrNodes.size(), CNodeGeometry{});
    m_messages.assign(messageCount, CMessageGeometry{});
    m_signals.assign(signalCount, CSignalGeometry{});
    // Remark rebuilds m_marked from the elements that are still in the tree and not in the normal
    // state.
    m_marked.clear();
    m_changed.clear();
    // The states of elements no longer in the tree go.
    std::unordered_map<const CDBCElementBase*, uint8_t> states;
    Remark(db.m_bus, states);

    int nextMessage = 0, nextSignal = 0;
    for (size_t i = 0; i < db.m_arrNodes.size(); ++i) {
        CNODEData& node = *db.m_arrNodes[i];
        CNodeGeometry& ng = m_nodes[i];
        // Layout indices follow tree order: nodes by position, then messages and signals numbered
        // one after another across all nodes. Geometry uses these numbers to find each element's
        // entry.
        node.m_nLayoutIndex = static_cast<int32_t>(i);
        Remark(node, states);
        ng.m_nFirstMessage = nextMessage;
        ng.m_nMessageCount = static_cast<int>(node.m_arrMessages.size());
        SetColumn(ng, static_cast<int>(i));
        // Messages hang to the right of the trunk, at the x of trunk point 3.
        const int trunkRight = ng.m_ptTrunk[3].x;
        int reachLeft = ng.m_rcBox.left, reachRight = ng.m_rcBox.right;
        // A node reaches at least to the end of its name, drawn at 6 per character from the box's
        // left.
        reachRight = std::max<int64_t>(
            reachRight, int64_t{ng.m_rcBox.left} + 6 + 6 * int64_t(node.m_szName.size()));
        for (size_t j = 0; j < node.m_arrMessages.size(); ++j) {
            CMSGData& message = *node.m_arrMessages[j];
            const int mi = nextMessage++;
            CMessageGeometry& mg = m_messages[static_cast<size_t>(mi)];
            Remark(message, states);
            mg.m_nNode = static_cast<int>(i);
            mg.m_nFirstSignal = nextSignal;
            mg.m_nSignalCount = static_cast<int>(message.m_arrSignals.size());
            mg.m_nRows = FrameRows(message);
            nextSignal += mg.m_nSignalCount;
            Place(mg, trunkRight, 0, static_cast<int>(j));
            // Called before the loop below renumbers the signals, because Reusable compares their
            // old layout indices with the old message geometry.
            const CMessageGeometry* last = Reusable(message, mi, mg, previous);
            message.m_nLayoutIndex = mi;
            for (size_t k = 0; k < message.m_arrSignals.size(); ++k) {
                CSIGData& signal = *message.m_arrSignals[k];
                const int32_t index = mg.m_nFirstSignal + static_cast<int32_t>(k);
                if (signal.m_nLayoutIndex != index) signal.m_nLayoutIndex = index;
                Remark(signal, states);
            }
            if (last != nullptr) {
                // Laid out as in the last pass, moved with the box: the same
                // signals and labels, which lie relative to the box alone.
                const int dx = mg.m_rcBox.left - last->m_rcBox.left;
                const int dy = mg.m_rcBox.top - last->m_rcBox.top;
                for (int k = 0; k < mg.m_nSignalCount; ++k) {
                    CSignalGeometry sg =
                        previous.m_signals[static_cast<size_t>(last->m_nFirstSignal + k)];
                    sg.m_nLeft += dx;
                    sg.m_nRight += dx;
                    sg.m_nLabelX += dx;
                    sg.m_nLabelY += dy;
                    m_signals[static_cast<size_t>(mg.m_nFirstSignal + k)] = sg;
                }
                mg.m_nReachLeft = last->m_nReachLeft + dx;
                mg.m_nReachRight = last->m_nReachRight + dx;
            } else {
                LayoutSignals(message, mg);
            }
            reachLeft = std::min(reachLeft, mg.m_nReachLeft);
            reachRight = std::max(reachRight, mg.m_nReachRight);
        }
        ng.m_nReachLeft = reachLeft;
        ng.m_nReachRight = reachRight;
    }
    m_states.swap(states);
    // Drop the state-4 nodes of signals that are no longer in state 4.
    for (auto it = m_highlightNodes.begin(); it != m_highlightNodes.end();) {
        it = StateOf(*it->first) == kStateReceived ? std::next(it) : m_highlightNodes.erase(it);
    }
}

void CDiagramLayout::LayoutSignals(CMSGData& message, CMessageGeometry& mg) {
    // Sorts only when the order is not already the sorted one.
    if (!SignalOrderSorted(message, m_seen)) message.SortSignals();
    message.MarkOverlaps();
    for (size_t k = 0; k < message.m_vecSignalOrder.size(); ++k) {
        const CSIGData& signal =
            *message.m_arrSignals[static_cast<size_t>(message.m_vecSignalOrder[k])];
        // Signal geometry is indexed by the signal's layout index, which LayoutDiagram sets before
        // this call.
        Place(signal, m_signals[static_cast<size_t>(signal.m_nLayoutIndex)], mg);
        // In a one-row frame PlaceLabel at k reads the label at k - rows. That label was placed
        // earlier in this loop, so labels must be placed in this order.
        if (mg.m_nRows == 1) PlaceLabel(message, static_cast<int>(k));
    }
    if (mg.m_nRows > 1) PlaceFrameLabels(message);
    // What the message's column reaches: circle, box, signals, labels, caption.
    int reachLeft = mg.m_rcBox.left - 60;
    int64_t right = int64_t{mg.m_rcBox.right} + 2 +
                    kDrawnCharWidth * int64_t(FormatCaption(message).size() + 1);
    for (size_t k = 0; k < message.m_arrSignals.size(); ++k) {
        const CSignalGeometry& sg = m_signals[static_cast<size_t>(mg.m_nFirstSignal) + k];
        const int count = BoxCount(*message.m_arrSignals[k]);
        for (int b = 0; b < count; ++b) {
            const CLRect box = SignalBox(*message.m_arrSignals[k], b);
            reachLeft = std::min(reachLeft, box.left - 1);
            right = std::max<int64_t>(right, box.right + 1);
        }
        // Each label reaches its drawn width at 9 per character, wider than the 7 per character
        // the layout counts.
        right = std::max<int64_t>(
            right, int64_t{sg.m_nLabelX} +
                       kDrawnCharWidth * int64_t(LabelLength(*message.m_arrSignals[k])));
    }
    mg.m_nReachLeft = reachLeft;
    mg.m_nReachRight = static_cast<int>(std::min<int64_t>(right, kMaxCanvasSide));
}

// Returns the last pass's geometry of the message, or null when the message must be laid out
// again.
const CMessageGeometry* CDiagramLayout::Reusable(const CMSGData& message, int index,
                                                 const CMessageGeometry& mg,
                                                 const CPreviousPass& previous) const {
    // Only in a pass after an edit, for a message CountLabelRows found
    // unchanged, laid out in the same box under the same label rows, with the
    // same signals in the same places.
    if (!previous.m_bReuse || static_cast<size_t>(index) >= m_previousIndex.size()) {
        return nullptr;
    }
    const int last = m_previousIndex[static_cast<size_t>(index)];
    if (last < 0 || static_cast<size_t>(last) >= previous.m_messages.size() ||
        previous.m_nLabelRows != m_metrics.m_nLabelRows) {
        return nullptr;
    }
    const CMessageGeometry& lg = previous.m_messages[static_cast<size_t>(last)];
    // A box of the same size, anywhere; nothing of the message met the edges
    // of the canvas's coordinates there or would here.
    const int64_t dx = int64_t{mg.m_rcBox.left} - lg.m_rcBox.left;
    const int64_t limit = kMaxCanvasSide / 2;
    if (mg.m_rcBox.right - mg.m_rcBox.left != lg.m_rcBox.right - lg.m_rcBox.left ||
        mg.m_rcBox.bottom - mg.m_rcBox.top != lg.m_rcBox.bottom - lg.m_rcBox.top ||
        lg.m_rcBox.left < 0 || mg.m_rcBox.left < 0 || lg.m_nReachRight >= limit ||
        lg.m_nReachRight + dx >= limit || lg.m_nRows != mg.m_nRows ||
        lg.m_nSignalCount != mg.m_nSignalCount ||
        static_cast<size_t>(lg.m_nFirstSignal) + static_cast<size_t>(lg.m_nSignalCount) >
            previous.m_signals.size()) {
        return nullptr;
    }
    // Each signal must still carry the layout index it had, counting on from the old first signal.
    for (size_t k = 0; k < message.m_arrSignals.size(); ++k) {
        if (message.m_arrSignals[k]->m_nLayoutIndex != lg.m_nFirstSignal + static_cast<int>(k)) {
            return nullptr;
        }
    }
    return &lg;
}

// Records an element in any state but normal, both in m_marked and in the new state map. Normal
// elements go in neither.
void CDiagramLayout::Remark(CDBCElementBase& element,
                            std::unordered_map<const CDBCElementBase*, uint8_t>& states) {
    const int state = StateOf(element);
    if (state == kStateNormal) return;
    m_marked.push_back(&element);
    states[&element] = static_cast<uint8_t>(state);
}

// The end caps are 10 wide and centred on each end of the bus, covering the middle half of its
// height. A 40-high bus with top 0 gets caps from 10 to 30.
void CDiagramLayout::PlaceBus(int left, int top, int right, int bottom) {
    m_bus.m_rcBox = {left, top, right, bottom};
    const int h = bottom - top;
    const int y1 = top + h / 4;
    const int y2 = y1 + h / 2;
    m_bus.m_rcLeftCap = {left - 5, y1, left + 5, y2};
    m_bus.m_rcRightCap = {right - 5, y1, right + 5, y2};
}

void CDiagramLayout::SetColumn(CNodeGeometry& node, int index) {
    node.m_nColumn = index;
    const int cy = m_metrics.m_rcBus.bottom + 75;
    // Columns are 600 apart, the first centred at 150. The node box is centred 75 below the bus
    // bottom.
    const int cx = 600 * index + 150;
    Place(node, cx, cy);
}

void CDiagramLayout::Place(CNodeGeometry& node, int cx, int cy) {
    const CLRect& bus = m_metrics.m_rcBus;
    node.m_ptCentre = {cx, cy};
    node.m_rcBox = {cx - 25, cy - 25, cx + 25, cy + 25};
    // Two lines link the node box with the bus: from the box's top-left corner to just above the
    // bus bottom, and from 15 right of centre to the bus top.
    node.m_line1[0] = {cx - 25, cy - 25};
    node.m_line1[1] = {cx - 25, bus.bottom - 1};
    node.m_line2[0] = {cx + 15, cy - 25};
    node.m_line2[1] = {cx + 15, bus.top};
    // Reads node.m_nMessageCount, which LayoutDiagram sets before SetColumn.
    LayoutTrunk(node, node.m_nMessageCount);
}

void CDiagramLayout::LayoutTrunk(CNodeGeometry& node, int messageCount) const {
    const int bt = m_metrics.m_rcBus.top;
    const int left = node.m_ptCentre.x - 25;
    // The trunk rises from the bus top to 100 above the last message's step. With 3 messages and
    // step 175 its top is 450 above the bus top. Points 0 to 2 form a notch on the bus.
    const int top =
        messageCount > 0 ? bt - (messageCount - 1) * m_metrics.m_nMessageStep - 100 : bt;
    node.m_ptTrunk[0] = {left, bt};
    node.m_ptTrunk[1] = {left + 10, bt + 10};
    node.m_ptTrunk[2] = {left + 20, bt};
    node.m_ptTrunk[3] = {left + 20, top};
    node.m_ptTrunk[4] = {left, top};
}

void CDiagramLayout::Place(CMessageGeometry& message, int x, int y, int j) {
    (void)y;
    const int step = m_metrics.m_nMessageStep;
    // When less than one step of canvas remains above message j, the canvas height grows by one
    // step.
    if (m_metrics.m_nCanvasHeight - j * step - 390 < step) {
        m_metrics.m_nCanvasHeight += step;
    }
    const int e = m_metrics.m_rcBus.top - j * step;
    // Message j sits j steps above the bus, in a box 447 wide. Its bottom is 85 above e and its
    // top 115 above e, raised by kFrameRowHeight for each extra frame row.
    message.m_rcBox = {x + 1, e - 115 - kFrameRowHeight * (message.m_nRows - 1), x + 448, e - 85};
}

void CDiagramLayout::Place(const CSIGData& signal, CSignalGeometry& geometry,
                           const CMessageGeometry& message) const {
    const CLRect& box = message.m_rcBox;
    const int64_t w = box.right - box.left;
    // Positions within a row; a signal that starts outside the frame starts
    // at the box's edge.
    auto at = [&](int64_t bit) {
        // Bit b of a row maps to left + b*w/64, so with w 447, bit 32 lands 223 right of the left
        // edge. Bits are clamped to 0..64 and coordinates to the canvas limit.
        bit = std::clamp<int64_t>(bit, 0, 64);
        return static_cast<int32_t>(
            std::clamp<int64_t>(box.left + bit * w / 64, -kMaxCanvasSide, kMaxCanvasSide));
    };
    CBitRun runs[kMaxBitRuns];
    const int count = SignalBitRuns(signal, message.m_nRows, runs);
    geometry.m_nRuns = static_cast<uint8_t>(count);
    geometry.m_nRow = 0;
    if (count == 0) {
        // One box from the start bit: an Intel signal within one row (it may
        // run past the frame), or a signal that starts outside the frame.
        const int row = signal.m_nStartBit >= 0 && signal.m_nStartBit < 64 * message.m_nRows
                            ? signal.m_nStartBit / 64
                            : 0;
        const int32_t x = at(signal.m_nStartBit - 64 * row);
        geometry.m_nRow = static_cast<uint8_t>(row);
        geometry.m_nLeft = x;
        // The right edge follows the length and is not cut at the row, so an Intel signal that
        // runs past the frame reaches past the box.
        geometry.m_nRight = static_cast<int32_t>(
            std::min<int64_t>(x + int64_t{signal.m_nLength} * w / 64, kMaxCanvasSide));
        // A signal that starts beyond the frame is a mark on the box's edge.
        if (signal.m_nStartBit >= 64 * message.m_nRows) geometry.m_nRight = x;
        return;
    }
    // One box per run; the start bit's box leads.
    for (int k = 0; k < count; ++k) {
        // The run holding the start bit gives the row and the box stored here. The other runs are
        // drawn through SignalBox(signal, k).
        if (signal.m_nStartBit >= runs[k].first && signal.m_nStartBit < runs[k].end) {
            const int row = runs[k].first / 64;
            geometry.m_nRow = static_cast<uint8_t>(row);
            geometry.m_nLeft = at(runs[k].first - 64 * row);
            geometry.m_nRight = at(runs[k].end - 64 * row);
        }
    }
}

void CDiagramLayout::PlaceLabel(const CMSGData& message, int k) {
    // Places the label of the k-th signal in start-bit order in row k mod rows; row 0 is the
    // highest, top - 15*rows - 1. The first label of each row starts 6 right of its box. Later
    // labels start where the row's previous label ends, at 7 per character, when that end lies
    // right of their box; otherwise they start 6 right of the box.
    const CMessageGeometry* mg = Geometry(message);
    if (mg == nullptr) return;
    const int rows = m_metrics.m_nLabelRows;
    auto at = [&](int position) -> CSignalGeometry& {
        const int index = message.m_vecSignalOrder[static_cast<size_t>(position)];
        return m_signals[static_cast<size_t>(mg->m_nFirstSignal + index)];
    };
    CSignalGeometry& sg = at(k);
    const int top = mg->m_rcBox.top + 1;
    sg.m_nLabelY = top - 15 * (rows - k % rows) - 1;
    if (k < rows) {
        sg.m_nLabelX = sg.m_nLeft + 6;
    } else {
        const CSignalGeometry& previous = at(k - rows);
        const CSIGData& p =
            *message.m_arrSignals[static_cast<size_t>(message.m_vecSignalOrder[size_t(k - rows)])];
        const int64_t c = int64_t{previous.m_nLabelX} + 7 * int64_t{LabelLength(p)};
        sg.m_nLabelX =
            c > sg.m_nLeft ? static_cast<int32_t>(std::min(c, kMaxCanvasSide)) : sg.m_nLeft + 6;
    }
}

void CDiagramLayout::PlaceFrameLabels(const CMSGData& message) {
    // For frames of more than one row: signals are taken left to right by box position. Each label
    // goes to the highest label row for which that row and every row below it ended at or before
    // the signal's box, and starts 6 right of the box. When no row is free, the label goes to the
    // row that ends furthest left, just after its last label.
    const CMessageGeometry* mg = Geometry(message);
    if (mg == nullptr) return;
    const int rows = std::max(m_metrics.m_nLabelRows, 1);
    const int top = mg->m_rcBox.top + 1;
    auto geometry = [&](int position) -> CSignalGeometry& {
        const int index = message.m_vecSignalOrder[static_cast<size_t>(position)];
        return m_signals[static_cast<size_t>(mg->m_nFirstSignal + index)];
    };
    // From left to right; signals of one column in start-bit order.
    std::vector<int> positions(message.m_vecSignalOrder.size());
    for (size_t k = 0; k < positions.size(); ++k) positions[k] = static_cast<int>(k);
    // A stable sort, so signals with equal left edges keep start-bit order.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](int a, int b) { return geometry(a).m_nLeft < geometry(b).m_nLeft; });
    // Where each label row is taken up to (its last label's end and a gap).
    std::vector<int64_t> ends(static_cast<size_t>(rows), std::numeric_limits<int64_t>::min());
    for (const int k : positions) {
        CSignalGeometry& sg = geometry(k);
        const CSIGData& signal =
            *message.m_arrSignals[static_cast<size_t>(message.m_vecSignalOrder[size_t(k)])];
        int row = rows;
        while (row > 0 && ends[static_cast<size_t>(row - 1)] <= sg.m_nLeft) --row;
        int64_t x = int64_t{sg.m_nLeft} + 6;
        if (row == rows) {
            // min_element takes the first of rows that end equally far left.
            row = static_cast<int>(std::min_element(ends.begin(), ends.end()) - ends.begin());
            x = std::max(x, ends[static_cast<size_t>(row)]);
        }
        sg.m_nLabelX = static_cast<int32_t>(std::min(x, kMaxCanvasSide));
        sg.m_nLabelY = top - 15 * (rows - row) - 1;
        // A row is taken up to its label's drawn width, at 9 per character, plus a gap of 4.
        ends[static_cast<size_t>(row)] =
            int64_t{sg.m_nLabelX} + int64_t{kDrawnCharWidth} * LabelLength(signal) + 4;
    }
}

// ---------------------------------------------------------------- lookups

const CNodeGeometry* CDiagramLayout::Geometry(const CNODEData& node) const {
    const auto i = static_cast<size_t>(node.m_nLayoutIndex);
    // Null for a negative index or for one past the arrays of the last pass.
    return node.m_nLayoutIndex >= 0 && i < m_nodes.size() ? &m_nodes[i] : nullptr;
}
const CMessageGeometry* CDiagramLayout::Geometry(const CMSGData& message) const {
    const auto i = static_cast<size_t>(message.m_nLayoutIndex);
    return message.m_nLayoutIndex >= 0 && i < m_messages.size() ? &m_messages[i] : nullptr;
}
const CSignalGeometry* CDiagramLayout::Geometry(const CSIGData& signal) const {
    const auto i = static_cast<size_t>(signal.m_nLayoutIndex);
    return signal.m_nLayoutIndex >= 0 && i < m_signals.size() ? &m_signals[i] : nullptr;
}

CLRect CDiagramLayout::SignalBox(const CSIGData& signal) const {
    const CSignalGeometry* sg = Geometry(signal);
    const CMessageGeometry* mg = signal.m_pMessage ? Geometry(*signal.m_pMessage) : nullptr;
    if (sg == nullptr || mg == nullptr) return {};
    // The start bit's box or the single box, inset by one inside its frame row.
    const int top = mg->RowTop(sg->m_nRow);
    return {sg->m_nLeft, top + 1, sg->m_nRight, top + kFrameRowHeight - 1};
}

int CDiagramLayout::BoxCount(const CSIGData& signal) const {
    const CSignalGeometry* sg = Geometry(signal);
    // Any laid-out signal has at least one box; 0 only when it has no geometry.
    return sg == nullptr ? 0 : std::max<int>(sg->m_nRuns, 1);
}

CLRect CDiagramLayout::SignalBox(const CSIGData& signal, int k) const {
    const CSignalGeometry* sg = Geometry(signal);
    const CMessageGeometry* mg = signal.m_pMessage ? Geometry(*signal.m_pMessage) : nullptr;
    if (sg == nullptr || mg == nullptr) return {};
    if (sg->m_nRuns == 0) return SignalBox(signal);
    CBitRun runs[kMaxBitRuns];
    // Runs are computed again from the signal; geometry keeps only their count.
    const int count = SignalBitRuns(signal, mg->m_nRows, runs);
    if (k < 0 || k >= count) return {};
    const CLRect& box = mg->m_rcBox;
    const int w = box.right - box.left;
    const int row = runs[k].first / 64;
    const int top = mg->RowTop(row);
    return {box.left + (runs[k].first - 64 * row) * w / 64, top + 1,
            box.left + (runs[k].end - 64 * row) * w / 64, top + kFrameRowHeight - 1};
}

// ---------------------------------------------------------------- routes

void CDiagramLayout::BuildRoutes(const CSIGData& signal, std::vector<CRoute>& routes) const {
    // Builds one route per receiver that has geometry, with six points. It leaves from the signal
    // box's bottom-left to 2 below the message box, goes across to the sender's trunk, then to the
    // bus middle, then along the bus to 3 inside the receiver box's right edge, and ends at that
    // box's top. m_nLen[k] adds segment k's Manhattan length plus 1 to m_nLen[k-1].
    routes.clear();
    const CMessageGeometry* mg = signal.m_pMessage ? Geometry(*signal.m_pMessage) : nullptr;
    if (mg == nullptr || Geometry(signal) == nullptr) return;
    const CNodeGeometry& sender = m_nodes[static_cast<size_t>(mg->m_nNode)];
    const CLRect box = SignalBox(signal);
    const CLRect& bus = m_metrics.m_rcBus;
    const int busMiddle = bus.top + (bus.bottom - bus.top) / 2;
    const int trunkX = sender.m_ptTrunk[0].x + 10;
    const int below = mg->m_rcBox.bottom + 2;
    for (const CNODEData* receiver : signal.m_arrReceivers) {
        const CNodeGeometry* rg = receiver ? Geometry(*receiver) : nullptr;
        if (rg == nullptr) continue;
        CRoute route;
        route.m_pNode = receiver;
        route.m_pt[0] = {box.left, box.bottom};
        route.m_pt[1] = {box.left, below};
        route.m_pt[2] = {trunkX, below};
        route.m_pt[3] = {trunkX, busMiddle};
        route.m_pt[4] = {rg->m_rcBox.right - 3, busMiddle};
        route.m_pt[5] = {rg->m_rcBox.right - 3, rg->m_rcBox.top};
        for (int k = 1; k < 6; ++k) {
            route.m_nLen[k] = route.m_nLen[k - 1] +
                              std::abs(route.m_pt[k].x - route.m_pt[k - 1].x) +
                              std::abs(route.m_pt[k].y - route.m_pt[k - 1].y) + 1;
        }
        routes.push_back(route);
    }
}

int CDiagramLayout::GetLongestRoute(const CSIGData& signal) const {
    std::vector<CRoute> routes;
    BuildRoutes(signal, routes);
    // 0 when no receiver is laid out.
    int longest = 0;
    for (const CRoute& route : routes) longest = std::max(longest, route.m_nLen[5]);
    return longest;
}

CLPoint CDiagramLayout::PointOnRoute(const CRoute& route, int d) {
    // Finds the first segment k with d < len[k], and puts the point d - len[k-1] along it from
    // point k-1. Segments 1 and 3 are vertical, 2 is horizontal, and from len[4] on the point
    // moves along the last, vertical segment.
    const CLPoint* p = route.m_pt;
    const int* len = route.m_nLen;
    auto toward = [](int from, int to, int e) {
        return from < to ? std::min(to, from + e) : from - e;
    };
    if (d >= len[4]) {
        const int e = d - len[4];
        return {p[4].x, toward(p[4].y, p[5].y, e)};
    }
    int k = 1;
    while (k < 4 && d >= len[k]) ++k;
    const int e = std::max(d - len[k - 1], 0);
    if (k == 1 || k == 3) return {p[k - 1].x, toward(p[k - 1].y, p[k].y, e)};
    return {toward(p[k - 1].x, p[k].x, e), p[k - 1].y};
}

// ---------------------------------------------------------------- hit test

void CDiagramLayout::NodesInRange(int left, int right, std::vector<int>& out) const {
    // Selects nodes whose reach overlaps [left, right). That reach, from LayoutDiagram, covers
    // their messages, signals, labels and captions.
    out.clear();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].m_nReachLeft < right && left < m_nodes[i].m_nReachRight) {
            out.push_back(static_cast<int>(i));
        }
    }
}

void CDiagramLayout::MessagesInRange(const CNodeGeometry& node, int top, int bottom, int& first,
                                     int& last) const {
    const int step = m_metrics.m_nMessageStep;
    const int bt = m_metrics.m_rcBus.top;
    const int64_t above = 115 + 15 * int64_t{m_metrics.m_nLabelRows} + 20 +
                          int64_t{kFrameRowHeight} * (m_metrics.m_nFrameRows - 1);  // labels
    const int64_t below = 85 - 45;                                                  // caption
    // Message j spans [bt - j*step - above, bt - j*step - below).
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int64_t lo = floorDiv(int64_t{bt} - above - bottom, step);
    const int64_t hi = floorDiv(int64_t{bt} - below - top, step) + 1;
    first = static_cast<int>(std::clamp<int64_t>(lo, 0, node.m_nMessageCount));
    last = static_cast<int>(std::clamp<int64_t>(hi, -1, node.m_nMessageCount - 1));
}

CSIGData* CDiagramLayout::SignalAt(CDBCFileOperate& db, int x, int y) const {
    CDBCElementBase* hit = HitTest(db, x, y);
    return hit != nullptr && hit->GetKind() == kKindSignal ? static_cast<CSIGData*>(hit) : nullptr;
}

CDBCElementBase* CDiagramLayout::HitTest(CDBCFileOperate& db, int x, int y) const {
    // Tests the bus first. Then, for nodes whose reach holds x, it tests the node box, and then
    // each message that may hold y. Signal boxes are tested before the message box, so a signal
    // wins over the message behind it.
    if (m_bus.m_rcBox.Contains(x, y)) return &db.m_bus;
    // Geometry made for another database, or for a different number of nodes, answers nothing past
    // the bus.
    if (m_pDatabase != &db || m_nodes.size() != db.m_arrNodes.size()) return nullptr;
    std::vector<int> nodes;
    NodesInRange(x, x + 1, nodes);
    for (const int i : nodes) {
        const CNodeGeometry& ng = m_nodes[static_cast<size_t>(i)];
        CNODEData& node = *db.m_arrNodes[static_cast<size_t>(i)];
        if (ng.m_rcBox.Contains(x, y)) return &node;
        int first = 0, last = -1;
        MessagesInRange(ng, y, y + 1, first, last);
        // j also stays below the node's current message count, which the geometry may not match.
        for (int j = first; j <= last && static_cast<size_t>(j) < node.m_arrMessages.size(); ++j) {
            CMSGData& message = *node.m_arrMessages[static_cast<size_t>(j)];
            for (const auto& signal : message.m_arrSignals) {
                const int count = BoxCount(*signal);
                for (int b = 0; b < count; ++b) {
                    if (SignalBox(*signal, b).Contains(x, y)) return signal.get();
                }
            }
            const CMessageGeometry* mg = Geometry(message);
            if (mg != nullptr && mg->m_rcBox.Contains(x, y)) return &message;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- display states

void CDiagramLayout::Mark(CDBCElementBase& element, int oldState) {
    // Queues element for redraw when its state changed, and always when it is received, since the
    // node highlighting it may have changed. Elements in any state but normal stay listed in
    // m_marked for ResetDisplayStates.
    const int state = StateOf(element);
    if (oldState != state || state == kStateReceived) m_changed.push_back(&element);
    if (state != kStateNormal) m_marked.push_back(&element);
}

void CDiagramLayout::StoreState(const CDBCElementBase& element, int state) {
    // Normal is stored by erasing the entry, so m_states holds only the other states.
    if (state == kStateNormal) {
        m_states.erase(&element);
    } else {
        m_states[&element] = static_cast<uint8_t>(state);
    }
}

void CDiagramLayout::SetState(CDBCElementBase& element, int state) {
    // Signals go through SetSignalState. Selecting a node marks every signal it receives as
    // received with that node, and selecting a message marks all its signals as of-message.
    if (element.GetKind() == kKindSignal) {
        SetSignalState(static_cast<CSIGData&>(element), state, nullptr);
        return;
    }
    const int old = StateOf(element);
    StoreState(element, state);
    Mark(element, old);
    if (state != kStateSelected) return;
    if (element.GetKind() == kKindNode && element.m_pDatabase != nullptr) {
        MarkReceivingSignals(*element.m_pDatabase, static_cast<const CNODEData&>(element));
    } else if (element.GetKind() == kKindMessage) {
        PropagateState(static_cast<CMSGData&>(element), kStateSelected);
    }
}

void CDiagramLayout::SetSignalState(CSIGData& signal, int state, const CNODEData* node) {
    const int old = StateOf(signal);
    StoreState(signal, state);
    // A highlight node is kept only for the received state with a node given; any other state
    // drops the signal's entry.
    if (state == kStateReceived && node != nullptr) {
        m_highlightNodes[&signal] = node;
    } else if (!m_highlightNodes.empty()) {
        m_highlightNodes.erase(&signal);
    }
    Mark(signal, old);
}

void CDiagramLayout::PropagateState(CMSGData& message, int state) {
    if (state != kStateSelected) return;
    for (const auto& signal : message.m_arrSignals) {
        SetSignalState(*signal, kStateOfMessage, nullptr);
    }
}

void CDiagramLayout::MarkReceivingSignals(CDBCFileOperate& db, const CNODEData& node) {
    for (const auto& sender : db.m_arrNodes) {
        for (const auto& message : sender->m_arrMessages) {
            for (const auto& signal : message->m_arrSignals) {
                const auto& receivers = signal->m_arrReceivers;
                if (std::find(receivers.begin(), receivers.end(), &node) != receivers.end()) {
                    SetSignalState(*signal, kStateReceived, &node);
                }
            }
        }
    }
}

void CDiagramLayout::ResetDisplayStates(CDBCFileOperate& db) {
    (void)db;
    m_changed.clear();
    std::vector<CDBCElementBase*> marked;
    marked.swap(m_marked);
    for (CDBCElementBase* element : marked) {
        if (element->GetKind() == kKindSignal) {
            // A signal that is already normal but still has a highlight node is reset too, which
            // drops that entry.
            if (StateOf(*element) != kStateNormal ||
                m_highlightNodes.count(static_cast<CSIGData*>(element)) != 0) {
                SetSignalState(*static_cast<CSIGData*>(element), kStateNormal, nullptr);
            }
        } else if (StateOf(*element) != kStateNormal) {
            const int old = StateOf(*element);
            StoreState(*element, kStateNormal);
            Mark(*element, old);
        }
    }
}

const CNODEData* CDiagramLayout::HighlightNode(const CSIGData& signal) const {
    const auto it = m_highlightNodes.find(&signal);
    return it == m_highlightNodes.end() ? nullptr : it->second;
}

void CDiagramLayout::ForgetElements() {
    // Drops every element pointer held except those in m_states.
    m_marked.clear();
    m_changed.clear();
    m_highlightNodes.clear();
}

// ---------------------------------------------------------------- colours

Rgb CDiagramLayout::OutlineColour(const CDBCElementBase& element) const {
    const int state = NormalState(StateOf(element));
    // Signals have no of-message or received colour; in those states they draw as overlapped or
    // plain, by m_bOverlapped.
    if (element.GetKind() == kKindSignal) {
        switch (state) {
            case kStateDimmed:
                return kRgbDimmed;
            case kStateSelected:
                return kRgbSelected;
            default:
                return static_cast<const CSIGData&>(element).m_bOverlapped ? kRgbOverlapped
                                                                           : kRgbSignal;
        }
    }
    switch (state) {
        case kStateDimmed:
            return kRgbDimmed;
        case kStateOfMessage:
            return kRgbOfMessage;
        case kStateSelected:
            return kRgbSelected;
        case kStateReceived:
            return kRgbReceived;
        default:
            return kRgbBlack;
    }
}

Rgb CDiagramLayout::RouteColour(const CSIGData& signal) const {
    // Routes of a received signal use the of-message colour; all others use the selected colour.
    return StateOf(signal) == kStateReceived ? kRgbOfMessage : kRgbSelected;
}

bool CDiagramLayout::RouteShown(const CSIGData& signal, const CRoute& route,
                                const CNODEData* highlight) const {
    // A received signal shows only the route to the node that highlighted it. Selected and
    // of-message signals show every route, and other states show none.
    switch (StateOf(signal)) {
        case kStateOfMessage:
        case kStateSelected:
            return true;
        case kStateReceived:
            return highlight != nullptr && route.m_pNode == highlight;
        default:
            return false;
    }
}

}  // namespace kestrel
