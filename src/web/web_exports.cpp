// The functions the page calls: one game, its picture and its progress record.
// Times are the page's clock in milliseconds (performance.now()).
#include "web/web_exports.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pixels/glyph_steps.h"
#include "progress/progress_exchange.h"
#include "web/web_game.h"
#include "web/web_keys.h"

namespace {

std::unique_ptr<kopa::WebGame> game;
// Bytes passed in either direction: a stored record or a picked file on the
// way in, brb.dat or a file to download on the way out.
std::vector<unsigned char> exchange;
std::vector<int> dirtyAreas;
std::string saveError;

kopa::GameSession& Session() {
    return game->Session();
}

int Out(std::vector<unsigned char> bytes) {
    exchange = std::move(bytes);
    return static_cast<int>(exchange.size());
}

}  // namespace

kopa::WebGame& kopa::TheWebGame() {
    return *game;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE unsigned char* kopa_exchange(int size) {
    exchange.assign(static_cast<std::size_t>(size > 0 ? size : 0), 0);
    return exchange.data();
}

// Takes the glyphs of step `quarters` (in quarters: 6 is 1.5) from the
// exchange, which holds the step's file as the page fetched it: 1 when they
// were taken, 0 when the bytes are not that step's file.
EMSCRIPTEN_KEEPALIVE int kopa_load_glyphs(int quarters) {
    return kopa::GlyphSteps::Load(quarters, exchange) ? 1 : 0;
}

// Whether the engine holds the glyphs of step `quarters`, so that it may
// draw at it.
EMSCRIPTEN_KEEPALIVE int kopa_has_glyphs(int quarters) {
    return kopa::GlyphSteps::At(quarters) != nullptr ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kopa_exchange_size() {
    return static_cast<int>(exchange.size());
}

EMSCRIPTEN_KEEPALIVE unsigned char* kopa_exchange_data() {
    return exchange.data();
}

// Starts the game at a step of `quarters` (4 is 1, 6 is 1.5) with the record
// now in the exchange (empty: none).
EMSCRIPTEN_KEEPALIVE int kopa_start(int quarters, double now) {
    game = std::make_unique<kopa::WebGame>(quarters);
    return static_cast<int>(game->Start(exchange, now));
}

// The ticks due at `now`; what they did as flags.
EMSCRIPTEN_KEEPALIVE int kopa_advance(double now) {
    Session().Advance(now);
    return game->Flags();
}

// When the next tick is due; -1 at rest, when only a key or click wakes it.
EMSCRIPTEN_KEEPALIVE double kopa_next_due() {
    return Session().NextDue().value_or(-1);
}

// The page stood still for a question: its time is not the game's.
EMSCRIPTEN_KEEPALIVE void kopa_resume(double now) {
    Session().Resume(now);
}

// Up to `count` ticks at once, whatever the time (the test build's clock).
EMSCRIPTEN_KEEPALIVE int kopa_ticks(int count) {
    Session().Run(count);
    return game->Flags();
}

// How many ticks the last call ran.
EMSCRIPTEN_KEEPALIVE int kopa_ran() {
    return Session().Last().ticks;
}

EMSCRIPTEN_KEEPALIVE int kopa_at_rest() {
    return Session().AtRest() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kopa_command_for_key(const char* key) {
    return static_cast<int>(kopa::WebKeys::CommandForKey(key));
}

EMSCRIPTEN_KEEPALIVE void kopa_key(int code, double now) {
    Session().Key(static_cast<kopa::CommandCode>(code), now);
}

// A press at device pixel (x, y) of the canvas.
EMSCRIPTEN_KEEPALIVE void kopa_click(int x, int y, double now) {
    Session().Click(x, y, now);
}

// The parts of the picture the last call drew: their count, then left, top,
// right and bottom of each in logical pixels.
EMSCRIPTEN_KEEPALIVE const int* kopa_dirty() {
    dirtyAreas.assign(1, 0);
    for (const kopa::Rect& r : Session().Last().drawn) {
        dirtyAreas.insert(dirtyAreas.end(), {r.left, r.top, r.right, r.bottom});
        ++dirtyAreas[0];
    }
    return dirtyAreas.data();
}

// The game drawn anew at another step, in quarters.
EMSCRIPTEN_KEEPALIVE void kopa_rescale(int quarters) {
    Session().Rescale(quarters);
}

// The step the picture is drawn at, in quarters: the one asked for, within
// what the surface draws.
EMSCRIPTEN_KEEPALIVE int kopa_scale() {
    return game->Quarters();
}

EMSCRIPTEN_KEEPALIVE const unsigned char* kopa_rgba() {
    return game->Rgba();
}

// brb.dat into the exchange.
EMSCRIPTEN_KEEPALIVE int kopa_record() {
    return Out(Session().Record());
}

// A file to download into the exchange.
EMSCRIPTEN_KEEPALIVE int kopa_export() {
    return Out(Session().Export());
}

// The picked file, the exchange's first `size` bytes: 0 taken, 1 too short,
// 2 damaged. The rest of the exchange is brb.dat as it was when the player
// was asked about the file (nothing if not asked).
EMSCRIPTEN_KEEPALIVE int kopa_import(double now, int size) {
    const std::span<const unsigned char> all(exchange);
    const std::size_t split = std::min(all.size(), static_cast<std::size_t>(size > 0 ? size : 0));
    return static_cast<int>(Session().Import(all.first(split), now, all.subspan(split)));
}

// The record in the exchange, stored by another tab: 1 if it changed
// brb.dat, plus 2 if brb.dat holds something it does not, for the page to
// store brb.dat back.
EMSCRIPTEN_KEEPALIVE int kopa_take_stored() {
    const int changed = Session().TakeStored(exchange) ? 1 : 0;
    return changed | (kopa::ProgressExchange::HoldsMore(Session().Record(), exchange) ? 2 : 0);
}

// The record in the exchange, put in place of the progress by another tab
// whose player agreed to lower it: 1 if it changed brb.dat.
EMSCRIPTEN_KEEPALIVE int kopa_take_replaced() {
    return Session().TakeReplaced(exchange) ? 1 : 0;
}

// What to do with the picked file in the exchange: its check (0 sound,
// 1 too short, 2 damaged, 3 sound but holding less than brb.dat), plus 4 to
// ask whether to lower the progress, plus 8 to ask whether to end the game.
EMSCRIPTEN_KEEPALIVE int kopa_plan_pick() {
    const kopa::ProgressExchange::PickPlan plan = Session().PlanPick(exchange);
    return static_cast<int>(plan.check) | (plan.askLower ? 4 : 0) | (plan.askEndGame ? 8 : 0);
}

// Why the last save failed, UTF-8.
EMSCRIPTEN_KEEPALIVE const char* kopa_save_error() {
    saveError = game->SaveError();
    return saveError.c_str();
}

}  // extern "C"
