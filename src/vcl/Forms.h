// Window classes over Qt Widgets: the application object with its message
// loop and default error box, the form, and the base of the controls.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/SysUtils.h"

class QApplication;
class QWidget;

namespace vcl {

using rtl::String;

class TObject {
  public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TForm;

// The application object: there is one per process, reachable as Application.
class TApplication : public TObject {
  public:
    // The icon of every window is the resource ":/mainicon", when the
    // executable carries one.
    TApplication(int& argc, char** argv);
    ~TApplication() override;  // destroys the forms it owns, newest first

    void Initialize();
    // Creates a form of class T, owned by the application; the first form so
    // created becomes the main form. Its OnCreate runs once it is built.
    template <class T>
    void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        Adopt(std::move(form));  // runs the form's OnCreate
    }
    // Shows the main form and handles messages until the application ends.
    void Run();
    void Terminate();

    // The title: the executable's file name without its folder, cut before its
    // first full stop, every character after the first in lower case.
    String Title() const;

    // The default handling of an error that left an event handler: a modal
    // box under the title with a stop icon, one "OK" button and the error's
    // message (a full stop added when its last character comes after ".").
    void HandleException(const std::exception& e);
    void HandleException(std::exception_ptr e);

    TForm* MainForm() const { return mainForm_; }

  private:
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> app_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

// The title that an executable of this path gets (see TApplication::Title).
String TitleFromPath(const String& path);

// Runs a handler as the message loop runs one: an error that leaves it goes
// to the application's default handling.
void Dispatch(const std::function<void()>& handler);

// The text that an error box shows for a message: a full stop is added when
// the last character comes after "." in character-code order.
String ErrorBoxText(const String& message);

// A modal box with the text, one "OK" button and no icon, under the
// application's title, centred on the screen.
void ShowMessage(const String& text);

// A modal box with the text, one "OK" button and a stop icon, under the
// application's title.
void ShowErrorBox(const String& text);

// A top-level window. Controls are children of its client area; positions
// are pixels from the client area's top left corner.
class TForm : public TObject {
  public:
    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    void SetCaption(const String& caption);
    String Caption() const;
    // Position and outer size, frame and caption bar included.
    void SetBounds(int left, int top, int width, int height);
    TNotifyEvent OnCreate;
    // Runs OnCreate; the application does this once the form is built.
    void DoCreate();

    void Show();
    // Closes the window; closing the main form ends the application.
    void Close();

    QWidget* ClientArea() const;
    QWidget* Window() const;

  private:
    friend class TApplication;
    friend class TControl;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The base of the controls: a child widget of a form's client area.
class TControl : public TObject {
  public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    ~TControl() override;

    virtual void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // Controls that take the focus are visited by Tab in TabOrder.
    void SetTabOrder(int order);
    void SetBold(bool bold);
    void SetFocus();
    bool Focused() const;
    QWidget* Widget() const { return widget_; }

  protected:
    friend class TForm;
    TControl(TForm* owner, QWidget* widget);
    TForm* owner_;
    QWidget* widget_;  // owned by this control, a child of the form's client area
};

}  // namespace vcl
