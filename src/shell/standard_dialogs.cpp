#include "shell/standard_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <QTreeView>

namespace kopa {

namespace {

// A path that can never be made into a folder, not even by root: /dev/null
// is no directory.
constexpr const char* NowhereFolder = "/dev/null/kopa-keeps-no-settings";

}  // namespace

QString StandardDialogs::TranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool StandardDialogs::LoadJapanese(QObject* owner, const QString& folder) {
    auto* translator = new QTranslator(owner);
    if (!translator->load(QStringLiteral("qtbase_ja"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void StandardDialogs::KeepSettingsInMemory() {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QString::fromLatin1(NowhereFolder));
}

void StandardDialogs::Prepare(QFileDialog& dialog) {
    KeepSettingsInMemory();  // before the dialog closes and would write them
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (details == nullptr) return;
    // The name takes what is left; the others fit what they show, the
    // translated headers included, so that nothing is cut or hidden.
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

}  // namespace kopa
