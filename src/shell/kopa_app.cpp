/*
 * Starts the program in one pass: application-wide settings first, then the document and the main
 * window, then the connections from the window's actions to both, and last the opening of the
 * named file. The window is shown only once that file has opened or an empty document was made.
 * Document and frame are owned here, while the connections use plain pointers into them.
 */
#include "shell/kopa_app.h"

#include <QAction>
#include <QApplication>
#include <cstdlib>

#include "kopa_version.h"
#include "shell/about_dialog.h"
#include "shell/kopa_doc.h"
#include "shell/kopa_icons.h"
#include "shell/kopa_view.h"
#include "shell/main_frame.h"
#include "shell/progress_location.h"
#include "shell/standard_dialogs.h"

namespace kopa {

CKopaApp::CKopaApp() = default;

// Defaulted here, where both classes held by unique_ptr are complete; the header only declares
// them.
CKopaApp::~CKopaApp() = default;

bool CKopaApp::InitInstance(const QByteArray& file, const std::string& progressPath) {
    QApplication::setApplicationName(QStringLiteral("Kopa"));
    QApplication::setApplicationVersion(QString::fromLatin1(Version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
    QApplication::setWindowIcon(KopaIcons::App());
    StandardDialogs::KeepSettingsInMemory();
    // A repeated start loads the translations again only if the earlier attempt failed.
    if (!translationsLoaded) translationsLoaded = StandardDialogs::LoadJapanese(this);

    document = std::make_unique<CKopaDoc>();
    frame = std::make_unique<CMainFrame>(nullptr, progressPath);

    CKopaDoc* doc = document.get();
    CKopaView* view = frame->View();
    connect(frame->AboutAction(), &QAction::triggered, this, &CKopaApp::OnAppAbout);
    connect(frame->NewAction(), &QAction::triggered, doc, [doc, view] {
        doc->FileNew();
        view->update();
    });
    connect(frame->OpenAction(), &QAction::triggered, doc, &CKopaDoc::FileOpen);
    connect(frame->SaveAction(), &QAction::triggered, doc, &CKopaDoc::FileSave);

    doc->SetProgressFile(progressPath);
    // The other location's file, where another run of the player's keeps it.
    doc->AddOtherProgressFile(ProgressLocation::FileName);
    doc->AddOtherProgressFile(
        ProgressLocation::UserDataFile(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    const bool opened = file.isEmpty() ? doc->OnNewDocument() : doc->OnOpenFileName(file);
    if (!opened) {
        // The document stays, so its LastError() can still be read; MainFrame() gives null from
        // here.
        frame.reset();
        return false;
    }
    doc->SetDialogParent(frame.get());
    frame->show();
    return true;
}

void CKopaApp::OnAppAbout() {
    AboutDialog dialog(frame.get());
    dialog.exec();
}

}  // namespace kopa
