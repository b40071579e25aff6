#pragma once

// Pictures kept in files, read without a toolkit: PNG through libpng, and
// the zlib data of the recorded runs (pixels/scaled_references.h).

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kopa::test {

// A picture's pixels row by row, each 0xFFRRGGBB as the pixel surface holds
// them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The PNG file at `path`, its alpha dropped; nothing when it is missing or
// does not read as a PNG.
inline std::optional<Picture> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.pixels.reserve(bytes.size() / 3);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        picture.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(bytes[i]) << 16 |
                                 static_cast<std::uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2]);
    return picture;
}

// The bytes of a file of zlib data led by the length of what it holds,
// 4 bytes big-endian first (as Qt's qCompress writes it); nothing when the
// file is missing or its data does not inflate to that length.
inline std::optional<std::vector<unsigned char>> ReadLengthLedZlib(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const std::vector<unsigned char> packed{std::istreambuf_iterator<char>(file), {}};
    if (packed.size() < 4) return std::nullopt;
    uLongf length = static_cast<uLongf>(packed[0]) << 24 | static_cast<uLongf>(packed[1]) << 16 |
                    static_cast<uLongf>(packed[2]) << 8 | packed[3];
    std::vector<unsigned char> bytes(length);
    const uLongf expected = length;
    if (uncompress(bytes.data(), &length, packed.data() + 4,
                   static_cast<uLong>(packed.size() - 4)) != Z_OK ||
        length != expected)
        return std::nullopt;
    return bytes;
}

}  // namespace kopa::test
