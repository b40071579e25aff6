// The real window on a real X server (Xvfb), run at a device pixel ratio
// given by QT_SCALE_FACTOR: what the server holds of the window, read back
// by ImageMagick's import, is the pixel surface's own buffer one to one at
// the rounded scale; real clicks (xdotool) land on the game pixel that holds
// the clicked device pixel; a window forced larger or smaller than its
// picture shows the picture's top-left part and black beyond it. Skipped on
// any other platform than xcb. KOPA_EXPECT_SCALE names the whole scale the
// run must come to.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pixels/pixel_surface.h"
#include "scene/command_code.h"
#include "shell/kopa_view.h"
#include "shell/main_frame.h"
#include "title/title_scene.h"

namespace kopa {
namespace {

// Runs a tool to its end; its standard output, or empty when it failed.
QByteArray RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(45000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs a real X server (QT_QPA_PLATFORM=xcb)";
        expectedScale = qEnvironmentVariableIntValue("KOPA_EXPECT_SCALE");
        ASSERT_GT(expectedScale, 0) << "KOPA_EXPECT_SCALE names the scale to come to";
        Open();
    }

    // A fresh window, shown, painted and with its clock running.
    void Open() {
        frame = std::make_unique<CMainFrame>();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return View().Started(); }, 5000));
        presses = 0;
        View().installEventFilter(&pressCounter);
    }
    CKopaView& View() { return *frame->View(); }
    GameController& Game() { return View().Controller(); }
    QString WindowId() const { return QString::number(frame->winId()); }
    int Scale() const { return expectedScale; }
    // The view's corner in the window, in device pixels.
    QPoint ViewCorner() { return View().mapTo(frame.get(), QPoint(0, 0)) * Scale(); }

    // What the X server holds of the window now. A round trip on the
    // program's own connection first, so that everything it painted has
    // reached the server; nothing ticks while import runs.
    QImage Screenshot() {
        frame->screen()->grabWindow(frame->winId(), 0, 0, 1, 1);
        QImage shot;
        shot.loadFromData(RunTool(QStringLiteral("import"), {QStringLiteral("-window"), WindowId(),
                                                             QStringLiteral("png:-")}));
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    // Expects the view's part of the screenshot to be the surface's visible
    // rows pixel for pixel where they overlap, and black elsewhere.
    void ExpectPictureAndBlack(const char* when) {
        const QImage shot = Screenshot();
        ASSERT_FALSE(shot.isNull()) << when;
        const PixelSurface* surface = View().OffscreenSurface();
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->Scale(), Scale()) << when;
        const QPoint corner = ViewCorner();
        const int width = View().width() * Scale();
        const int height = View().height() * Scale();
        ASSERT_GE(shot.width(), corner.x() + width) << when;
        ASSERT_GE(shot.height(), corner.y() + height) << when;
        const int pictureWidth = surface->PixelWidth();
        const int pictureHeight = Surface::VisibleHeight * Scale();
        int differing = 0;
        std::string first;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(corner.y() + y));
            for (int x = 0; x < width; ++x) {
                const std::uint32_t got = row[corner.x() + x] | 0xFF000000u;
                const bool inside = x < pictureWidth && y < pictureHeight;
                const std::uint32_t want =
                    inside ? surface->Pixels()[static_cast<std::size_t>(y) * pictureWidth + x]
                           : 0xFF000000u;
                if (got == want) continue;
                if (differing++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(differing, 0) << when << ": " << differing
                                << " device pixels differ, the first at " << first
                                << " of the view";
    }

    // A real click at a device pixel of the view; returns once the view has
    // taken it.
    void ClickAt(int x, int y) {
        const QPoint at = ViewCorner() + QPoint(x, y);
        const int before = presses;
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), WindowId(),
                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return presses > before; }, 5000))
            << "no press reached the view at (" << x << ", " << y << ")";
    }

    // Counts the presses that reach the view (before it handles them; the
    // wait above returns only after the handler has run too).
    struct PressCounter : QObject {
        explicit PressCounter(int& count) : counted(count) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress) ++counted;
            return false;
        }
        int& counted;
    };

    int expectedScale = 0;
    int presses = 0;
    PressCounter pressCounter{presses};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(RealWindow, RunsAtTheWholeScale) {
    EXPECT_EQ(frame->devicePixelRatioF(), Scale());
    EXPECT_EQ(View().OffscreenSurface()->Scale(), Scale());
}

