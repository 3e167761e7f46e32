#include "vcl/StdCtrls.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <limits>

namespace vcl {

namespace {

QString ToQ(const String& s) { return QString::fromStdU16String(s); }
String FromQ(const QString& s) { return s.toStdU16String(); }

// A check box with its caption on the left and the box at its right end;
// a click anywhere on it, the caption included, toggles it.
class LeftTextCheckBox : public QCheckBox {
  public:
    static constexpr int BoxSize = 13;
    static constexpr int Spacing = 4;

    // Where the caption is drawn: everything left of the box and its spacing.
    QRect TextRect() const {
        return QRect(0, 0, std::max(0, BoxRect().left() - Spacing), height());
    }

  protected:
    QRect BoxRect() const {
        return QRect(width() - BoxSize, (height() - BoxSize) / 2, BoxSize, BoxSize);
    }

    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);

        QStyleOptionButton box = option;
        box.rect = BoxRect();
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);

        const QRect area = TextRect();
        painter.setClipRect(area);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), text(),
                              QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            const QRect bounds = fontMetrics().boundingRect(area, flags, text());
            focus.rect = bounds.adjusted(-1, 0, 1, 0).intersected(area);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
};

// A push button that Enter presses only while it has the focus; it is never
// a default button.
class FocusPushButton : public QPushButton {
  public:
    FocusPushButton() {
        setAutoDefault(false);
        setDefault(false);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const auto key = event->key();
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            // A held key presses it once, not once per repeat.
            if (!event->isAutoRepeat()) click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

Qt::Alignment ToQt(TAlignment alignment) {
    switch (alignment) {
        case TAlignment::taRightJustify:
            return Qt::AlignRight;
        case TAlignment::taCenter:
            return Qt::AlignHCenter;
        case TAlignment::taLeftJustify:
            break;
    }
    return Qt::AlignLeft;
}

}  // namespace

// ---------------------------------------------------------------------------
// TLabel

// The widget of a label: plain text on one line (a line break in the text
// starts another), painted as a plain text label is, over the background of
// the form. A label's text changes often while a long handler runs, so it
// keeps to what a repaint needs: no layout, frame, margin or text control.
class LabelWidget : public QWidget {
  public:
    LabelWidget() {
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);
    }

    const QString& Text() const { return text_; }
    void SetText(const QString& text) {
        text_ = text;
        // What an assistive tool reads for the label.
        setAccessibleName(text_);
    }
    void SetAlignment(Qt::Alignment alignment) {
        alignment_ = alignment;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (text_.isEmpty()) return;
        QPainter painter(this);
        style()->drawItemText(&painter, rect(), alignment_ | Qt::TextForceLeftToRight, palette(),
                              isEnabled(), text_, foregroundRole());
    }

  private:
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
};

TLabel::TLabel(TForm* owner)
    : TControl(owner, new LabelWidget), label_(static_cast<LabelWidget*>(widget_)) {
    label_->SetAlignment(ToQt(alignment_) | Qt::AlignTop);
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    Fit();
}

void TLabel::SetCaption(const String& caption) {
    // The same text again is already on screen: painting it anew only costs.
    if (QStringView(caption) == label_->Text()) return;
    const QRect before = label_->geometry();
    label_->SetText(ToQ(caption));
    Fit();
    // Painted now, not when the message loop next runs: a long handler that
    // handles no messages still shows the text.
    const QRect after = label_->geometry();
    QWidget* parent = label_->parentWidget();
    if (before != after && parent && parent->isVisible()) {
        parent->repaint(before.united(after));
    } else {
        label_->repaint();
    }
}

String TLabel::Caption() const { return FromQ(label_->Text()); }

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Fit();
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    label_->SetAlignment(ToQt(alignment_) | Qt::AlignTop);
    Fit();
}

void TLabel::Fit() {
    if (!autoSize_) return;
    const QRect g = label_->geometry();
    const int width = label_->fontMetrics().horizontalAdvance(label_->Text());
    int left = g.left();
    switch (alignment_) {
        case TAlignment::taRightJustify:  // the right edge stays
            left = g.left() + g.width() - width;
            break;
        case TAlignment::taCenter:  // the centre stays
            left = g.left() + (g.width() - width) / 2;
            break;
        case TAlignment::taLeftJustify:
            break;
    }
    label_->setGeometry(left, g.top(), width, g.height());
}

// ---------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TForm* owner)
    : TControl(owner, new QLineEdit), edit_(static_cast<QLineEdit*>(widget_)) {
    // No limit on the length of the text.
    edit_->setMaxLength(std::numeric_limits<int>::max());
}

String TEdit::Text() const { return FromQ(edit_->text()); }

void TEdit::SetText(const String& text) { edit_->setText(ToQ(text)); }

// ---------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TForm* owner)
    : TControl(owner, new LeftTextCheckBox), box_(static_cast<QCheckBox*>(widget_)) {}

void TCheckBox::SetCaption(const String& caption) {
    box_->setText(ToQ(caption));
    box_->update();
}

String TCheckBox::Caption() const { return FromQ(box_->text()); }

bool TCheckBox::Checked() const { return box_->isChecked(); }

void TCheckBox::SetChecked(bool checked) { box_->setChecked(checked); }

// ---------------------------------------------------------------------------
// TButton

TButton::TButton(TForm* owner)
    : TControl(owner, new FocusPushButton), button_(static_cast<QPushButton*>(widget_)) {
    QObject::connect(button_, &QAbstractButton::clicked, button_, [this] {
        if (!OnClick) return;
        // A copy: the handler may replace OnClick while it runs.
        const TNotifyEvent handler = OnClick;
        Dispatch([&] { handler(this); });
    });
}

void TButton::SetCaption(const String& caption) { button_->setText(ToQ(caption)); }

String TButton::Caption() const { return FromQ(button_->text()); }

void TButton::Click() { button_->click(); }

}  // namespace vcl
