#pragma once

#include <span>
#include <string>
#include <vector>

#include "gfx/random_source.h"
#include "progress/progress_codec.h"

namespace kopa {

// The progress file meeting progress kept elsewhere: a record another copy
// of the game kept (another tab of the page, say), a file the player picked
// to load, a file made for the player to keep. The rule throughout is that
// nothing the player reached is lowered without asking: a record from
// elsewhere is merged, never taken over a file that holds more, and a picked
// file that holds less replaces the progress only when the player says so.
//
// For a front end that keeps its progress file to itself (the page's file in
// its memory): Replace writes the file plainly, with no backup or lock.
class ProgressExchange {
  public:
    // What a picked file would do to the progress the file holds.
    enum class FileCheck : int {
        Sound = 0,    // a sound record holding at least what the file holds
        Short = 1,    // fewer than 160 bytes: refused
        Damaged = 2,  // a check byte does not match: refused
        Lower = 3,    // sound, but it holds less than the file in some way
    };

    // What a front end does with a picked file, in this order: refuse it
    // (saying why: check), or ask whether to lower the progress, then
    // whether to end the game under way, and take it only when every
    // question asked was answered yes.
    struct PickPlan {
        FileCheck check = FileCheck::Sound;
        bool refuse = false;
        bool askLower = false;
        bool askEndGame = false;
    };

    // What became of a record from elsewhere.
    enum class Taken {
        Unchanged,  // damaged, or holding nothing the file does not
        Replaced,   // it held all the file does and more: the file is it now, byte for byte
        Merged,     // each held something the other did not: the file is their merge
        Failed,     // the merge could not be saved: the file is as it was
    };

    // Whether `ours` holds at least what `other` holds: as many levels
    // cleared and, for every level, a best score at least as good.
    static bool Covers(const ProgressCodec::Values& ours, const ProgressCodec::Values& other);

    static FileCheck Check(std::span<const unsigned char> file,
                           std::span<const unsigned char> held);
    static PickPlan Plan(std::span<const unsigned char> file, std::span<const unsigned char> held,
                         bool gameUnderWay);

    // Takes `stored` into the file at `path`; a merge draws its filler from
    // `filler`.
    static Taken TakeStored(std::span<const unsigned char> stored, const std::string& path,
                            RandomSource& filler);
    // Whether `held` holds something a sound `stored` does not: the copy
    // that stored it should have it too (two copies saving at once).
    static bool HoldsMore(std::span<const unsigned char> held,
                          std::span<const unsigned char> stored);
    // A sound picked file that the player agreed to take becomes the file at
    // `path`; whatever the file gained since `asked` (its bytes when the
    // player was asked; empty when nothing was asked), as another copy's
    // store, is kept over it, so that only what the player saw is lowered.
    // False when it could not be written.
    static bool TakePicked(std::span<const unsigned char> picked,
                           std::span<const unsigned char> asked, const std::string& path,
                           RandomSource& filler);

    // A file for the player to keep: `held` (the file's bytes) when sound,
    // else `inMemory` freshly encoded.
    static std::vector<unsigned char> Export(std::span<const unsigned char> held,
                                             const ProgressCodec::Values& inMemory,
                                             RandomSource& random);

    // The file's bytes; empty when there is none.
    static std::vector<unsigned char> Read(const std::string& path);
    // The file made anew with exactly `bytes`; none at all when empty.
    // False when it could not be written.
    static bool Replace(const std::string& path, std::span<const unsigned char> bytes);
};

}  // namespace kopa
