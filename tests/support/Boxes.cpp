#include "support/Boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

std::vector<SeenBox> RunClosingBoxes(const std::function<void()>& action) {
    std::vector<SeenBox> seen;
    QPointer<QMessageBox> last;

    // The boxes are modal: they run their own message loop, in which this
    // timer keeps firing while the action waits for the box to close.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&seen, &last] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last || !box->isVisible()) return;
        last = box;
        seen.push_back({box->windowTitle().toStdU16String(), box->text().toStdU16String(),
                        box->icon() == QMessageBox::Critical});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->accept();
        }
    });
    timer.start();
    action();
    timer.stop();
    return seen;
}
