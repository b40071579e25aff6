#include "shell/kopa_doc.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QWidget>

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
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason =
            QFileInfo(path).isDir() ? QStringLiteral("フォルダです") : file.errorString();
        Report(QStringLiteral("%1 を開けません。\n%2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    pathName = QFileInfo(path).absoluteFilePath();
    writtenHere = false;
    return true;
}

bool CKopaDoc::OnSaveDocument(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
        Report(QStringLiteral("%1 に保存できません。\n%2")
                   .arg(QDir::toNativeSeparators(path), file.errorString()));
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
