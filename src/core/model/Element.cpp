#include "core/model/Element.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/model/ElementPool.h"
#include "core/text/Numbers.h"

namespace kestrel {

// Name -> first signal of that name, built once a message has many signals.
struct CMSGData::SignalIndex {
    std::unordered_map<std::string_view, CSIGData*> byName;
    size_t indexedCount = 0;
};

namespace {
constexpr size_t kIndexThreshold = 64;
}

bool IsPseudoNodeName(std::string_view name) {
    if (name.size() != kPseudoNodeName.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(name[i]) != lower(kPseudoNodeName[i])) return false;
    }
    return true;
}

CMSGData::CMSGData(CDBCFileOperate* database) : CDBCElementBase(database) {
    m_nKind = kKindMessage;
}

CMSGData::~CMSGData() = default;

void CMSGData::SortSignals() {
    m_vecSignalOrder.resize(m_arrSignals.size());
    for (size_t i = 0; i < m_arrSignals.size(); ++i) m_vecSignalOrder[i] = static_cast<int>(i);
    // Ascending start bit; equal start bits keep ascending index order.
    std::stable_sort(m_vecSignalOrder.begin(), m_vecSignalOrder.end(), [this](int a, int b) {
        return m_arrSignals[static_cast<size_t>(a)]->m_nStartBit <
               m_arrSignals[static_cast<size_t>(b)]->m_nStartBit;
    });
}

bool CMSGData::MarkOverlaps() {
    if (m_nDlc > 8) return MarkOverlapsWide();
    // Two signals overlap when they share a frame bit, unless both are
    // multiplexed with different switch values. Plain signals and multiplexors
    // meet every other signal; a multiplexed signal meets those two kinds and the
    // signals of its own switch value. Within each such group, a bit covered
    // twice marks every signal of the group that covers it: linear in the
    // number of signals, however many a message has.
    const size_t n = m_arrSignals.size();
    std::vector<uint64_t> bits(n);
    uint64_t plainSeen = 0, plainTwice = 0, multiplexedSeen = 0;
    std::vector<std::pair<int32_t, size_t>> multiplexed;  // switch value, index
    for (size_t i = 0; i < n; ++i) {
        const CSIGData& signal = *m_arrSignals[i];
        bits[i] = signal.FrameBits();
        if (IsMultiplexed(signal.m_nMuxMode)) {
            multiplexed.emplace_back(signal.m_nMuxValue, i);
            multiplexedSeen |= bits[i];
        } else {
            plainTwice |= plainSeen & bits[i];
            plainSeen |= bits[i];
        }
    }
    bool any = false;
    auto mark = [&](size_t i) {
        m_arrSignals[i]->m_bOverlapped = 1;
        any = true;
    };
    for (size_t i = 0; i < n; ++i) {
        if (!IsMultiplexed(m_arrSignals[i]->m_nMuxMode) &&
            (bits[i] & (plainTwice | multiplexedSeen)) != 0) {
            mark(i);
        }
    }
    std::sort(multiplexed.begin(), multiplexed.end());
    for (size_t first = 0; first < multiplexed.size();) {
        size_t last = first;
        uint64_t seen = 0, twice = 0;
        for (; last < multiplexed.size() && multiplexed[last].first == multiplexed[first].first;
             ++last) {
            twice |= seen & bits[multiplexed[last].second];
            seen |= bits[multiplexed[last].second];
        }
        for (size_t k = first; k < last; ++k) {
            const size_t i = multiplexed[k].second;
            if ((bits[i] & (twice | plainSeen)) != 0) mark(i);
        }
        first = last;
    }
    return any;
}

