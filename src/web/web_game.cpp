#include "web/web_game.h"

#include "gfx/std_random.h"
#include "progress/progress_exchange.h"

namespace kopa {

WebGame::WebGame(int quarters) : session(random, ProgressPath, quarters, PixelOrder::Rgba) {
    // The controller's first track was laid out with the generator unseeded,
    // and that one is never played.
    StdRandom::SeedFromClock();
}

ProgressFile::LoadResult WebGame::Start(std::span<const unsigned char> stored, double now) {
    ProgressExchange::Replace(ProgressPath, stored);
    return session.Start(now);
}

int WebGame::Flags() const {
    const GameSession::Report& report = session.Last();
    int flags = report.drawn.empty() ? 0 : Drew;
    if (report.progress == GameSession::Progress::Saved) flags |= Saved;
    if (report.progress == GameSession::Progress::Failed) flags |= SaveFailed;
    if (report.progress == GameSession::Progress::Deferred) flags |= SaveDeferred;
    return flags;
}

const unsigned char* WebGame::Rgba() const {
    // The visible rows lead the surface's buffer, and its words are already
    // a canvas's bytes: the page shows them as they are.
    return reinterpret_cast<const unsigned char*>(session.Pixels());
}

std::string WebGame::SaveError() const {
    // The system's own words are English; the page speaks Japanese only.
    return "このゲームの進行状況 (brb.dat) を保存できませんでした。";
}

}  // namespace kopa
