/*
 * Runs New, Open and Save for a document without content, so what it tracks of a file is its path
 * and whether this object wrote it. Open and save both go through a descriptor from
 * UniqueFd::OpenRegular, and path and flag change only after the steps before them have succeeded.
 * A failure ends in a message box and leaves the earlier path in force. Names reach the system
 * calls as bytes and are decoded for display and for the stored path.
 */
#include "shell/kopa_doc.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "progress/progress_error.h"
#include "progress/progress_file.h"
#include "progress/unique_fd.h"
#include "shell/kopa_icons.h"
#include "shell/standard_dialogs.h"

namespace kopa {

namespace {

// Why a file could not be opened or written, as the player is told.
QString Reason(const std::error_code& error) {
    if (error == std::errc::is_a_directory) return QStringLiteral("フォルダです");
    if (error == ProgressError::NotARegularFile)
        return QStringLiteral("通常のファイルではありません");
    return QString::fromLocal8Bit(error.message());
}

}  // namespace

CKopaDoc::CKopaDoc(QObject* parent) : QObject(parent) {}

bool CKopaDoc::OnNewDocument() {
    pathName.clear();
    writtenHere = false;
    return true;
}

void CKopaDoc::FileNew() {
    OnNewDocument();
}

void CKopaDoc::FileOpen() {
    const QString path = AskFileName(false);
    if (!path.isEmpty()) OnOpenDocument(path);
}

void CKopaDoc::FileSave() {
    QString path = pathName;
    // A path that came from Open still asks, with that file preselected; after a save the same
    // path is written at once.
    if (path.isEmpty() || !writtenHere) path = AskFileName(true);
    if (!path.isEmpty()) OnSaveDocument(path);
}

bool CKopaDoc::OnOpenDocument(const QString& path) {
    return OnOpenFileName(QFile::encodeName(path));
}

bool CKopaDoc::OnOpenFileName(const QByteArray& fileName) {
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(fileName));
    std::error_code error;
    // Opening is the whole test: nothing is read, and the descriptor is dropped on return.
    const UniqueFd fd = UniqueFd::OpenRegular(fileName.constData(), O_RDONLY, error);
    if (!fd) {
        Report(QStringLiteral("%1 を開けません。\n%2").arg(shown, Reason(error)));
        return false;
    }
    // Absolute, so a name such as a.txt keeps meaning the same file if the current directory
    // changes later.
    pathName = QFileInfo(QFile::decodeName(fileName)).absoluteFilePath();
    writtenHere = false;
    return true;
}

// Matches by the open file's stat data, not by the name chosen; the pointer returned refers to a
// member string, so it lasts only while those members are unchanged.
const std::string* CKopaDoc::KeptFile(const struct stat& file) const {
    if (!progressFile.empty() && ProgressFile::IsKeptFile(progressFile, file)) return &progressFile;
    for (const std::string& other : otherProgressFiles)
        if (ProgressFile::IsKeptFile(other, file)) return &other;
    return nullptr;
}

bool CKopaDoc::OnSaveDocument(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray fileName = QFile::encodeName(path);
    // The file is opened first and then checked, as it is open: the check
    // holds for the very file written, whatever its name leads to meanwhile.
    std::error_code error;
    struct stat st {};
    // No O_TRUNC here: the contents must survive until KeptFile has ruled out a progress file.
    // Creation is tried only when the name does not exist.
    UniqueFd fd = UniqueFd::OpenRegular(fileName.constData(), O_WRONLY, error, &st);
    if (error == std::errc::no_such_file_or_directory)
        fd = UniqueFd::OpenRegular(fileName.constData(), O_WRONLY | O_CREAT, error, &st);
    if (const std::string* kept = fd ? KeptFile(st) : nullptr) {
        Report(QStringLiteral("%1 に保存できません。\nゲームの進行状況のファイル (%2) です。")
                   .arg(shown, QDir::toNativeSeparators(QFile::decodeName(kept->c_str()))));
        return false;
    }
    // The document is empty: what the file held goes.
    if (fd && (::ftruncate(fd.Get(), 0) != 0 || ::fsync(fd.Get()) != 0))
        error = {errno, std::generic_category()};
    // Closed by hand because a write error can surface as late as close, and it must be known
    // before the save counts as done.
    if (fd && !error)
        if (const int closeError = fd.Close()) error = {closeError, std::generic_category()};
    if (error) {
        Report(QStringLiteral("%1 に保存できません。\n%2").arg(shown, Reason(error)));
        return false;
    }
    pathName = QFileInfo(path).absoluteFilePath();
    writtenHere = true;
    return true;
}

QString CKopaDoc::AskFileName(bool saving) {
    QFileDialog dialog(dialogParent,
                       saving ? QStringLiteral("名前を付けて保存") : QStringLiteral("開く"));
    StandardDialogs::Prepare(dialog);
    // What the last chooser of this run learnt: its folder, history, view.
    if (!dialogState.isEmpty()) dialog.restoreState(dialogState);
    dialog.setWindowIcon(KopaIcons::Document());
    dialog.setNameFilter(QString::fromUtf8(FileFilter));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!pathName.isEmpty()) dialog.selectFile(pathName);
    const int result = dialog.exec();
    // Kept after a cancel too, so the next chooser starts from where this one was left.
    dialogState = dialog.saveState();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void CKopaDoc::Report(const QString& message) {
    lastError = message;
    QMessageBox::warning(dialogParent, QStringLiteral("Kopa"), message);
}

}  // namespace kopa
