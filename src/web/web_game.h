#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pixels/pixel_surface.h"
#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "scene/command_code.h"
#include "web/web_random.h"

namespace kopa {

class GameController;

// The game as the page runs it: the controller and its screens drawing into a
// pixel surface, the picture's visible rows as RGBA bytes for the canvas, and
// the progress record that the page keeps in its local storage.
//
// The controller keeps its progress in brb.dat as on the desktop, in the
// page's memory file system: the page puts the stored record there before the
// first picture, and takes the file back after a cleared game has saved it.
// Other tabs of the page share the stored record: what they store is merged
// into brb.dat as the desktop's copies merge their saves, so that nothing
// held there is ever lowered, and the title and records screens show it as
// soon as they are at rest.
class WebGame {
  public:
    static constexpr char ProgressPath[] = "/brb.dat";

    // Bit flags of what a tick did.
    enum TickFlags : int {
        Drew = 1,        // the picture changed: DirtyAreas() tells where
        Saved = 2,       // a cleared game saved new progress: Record() holds it
        SaveFailed = 4,  // that save failed: SaveError() tells why
    };

    // What a picked file would do to the progress held in brb.dat.
    enum class FileCheck : int {
        Sound = 0,    // a sound record holding at least what brb.dat holds
        Short = 1,    // fewer than 160 bytes
        Damaged = 2,  // a check byte does not match
        Lower = 3,    // sound, but it holds less than brb.dat in some way
    };

    explicit WebGame(int scale);
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // Puts the stored record (empty when there is none) in place of brb.dat,
    // loads it as the desktop's first paint does and draws the whole picture.
    ProgressFile::LoadResult Start(std::span<const unsigned char> stored);

    // The game drawn anew, whole, at another scale (a zoom, another
    // screen); it goes on from where it stood.
    void Rescale(int scale);

    int Tick() { return Ticks(1); }
    // Up to `count` ticks, each rendered as the window renders it, with the
    // picture taken out once at the end; fewer when the game comes to rest
    // (ticks at rest change nothing) or a save fails. Ran() tells how many.
    int Ticks(int count);
    int Ran() const { return ran; }
    void Key(CommandCode code);
    void Click(int x, int y);
    // The title or records screen with nothing scheduled: ticks change nothing.
    bool AtRest() const;

    // The parts of the visible rows drawn by the last Start, Import or Tick,
    // in logical pixels, with their RGBA bytes in Rgba().
    const std::vector<PixelSurface::Rect>& DirtyAreas() const { return dirtyAreas; }
    // The visible rows, RGBA bytes, PixelWidth() by 550 * scale.
    const unsigned char* Rgba() const;
    int PixelWidth() const { return surface.PixelWidth(); }
    int Scale() const { return surface.Scale(); }
    const PixelSurface& Surface() const { return surface; }

    // What brb.dat holds now.
    std::vector<unsigned char> Record() const;
    // Why the last save failed, for the player.
    std::string SaveError() const;

    // A record stored by another tab (or found stored before a save): when
    // it is sound and holds more than brb.dat in some way, brb.dat becomes the
    // merge of the two, and the screens show it once they are at rest.
    // Returns true if brb.dat changed.
    bool TakeStored(std::span<const unsigned char> stored);

    // A progress file for the player to keep: brb.dat as it stands when it
    // is sound, else the values in memory freshly encoded.
    std::vector<unsigned char> Export();
    // A progress file the player picked. A damaged one is refused and changes
    // nothing; a sound one becomes brb.dat and the game starts again on the
    // title screen with its progress, as if the page had been opened with it.
    ProgressCodec::Verdict Import(std::span<const unsigned char> file);
    FileCheck Check(std::span<const unsigned char> file) const;

    GameController& Controller() { return *controller; }
    WebRandom& Random() { return random; }

  private:
    void WriteRecord(std::span<const unsigned char> bytes);
    void Repaint();
    void Show();
    void ShowStoredWhenAtRest();

    WebRandom random;
    PixelSurface surface;
    std::unique_ptr<GameController> controller;
    std::vector<PixelSurface::Rect> dirtyAreas;
    std::vector<unsigned char> lastRecord;
    int ran = 0;
    // brb.dat holds progress from elsewhere that the screens do not show yet.
    bool storedPending = false;
};

}  // namespace kopa
