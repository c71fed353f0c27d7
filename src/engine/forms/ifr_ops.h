// Reading IFR ops in place, inside the engine's copies of the forms packages.
//
// Every op that a record points at lies in a region that the engine registered (a package copy, the root package,
// a cloned control), so a walk from any op knows where its bytes end. A field that an op is too short to carry
// reads as 0, and a walk stops at an op whose length is below the header's or that runs past its region.
#pragma once

#include "common/bytes.h"
#include "uefi/ifr.h"

#include <cstring>

using IfrOp = EFI_IFR_OP_HEADER;

// The op's bytes, from its header on.
inline const uint8_t* OpBytes(const IfrOp* op)
{
    return reinterpret_cast<const uint8_t*>(op);
}

inline size_t OpLength(const IfrOp* op)
{
    return op ? op->Length : 0;
}

inline bool OpensScope(const IfrOp* op)
{
    return op && op->Scope;
}

inline bool IsOp(const IfrOp* op, uint8_t opcode)
{
    return op && op->OpCode == opcode;
}

// A field at a byte offset of the op, 0 when the op ends before the field does.
template <typename T>
T OpField(const IfrOp* op, size_t offset)
{
    T value{};
    if (op && offset + sizeof(T) <= op->Length)
        std::memcpy(&value, OpBytes(op) + offset, sizeof(T));
    return value;
}

template <typename T>
void SetOpField(IfrOp* op, size_t offset, T value)
{
    if (op && offset + sizeof(T) <= op->Length)
        std::memcpy(reinterpret_cast<uint8_t*>(op) + offset, &value, sizeof(T));
}

// The regions that ops may lie in. A region is registered by whoever owns its block, and dropped before the block
// is freed.
bool RegisterIfrRegion(ByteSpan region);
void UnregisterIfrRegion(const void* start);

// From the op to the end of the region that holds it; empty for an op of no region.
ByteSpan IfrBytesFrom(const void* op);

// Steps through ops, never past the end of their region or over an op of a broken length.
class IfrCursor {
public:
    IfrCursor() = default;
    explicit IfrCursor(const IfrOp* op) : IfrCursor{IfrBytesFrom(op)} {}
    explicit IfrCursor(ByteSpan bytes) : bytes{bytes} {}

    // Null at the end or at a broken op.
    const IfrOp* Op() const
    {
        if (position + sizeof(IfrOp) > bytes.size())
            return nullptr;
        const auto* op = reinterpret_cast<const IfrOp*>(bytes.data() + position);
        return op->Length >= sizeof(IfrOp) && position + op->Length <= bytes.size() ? op : nullptr;
    }

    // False when no whole op lies here.
    bool Valid() const { return Op() != nullptr; }
    size_t Position() const { return position; }

    // Over one op; false at the end.
    bool Next()
    {
        const IfrOp* op = Op();
        if (!op)
            return false;
        position += op->Length;
        return true;
    }

    // Over the op and, when it opens one, its whole scope with the END that closes it. False when the scope is cut
    // short.
    bool SkipScope();

private:
    ByteSpan bytes;
    size_t position = 0;
};

// The length of the op with its whole scope; 0 when the scope does not close inside the region.
size_t ScopeLength(const IfrOp* op);

// Walks the ops inside the scope that `op` opens, nested ones included, up to the END that closes it. The visitor
// gets each op and the depth below `op` (1 for its direct children) and returns false to stop. Returns false when
// the scope is cut short.
template <typename Visitor>
bool ForEachOpInScope(const IfrOp* op, Visitor visit)
{
    if (!OpensScope(op))
        return true;
    IfrCursor cursor{op};
    cursor.Next();
    size_t depth = 1;
    for (const IfrOp* inner; (inner = cursor.Op()) != nullptr; cursor.Next()) {
        if (inner->OpCode == EFI_IFR_END_OP) {
            if (--depth == 0)
                return true;
            continue;
        }
        if (!visit(inner, depth))
            return true;
        if (inner->Scope)
            ++depth;
    }
    return false;
}

// Question ops: those that carry the question header.
bool IsQuestionOp(uint8_t opcode);

// The opcode of a condition that can enclose a control.
bool IsConditionOp(uint8_t opcode);