// MarkOverlaps over a frame longer than 8 bytes: the same rule on masks of
// several words.
bool CMSGData::MarkOverlapsWide() {
    const size_t n = m_arrSignals.size();
    std::vector<uint64_t> words;
    const size_t width = static_cast<size_t>((static_cast<int>(m_nDlc) * 8 + 63) / 64);
    std::vector<uint64_t> bits(n * width);
    std::vector<uint64_t> plainSeen(width), plainTwice(width), multiplexedSeen(width);
    std::vector<std::pair<int32_t, size_t>> multiplexed;
    for (size_t i = 0; i < n; ++i) {
        const CSIGData& signal = *m_arrSignals[i];
        signal.FrameBitsWide(m_nDlc, words);
        std::copy(words.begin(), words.end(), bits.begin() + static_cast<ptrdiff_t>(i * width));
        const uint64_t* own = &bits[i * width];
        if (IsMultiplexed(signal.m_nMuxMode)) {
            multiplexed.emplace_back(signal.m_nMuxValue, i);
            for (size_t w = 0; w < width; ++w) multiplexedSeen[w] |= own[w];
        } else {
            for (size_t w = 0; w < width; ++w) {
                plainTwice[w] |= plainSeen[w] & own[w];
                plainSeen[w] |= own[w];
            }
        }
    }
    auto meets = [&](size_t i, const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
        for (size_t w = 0; w < width; ++w) {
            if ((bits[i * width + w] & (a[w] | b[w])) != 0) return true;
        }
        return false;
    };
    bool any = false;
    auto mark = [&](size_t i) {
        m_arrSignals[i]->m_bOverlapped = 1;
        any = true;
    };
    for (size_t i = 0; i < n; ++i) {
        if (!IsMultiplexed(m_arrSignals[i]->m_nMuxMode) && meets(i, plainTwice, multiplexedSeen)) {
            mark(i);
        }
    }
    std::sort(multiplexed.begin(), multiplexed.end());
    std::vector<uint64_t> seen(width), twice(width);
    for (size_t first = 0; first < multiplexed.size();) {
        size_t last = first;
        std::fill(seen.begin(), seen.end(), 0);
        std::fill(twice.begin(), twice.end(), 0);
        for (; last < multiplexed.size() && multiplexed[last].first == multiplexed[first].first;
             ++last) {
            const uint64_t* own = &bits[multiplexed[last].second * width];
            for (size_t w = 0; w < width; ++w) {
                twice[w] |= seen[w] & own[w];
                seen[w] |= own[w];
            }
        }
        for (size_t k = first; k < last; ++k) {
            const size_t i = multiplexed[k].second;
            if (meets(i, twice, plainSeen)) mark(i);
        }
        first = last;
    }
    return any;
}

void CMSGData::UpdateSignalOrder(bool remove, int index) {
    if (remove) {
        std::erase(m_vecSignalOrder, index);
        for (int& entry : m_vecSignalOrder) {
            if (entry > index) --entry;
        }
        return;
    }
    if (m_vecSignalOrder.empty()) {
        m_vecSignalOrder.push_back(index);
        return;
    }
    const int32_t start = m_arrSignals[static_cast<size_t>(index)]->m_nStartBit;
    auto it = std::find_if(m_vecSignalOrder.begin(), m_vecSignalOrder.end(), [&](int entry) {
        return !(m_arrSignals[static_cast<size_t>(entry)]->m_nStartBit < start);
    });
    m_vecSignalOrder.insert(it, index);
}

CSIGData* CMSGData::FindSignal(std::string_view name) const {
    if (m_arrSignals.size() < kIndexThreshold) {
        for (const auto& signal : m_arrSignals) {
            if (signal->m_szName == name) return signal.get();
        }
        return nullptr;
    }
    if (!m_pSignalIndex || m_pSignalIndex->indexedCount != m_arrSignals.size()) {
        m_pSignalIndex = std::make_unique<SignalIndex>();
        m_pSignalIndex->byName.reserve(m_arrSignals.size());
        for (const auto& signal : m_arrSignals) {
            m_pSignalIndex->byName.emplace(signal->m_szName, signal.get());
        }
        m_pSignalIndex->indexedCount = m_arrSignals.size();
    }
    auto it = m_pSignalIndex->byName.find(name);
    return it == m_pSignalIndex->byName.end() ? nullptr : it->second;
}

void CMSGData::InvalidateSignalIndex() {
    m_pSignalIndex.reset();
}

