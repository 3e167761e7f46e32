/*
 * Drives one transfer through the real main window and measures it. The form is built and filled
 * in first, then a BoxCloser watches the whole application just for the length of the click,
 * noting and dismissing message boxes that would otherwise wait for an operator. The outcome is
 * worked out from what it noted.
 */
#include "TransferRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <chrono>

#include "Cpu.h"
#include "FMain.h"
#include "vcl/Forms.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Closes every message box as soon as it is shown, noting when that was and
// what it said. The box runs its own message loop, in which the posted
// click is delivered.
class BoxCloser : public QObject {
  public:
    // Meaningful only once boxes is above zero.
    Clock::time_point shownAt{};
    int boxes = 0;
    // Stays set once a critical box was seen, even if a later box is harmless.
    bool error = false;
    QString text;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                shownAt = Clock::now();
                ++boxes;
                error = error || box->icon() == QMessageBox::Critical;
                text = box->text();
                QPointer<QMessageBox> guarded = box;
                // Runs from the event loop, after the show event has been handled. The timer is
                // dropped if the box is destroyed first.
                QTimer::singleShot(0, box, [guarded] {
                    if (!guarded) return;
                    if (QAbstractButton* ok = guarded->button(QMessageBox::Ok)) {
                        ok->click();
                    } else {
                        guarded->accept();
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

TransferOutcome RunTransfer(int& argc, char** argv, const std::string& source,
                            const std::string& target, bool append, bool showWindow) {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm(Main);
    if (showWindow) Main->Show();
    // Handles pending show and paint events now, so they don't count towards the transfer.
    QApplication::processEvents();

    Main->fPoslDogIz.SetText(rtl::FromUtf8(source));
    Main->fPoslDogNa.SetText(rtl::FromUtf8(target));
    Main->fNoveStevilke.SetChecked(append);
    QApplication::processEvents();

    BoxCloser closer;
    qApp->installEventFilter(&closer);
    const auto pressed = Clock::now();
    const double cpuBefore = ProcessCpuSeconds();
    Main->bPrenos.Click();
    const double cpuAfter = ProcessCpuSeconds();
    qApp->removeEventFilter(&closer);

    TransferOutcome outcome;
    // Two boxes, even without an error, do not count as completed.
    outcome.completed = closer.boxes == 1 && !closer.error;
    outcome.message = closer.text.toStdString();
    // Time ends when the last box opens: pressed at 2.0 s and shown at 5.5 s gives 3.5 s. The
    // processor time runs on until Click returns.
    const auto end = closer.boxes > 0 ? closer.shownAt : Clock::now();
    outcome.seconds = std::chrono::duration<double>(end - pressed).count();
    outcome.cpuSeconds = cpuAfter - cpuBefore;
    return outcome;
}

}  // namespace bench
