// A bare Qt window of the game's size for the process benchmark: a 550 by 550
// view that repaints its whole picture from an RGB32 image every 50 ms, and
// prints the wall-clock time of its first paint like the game does.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class BaselineView : public QWidget {
  public:
    BaselineView() : image(550, 550, QImage::Format_RGB32) {
        image.fill(Qt::black);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(550, 550);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [this] { update(); });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (first) {
            first = false;
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::fprintf(stderr, "first-paint %lld.%09ld\n", static_cast<long long>(now.tv_sec),
                         now.tv_nsec);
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
    BaselineView view;
    view.setWindowTitle("baseline");
    view.show();
    return app.exec();
}
