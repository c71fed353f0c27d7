// The counterpart of ByteReader: fills a buffer of fixed size, and fails for good when that is full.
#pragma once

#include "common/bytes.h"

class ByteWriter {
public:
    explicit constexpr ByteWriter(WritableByteSpan buffer) : buffer{buffer} {}

    bool Ok() const { return ok; }
    size_t Position() const { return position; }
    WritableByteSpan Written() const { return buffer.first(position); }

    void WriteBytes(ByteSpan bytes)
    {
        ok = ok && bytes.size() <= buffer.size() - position;
        if (ok)
            position += CopyBytes(buffer.subspan(position), bytes);
    }

    // A little-endian number or a packed record.
    template <typename T>
    void Write(const T& value)
    {
        WriteBytes(BytesOf(value));
    }

    template <typename T>
    void WriteBig(T value)
    {
        for (size_t i = sizeof(T); i-- > 0;)
            Write(static_cast<uint8_t>(static_cast<uint64_t>(value) >> 8 * i));
    }

private:
    WritableByteSpan buffer;
    size_t position = 0;
    bool ok = true;
};
