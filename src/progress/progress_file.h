#pragma once

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <system_error>

#include "gfx/random_source.h"
#include "progress/file_lock.h"
#include "progress/progress_codec.h"

namespace kopa {

// The player's progress in brb.dat: the levels cleared and the best score of
// each level, kept between runs (the bytes are ProgressCodec's).
//
// What a save keeps, and how:
// - An existing file is written over in place: its first 162 bytes, synced,
//   and nothing else. It stays the same file, with its inode, owner, group,
//   mode, ACLs, extended attributes and other hard links, and whatever it
//   holds after its 162nd byte at the moment of writing (also what another
//   program appends meanwhile). On most file systems that needs no new
//   space; on copy-on-write ones (btrfs, ZFS) it takes new blocks, and a
//   save onto a full disk there fails (ENOSPC) with the old record kept.
//   Held by KeepTest.TheSavedFileIsTheSameFileWithNewValues,
//   SurroundingsTest.WhatAnotherProgramAppendsDuringSavesStays and
//   ProgressFileTest.SaveOntoAFullDiskWritesOverTheOldRecord.
// - The name is followed through its links to the file (ProgressFolder),
//   whose own name is then opened without following links. Another user's
//   link is followed only to a file of that user (EACCES otherwise). Only a
//   regular file is ever opened, never in a way that can wait; anything else
//   makes a save fail and a load ignore it. A file the player may not write,
//   or may write but not read (a save could not merge with it), fails the
//   save and stays as it is. Held by StickyFolder.AnotherUsersLinkIsNotFollowed,
//   SurroundingsTest.ASaveGoesThroughLinksToTheirFinalTarget and
//   SpecialFileTest.IsNeitherReadNorWrittenAndNothingWaits.
// - Crash safety: before writing over a sound record, the save keeps it in a
//   backup beside the file (ProgressBackup), with the record it writes,
//   synced, and removes the backup once the new record is on the disk. A
//   save killed, failing or cut off by a power cut at any point leaves the
//   old record or the new one: in the file, or, when the file is torn
//   between them, in the backup, which loading takes whatever the file's
//   inode. A leftover backup beside a sound file is removed by the next load
//   that has the lock at once, and never taken for an emptied, damaged or
//   newer file. Where no backup can be made (a folder the player may not
//   write in, a full disk), the record is written by one write within the
//   file's first disk sector; where other users' files take every backup
//   name, the same, and the result says so. Held by
//   KilledSaveTest.AKillAtAnyMomentLeavesOneOfTheTwoSoundFiles,
//   InjectedFaultTest.AtEveryCallOfASaveLeavesTheOldOrTheNewRecord and
//   SaveFaultTest.ARecordTornByAPowerCutLeavesTheOldRecordInTheBackup.
// - A missing file is made whole beside its name and then given the name,
//   never over a file that appeared meanwhile, so it is there complete or not
//   at all. A link to nothing is written through: its target is made.
// - Several running copies of the player may save to one file: a save holds
//   the record's lock (ProgressLock, where it says what another account can
//   do) from reading what it holds to writing, and writes what it held
//   merged with its own values, so no save lowers the levels cleared or a
//   best score another copy saved, whatever stalls. The lock is never broken
//   and never waited for longer than the patience given (a tick's, at
//   most): the save is deferred instead, writes nothing, and its caller
//   keeps the values (ProgressSaver). Where the file system has no locks
//   (the web page's memory), the save goes on without one. Held by
//   CopiesTest.SavingAtOnceKeepEverySave,
//   SurroundingsTest.ASaveNeverLowersWhatTheFileHolds and
//   LockHolderTest.DefersTheSaveOnlyForTheLockOfACopy.
// - Run as root in another user's folder, the files a save makes there (the
//   new file, its backup, the lock file in the user's runtime folder) are
//   given to that user.
// - Temporary files that killed saves left are removed at start-up and
//   before each save, where the folder can be listed: only regular files of
//   the player's with exactly that name that no save holds. Held by
//   SaveLeftoversTest.
class ProgressFile {
  public:
    // What became of a save.
    // - Saved: the values are in the file, merged with what it held.
    // - Deferred: another running copy holds the lock (a save under way, or
    //   a copy stopped mid-save): nothing was written and nothing waited
    //   long; the caller keeps the values and saves again later (a
    //   ProgressSaver does). `error` is ProgressError::AnotherCopySaving.
    // - Failed: `error` says why; the file is as it was.
    // `path` is the file as it was named. `withoutBackup` tells a save (of
    // any outcome) that found every name of its backup taken by other
    // users' files and so wrote its record without one.
    struct SaveResult {
        enum class Outcome { Saved, Deferred, Failed };
        Outcome outcome = Outcome::Saved;
        std::string path;
        std::error_code error;
        bool withoutBackup = false;

        bool ok() const { return outcome == Outcome::Saved; }
        bool deferred() const { return outcome == Outcome::Deferred; }
        bool failed() const { return outcome == Outcome::Failed; }
    };
    enum class LoadResult {
        Applied,        // the file (or its backup) was sound and its values were handed back
        WroteDefaults,  // there was no file, or an empty one: the values in memory were saved
        Ignored,        // the file is short, damaged or unreadable: left as it is, nothing applied
        SaveFailed,     // there was no usable file and writing one failed
    };

    // Writes `values` (the levels cleared and the best scores), merged with
    // those the file holds if it is sound, to `path`, drawing fresh filler
    // from `random`.
    // Waits at most `patience` for another copy's lock, and is deferred
    // after that.
    static SaveResult Save(const ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path,
                           std::chrono::milliseconds patience = FileLock::TickPatience);
    // Reads `path` into `values` if it is sound, or else its backup if that
    // is. Only a missing or empty file is written anew, with `values` as they
    // are (the values in memory); a file that is there but cannot be read
    // counts as damaged and is left alone, and so are `values`.
    static LoadResult Load(ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path);

    // Whether `file` (the status of an open file) is the progress file that
    // `path` leads to, one of its backups or its lock file: what nothing
    // but the saves may write.
    static bool IsKeptFile(const std::string& path, const struct stat& file);
    // Whether `name` is the name of a temporary file that a save of the file
    // named `base` (no folder) makes beside it.
    static bool IsTemporaryName(const std::string& name, const std::string& base);
    // The values a save writes over a file that holds `held`: the larger
    // count of levels cleared and each level's better best score.
    static ProgressCodec::Values Merge(const ProgressCodec::Values& ours,
                                       const ProgressCodec::Values& held);
};

}  // namespace kopa
