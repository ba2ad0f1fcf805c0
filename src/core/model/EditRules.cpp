#include "model/EditRules.h"

#include <cstdio>

#include "model/Database.h"
#include "model/Element.h"

namespace kestrel {

namespace {

bool IsBreakingCharacter(unsigned char c, bool forbidComma) {
    return c <= ' ' || c == 0x7F || c == '"' || (forbidComma && c == ',');
}

}  // namespace

int SignalBitsAvailable(int32_t startBit, int byteOrder) {
    if (startBit < 0 || startBit > 63) return 0;
    if (byteOrder == 1) return 64 - startBit;
    return startBit % 8 + 1 + 8 * (7 - startBit / 8);
}

int SignalBitsAvailable(int32_t startBit, int byteOrder, int frameBytes) {
    const int64_t bytes = frameBytes < 8 ? 8 : frameBytes;
    if (startBit < 0 || startBit >= bytes * 8) return 0;
    if (byteOrder == 1) return static_cast<int>(bytes * 8 - startBit);
    return static_cast<int>(startBit % 8 + 1 + 8 * (bytes - 1 - startBit / 8));
}

std::string SignalOutOfRangeText(std::string_view name) {
    return std::string(name) +
           " Sig out of range\r\n Please change it and try re-open with Kestrel+";
}

std::string SignalSizeZeroText(std::string_view name) {
    return std::string(name) + " size is zero\r\n Please change it and try re-open with Kestrel+";
}

std::string SignalPlacementRefusal(std::string_view name, int32_t startBit, int length,
                                   int byteOrder) {
    if (length > SignalBitsAvailable(startBit, byteOrder)) return SignalOutOfRangeText(name);
    if (length <= 0) return SignalSizeZeroText(name);
    return {};
}

std::string NameRefusal(std::string_view what, std::string_view name) {
    if (name.empty()) {
        return "A " + std::string(what) + " name cannot be empty.";
    }
    const bool node = what == "node";
    for (const char c : name) {
        if (IsBreakingCharacter(static_cast<unsigned char>(c), node)) {
            return "The " + std::string(what) + " name \"" + std::string(name) +
                   (node ? "\" cannot hold a blank, a comma or a double quote."
                         : "\" cannot hold a blank or a double quote.");
        }
    }
    return {};
}

std::string NodeRenameRefusal(const CDBCFileOperate& db, const CNODEData& node,
                              std::string_view newName) {
    if (IsPseudoNodeName(node.m_szName)) {
        return "The node " + node.m_szName + " stands for no node and cannot be renamed.";
    }
    if (IsPseudoNodeName(newName)) {
        return "The name " + std::string(newName) + " stands for no node; choose another name.";
    }
    std::string refusal = NameRefusal("node", newName);
    if (!refusal.empty()) return refusal;
    for (const auto& other : db.m_arrNodes) {
        if (other.get() != &node && other->m_szName == newName) {
            return "A node named " + std::string(newName) + " already exists.";
        }
    }
    return {};
}

std::string UnitRefusal(std::string_view unit) {
    for (const char c : unit) {
        if (IsBreakingCharacter(static_cast<unsigned char>(c), false)) {
            return "The unit \"" + std::string(unit) + "\" cannot hold a blank or a double quote.";
        }
    }
    return {};
}

std::string CommentRefusal(std::string_view comment) {
    if (comment.find('"') != std::string_view::npos) {
        return "A comment cannot hold a double quote.";
    }
    return {};
}

std::string MessageIdRefusal(uint64_t id) {
    if ((id & ~kExtendedIdFlag) > kMaxFrameId) {
        return "The message identifier must lie between 0 and 0x1FFFFFFF (with bit 31 marking an "
               "extended frame).";
    }
    return {};
}

std::string MessageIdTakenRefusal(const CDBCFileOperate& db, const CMSGData& message, uint64_t id) {
    const CMSGData* other = db.FindMessageById(id);
    if (other == nullptr || other == &message) return {};
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
    return "The message " + other->m_szName + " already has the identifier " + hex + ".";
}

}  // namespace kestrel