TEST_F(RealWindow, ShowsTheSurfacesOwnPixelsOnTheTitleAndInPlay) {
    ExpectPictureAndBlack("the title");
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                        WindowId(), QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Game().Mode() == ControllerMode::Playing; }, 5000));
    ExpectPictureAndBlack("the play screen");
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--window"), WindowId(), QStringLiteral("g")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Game().Game().Track().Moving(); }, 5000));
    QTest::qWait(120);
    ExpectPictureAndBlack("the piece moving");
}

// START is hit strictly inside its rectangle: its left and top edge pixels
// miss, its last column and row inside the right and bottom edges hit. At
// scale n every device pixel of a game pixel does what the game pixel does.
TEST_F(RealWindow, ClicksOnTheEdgesOfStartLandAsDrawn) {
    const Rect start = TitleScene::StartRect;
    const int n = Scale();
    const auto hits = [&](int x, int y) { return start.StrictlyContains(x / n, y / n); };
    struct Probe {
        int x;
        int y;
    };
    std::vector<Probe> probes;
    const int middleX = (start.left + start.right) / 2 * n;
    const int middleY = (start.top + start.bottom) / 2 * n;
    // Across each edge, every device pixel from the last one outside to the
    // first one inside (or the other way round).
    for (int x = start.left * n - 1; x <= (start.left + 1) * n; ++x) probes.push_back({x, middleY});
    for (int x = (start.right - 1) * n - 1; x <= start.right * n; ++x)
        probes.push_back({x, middleY});
    for (int y = start.top * n - 1; y <= (start.top + 1) * n; ++y) probes.push_back({middleX, y});
    for (int y = (start.bottom - 1) * n - 1; y <= start.bottom * n; ++y)
        probes.push_back({middleX, y});
    // The corners, just outside and just inside.
    probes.push_back({(start.left + 1) * n - 1, (start.top + 1) * n - 1});
    probes.push_back({(start.left + 1) * n, (start.top + 1) * n});
    probes.push_back({start.right * n - 1, start.bottom * n - 1});
    probes.push_back({start.right * n, start.bottom * n - 1});

    for (const Probe& probe : probes) {
        // Neighbouring presses in quick succession would make a double
        // click, which is no click of the game: a press far off (on nothing)
        // between them.
        ClickAt(2, 2);
        ASSERT_EQ(Game().Mode(), ControllerMode::Title);
        ClickAt(probe.x, probe.y);
        const bool hit = Game().Mode() == ControllerMode::Switching;
        EXPECT_EQ(hit, hits(probe.x, probe.y))
            << "device pixel (" << probe.x << ", " << probe.y << "), game pixel (" << probe.x / n
            << ", " << probe.y / n << ")";
        // START takes no second click: a fresh window for the next probe.
        if (hit) Open();
    }
}

// A tiling window manager sizes the window as it likes; without a window
// manager the same comes from a resize request on the server.
TEST_F(RealWindow, AWindowLargerOrSmallerShowsThePictureAndBlack) {
    for (const int side : {900, 400, 700}) {
        const QSize before = View().size();
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowsize"), WindowId(), QString::number(side * Scale()),
                 QString::number(side * Scale())});
        ASSERT_TRUE(QTest::qWaitFor([&] { return View().size() != before; }, 5000))
            << "the window kept its size for " << side;
        QTest::qWait(200);
        EXPECT_EQ(frame->width(), side);
        ExpectPictureAndBlack(("a window of " + std::to_string(side)).c_str());
    }
}

}  // namespace
}  // namespace kopa
