#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

namespace kopa {

class CKopaDoc;
class CMainFrame;

// The application: builds the document, the main window and its view,
// opens the document named on the command line and shows the window. Needs
// a QApplication, which it does not own.
class CKopaApp : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* DesktopId = "io.github.kopa.Kopa";

    CKopaApp();
    ~CKopaApp() override;

    // Starts the program; `file` is the document named on the command line
    // (the system's bytes, kept as they are), or empty. False when it cannot
    // be opened: no window is shown then. `progressPath` is where the game
    // keeps its progress.
    bool InitInstance(const QByteArray& file = {}, const std::string& progressPath = "brb.dat");

    // The About box, modally; the game goes on behind it.
    void OnAppAbout();

    CMainFrame* MainFrame() const { return frame.get(); }
    CKopaDoc* Document() const { return document.get(); }

  private:
    std::unique_ptr<CKopaDoc> document;
    std::unique_ptr<CMainFrame> frame;
    bool translationsLoaded = false;
};

}  // namespace kopa
