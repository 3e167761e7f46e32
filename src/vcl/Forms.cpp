#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vcl {

TApplication* Application = nullptr;

namespace {

QString ToQ(const String& s) { return QString::fromStdU16String(s); }
String FromQ(const QString& s) { return s.toStdU16String(); }

// A Windows-like frame around the client area: the outer size that a form is
// given includes it.
constexpr int FrameWidth = 4;
constexpr int CaptionHeight = 19;

// The windows' font: a small sans face of 11 pixels (8 points at 96 pixels
// per inch). Each face is narrowed a little so that the texts take about the
// widths the windows were laid out for.
QFont WindowFont() {
    struct Face {
        const char* family;
        qreal spacing;  // per cent of the face's own letter spacing
    };
    static constexpr Face faces[] = {
        {"Liberation Sans", 98.0},
        {"Arimo", 98.0},
        {"DejaVu Sans Condensed", 97.0},
        {"DejaVu Sans", 90.0},
    };
    const QStringList installed = QFontDatabase::families();
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const Face& face : faces) {
        if (installed.contains(QString::fromLatin1(face.family))) {
            font = QFont(QString::fromLatin1(face.family));
            font.setLetterSpacing(QFont::PercentageSpacing, face.spacing);
            break;
        }
    }
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    // Plain Latin text needs no shaping: labels paint in half the time.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Shows a modal box under the application's title; it returns once the
// operator has closed it.
void ShowBox(const String& text, QMessageBox::Icon icon, bool centreOnScreen) {
    const String title = Application ? Application->Title() : String();
    QMessageBox box(icon, ToQ(title), ToQ(text), QMessageBox::Ok);
    // Messages come from drivers and servers: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (centreOnScreen) {
        // Without this a box with no parent is centred over the active window.
        box.adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            box.move(screen->availableGeometry().center() - box.rect().center());
        }
    }
    box.exec();
}

// Runs the application's default handling; it must not throw, since it runs
// where an error would otherwise cross the message loop.
void HandleAny(std::exception_ptr e) noexcept {
    try {
        if (Application) {
            Application->HandleException(e);
        } else {
            ShowErrorBox(ErrorBoxText(rtl::ExceptionMessage(e)));
        }
    } catch (...) {
        std::fputs("Vorlanik: an error could not be shown\n", stderr);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Free routines

String TitleFromPath(const String& path) {
    String name = path;
    const auto slash = name.find_last_of(u'/');
    if (slash != String::npos) name.erase(0, slash + 1);
    const auto dot = name.find(u'.');
    if (dot != String::npos) name.erase(dot);
    if (name.size() <= 1) return name;
    return name.substr(0, 1) + FromQ(ToQ(name.substr(1)).toLower());
}

String ErrorBoxText(const String& message) {
    if (!message.empty() && message.back() > u'.') return message + u".";
    return message;
}

void ShowMessage(const String& text) { ShowBox(text, QMessageBox::NoIcon, true); }

void ShowErrorBox(const String& text) { ShowBox(text, QMessageBox::Critical, false); }

void Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        HandleAny(std::current_exception());
    }
}

// ---------------------------------------------------------------------------
// TForm

namespace {

// The top-level widget of a form: closing the main form ends the application.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(TForm* form) : form_(form) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (Application && Application->MainForm() == form_) Application->Terminate();
    }

  private:
    TForm* form_;
};

}  // namespace

struct TForm::Impl {
    struct Entry {
        TControl* control;
        int tabOrder;  // -1: takes no focus
    };

    std::unique_ptr<FormWindow> window;
    std::vector<Entry> controls;
    TForm* self = nullptr;

    // Chains the focus of the controls that take it in their tab order.
    void ChainTabOrder() {
        std::vector<Entry> tabbed;
        for (const Entry& e : controls) {
            if (e.tabOrder >= 0 && e.control->widget_) tabbed.push_back(e);
        }
        std::stable_sort(tabbed.begin(), tabbed.end(),
                         [](const Entry& a, const Entry& b) { return a.tabOrder < b.tabOrder; });
        for (std::size_t i = 1; i < tabbed.size(); ++i) {
            QWidget::setTabOrder(tabbed[i - 1].control->widget_, tabbed[i].control->widget_);
        }
    }

    // The first control in tab order, or null when no control takes the focus.
    TControl* FirstInTabOrder() const {
        const Entry* first = nullptr;
        for (const Entry& e : controls) {
            if (e.tabOrder < 0 || !e.control->widget_) continue;
            if (!first || e.tabOrder < first->tabOrder) first = &e;
        }
        return first ? first->control : nullptr;
    }
};

