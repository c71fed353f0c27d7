// The update utility's Internet mode: it brings up a link (DHCP, PPPoE or fixed addresses) through the network
// client, asks the update server's release index for a newer firmware for this board, downloads it and hands the
// image to the same checks and flash as a file chosen from a drive.
#pragma once

#include "frontend/page_tree.h"
#include "protocols/network_client.h"
#include "protocols/post_manager.h"

#include <span>

// What the storage path lends the Internet mode: the checks and the flash of an image, and the storage page. The
// storage path fills it; an empty slot counts as a check that fails.
struct UPDATE_IMAGE_ROUTES {
    // Loads and starts the update driver that the image carries.
    EFI_STATUS (*loadUpdateDriver)(void* image, size_t size);
    // Asks the running update service whether the image in the file is a proper one.
    EFI_STATUS (*checkImage)(void* file, size_t size);
    // Fills the storage page's block of the image's facts, and gives them for the question before the flash.
    void (*showImageInfo)();
    const char* (*imageFact)(size_t offset);
    // Writes the image in the file; on failure `message` (512 bytes) holds what to show.
    EFI_STATUS (*flashImage)(void* file, size_t size, char16_t* message);
    // The reset sequence that follows a successful flash.
    void (*resetAfterFlash)();
    // The storage page, which dialogs return to while the utility runs.
    void (*showStoragePage)();
};

extern UPDATE_IMAGE_ROUTES UpdateImageRoutes;

// The facts of an image that the question before the flash shows: offsets in the update service's info block.
enum ImageFactOffset : size_t {
    ImageVersionPart1 = 25,
    ImageVersionPart2 = 33,
    ImageReleaseDate = 49,
    ImageModelName = 77,
};

enum class ConnectionKind : uint64_t { None = 0, Cable = 1, Pppoe = 2, FixedIp = 3 };

enum class NetworkFailure : uint8_t {
    LinkSetUp = 0,
    Network = 1,
    IndexNotFound = 2,
    DownloadFailed = 3,
    UpToDate = 4,
};

constexpr size_t NetworkTextBytes = 512;
constexpr size_t DownloadPathCharacters = 100; // the terminator included

// The progress box of a download, which a timer updates while the transfer runs.
struct DOWNLOAD_PROGRESS_BOX {
    POST_MANAGER_PROTOCOL* postManager;
    uint64_t percent;
    void* slots[2];
    WideString title;
    WideString message;
    EFI_EVENT timer;
    uint8_t open;
};

struct DeviceQuery {
    size_t count;
    EFI_HANDLE* handles;
};

struct INTERNET_UPDATE_STATE {
    ConnectionKind connectionMark;
    ConnectionKind connectionType;
    uint8_t nicIndex;
    uint64_t connected;
    ConnectionKind connectedType;
    uint32_t currentPanel;
    const char* updateHost;
    char16_t* userName;
    char16_t* password;
    uint16_t octets[16];
    CABLE_LEASE lease;
    NET_ROUTE_ENTRY route;
    EFI_IPv4_ADDRESS httpStation;
    EFI_IPv4_ADDRESS subnetMask;
    EFI_IPv4_ADDRESS enteredGateway;
    EFI_IPv4_ADDRESS enteredDns;
    EFI_IPv4_ADDRESS pppoeLocal;
    EFI_HANDLE netHandle;
    VELK_DNS_PROTOCOL* dns;
    VELK_HTTP_PROTOCOL* http;
    VELK_PPPOE_PROTOCOL* pppoe;
    VELK_CABLE_PROTOCOL* cable;
    VELK_DOWNLOAD_PROTOCOL* download;
    DeviceQuery cableDevices;
    DeviceQuery pppoeDevices;
    DeviceQuery dnsDevices;
    DeviceQuery httpDevices;
    PPPOE_SERVICE* pppoeService;
    PPPOE_CONFIG pppoeConfig;
    DNS_DATA* dnsSession;
    HTTP_DATA* httpSession;
    uint64_t dnsRetries;
    char16_t downloadPath[DownloadPathCharacters];
    DOWNLOAD_PROGRESS_BOX progress;
};

