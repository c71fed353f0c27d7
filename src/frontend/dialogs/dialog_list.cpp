#include "frontend/dialogs/dialog_list.h"

#include "common/pool.h"
#include "frontend/files/volume_list.h"
#include "frontend/profiles/profile_paths.h"

#include <algorithm>

namespace {

// A list counts its entries in 16 bits.
constexpr uint64_t MostListEntries = 0xFFFF;

} // namespace

LIST_ITEM_PAYLOAD* DialogListPayload(PAGE_NODE* root, uint32_t ownId)
{
    PAGE_NODE* node = root ? FindNodeByOwnId(root, ownId) : nullptr;
    if (!node || !node->HasItem() || node->item->classCode != ItemClass::CancelList)
        return nullptr;
    return static_cast<LIST_ITEM_PAYLOAD*>(node->item->payload);
}

bool GiveDialogList(PAGE_NODE* root, uint32_t ownId, ItemDataAction callback)
{
    PAGE_NODE* list = FindNodeByOwnId(root, ownId);
    if (!list)
        return true;
    auto* payload = static_cast<LIST_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LIST_ITEM_PAYLOAD)));
    if (!payload)
        return false;
    payload->layout.second = callback;
    FreePoolBuffer(list->item->payload);
    list->item->payload = payload;
    list->item->classCode = ItemClass::CancelList;
    list->actionFlag = 1;
    return true;
}

bool ShowListingInList(LIST_ITEM_PAYLOAD& list, const DIRECTORY_LISTING& listing)
{
    const auto count = static_cast<size_t>(std::min(listing.Count, MostListEntries));
    auto** texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
    if (!texts)
        return false;
    for (size_t i = 0; i < count; ++i)
        texts[i] =
            ProfileListLine(listing.Times[i], listing.IsFolder[i] != 0, listing.Sizes[i], listing.Names[i]).Release();
    FreeListEntries(list);
    list.texts = texts;
    list.count = static_cast<uint16_t>(count);
    list.selected = 0;
    return true;
}