void CMSGData::AppendSignal(std::unique_ptr<CSIGData> signal) {
    CSIGData* raw = signal.get();
    m_arrSignals.push_back(std::move(signal));
    if (m_pSignalIndex && m_pSignalIndex->indexedCount + 1 == m_arrSignals.size()) {
        m_pSignalIndex->byName.emplace(raw->m_szName, raw);
        m_pSignalIndex->indexedCount = m_arrSignals.size();
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_PLAIN_HEAP 1  // the address sanitizer sees every signal
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_PLAIN_HEAP 1
#endif
#endif

#ifdef KESTREL_PLAIN_HEAP
void* CSIGData::operator new(size_t size) {
    return ::operator new(size);
}
void CSIGData::operator delete(void* block) noexcept {
    ::operator delete(block);
}
#else
namespace {

CFixedPool& SignalPool() {
    // Never destroyed: signals may outlive static destruction order.
    static CFixedPool* pool = new CFixedPool(sizeof(CSIGData), alignof(CSIGData));
    return *pool;
}

}  // namespace

void* CSIGData::operator new(size_t size) {
    if (size != sizeof(CSIGData)) return ::operator new(size);
    return SignalPool().Allocate();
}

void CSIGData::operator delete(void* block) noexcept {
    SignalPool().Free(block);
}
#endif

namespace {

// A double as a whole number of -2^63 .. 2^64 - 1, cut toward zero and
// saturated at both ends.
CSigNumber DoubleToWholeNumber(double v) {
    if (std::isnan(v)) return CSigNumber::FromInt(0);
    if (v >= 1.8446744073709552e19) return CSigNumber::FromUnsigned(UINT64_MAX);
    if (v >= 9.2233720368547758e18) return CSigNumber::FromUnsigned(static_cast<uint64_t>(v));
    if (v <= -9.2233720368547758e18) {
        return CSigNumber::FromInt(std::numeric_limits<int64_t>::min());
    }
    return CSigNumber::FromInt(static_cast<int64_t>(v));
}

}  // namespace

std::string FormatSigNumber(const CSigNumber& number, ENumberKind numberKind) {
    return numberKind == ENumberKind::Integer ? FormatWideInt(number.AsInt(), number.IsUnsigned())
                                              : FormatFixed6(number.AsDouble());
}

CSigNumber ParseSigNumber(std::string_view text, ENumberKind numberKind) {
    if (numberKind != ENumberKind::Integer) return CSigNumber::FromDouble(ParseAtof(text));
    bool isUnsigned = false;
    const int64_t bits = ParseAtolWide(text, &isUnsigned);
    return CSigNumber::FromWideInt(bits, isUnsigned);
}

namespace {

// A whole number written in digits that a double holds exactly.
bool DoubleHoldsWhole(double value, std::string_view text) {
    bool isUnsigned = false;
    const int64_t bits = ParseAtolWide(text, &isUnsigned);
    const bool atEnd = isUnsigned ? static_cast<uint64_t>(bits) == UINT64_MAX : bits == INT64_MIN;
    if (atEnd && FormatWideInt(bits, isUnsigned) != text) return false;  // past 64 bits
    constexpr double kTwo63 = 9223372036854775808.0;
    if (value >= 2 * kTwo63 || value < -kTwo63) return false;
    if (isUnsigned)
        return value >= kTwo63 && static_cast<uint64_t>(value) == static_cast<uint64_t>(bits);
    return value < kTwo63 && static_cast<int64_t>(value) == bits;
}

// The number's text when the model holds it exactly: a finite double (whose
// shortest text reads back the same) or, for a text of digits, the whole
// number itself; a whole number within 64 bits (ParseAtolWide saturates at
// the ends).
bool HeldExactly(const CSigNumber& number, std::string_view text, ENumberKind numberKind) {
    if (numberKind != ENumberKind::Integer) {
        const double value = number.AsDouble();
        if (!std::isfinite(value)) return false;
        std::string_view digits = text;
        if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
        // Short whole numbers are exact in a double.
        if (!IsAllDigits(digits) || digits.size() < 16) return true;
        return DoubleHoldsWhole(value, text);
    }
    const bool atEnd =
        number.IsUnsigned() ? number.AsUnsigned() == UINT64_MAX : number.AsInt() == INT64_MIN;
    return !atEnd || FormatSigNumber(number, ENumberKind::Integer) == text;
}

}  // namespace

const CSignalRare kNoSignalRare;

CSignalRare& CSIGData::MutableRare() {
    if (!m_pRare) m_pRare = std::make_unique<CSignalRare>();
    return *m_pRare;
}

void CSIGData::SetComment(const std::string& text) {
    if (m_pRare || !text.empty()) MutableRare().m_szComment = text;
}

void CSIGData::SetValueDescs(const std::string& text) {
    if (m_pRare || !text.empty()) MutableRare().m_szValueDescs = text;
}

std::string_view CSIGData::NumberTextAsRead(int slot) const {
    const CSigNumberTexts* texts = Rare().m_pNumberTexts.get();
    if (!texts) return {};
    const std::string& text = texts->m_texts[slot];
    if (text.empty()) return {};
    const CSigNumber* numbers[4] = {&m_factor, &m_offset, &m_minimum, &m_maximum};
    // Changed since the read: the number as it is now is written.
    if (ParseSigNumber(text, m_nNumberKind).Bits() != numbers[slot]->Bits()) return {};
    return text;
}

namespace {

// A number's text up to the first byte that would end its field where the
// writer puts it ("(factor,offset)", "[minimum|maximum]"): a blank, a bracket,
// a bar, a comma, a quote or a control byte. A number read stops before any
// of them, so the value is the same; kept whole, the text written back would
// end the field early and the line would read otherwise.
std::string_view FieldSafePart(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 0x7f || c == '(' || c == ')' || c == '[' || c == ']' || c == '|' ||
            c == ',' || c == '"') {
            return text.substr(0, i);
        }
    }
    return text;
}

}  // namespace

