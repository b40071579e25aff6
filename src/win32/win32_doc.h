#pragma once

#include <windows.h>

#include <string>

namespace kopa {

// The program's document. The game keeps nothing in it: it reads nothing,
// writes an empty file and is never modified. New, Open and Save work as in
// any document program, with the common file dialogs, and leave the game
// alone.
class Win32Doc {
  public:
    static constexpr const wchar_t* FileFilter = L"すべてのﾌｧｲﾙ (*.*)";

    // Where the dialogs and messages appear, and the game's progress file,
    // which the document never writes over, by whatever name it is chosen.
    Win32Doc(HWND owner, std::wstring progressFile);

    // The commands (Ctrl+N, Ctrl+O, Ctrl+S).
    void FileNew();
    void FileOpen();
    void FileSave();

    bool OnNewDocument();
    // Opens the file for reading and reads nothing. False, with a message,
    // when it cannot be opened or is no regular file.
    bool OnOpenDocument(const std::wstring& path);
    // Writes the empty document into the file of that name (made if it is
    // missing): the same file, emptied. False, with a message, when it cannot
    // be written, is no regular file, or is the progress file or one of its
    // backups or its lock file, by whatever name or link it is reached; it is
    // then left as it was.
    bool OnSaveDocument(const std::wstring& path);

    bool IsModified() const { return false; }
    const std::wstring& PathName() const { return pathName; }
    const std::wstring& LastError() const { return lastError; }
    // No message boxes: failures are only kept in LastError (the command
    // line's document, before the window shows).
    void SetQuiet(bool quietly) { quiet = quietly; }

  private:
    std::wstring AskFileName(bool saving);
    void Report(const std::wstring& message);
    bool IsProgressFile(HANDLE file) const;
    // The regular file `path` opened with `access` and `disposition`;
    // INVALID_HANDLE_VALUE, the player told why after `refusal`, when it is a
    // folder, cannot be opened or is no regular file.
    HANDLE OpenRegular(const std::wstring& path, DWORD access, DWORD disposition,
                       const wchar_t* refusal);

    HWND owner;
    std::wstring progressFile;
    std::wstring pathName;
    // Only a file this document wrote itself is written again without
    // asking: a file that was opened may hold anything.
    bool writtenHere = false;
    bool quiet = false;
    std::wstring lastError;
};

}  // namespace kopa
