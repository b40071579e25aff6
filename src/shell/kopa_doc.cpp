#include "shell/kopa_doc.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "progress/progress_error.h"
#include "progress/progress_file.h"
#include "progress/unique_fd.h"
#include "shell/kopa_icons.h"
#include "shell/standard_dialogs.h"

namespace kopa {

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
    if (path.isEmpty() || !writtenHere) path = AskFileName(true);
    if (!path.isEmpty()) OnSaveDocument(path);
}

bool CKopaDoc::OnOpenDocument(const QString& path) {
    return OnOpenFileName(QFile::encodeName(path));
}

bool CKopaDoc::OnOpenFileName(const QByteArray& fileName) {
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(fileName));
    std::error_code error;
    const UniqueFd fd = UniqueFd::OpenRegular(fileName.constData(), O_RDONLY, error);
    if (!fd) {
        const QString reason = error == std::errc::is_a_directory ? QStringLiteral("フォルダです")
                               : error == ProgressError::NotARegularFile
                                   ? QStringLiteral("通常のファイルではありません")
                                   : QString::fromLocal8Bit(error.message());
        Report(QStringLiteral("%1 を開けません。\n%2").arg(shown, reason));
        return false;
    }
    pathName = QFileInfo(QFile::decodeName(fileName)).absoluteFilePath();
    writtenHere = false;
    return true;
}

bool CKopaDoc::IsProgressFile(const QByteArray& fileName) const {
    if (progressFile.empty()) return false;
    struct stat chosen {};
    struct stat progress {};
    if (::stat(fileName.constData(), &chosen) == 0 && ::stat(progressFile.c_str(), &progress) == 0)
        return chosen.st_dev == progress.st_dev && chosen.st_ino == progress.st_ino;
    // Either is not there yet: the same name once links are followed.
    std::error_code error;
    const std::filesystem::path a = std::filesystem::weakly_canonical(
        ProgressFile::FinalTarget(fileName.toStdString(), error), error);
    const std::filesystem::path b =
        std::filesystem::weakly_canonical(ProgressFile::FinalTarget(progressFile, error), error);
    return !a.empty() && a == b;
}

bool CKopaDoc::OnSaveDocument(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    if (IsProgressFile(QFile::encodeName(path))) {
        Report(QStringLiteral("%1 に保存できません。\nゲームの進行状況のファイル (%2) です。")
                   .arg(shown, QDir::toNativeSeparators(QFile::decodeName(progressFile.c_str()))));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
        Report(QStringLiteral("%1 に保存できません。\n%2").arg(shown, file.errorString()));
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
    dialogState = dialog.saveState();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void CKopaDoc::Report(const QString& message) {
    lastError = message;
    QMessageBox::warning(dialogParent, QStringLiteral("Kopa"), message);
}

}  // namespace kopa
