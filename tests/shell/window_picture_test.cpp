// The real window on a real X server (Xvfb), run at a device pixel ratio
// given by QT_SCALE_FACTOR or the server's Xft.dpi: what the server holds of
// the window, read back over the program's own connection, is the pixel
// surface's own buffer one to one at the step the ratio comes to, from the
// device pixel nearest the view's corner to the window's edges, and black
// beyond the picture; real clicks (xdotool) land on the game pixel whose
// device pixels hold the clicked one; a window forced larger or smaller than
// its picture shows the picture's top-left part and black beyond it. Skipped
// on any other platform than xcb. KOPA_EXPECT_RATIO names the ratio Qt must
// take and KOPA_EXPECT_QUARTERS the step the picture must come to.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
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
        expectedQuarters = qEnvironmentVariableIntValue("KOPA_EXPECT_QUARTERS");
        ASSERT_GT(expectedQuarters, 0) << "KOPA_EXPECT_QUARTERS names the step to come to";
        expectedRatio = qEnvironmentVariable("KOPA_EXPECT_RATIO").toDouble();
        ASSERT_GT(expectedRatio, 0) << "KOPA_EXPECT_RATIO names the ratio Qt takes";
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
    int Quarters() const { return expectedQuarters; }
    double Ratio() const { return expectedRatio; }
    // Where logical pixel x of the picture begins at the step: floor(s x).
    int Edge(int x) const { return static_cast<int>(std::floor(x * Quarters() / 4.0)); }
    // The game pixel whose device pixels hold device pixel u.
    int GamePixel(int u) const {
        int x = static_cast<int>(std::floor(u / (Quarters() / 4.0))) + 1;
        while (Edge(x) > u) --x;
        return x;
    }
    // The view's corner in the window, in device pixels: the device pixel
    // nearest its logical place.
    QPoint ViewCorner() {
        const QPoint logical = View().mapTo(frame.get(), QPoint(0, 0));
        return QPoint(static_cast<int>(std::lround(logical.x() * Ratio())),
                      static_cast<int>(std::lround(logical.y() * Ratio())));
    }

    // What the X server holds of the window now, in device pixels, read over
    // the program's own connection (an image request follows everything it
    // painted); nothing ticks while it is read.
    QImage Screenshot() {
        return frame->screen()
            ->grabWindow(frame->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Expects the view's part of the screenshot, from its corner to the
    // window's right and bottom edges, to be the surface's visible rows pixel
    // for pixel where they overlap, and black elsewhere. At a ratio that is
    // no step the view's logical edges fall inside device pixels: a last row
    // or column only partly in the view is the picture's or the black
    // sliver's (Qt paints it or leaves it, as its rounding has it).
    void ExpectPictureAndBlack(const char* when) {
        const QImage shot = Screenshot();
        ASSERT_FALSE(shot.isNull()) << when;
        const PixelSurface* surface = View().OffscreenSurface();
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(View().Quarters(), Quarters()) << when;
        const QPoint corner = ViewCorner();
        const int width = shot.width() - corner.x();
        const int height = shot.height() - corner.y();
        ASSERT_GT(width, 0) << when;
        ASSERT_GT(height, 0) << when;
        const int pictureWidth = surface->PixelWidth();
        ASSERT_EQ(pictureWidth, Edge(Surface::Width));
        const int pictureHeight = Edge(Surface::VisibleHeight);
        const QPoint logicalCorner = View().mapTo(frame.get(), QPoint(0, 0));
        // The device row or column the view's logical end falls inside, if
        // it falls inside one; -1 when the end is on a device pixel's edge.
        const auto partly = [&](int logicalEnd, int from) {
            const double end = logicalEnd * Ratio();
            return std::abs(end - std::round(end)) < 1e-6
                       ? -1
                       : static_cast<int>(std::floor(end)) - from;
        };
        const int partRow = partly(logicalCorner.y() + View().height(), corner.y());
        const int partColumn = partly(logicalCorner.x() + View().width(), corner.x());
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
                if ((y == partRow || x == partColumn) && got == 0xFF000000u) continue;
                if (differing++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(differing, 0) << when << ": " << differing
                                << " device pixels differ, the first at " << first
                                << " of the view (" << width << " by " << height << ")";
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

    int expectedQuarters = 0;
    double expectedRatio = 0;
    int presses = 0;
    PressCounter pressCounter{presses};
    std::unique_ptr<CMainFrame> frame;
};

// Qt keeps the ratio as it is; the picture takes its step, and the window
// its 550 pixels at that step, frame included (no window manager here: the
// frame is the client), in whole logical pixels.
TEST_F(RealWindow, RunsAtTheRatioAndItsStep) {
    EXPECT_NEAR(View().Ratio(), Ratio(), 1e-9);
    EXPECT_EQ(View().Quarters(), Quarters());
    const int side = static_cast<int>(std::ceil(Edge(CMainFrame::OuterSize) / Ratio() - 1e-9));
    EXPECT_EQ(frame->size(), QSize(side, side));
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
// every step each device pixel does what the game pixel that holds it does.
TEST_F(RealWindow, ClicksOnTheEdgesOfStartLandAsDrawn) {
    const Rect start = TitleScene::StartRect;
    const auto hits = [&](int x, int y) {
        return start.StrictlyContains(GamePixel(x), GamePixel(y));
    };
    struct Probe {
        int x;
        int y;
    };
    std::vector<Probe> probes;
    const int middleX = Edge((start.left + start.right) / 2);
    const int middleY = Edge((start.top + start.bottom) / 2);
    // Across each edge, every device pixel from the last one outside to the
    // first one inside (or the other way round).
    for (int x = Edge(start.left) - 1; x <= Edge(start.left + 1); ++x)
        probes.push_back({x, middleY});
    for (int x = Edge(start.right - 1) - 1; x <= Edge(start.right); ++x)
        probes.push_back({x, middleY});
    for (int y = Edge(start.top) - 1; y <= Edge(start.top + 1); ++y) probes.push_back({middleX, y});
    for (int y = Edge(start.bottom - 1) - 1; y <= Edge(start.bottom); ++y)
        probes.push_back({middleX, y});
    // The corners, just outside and just inside.
    probes.push_back({Edge(start.left + 1) - 1, Edge(start.top + 1) - 1});
    probes.push_back({Edge(start.left + 1), Edge(start.top + 1)});
    probes.push_back({Edge(start.right) - 1, Edge(start.bottom) - 1});
    probes.push_back({Edge(start.right), Edge(start.bottom) - 1});

    for (const Probe& probe : probes) {
        // Neighbouring presses in quick succession would make a double
        // click, which is no click of the game: a press far off (on nothing)
        // between them.
        ClickAt(2, 2);
        ASSERT_EQ(Game().Mode(), ControllerMode::Title);
        ClickAt(probe.x, probe.y);
        const bool hit = Game().Mode() == ControllerMode::Switching;
        EXPECT_EQ(hit, hits(probe.x, probe.y))
            << "device pixel (" << probe.x << ", " << probe.y << "), game pixel ("
            << GamePixel(probe.x) << ", " << GamePixel(probe.y) << ")";
        // START takes no second click: a fresh window for the next probe.
        if (hit) Open();
    }
}

// A tiling window manager sizes the window as it likes; without a window
// manager the same comes from a resize request on the server.
TEST_F(RealWindow, AWindowLargerOrSmallerShowsThePictureAndBlack) {
    for (const int side : {900, 400, 700}) {
        const QSize before = View().size();
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), WindowId(),
                                            QString::number(std::lround(side * Ratio())),
                                            QString::number(std::lround(side * Ratio()))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return View().size() != before; }, 5000))
            << "the window kept its size for " << side;
        QTest::qWait(200);
        EXPECT_EQ(frame->width(), side);
        ExpectPictureAndBlack(("a window of " + std::to_string(side)).c_str());
    }
}

}  // namespace
}  // namespace kopa
