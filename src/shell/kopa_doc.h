#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

struct stat;

class QWidget;

namespace kopa {

// The program's document. The game keeps nothing in it: it reads nothing,
// writes an empty file and is never modified. New, Open and Save work as in
// any document program, and leave the game alone.
class CKopaDoc : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* FileFilter = "すべてのﾌｧｲﾙ (*)";

    explicit CKopaDoc(QObject* parent = nullptr);

    // Where the file choosers and the error messages appear.
    void SetDialogParent(QWidget* widget) { dialogParent = widget; }
    // The game's progress file, which the document never writes over, by
    // whatever name it is chosen, nor its backups or lock file; and the
    // progress file of the other location, which another run may use.
    void SetProgressFile(const std::string& path) { progressFile = path; }
    void AddOtherProgressFile(const std::string& path) { otherProgressFiles.push_back(path); }

    // The commands (Ctrl+N, Ctrl+O, Ctrl+S).
    void FileNew();
    void FileOpen();
    void FileSave();

    // Resets the document: no file, nothing to save.
    bool OnNewDocument();
    // Opens the file for reading and reads nothing. False, with a message,
    // when it cannot be opened or is not a regular file; opening never waits,
    // as a FIFO would have it.
    bool OnOpenDocument(const QString& path);
    // The same for a name given as the system's bytes (the command line's),
    // which are kept as they are, whatever their encoding.
    bool OnOpenFileName(const QByteArray& fileName);
    // Writes the document, which is always an empty file, into the file of
    // that name (made if it is missing): the same file, emptied, with its
    // owner, mode and links. False, with a message, when it cannot be
    // written, is no regular file, or is the progress file, by whatever name
    // or link it is reached when it is opened; it is then left as it was.
    bool OnSaveDocument(const QString& path);

    bool IsModified() const { return false; }
    const QString& PathName() const { return pathName; }
    // The text of the last failure, as shown to the player.
    const QString& LastError() const { return lastError; }

  private:
    QString AskFileName(bool saving);
    void Report(const QString& message);
    // The progress file guarded that `file` is, if any.
    const std::string* KeptFile(const struct stat& file) const;

    QWidget* dialogParent = nullptr;
    std::string progressFile;
    std::vector<std::string> otherProgressFiles;
    QString pathName;
    // Only a file this document wrote itself is written again without asking:
    // a file that was opened may hold anything, and saving the empty
    // document must never wipe it unasked.
    bool writtenHere = false;
    QString lastError;
    // The file choosers' state, kept for the run only.
    QByteArray dialogState;
};

}  // namespace kopa
