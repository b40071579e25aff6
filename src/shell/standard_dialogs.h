#pragma once

#include <QString>

class QFileDialog;
class QObject;

namespace kopa {

// Qt's own dialogs and message boxes as the game wants them: in Japanese
// whatever the user's locale, as the rest of the game is, and writing nothing
// to disk.
class StandardDialogs {
  public:
    // Where Debian's qt6-translations-l10n puts Qt's translations.
    static QString TranslationsFolder();

    // Installs Qt's Japanese translations from `folder`, owned by `owner`.
    // False, quietly, when they are not there: the dialogs then stay English.
    static bool LoadJapanese(QObject* owner, const QString& folder = TranslationsFolder());

    // Qt's file dialog keeps its history, last folder and column widths in
    // the user's settings file (~/.config/QtProject.conf) when it closes, and
    // offers no way to turn that off. This points the user's settings at a
    // place where nothing can be created, so they stay in memory for the run.
    // The game itself keeps no settings.
    static void KeepSettingsInMemory();

    // Prepares a file dialog before it is shown: Qt's own dialog (a desktop's
    // native one would speak the desktop's language and keep files of its
    // own), settings kept in memory, its size, type and date columns as wide
    // as what they show and its name column taking the rest.
    static void Prepare(QFileDialog& dialog);
};

}  // namespace kopa
