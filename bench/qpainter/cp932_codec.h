#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <iconv.h>

namespace kopa {

// Turns the game's Shift-JIS (code page 932) byte strings into QStrings with
// glibc's "CP932" converter, which maps 0x5C to a backslash and knows the
// vendor rows, as Windows does. Bytes that do not decode, and a lead byte cut
// off at the end, become U+FFFD. Decoded strings are kept in a small cache,
// since the game draws the same few texts over and over.
class Cp932Codec {
  public:
    Cp932Codec();
    ~Cp932Codec();
    Cp932Codec(const Cp932Codec&) = delete;
    Cp932Codec& operator=(const Cp932Codec&) = delete;

    // The decoded text, from the cache when it was seen before. The reference
    // stays good until the next call.
    const QString& Decode(std::string_view bytes);

    // Decodes without the cache.
    QString DecodeUncached(std::string_view bytes);

    // The cache is dropped whole when it grows past this many texts.
    static constexpr std::size_t CacheLimit = 512;
    std::size_t CacheSize() const { return cache.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };

    iconv_t converter;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> cache;
};

}  // namespace kopa
