// What every host test includes. Each TEST_CASE runs in a process of its own, on a fresh simulated firmware, so a
// table of cases is a loop and not a set of SUBCASEs.
#pragma once

#define DOCTEST_CONFIG_SUPER_FAST_ASSERTS
#include <doctest/doctest.h>

#include "common/text.h"
#include "uefi/base.h"

#include <string>

std::string ToUtf8(WideView text);

// Lets a failed check show its UCS-2 texts.
template <typename Text>
requires std::is_convertible_v<const Text&, WideView>
struct doctest::StringMaker<Text> {
    static String convert(WideView text) { return ToUtf8(text).c_str(); }
};
