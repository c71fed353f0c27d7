#include "toolkit/graphics/decoder.h"

#include <array>
#include <cstring>

namespace gfx {
namespace {

struct Registry {
    std::array<DecoderFactory, 8> factories{};
    size_t count = 0;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

bool ImageDecoder::Decode(Stream& stream, Bitmap& bitmap)
{
    return stream.Rewind() && OnDecode(stream, bitmap);
}

bool RegisterDecoderFactory(DecoderFactory factory)
{
    Registry& registry = TheRegistry();
    if (!factory || registry.count == registry.factories.size())
        return false;
    registry.factories[registry.count++] = factory;
    return true;
}

std::span<const DecoderFactory> RegisteredDecoderFactories()
{
    return {TheRegistry().factories.data(), TheRegistry().count};
}

Bytes ReadWholeStream(Stream& stream)
{
    Bytes data;
    const size_t length = stream.Length();
    if (length == 0 || !stream.Rewind() || !data.Resize(length))
        return {};
    if (stream.Read(data.data(), length) != length)
        return {};
    return data;
}

} // namespace gfx