void CSIGData::KeepNumberTexts(const std::string_view texts[4]) {
    const CSigNumber* numbers[4] = {&m_factor, &m_offset, &m_minimum, &m_maximum};
    for (int i = 0; i < 4; ++i) {
        const std::string_view text = FieldSafePart(texts[i]);
        if (HeldExactly(*numbers[i], text, m_nNumberKind)) continue;
        std::unique_ptr<CSigNumberTexts>& kept = MutableRare().m_pNumberTexts;
        if (!kept) kept = std::make_unique<CSigNumberTexts>();
        kept->m_texts[i].assign(text);
    }
}

void CSIGData::ConvertNumberKind(ENumberKind newKind) {
    const bool wasInt = m_nNumberKind == ENumberKind::Integer;
    const bool becomesInt = newKind == ENumberKind::Integer;
    if (wasInt != becomesInt) {
        // The texts as read spelled the numbers of the other kind; a text that
        // happens to read as the converted number ("nan0" as the whole 0)
        // would be written for it.
        if (m_pRare) m_pRare->m_pNumberTexts.reset();
        for (CSigNumber* slot : {&m_factor, &m_offset, &m_minimum, &m_maximum}) {
            *slot = becomesInt ? DoubleToWholeNumber(slot->AsDouble())
                               : CSigNumber::FromDouble(slot->Value(ENumberKind::Integer));
        }
    }
    m_nNumberKind = newKind;
}

uint64_t CSIGData::FrameBits() const {
    uint64_t mask = 0;
    int pos = m_nStartBit;
    for (int i = 0; i < m_nLength; ++i) {
        if (pos > 63 || (pos < 0 && m_nByteOrder != EByteOrder::Intel)) break;
        if (pos >= 0) mask |= uint64_t{1} << pos;
        if (m_nByteOrder == EByteOrder::Intel) {
            ++pos;
        } else if (pos % 8 == 0) {
            pos += 15;  // bit 0 of a byte goes on at bit 7 of the next byte
        } else {
            --pos;
        }
    }
    return mask;
}

void CSIGData::FrameBitsWide(int frameBytes, std::vector<uint64_t>& words) const {
    const int frameBits = std::max(frameBytes, 0) * 8;
    words.assign(static_cast<size_t>((frameBits + 63) / 64), 0);
    int pos = m_nStartBit;
    for (int i = 0; i < m_nLength; ++i) {
        if (pos >= frameBits || (pos < 0 && m_nByteOrder != EByteOrder::Intel)) break;
        if (pos >= 0) words[static_cast<size_t>(pos / 64)] |= uint64_t{1} << (pos % 64);
        if (m_nByteOrder == EByteOrder::Intel) {
            ++pos;
        } else if (pos % 8 == 0) {
            pos += 15;
        } else {
            --pos;
        }
    }
}

}  // namespace kestrel
