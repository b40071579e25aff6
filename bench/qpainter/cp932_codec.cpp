#include "qpainter/cp932_codec.h"

#include <cerrno>
#include <vector>

namespace kopa {

namespace {

constexpr char16_t Replacement = 0xFFFD;

}  // namespace

Cp932Codec::Cp932Codec() : converter(iconv_open("UTF-16LE", "CP932")) {}

Cp932Codec::~Cp932Codec() {
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
}

const QString& Cp932Codec::Decode(std::string_view bytes) {
    auto found = cache.find(bytes);
    if (found != cache.end()) return found->second;
    if (cache.size() >= CacheLimit) cache.clear();
    return cache.emplace(std::string(bytes), DecodeUncached(bytes)).first->second;
}

QString Cp932Codec::DecodeUncached(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (converter == reinterpret_cast<iconv_t>(-1))
        return QString(static_cast<qsizetype>(bytes.size()), QChar(Replacement));

    // One code page 932 byte never gives more than one UTF-16 unit.
    std::vector<char16_t> out(bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(char16_t);

    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL) break;  // E2BIG cannot happen, see above
        // A byte that starts no character, or a lead byte with nothing after
        // it: show it as one replacement character and go on after it.
        *reinterpret_cast<char16_t*>(outPtr) = Replacement;
        outPtr += sizeof(char16_t);
        outLeft -= sizeof(char16_t);
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    const auto units = (out.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
    return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(units));
}

}  // namespace kopa
