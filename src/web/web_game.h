#pragma once

#include <span>
#include <string>
#include <vector>

#include "game/game_session.h"
#include "progress/progress_file.h"
#include "web/web_random.h"

namespace kopa {

// The game as the page runs it: a session on a pixel surface whose words are
// already a canvas's RGBA bytes, with its progress file brb.dat in the page's
// memory (the progress units' memory side, MemoryFiles). The page keeps the
// record in its local storage: it puts the stored one in place before the
// first picture, stores brb.dat after a cleared game has saved it, and hands
// on what other tabs store, which the session merges so that nothing held is
// ever lowered.
class WebGame {
  public:
    static constexpr char ProgressPath[] = "/brb.dat";

    // Bit flags of what a call did, for the page.
    enum Flags : int {
        Drew = 1,        // the picture changed: the session's report says where
        Saved = 2,       // a cleared game saved new progress: Record() holds it
        SaveFailed = 4,  // that save failed: SaveError() tells why
        SaveDeferred = 8,
    };

    // At a step of `quarters` (4 is 1, 6 is 1.5).
    explicit WebGame(int quarters);

    // The stored record (empty: none) as brb.dat, then the first picture.
    ProgressFile::LoadResult Start(std::span<const unsigned char> stored, double now);
    // The session's last report as flags.
    int Flags() const;
    // The visible rows as RGBA bytes.
    const unsigned char* Rgba() const;
    // Why the last save failed, for the player.
    std::string SaveError() const;
    // The step the surface draws at, in quarters.
    int Quarters() const { return session.Surface().Quarters(); }

    GameSession& Session() { return session; }
    WebRandom& Random() { return random; }

  private:
    WebRandom random;
    GameSession session;
};

}  // namespace kopa
