#include "common/variables.h"

#include "common/services.h"

EFI_STATUS ReadVariableGrowBuffer(const char16_t* name, const EFI_GUID& vendor, Bytes& data, uint32_t* attributes)
{
    data.Clear();
    size_t size = 0;
    EFI_STATUS status = RuntimeServices->GetVariable(name, &vendor, attributes, &size, nullptr);
    while (status == EFI_BUFFER_TOO_SMALL) {
        if (!data.Resize(size + 1))
            status = EFI_OUT_OF_RESOURCES;
        else
            status = RuntimeServices->GetVariable(name, &vendor, attributes, &size, data.data());
    }
    data.Truncate(EFI_ERROR(status) ? 0 : size);
    return status;
}

Bytes ReadVariableToPool(const char16_t* name, const EFI_GUID& vendor, uint32_t* attributes)
{
    Bytes data;
    ReadVariableGrowBuffer(name, vendor, data, attributes);
    return data;
}

bool ReadVariableExactly(const char16_t* name, const EFI_GUID& vendor, WritableByteSpan buffer)
{
    size_t size = buffer.size();
    return !EFI_ERROR(RuntimeServices->GetVariable(name, &vendor, nullptr, &size, buffer.data())) &&
           size == buffer.size();
}

EFI_STATUS WriteVariable(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes, ByteSpan data)
{
    return RuntimeServices->SetVariable(name, &vendor, attributes, data.size(), data.data());
}

EFI_STATUS DeleteVariable(const char16_t* name, const EFI_GUID& vendor)
{
    return WriteVariable(name, vendor, 0, {});
}
