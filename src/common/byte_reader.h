// The bounded reader that all outside bytes go through.
//
// A read past the end gives zero or an empty span and fails the reader for good, so a parser reads a whole record
// and asks Ok() once.
#pragma once

#include "common/bytes.h"

class ByteReader {
public:
    explicit constexpr ByteReader(ByteSpan bytes) : bytes{bytes} {}

    bool Ok() const { return ok; }
    void Fail() { ok = false; }
    size_t Position() const { return position; }
    size_t Remaining() const { return ok ? bytes.size() - position : 0; }
    bool AtEnd() const { return Remaining() == 0; }

    // What has not been read yet; it stays unread.
    ByteSpan Rest() const { return bytes.subspan(position, Remaining()); }

    ByteSpan ReadBytes(size_t count)
    {
        if (count > Remaining()) {
            Fail();
            return {};
        }
        position += count;
        return bytes.subspan(position - count, count);
    }

    // A little-endian number or a packed record.
    template <typename T>
    T Read()
    {
        T value{};
        CopyBytes(WritableBytesOf(value), ReadBytes(sizeof(T)));
        return value;
    }

    template <typename T>
    T ReadBig()
    {
        uint64_t value = 0;
        for (const uint8_t byte : ReadBytes(sizeof(T)))
            value = value << 8 | byte;
        return static_cast<T>(value);
    }

    // Zero past the end, without failing the reader.
    template <typename T>
    T Peek() const
    {
        return ByteReader{*this}.Read<T>();
    }

    ByteReader& Skip(size_t count)
    {
        ReadBytes(count);
        return *this;
    }

    ByteReader& Seek(size_t offset)
    {
        if (offset > bytes.size())
            Fail();
        else
            position = offset;
        return *this;
    }

private:
    ByteSpan bytes;
    size_t position = 0;
    bool ok = true;
};
