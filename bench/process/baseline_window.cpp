// A bare Qt window of the game's size for the process benchmark: a main
// window with the game's menu bar over a view that repaints its whole 550 by
// 550 picture from an RGB32 image every 50 ms. The picture is the title
// screen's ground colour, so the benchmark sees its first picture as it sees
// the game's.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class BaselineView : public QWidget {
  public:
    BaselineView() : image(550, 550, QImage::Format_RGB32) {
        image.fill(qRgb(0, 0, 64));
        setAttribute(Qt::WA_OpaquePaintEvent);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [this] { update(); });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (first) {
            first = false;
            timer.start(50);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }

  private:
    QImage image;
    QTimer timer;
    bool first = true;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    // The game's menu bar, in its font: it is what needs the font database.
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    QMenuBar* bar = window.menuBar();
    bar->setNativeMenuBar(false);
    bar->setFont(font);
    bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"))->addAction(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"));
    bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"))
        ->addAction(QStringLiteral("Kopa のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
    window.setCentralWidget(new BaselineView);
    window.setFixedSize(550, 550);
    window.setWindowTitle("baseline");
    window.show();
    return app.exec();
}
