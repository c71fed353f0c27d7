// Hooks: the points at which board code extends the engine.
//
// Running a hook calls every handler that the HOOK_TABLE (hook_table.cpp) lists for it, in order. The default that
// the caller passes runs only when the table has no row for the hook, so an empty row switches a hook off. An id
// carries the type of its handlers, and a handler that does not fit is refused by the compiler.
#pragma once

#include "engine/control_action.h"
#include "protocols/key_code.h"

#include <array>
#include <optional>
#include <span>
#include <type_traits>

struct ControlColors;
struct EXIT_CONFIRM_MESSAGE;
struct PointerEventRecord;
struct VARIABLE_CACHE;

template <typename Signature>
struct HookId {
    using Handler = Signature*;
    using Chain = std::span<const Handler>;

    uint32_t value;
};

constexpr HookId<void()> HOOK_DRAW_POST_SCREEN{0xFFFF0001};
constexpr HookId<bool()> HOOK_CHECK_POST_PASSWORD{0xFFFF0002};
constexpr HookId<void()> HOOK_ENTER_SETUP{0xFFFF0003};
constexpr HookId<void()> HOOK_BOOT_MENU_DEFAULT{0xFFFF0004};
constexpr HookId<void()> HOOK_DRIVER_START{0xFFFF0005};
constexpr HookId<void()> HOOK_POST_FLOW_START{0xFFFF0006};
constexpr HookId<CONTROL_ACTION(KEY_CODE_DATA)> HOOK_MAP_KEY_TO_ACTION{0xFFFF0007};
constexpr HookId<void()> HOOK_CHECK_POST_KEY{0xFFFF0008};
constexpr HookId<void()> HOOK_BEFORE_LEGACY_BOOT{0xFFFF0009};
constexpr HookId<void()> HOOK_AFTER_LEGACY_BOOT{0xFFFF000A};
constexpr HookId<void()> HOOK_BEFORE_EFI_BOOT{0xFFFF000B};
constexpr HookId<void()> HOOK_AFTER_EFI_BOOT{0xFFFF000C};
constexpr HookId<void()> HOOK_CHANGES_SAVED{0xFFFF000D};
constexpr HookId<void()> HOOK_DEFAULTS_APPLIED{0xFFFF000E};
constexpr HookId<void()> HOOK_POST_WAIT_ROUND{0xFFFF000F};
constexpr HookId<uint64_t(uint64_t)> HOOK_RESERVED_10{0xFFFF0010};
constexpr HookId<uint64_t(uint64_t)> HOOK_RESERVED_11{0xFFFF0011};
constexpr HookId<uint64_t(uint64_t)> HOOK_RESERVED_12{0xFFFF0012};
constexpr HookId<uint64_t(uint64_t)> HOOK_RESERVED_13{0xFFFF0013};
constexpr HookId<void(void* buffer, size_t size)> HOOK_ENCODE_PASSWORD{0xFFFF0014};
constexpr HookId<EFI_STATUS(ControlColors&)> HOOK_GET_CONTROL_COLORS{0xFFFF0015};
constexpr HookId<void()> HOOK_INPUT_REJECTED{0xFFFF0016};
constexpr HookId<void()> HOOK_USER_DEFAULTS_RESTORED{0xFFFF0017};
constexpr HookId<void()> HOOK_DEFAULTS_LOADED{0xFFFF0018};
constexpr HookId<void()> HOOK_CHANGES_DISCARDED{0xFFFF0019};
constexpr HookId<void()> HOOK_VALUE_CHANGED{0xFFFF001A};
constexpr HookId<void()> HOOK_BOOT_POPUP_MENU{0xFFFF001B};
constexpr HookId<void()> HOOK_BOOT_SELECTED_ENTRY{0xFFFF001C};
constexpr HookId<void(VARIABLE_CACHE* defaults, const EXIT_CONFIRM_MESSAGE*)> HOOK_LOAD_DEFAULTS{0xFFFF001D};
constexpr HookId<void()> HOOK_BEFORE_SETUP_RESET{0xFFFF001E};
constexpr HookId<CONTROL_ACTION(const PointerEventRecord&)> HOOK_MAP_CLICK_TO_ACTION{0xFFFF001F};
constexpr HookId<void()> HOOK_BEFORE_BOOT_NOW{0xFFFF0020};
constexpr HookId<void()> HOOK_POST_SCREEN_READY{0xFFFF0021};
constexpr HookId<void()> HOOK_ADJUST_SETUP_ITEMS{0xFFFF0022};
constexpr HookId<void()> HOOK_LOGO_DRAWN{0xFFFF0023};
constexpr HookId<void(uint64_t, uint64_t)> HOOK_RESERVED_24{0xFFFF0024};
constexpr HookId<void()> HOOK_QUIET_BOOT_ENDED{0xFFFF0025};
constexpr HookId<void()> HOOK_SETUP_ENTERED{0xFFFF0026};
constexpr HookId<void()> HOOK_RESERVED_27{0xFFFF0027};

struct HookRow {
    uint32_t id;
    const void* handlers; // an array of the id's Handler type
    size_t handlerCount;
};

extern const std::span<const HookRow> HOOK_TABLE;

template <typename Signature, auto... Handlers>
struct HookHandlers;

template <typename Result, typename... Arguments, auto... Handlers>
struct HookHandlers<Result(Arguments...), Handlers...> {
    template <auto Handler>
    static Result Call(Arguments... arguments)
    {
        return static_cast<Result>(Handler(arguments...));
    }

    static constexpr std::array<Result (*)(Arguments...), sizeof...(Handlers)> List{&Call<Handlers>...};
};

// The row of a hook with these handlers. The result of a handler is dropped where the hook has none.
template <auto... Handlers, typename Result, typename... Arguments>
constexpr HookRow Chain(HookId<Result(Arguments...)> id)
{
    return {id.value, HookHandlers<Result(Arguments...), Handlers...>::List.data(), sizeof...(Handlers)};
}

// Nothing when the table has no row for the hook.
template <typename Signature>
std::optional<typename HookId<Signature>::Chain> FindHookChain(HookId<Signature> id,
                                                               std::span<const HookRow> table = HOOK_TABLE)
{
    for (const HookRow& row : table) {
        if (row.id == id.value)
            return {{static_cast<Signature* const*>(row.handlers), row.handlerCount}};
    }
    return std::nullopt;
}

// The default of a hook for which the engine has no behaviour of its own.
constexpr auto NoHookDefault = [](auto&&...) {};

template <typename Signature, typename Default, typename... Arguments>
void RunHookWithArgs(HookId<Signature> id, Default runDefault, Arguments&&... arguments)
{
    if (const auto chain = FindHookChain(id)) {
        for (const auto handler : *chain)
            handler(arguments...);
    } else {
        runDefault(arguments...);
    }
}

template <typename Default = decltype(NoHookDefault)>
void RunHook(HookId<void()> id, Default runDefault = NoHookDefault)
{
    RunHookWithArgs(id, runDefault);
}

// The result of the last handler; zero for an empty row.
template <typename Result, typename Parameter, typename Default>
Result RunHookForValue(HookId<Result(Parameter)> id, Default runDefault, std::type_identity_t<Parameter> argument)
{
    const auto chain = FindHookChain(id);
    if (!chain)
        return runDefault(argument);
    Result result{};
    for (const auto handler : *chain)
        result = handler(argument);
    return result;
}
