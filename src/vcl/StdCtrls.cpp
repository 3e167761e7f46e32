#include "vcl/StdCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <array>
#include <cmath>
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
// keeps to what a repaint needs: no layout, frame, margin or text control,
// and a new text repaints only the part of the label it can change.
class LabelWidget : public QWidget {
  public:
    LabelWidget() {
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);
        advances_.fill(-1);
    }

    const QString& Text() const { return text_; }
    // Sets the text; returns the part of the label whose pixels the new text
    // can change.
    QRect SetText(const QString& text) {
        const QRect changed = ChangedArea(text_, text);
        text_ = text;
        // An assistive tool reads the text through the label's interface
        // (LabelAccessibility); it hears of a change only while it listens.
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        return changed;
    }
    void SetAlignment(Qt::Alignment alignment) {
        alignment_ = alignment;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (text_.isEmpty()) return;
        QPainter painter(this);
        if (alignment_ & Qt::AlignLeft && Simple(text_)) {
            // One line from the top left corner: the same glyphs in the same
            // places as the general way below, without laying out lines.
            painter.setPen(palette().color(foregroundRole()));
            painter.drawText(QPointF(0, QFontMetricsF(font()).ascent()), text_);
            return;
        }
        style()->drawItemText(&painter, rect(), alignment_ | Qt::TextForceLeftToRight, palette(),
                              isEnabled(), text_, foregroundRole());
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange) advances_.fill(-1);
        QWidget::changeEvent(event);
    }

  private:
    // Characters that stand one after the other, each in a glyph of its own:
    // printable Latin letters, digits and signs (no marks, line breaks or
    // right-to-left text).
    static constexpr char16_t kFirstSimple = 0x20, kEndOfSimple = 0x180;
    static bool Simple(const QString& text) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < kFirstSimple || u >= kEndOfSimple || (u >= 0x7F && u < 0xA0)) return false;
        }
        return true;
    }

    // The sum of the characters' own advances, before letter spacing.
    qreal Advance(QStringView text) {
        qreal sum = 0;
        for (const QChar c : text) {
            qreal& advance = advances_[c.unicode()];
            if (advance < 0) advance = QFontMetricsF(font()).horizontalAdvance(c);
            sum += advance;
        }
        return sum;
    }

    // Left-aligned simple text keeps the glyphs of the part that both texts
    // begin with where they were: only what comes after it can change, and
    // no further than the longer text reaches. The bounds allow for letter
    // spacing, glyphs reaching past their advances and rounding.
    QRect ChangedArea(const QString& before, const QString& after) {
        const QFont f = font();
        const bool percentSpacing = f.letterSpacingType() == QFont::PercentageSpacing;
        if (!(alignment_ & Qt::AlignLeft) || (!percentSpacing && f.letterSpacing() != 0) ||
            !Simple(before) || !Simple(after)) {
            return rect();
        }
        const qreal spacing = percentSpacing ? f.letterSpacing() / 100 : 1;
        qsizetype common = 0;
        while (common < before.size() && common < after.size() && before[common] == after[common])
            ++common;
        const QFontMetrics metrics(f);
        const int margin = 2 + std::max({0, -metrics.minLeftBearing(), -metrics.minRightBearing()});
        const qreal start = Advance(QStringView(after).first(common)) * std::min<qreal>(spacing, 1);
        const qreal end = std::max(Advance(before), Advance(after)) * std::max<qreal>(spacing, 1);
        const int left = std::max(0, static_cast<int>(std::floor(start)) - margin);
        const int right = std::min(width(), static_cast<int>(std::ceil(end)) + margin);
        return QRect(left, 0, std::max(0, right - left), height());
    }

    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    std::array<qreal, kEndOfSimple> advances_;  // of the font, -1 where not known yet
};

// What an assistive tool learns of a label: static text, its name the text.
class LabelAccessibility : public QAccessibleWidget {
  public:
    explicit LabelAccessibility(LabelWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const LabelWidget*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* LabelAccessibilityFor(const QString&, QObject* object) {
    auto* label = dynamic_cast<LabelWidget*>(object);
    return label ? new LabelAccessibility(label) : nullptr;
}

TLabel::TLabel(TForm* owner)
    : TControl(owner, new LabelWidget), label_(static_cast<LabelWidget*>(widget_)) {
    static const bool accessible = (QAccessible::installFactory(LabelAccessibilityFor), true);
    (void)accessible;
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
    const QRect changed = label_->SetText(ToQ(caption));
    Fit();
    // Painted now, not when the message loop next runs: a long handler that
    // handles no messages still shows the text.
    const QRect after = label_->geometry();
    QWidget* parent = label_->parentWidget();
    if (before != after && parent && parent->isVisible()) {
        parent->repaint(before.united(after));
    } else {
        label_->repaint(changed);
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
