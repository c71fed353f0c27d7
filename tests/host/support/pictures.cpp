/*
 * Saves simulated screens as PNG files and compares them with stored ones. Both sides are brought
 * to three bytes a pixel in the order red, green, blue, and MatchesReference compares these bytes
 * for exact equality, without any tolerance.
 */
#include "tests/host/support/pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <png.h>

namespace {

std::vector<uint8_t> ToRgb(const sim::Picture& picture)
{
    std::vector<uint8_t> rgb(picture.pixels.size() * 3);
    uint8_t* out = rgb.data();
    for (const uint32_t pixel : picture.pixels) {
        // Takes bits 16 to 23 first and drops the top byte: 0x00112233 gives 11 22 33.
        for (int shift = 16; shift >= 0; shift -= 8)
            *out++ = static_cast<uint8_t>(pixel >> shift);
    }
    return rgb;
}

// Empty when the file cannot be read.
std::vector<uint8_t> ReadRgb(const std::string& path)
{
    png_image image{.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) ? rgb : std::vector<uint8_t>{};
}

} // namespace

void SavePicture(const std::string& path, const sim::Picture& picture)
{
    png_image image{
        .version = PNG_IMAGE_VERSION, .width = picture.width, .height = picture.height, .format = PNG_FORMAT_RGB};
    png_image_write_to_file(&image, path.c_str(), 0, ToRgb(picture).data(), 0, nullptr);
}

bool MatchesReference(const std::string& name, const sim::Picture& picture)
{
    // Tests run in the project's root.
    const std::string stem = "tests/host/pictures/" + name;
    if (std::getenv("RENEW_PICTURES"))
        SavePicture(stem + ".png", picture);
    // A reference that cannot be read comes back empty and so differs from any picture with
    // pixels. A match also removes the picture that an earlier mismatch left.
    if (ReadRgb(stem + ".png") == ToRgb(picture)) {
        std::remove((stem + ".actual.png").c_str());
        return true;
    }
    SavePicture(stem + ".actual.png", picture);
    return false;
}
