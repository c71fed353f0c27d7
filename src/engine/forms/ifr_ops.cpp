#include "engine/forms/ifr_ops.h"

#include "common/vector.h"

namespace {

Vector<ByteSpan>& Regions()
{
    static Vector<ByteSpan> regions;
    return regions;
}

} // namespace

bool RegisterIfrRegion(ByteSpan region)
{
    UnregisterIfrRegion(region.data());
    return Regions().Append(region);
}

void UnregisterIfrRegion(const void* start)
{
    Regions().RemoveIf([&](ByteSpan region) { return region.data() == start; });
}

ByteSpan IfrBytesFrom(const void* op)
{
    const auto address = reinterpret_cast<uintptr_t>(op);
    for (const ByteSpan region : Regions()) {
        const auto start = reinterpret_cast<uintptr_t>(region.data());
        if (op && address >= start && address < start + region.size())
            return region.subspan(address - start);
    }
    return {};
}

bool IfrCursor::SkipScope()
{
    const IfrOp* op = Op();
    if (!op)
        return false;
    const bool scoped = op->Scope;
    Next();
    for (size_t depth = scoped ? 1 : 0; depth > 0;) {
        const IfrOp* inner = Op();
        if (!inner)
            return false;
        if (inner->OpCode == EFI_IFR_END_OP)
            --depth;
        else if (inner->Scope)
            ++depth;
        Next();
    }
    return true;
}

size_t ScopeLength(const IfrOp* op)
{
    IfrCursor cursor{op};
    return cursor.SkipScope() ? cursor.Position() : 0;
}

bool IsQuestionOp(uint8_t opcode)
{
    switch (opcode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_RESET_BUTTON_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
        return true;
    default:
        return false;
    }
}

bool IsConditionOp(uint8_t opcode)
{
    switch (opcode) {
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_GRAY_OUT_IF_OP:
    case EFI_IFR_DISABLE_IF_OP:
    case EFI_IFR_NO_SUBMIT_IF_OP:
    case EFI_IFR_INCONSISTENT_IF_OP:
        return true;
    default:
        return false;
    }
}
