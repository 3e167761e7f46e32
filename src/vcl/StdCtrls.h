// Standard controls: label, edit, check box and button.
#pragma once

#include "vcl/Forms.h"

class QLineEdit;
class QCheckBox;
class QPushButton;

namespace vcl {

class LabelWidget;

class TLabel : public TControl {
  public:
    explicit TLabel(TForm* owner);
    // With AutoSize the width given here is replaced by that of the text.
    void SetBounds(int left, int top, int width, int height) override;
    // Sets the text and repaints the label at once, so that it is on screen
    // before the caller goes on; setting the text it already shows does nothing.
    void SetCaption(const String& caption);
    String Caption() const;
    // AutoSize: the label takes the width of its text; a right-aligned label
    // keeps its right edge. Without it the size is fixed and longer text is
    // cut off at the right edge.
    void SetAutoSize(bool autoSize);
    void SetAlignment(TAlignment alignment);

  private:
    void Fit();
    LabelWidget* label_;
    bool autoSize_ = true;
    TAlignment alignment_ = TAlignment::taLeftJustify;
};

class TEdit : public TControl {
  public:
    explicit TEdit(TForm* owner);
    String Text() const;
    void SetText(const String& text);

  private:
    QLineEdit* edit_;
};

// A check box whose caption stands to the left of the box.
class TCheckBox : public TControl {
  public:
    explicit TCheckBox(TForm* owner);
    void SetCaption(const String& caption);
    String Caption() const;
    bool Checked() const;
    void SetChecked(bool checked);

  private:
    QCheckBox* box_;
};

// A push button. Enter presses it only while it has the focus; it is never
// the default or the cancel button.
class TButton : public TControl {
  public:
    explicit TButton(TForm* owner);
    void SetCaption(const String& caption);
    String Caption() const;
    TNotifyEvent OnClick;
    // Presses the button as a click does.
    void Click();

  private:
    QPushButton* button_;
};

}  // namespace vcl
