// The Internet mode against a network client whose members a test scripts: each records its calls and answers as
// the test says, and the dialogs run on a screen without widgets whose modal loops run a scripted user.
#pragma once

#include "frontend/dialogs/dialog_host.h"
#include "tests/host/support/test.h"
#include "update/net/network_client.h"
#include "update/utility/internet_update.h"

#include <functional>
#include <string>
#include <vector>

struct IndexEntry {
    uint64_t version;
    const char16_t* folder;
    const char16_t* name;
};

struct InternetFixture {
    InternetFixture();
    ~InternetFixture();

    // The scripted user: one step per modal loop, in turn; a loop without a step ends as Esc would.
    std::vector<std::function<void()>> steps;
    int loops = 0;

    // The network's answers.
    size_t nics = 1;
    std::vector<EFI_STATUS> leaseAnswers{EFI_SUCCESS}; // per Start, the last repeats
    CABLE_LEASE lease{{{10, 0, 2, 15}}, {{255, 255, 255, 0}}, 0, nullptr};
    std::vector<EFI_STATUS> nameAnswers{EFI_SUCCESS};
    EFI_IPv4_ADDRESS pppoeLocal{{100, 64, 0, 7}};
    EFI_IPv4_ADDRESS pppoeDns{{100, 64, 0, 1}};
    EFI_STATUS indexAnswer = EFI_SUCCESS;
    std::vector<IndexEntry> index;
    EFI_STATUS downloadAnswer = EFI_SUCCESS;

    // What the client was asked.
    std::vector<std::string> calls;
    std::vector<EFI_HANDLE> controllers;
    std::vector<EFI_IPv4_ADDRESS> dnsServers;
    std::string indexPath;
    std::string downloadPath;
    bool inputHeldDuringDownload = false;
    std::string login;

    // What the storage path was handed.
    std::vector<std::string> routes;

    std::vector<EFI_HANDLE> handles;
    static InternetFixture* current;

    size_t Count(std::string_view call) const;
    // Between the cases of a table: the link is dropped as a failure would, and the records start again.
    void NextCase();
};

// Runs the value callback of the page's node with that lookup id, as a press would.
void PressLookup(uint32_t lookup);
// The run-time text that a string id now holds.
std::u16string StringText(EFI_STRING_ID id);
