// The functions the page calls: one game, its picture and its progress record.
#include <emscripten/emscripten.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "web/web_exports.h"
#include "web/web_game.h"
#include "web/web_keys.h"

namespace {

std::unique_ptr<kopa::WebGame> game;
// Bytes passed in either direction: a stored record or a picked file on the
// way in, brb.dat or a file to download on the way out.
std::vector<unsigned char> exchange;
std::vector<int> dirtyAreas;
std::string saveError;

}  // namespace

kopa::WebGame& kopa::TheWebGame() {
    return *game;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE unsigned char* kopa_exchange(int size) {
    exchange.assign(static_cast<std::size_t>(size > 0 ? size : 0), 0);
    return exchange.data();
}

EMSCRIPTEN_KEEPALIVE int kopa_exchange_size() {
    return static_cast<int>(exchange.size());
}

EMSCRIPTEN_KEEPALIVE unsigned char* kopa_exchange_data() {
    return exchange.data();
}

// Starts the game at `scale` with the record now in the exchange (empty: none).
EMSCRIPTEN_KEEPALIVE int kopa_start(int scale) {
    game = std::make_unique<kopa::WebGame>(scale);
    return static_cast<int>(game->Start(exchange));
}

// Up to `count` ticks, the picture taken out once at the end; stops at rest.
EMSCRIPTEN_KEEPALIVE int kopa_ticks(int count) {
    return game->Ticks(count);
}

// How many ticks the last kopa_ticks ran.
EMSCRIPTEN_KEEPALIVE int kopa_ran() {
    return game->Ran();
}

EMSCRIPTEN_KEEPALIVE int kopa_at_rest() {
    return game->AtRest() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kopa_command_for_key(const char* key) {
    return static_cast<int>(kopa::WebKeys::CommandForKey(key));
}

EMSCRIPTEN_KEEPALIVE void kopa_key(int code) {
    game->Key(static_cast<kopa::CommandCode>(code));
}

EMSCRIPTEN_KEEPALIVE void kopa_click(int x, int y) {
    game->Click(x, y);
}

// The parts of the picture the last call drew: their count, then left, top,
// right and bottom of each in logical pixels.
EMSCRIPTEN_KEEPALIVE const int* kopa_dirty() {
    dirtyAreas.assign(1, 0);
    for (const kopa::PixelSurface::Rect& r : game->DirtyAreas()) {
        if (r.Empty()) continue;
        dirtyAreas.insert(dirtyAreas.end(), {r.left, r.top, r.right, r.bottom});
        ++dirtyAreas[0];
    }
    return dirtyAreas.data();
}

// The game drawn anew at another scale.
EMSCRIPTEN_KEEPALIVE void kopa_rescale(int scale) {
    game->Rescale(scale);
}

// The scale the game draws at: the device pixel ratio asked for, within
// what the glyphs were made for.
EMSCRIPTEN_KEEPALIVE int kopa_scale() {
    return game->Scale();
}

EMSCRIPTEN_KEEPALIVE const unsigned char* kopa_rgba() {
    return game->Rgba();
}

// brb.dat into the exchange.
EMSCRIPTEN_KEEPALIVE int kopa_record() {
    exchange = game->Record();
    return static_cast<int>(exchange.size());
}

// A file to download into the exchange.
EMSCRIPTEN_KEEPALIVE int kopa_export() {
    exchange = game->Export();
    return static_cast<int>(exchange.size());
}

// The picked file now in the exchange: 0 taken, 1 too short, 2 damaged.
EMSCRIPTEN_KEEPALIVE int kopa_import() {
    return static_cast<int>(game->Import(exchange));
}

// The record in the exchange, stored by another tab: 1 if it changed brb.dat.
EMSCRIPTEN_KEEPALIVE int kopa_take_stored() {
    return game->TakeStored(exchange) ? 1 : 0;
}

// What the picked file in the exchange would do: 0 sound, 1 too short,
// 2 damaged, 3 sound but holding less than brb.dat.
EMSCRIPTEN_KEEPALIVE int kopa_check_file() {
    return static_cast<int>(game->Check(exchange));
}

// Why the last save failed, UTF-8.
EMSCRIPTEN_KEEPALIVE const char* kopa_save_error() {
    saveError = game->SaveError();
    return saveError.c_str();
}

}  // extern "C"
