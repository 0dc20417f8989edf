// Starts the experiment window as the program does, and exits as soon as it has been painted
// once. Run by the start-up benchmark as a whole process.
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "TavrelMain.h"

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Leave after this paint has been handled; exit() skips the close question that
            // quit() would ask.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavrel");
    tavrel::TMainFrm w;
    FirstPaint filter;
    // The whole window is painted in one pass; the first widget's paint starts it.
    app.installEventFilter(&filter);
    w.show();
    return app.exec();
}
