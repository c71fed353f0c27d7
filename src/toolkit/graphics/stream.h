// What decoders read: bytes in order, with the length known and a way back to the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gfx {

class Stream {
public:
    virtual ~Stream() = default;
    // The number of bytes read; fewer only at the end or on an error.
    virtual size_t Read(void* buffer, size_t length) = 0;
    virtual bool Rewind() = 0;
    virtual size_t Length() const = 0;
};

class MemoryStream final : public Stream {
public:
    explicit MemoryStream(std::span<const uint8_t> data) : data{data} {}
    size_t Read(void* buffer, size_t length) override;
    bool Rewind() override;
    size_t Length() const override { return data.size(); }
    // The bytes themselves, for readers that map them rather than read them in order.
    std::span<const uint8_t> Data() const { return data; }

private:
    std::span<const uint8_t> data;
    size_t position = 0;
};

} // namespace gfx
