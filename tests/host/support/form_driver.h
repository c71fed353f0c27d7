// A driver that publishes a test form set and serves its configuration: a buffer varstore, values by name, and
// callbacks that a test watches and answers.
#pragma once

#include "tests/host/support/ifr_builder.h"
#include "uefi/hii_config_access.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct CallbackCall {
    EFI_BROWSER_ACTION action;
    EFI_QUESTION_ID question;
    uint8_t type;
    uint64_t value;
    std::u16string text; // of a string id
};

struct FormDriver {
    EFI_HII_CONFIG_ACCESS_PROTOCOL access; // first, so that a call finds its driver
    EFI_HANDLE handle = nullptr;
    EFI_HII_HANDLE hii = nullptr;
    std::vector<uint8_t> buffer;                    // the buffer varstore
    std::map<std::u16string, std::u16string> named; // name/value pairs, the values as their hex digits
    std::vector<std::u16string> extracted;          // requests, in order
    std::vector<std::u16string> routed;             // configurations, in order
    std::vector<CallbackCall> calls;
    EFI_STATUS routeStatus = EFI_SUCCESS;
    // When set, the buffer varstore answers only to this name, whatever the forms call it, and an extract without a
    // request gives it whole under this name.
    std::u16string servedName;
    size_t askedForAll = 0; // extracts without a request
    // Answers a callback; by default success, leaving the value as it came.
    std::function<EFI_STATUS(CallbackCall&, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*)> answer;

    explicit FormDriver(uint8_t instance = 1);
    // As an unloaded driver does: its forms and its protocols go with it, so that no later call reaches it.
    ~FormDriver();
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

    EFI_HII_HANDLE Publish(const std::vector<uint8_t>& packageList);
    void Update(const std::vector<uint8_t>& packageList);
    void Remove();

private:
    void* path = nullptr;
    bool published = false;
};

// The text of a string id in a package list's en-US strings.
std::u16string TextOf(EFI_HII_HANDLE handle, EFI_STRING_ID id);

} // namespace sim