TForm::TForm() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->window = std::make_unique<FormWindow>(this);
    QWidget* w = impl_->window.get();
    w->setFont(WindowFont());
    // The button face colour of the palette.
    w->setBackgroundRole(QPalette::Button);
    w->setAutoFillBackground(true);
}

TForm::~TForm() {
    // The controls' widgets go with the window; a control that outlives its
    // form must not delete them a second time.
    for (const Impl::Entry& e : impl_->controls) {
        e.control->owner_ = nullptr;
        e.control->widget_ = nullptr;
    }
    impl_->controls.clear();
    impl_->window.reset();
}

void TForm::SetCaption(const String& caption) { impl_->window->setWindowTitle(ToQ(caption)); }

String TForm::Caption() const { return FromQ(impl_->window->windowTitle()); }

void TForm::SetBounds(int left, int top, int width, int height) {
    QWidget* w = impl_->window.get();
    w->resize(std::max(0, width - 2 * FrameWidth),
              std::max(0, height - 2 * FrameWidth - CaptionHeight));
    w->move(left, top);
}

void TForm::DoCreate() {
    if (OnCreate) {
        const TNotifyEvent handler = OnCreate;
        handler(this);
    }
}

void TForm::Show() {
    QWidget* w = impl_->window.get();
    w->show();
    w->raise();
    w->activateWindow();
    // When the window has no focused control yet, the first in tab order takes
    // the focus (it gets it as soon as the window is active).
    if (!w->focusWidget()) {
        if (TControl* first = impl_->FirstInTabOrder())
            first->widget_->setFocus(Qt::TabFocusReason);
    }
}

void TForm::Close() { impl_->window->close(); }

QWidget* TForm::ClientArea() const { return impl_->window.get(); }

QWidget* TForm::Window() const { return impl_->window.get(); }

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TForm* owner, QWidget* widget) : owner_(owner), widget_(widget) {
    if (!owner_) throw std::invalid_argument("a control needs a form");
    widget_->setParent(owner_->ClientArea());
    owner_->impl_->controls.push_back({this, -1});
    widget_->show();
}

TControl::~TControl() {
    if (owner_) {
        auto& list = owner_->impl_->controls;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [this](const TForm::Impl::Entry& e) { return e.control == this; }),
            list.end());
    }
    delete widget_;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }

void TControl::SetTabOrder(int order) {
    if (!owner_) return;
    for (TForm::Impl::Entry& e : owner_->impl_->controls) {
        if (e.control == this) e.tabOrder = std::max(0, order);
    }
    widget_->setFocusPolicy(Qt::StrongFocus);
    owner_->impl_->ChainTabOrder();
}

void TControl::SetBold(bool bold) {
    // Only the weight is set here; face and size stay those of the form.
    QFont font;
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    widget_->setFont(font);
}

void TControl::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

bool TControl::Focused() const { return widget_->hasFocus(); }

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication(int& argc, char** argv) {
    if (Application) throw std::logic_error("there is one application object per process");
    // On X the forms' pixels go to the server inside the requests, not
    // through shared memory: reusing a shared image waits for the server to
    // have read it, a round trip at nearly every repaint of a label, while
    // the windows are far too small for the copy to matter. Where the user
    // chose otherwise, that choice stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    app_ = std::make_unique<QApplication>(argc, argv);
    // The application ends when its main form closes, not with its last window.
    app_->setQuitOnLastWindowClosed(false);
    // The program's icon, when the executable carries one.
    const QString icon = QStringLiteral(":/mainicon");
    if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));
    Application = this;
}

TApplication::~TApplication() {
    while (!forms_.empty()) forms_.pop_back();
    mainForm_ = nullptr;
    app_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm* f = form.get();
    forms_.push_back(std::move(form));
    // An error in OnCreate is shown like any other; the form stays.
    Dispatch([f] { f->DoCreate(); });
    if (!mainForm_) mainForm_ = f;
}

void TApplication::Run() {
    if (!mainForm_ || terminated_) return;
    mainForm_->Show();
    if (terminated_) return;
    app_->exec();
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}

String TApplication::Title() const {
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) {
        const QStringList args = QCoreApplication::arguments();
        if (!args.isEmpty()) path = args.first();
    }
    return TitleFromPath(FromQ(path));
}

void TApplication::HandleException(const std::exception& e) {
    String message;
    if (const auto* x = dynamic_cast<const rtl::Exception*>(&e)) {
        message = x->Message();
    } else {
        message = rtl::FromUtf8(e.what());
    }
    ShowErrorBox(ErrorBoxText(message));
}

void TApplication::HandleException(std::exception_ptr e) {
    ShowErrorBox(ErrorBoxText(rtl::ExceptionMessage(e)));
}

}  // namespace vcl
