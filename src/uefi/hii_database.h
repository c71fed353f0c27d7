// The store of all package lists.
#pragma once

#include "uefi/hii.h"

enum : size_t {
    EFI_HII_DATABASE_NOTIFY_NEW_PACK = 1,
    EFI_HII_DATABASE_NOTIFY_REMOVE_PACK = 2,
    EFI_HII_DATABASE_NOTIFY_EXPORT_PACK = 4,
    EFI_HII_DATABASE_NOTIFY_ADD_PACK = 8,
};

using EFI_HII_DATABASE_NOTIFY = EFI_STATUS (*)(uint8_t packageType, const EFI_GUID* packageGuid,
                                               const EFI_HII_PACKAGE_HEADER* package, EFI_HII_HANDLE,
                                               size_t notifyType);

struct EFI_HII_DATABASE_PROTOCOL {
    static constexpr EFI_GUID Guid = "EF9FC172-A1B2-4693-B327-6D32FC416042"_guid;

    EFI_STATUS(*NewPackageList)
    (const EFI_HII_DATABASE_PROTOCOL*, const EFI_HII_PACKAGE_LIST_HEADER*, EFI_HANDLE driver, EFI_HII_HANDLE* handle);
    EFI_STATUS (*RemovePackageList)(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE);
    EFI_STATUS(*UpdatePackageList)
    (const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE, const EFI_HII_PACKAGE_LIST_HEADER*);
    EFI_STATUS(*ListPackageLists)
    (const EFI_HII_DATABASE_PROTOCOL*, uint8_t packageType, const EFI_GUID* packageGuid, size_t* size,
     EFI_HII_HANDLE* handles);
    EFI_STATUS(*ExportPackageLists)
    (const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE, size_t* size, EFI_HII_PACKAGE_LIST_HEADER* buffer);
    EFI_STATUS(*RegisterPackageNotify)
    (const EFI_HII_DATABASE_PROTOCOL*, uint8_t packageType, const EFI_GUID* packageGuid, EFI_HII_DATABASE_NOTIFY,
     size_t notifyType, EFI_HANDLE* registration);
    EFI_STATUS (*UnregisterPackageNotify)(const EFI_HII_DATABASE_PROTOCOL*, EFI_HANDLE registration);
    void* FindKeyboardLayouts;
    void* GetKeyboardLayout;
    void* SetKeyboardLayout;
    EFI_STATUS (*GetPackageListHandle)(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE, EFI_HANDLE* driver);
};
