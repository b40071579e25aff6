/*
 * Turns scrambled caption blocks and whole numbers into text for the widgets to draw.
 */
#include "widgets/caption.h"

#include <cstdio>

namespace kopa {

std::string DecodeCaption(const unsigned char* block, int length) {
    char buffer[1024] = {};
    // Stopping at 1023 keeps the last byte of the zeroed buffer as terminator.
    for (int i = 0; i < length && i < 1023; ++i) {
        buffer[i] = static_cast<char>(block[i] ^ (CaptionKey[i % 16] & 0xFF));
        if (buffer[i] == 0) break;
    }
    return std::string(buffer);
}

std::string IntToText(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", n);
    return std::string(buffer);
}

}  // namespace kopa