extern INTERNET_UPDATE_STATE InternetUpdate;
extern PAGE_NODE* InternetPage;

// Lookup ids of the page's panels and of the nodes that the mode changes.
enum InternetLookup : uint32_t {
    InternetRootLookup = 702514,
    ConnectionPanel = 702517,
    CableButton = 702522,
    PppoeButton = 702523,
    FixedIpButton = 702524,
    PppoePanel = 702527,
    AccountField = 702532,
    PasswordField = 702534,
    FixedIpPanel = 702537,
    FirstOctetField = 702542,
    DownloadPanel = 702577,
    FileNameText = 702581,
    DownloadingText = 702583,
    DownloadOkButton = 702584,
    MessagePanel = 702586,
    MessageTitleText = 702587,
    MessageText = 702588,
    MessageOkButton = 702589,
    // The storage page's Internet button, which says whether a connection stands.
    StorageInternetButton = 702478,
};

// Value callback of the storage page's Internet button and of the method page's.
void OpenInternetUpdatePage(PAGE_ITEM* item = nullptr, void* data = nullptr);
// The same, for the utility's own buttons, which call it only on a press.
void OpenInternetUpdate();
// True when the Internet mode may open now; otherwise it asks to switch the network stack on, which resets.
bool EnableNetworkForUpdate();
void BuildInternetUpdatePage();
void FreeInternetUpdatePage();

int OnConnectionCable(PAGE_ITEM*, void*);
int OnConnectionPppoe(PAGE_ITEM*, void*);
int OnConnectionStaticIp(PAGE_ITEM*, void*);
int OnConnectionTypeEnter(PAGE_ITEM*, void*);
EFI_STATUS OnConnectButton(PAGE_ITEM*, void*);
int OnFocusConnectionList(PAGE_ITEM*, void*);
int OnBackToPreviousPage(PAGE_ITEM*, void*);
int OnInternetPageEscape(PAGE_ITEM*, void*);
int OnDownloadAndUpdate(PAGE_ITEM*, void*);

void InstallNetworkProtocols();
EFI_STATUS ConnectToUpdateServer();
void CheckOnlineBiosVersion();
void ReportNetworkFailure(NetworkFailure kind);

void SwitchInternetPanel(uint32_t panel, uint32_t focus);
void HidePageNode(uint32_t lookup);
void ShowPageNode(uint32_t lookup);
// Sets the string and refreshes the node of the page that shows it.
void SetNodeText(EFI_STRING_ID id, const char16_t* text, PAGE_NODE* root, uint32_t lookup);

// The page with the connection panel alone and its DHCP button focused; the other panels hidden.
void ShowInternetPage();
// Points the page's fields at this opening's buffers.
void BindInternetFields();
// Gives the account and password fields, or the sixteen octet fields, the confirm action.
void ConfirmInternetFields(std::span<const uint32_t> lookups);
void ConfirmOctetFields();
// One pass of the application's loop, which draws what changed.
void RepaintOnce();

EFI_STATUS ShowDownloadProgressBox(bool open);
void DownloadProgressNotify(EFI_EVENT event, void* box);

// The board's update service, from its build: the preview host (index folder "/preview/"), the release host
// ("/release/"), the model name in the index file's name, and the DNS server used when no other is known or answers.
struct UPDATE_SERVICE_SETTINGS {
    const char* previewHost;
    const char* releaseHost;
    const char* indexModel;
    EFI_IPv4_ADDRESS FallbackDnsServer;
};

extern const UPDATE_SERVICE_SETTINGS UpdateService;

// "FTMActiveFlag" unreadable or 1 chooses the preview service.
bool UsesPreviewService();
