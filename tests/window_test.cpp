// The main window as the operator meets it: its start state, the keyboard,
// the layout of its texts, the error box and the application's title.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "FMain.h"
#include "support/Boxes.h"

namespace rtl {
inline void PrintTo(const String& s, std::ostream* os) { *os << '"' << ToUtf8(s) << '"'; }
}  // namespace rtl

namespace {

using rtl::String;

// A main window built as the application builds it, shown and active.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TMain>();
        form->DoCreate();
        form->Show();
        // Qt reports no focus widget until the window is active, so the tests that send keys to
        // FocusWidget() need this wait. A fatal failure here makes googletest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Window()));
    }
    void TearDown() override { form.reset(); }

    // Asks the application anew at each call, so keys sent to the result follow the focus as it
    // moves.
    static QWidget* FocusWidget() { return QApplication::focusWidget(); }

    std::unique_ptr<TMain> form;
};

TEST_F(WindowTest, OpensEmptyWithTheFocusInTheSourcePrefix) {
    EXPECT_EQ(form->Caption(), u"Vorlanik");
    EXPECT_EQ(form->fPoslDogIz.Text(), u"");
    EXPECT_EQ(form->fPoslDogNa.Text(), u"");
    EXPECT_FALSE(form->fNoveStevilke.Checked());
    // OnCreate blanked the status labels.
    EXPECT_EQ(form->lTabela.Caption(), u"");
    EXPECT_EQ(form->lKljucIZ.Caption(), u"");
    EXPECT_EQ(form->lKljucNA.Caption(), u"");
    EXPECT_EQ(FocusWidget(), form->fPoslDogIz.Widget());
    // The client area: the outer 411 x 221 less the frame and caption bar.
    EXPECT_EQ(form->ClientArea()->size(), QSize(403, 194));
    // Nothing connects before the first run.
    EXPECT_FALSE(form->Database.Connected());
    // The count also catches a connection that was opened and closed again, which Connected()
    // alone would miss.
    EXPECT_EQ(form->Database.ConnectCount(), 0);
}

TEST_F(WindowTest, TabVisitsTheFiveControlsInOrder) {
    // The window opens with the focus in the source prefix, so the first Tab leads to the target
    // prefix and the fifth wraps round to the start.
    const std::vector<vcl::TControl*> order = {&form->fPoslDogNa, &form->fNoveStevilke,
                                               &form->bPrenos, &form->bKonec, &form->fPoslDogIz};
    for (vcl::TControl* next : order) {
        QTest::keyClick(FocusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusWidget(), next->Widget());
    }
    // From the source prefix, Shift+Tab wraps the other way, to the last control in the order.
    QTest::keyClick(FocusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusWidget(), form->bKonec.Widget());
}

// Which key presses which button, with counters in place of the handlers.
TEST_F(WindowTest, EnterPressesOnlyTheFocusedButtonAndEscPressesNone) {
    int prenos = 0, konec = 0;
    // Replacing both handlers keeps a press from starting a transfer or closing the window, so one
    // form serves all the cases. The counters are locals held by reference, valid only while this
    // test body runs.
    form->bPrenos.OnClick = [&](TObject*) { ++prenos; };
    form->bKonec.OnClick = [&](TObject*) { ++konec; };

    struct Case {
        const char* name;
        vcl::TControl* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int prenos, konec;
    };
    // Return and keypad Enter are different key codes in Qt, so both are tried. The last two
    // numbers of a case are the expected presses of bPrenos and bKonec.
    const Case cases[] = {
        {"Return on Prenos", &form->bPrenos, Qt::Key_Return, Qt::NoModifier, 1, 0},
        {"keypad Enter on Prenos", &form->bPrenos, Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        {"Space on Prenos", &form->bPrenos, Qt::Key_Space, Qt::NoModifier, 1, 0},
        {"Return on Konec", &form->bKonec, Qt::Key_Return, Qt::NoModifier, 0, 1},
        {"Return in the source prefix", &form->fPoslDogIz, Qt::Key_Return, Qt::NoModifier, 0, 0},
        {"keypad Enter in the target prefix", &form->fPoslDogNa, Qt::Key_Enter, Qt::KeypadModifier,
         0, 0},
        {"Return on the check box", &form->fNoveStevilke, Qt::Key_Return, Qt::NoModifier, 0, 0},
        {"Esc on Prenos", &form->bPrenos, Qt::Key_Escape, Qt::NoModifier, 0, 0},
        {"Esc in the source prefix", &form->fPoslDogIz, Qt::Key_Escape, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handlers stay in place from case to case, so the counts must start again from zero.
        prenos = konec = 0;
        c.focus->SetFocus();
        // Without the focus on the intended control the key would go elsewhere, and an expected
        // count of zero would prove nothing.
        ASSERT_TRUE(c.focus->Focused());
        QTest::keyClick(FocusWidget(), c.key, c.modifiers);
        EXPECT_EQ(prenos, c.prenos);
        EXPECT_EQ(konec, c.konec);
        // Esc must not close the window, and Return on the check box must not tick it.
        EXPECT_TRUE(form->Window()->isVisible());
        EXPECT_FALSE(form->fNoveStevilke.Checked());
    }
}

TEST_F(WindowTest, KonecClosesTheWindow) {
    form->bKonec.SetFocus();
    // The form's own handler is still in place here, unlike in the test above, so the key press
    // runs the real closing.
    QTest::keyClick(FocusWidget(), Qt::Key_Return);
    EXPECT_FALSE(form->Window()->isVisible());
}

TEST_F(WindowTest, CheckBoxTogglesOnItsCaptionAndItsBox) {
    QWidget* box = form->fNoveStevilke.Widget();
    // The caption is on the left and the box on the right, so x = 10 hits the text and width - 6
    // hits the box. Each action inverts the state the one before left: on, off, then on again by
    // Space.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));  // the caption
    EXPECT_TRUE(form->fNoveStevilke.Checked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    EXPECT_FALSE(form->fNoveStevilke.Checked());
    form->fNoveStevilke.SetFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(form->fNoveStevilke.Checked());
}

TEST_F(WindowTest, EditKeepsTheTextAsTypedWithoutALengthLimit) {
    // Mixed case, a quote and a percent sign show that typing neither converts nor filters
    // characters.
    QTest::keyClicks(form->fPoslDogIz.Widget(), "lL'01%");
    EXPECT_EQ(form->fPoslDogIz.Text(), u"lL'01%");
    // A QLineEdit stops at 32767 characters by default, so 40000 would come back shortened if that
    // limit still applied.
    const String longText(40000, u'x');
    form->fPoslDogNa.SetText(longText);
    EXPECT_EQ(form->fPoslDogNa.Text(), longText);
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

TEST_F(WindowTest, LabelIsPaintedAsSoonAsItsCaptionIsSet) {
    // Handles the paints still pending from showing the window, so that the counter sees only what
    // SetCaption causes.
    QApplication::processEvents();
    struct Case {
        vcl::TLabel* label;
        const char16_t* text;
    };
    const Case cases[] = {{&form->lTabela, u"PrometPoz"},
                          {&form->lKljucNA, u"LL0200031"},
                          {&form->Label4, u"Tabela za prenos:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::ToUtf8(c.text));
        PaintCounter counter;
        c.label->Widget()->installEventFilter(&counter);
        c.label->SetCaption(c.text);  // no message is handled from here on
        // A repaint that was merely queued would leave the count at zero, since no events are
        // processed between setting the caption and this check. The paint has to happen inside
        // SetCaption.
        EXPECT_GT(counter.paints, 0);
        c.label->Widget()->removeEventFilter(&counter);
    }
}

// What the X server shows of the window, taken by a client of its own, so
// that it holds only what this process had sent before it asked.
QImage ShownOnTheDisplay(const QWidget* window) {
    // The process id in the name keeps test programs that run at the same time from overwriting
    // each other's picture.
    const QString file = QDir::temp().filePath(
        QStringLiteral("vorlanik-shown-%1.png").arg(QCoreApplication::applicationPid()));
    const std::string command = "import -window " + std::to_string(window->winId()) + " png:'" +
                                file.toStdString() + "' 2>/dev/null";
    // When the import command is missing or fails, the result is a null image, which the caller
    // must check for.
    if (std::system(command.c_str()) != 0) return {};
    QImage image(file);
    QFile::remove(file);
    // Both sides of a comparison are brought to RGB32, so that differences in storage format do
    // not count as differences in colour.
    return image.convertToFormat(QImage::Format_RGB32);
}

// How many pixels of two pictures of one size differ in colour.
int DifferingPixels(const QImage& a, const QImage& b) {
    // Pictures of unequal size count all pixels of both, so they cannot pass as equal: 10 x 2
    // against 10 x 3 gives 20 + 30 = 50.
    if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
    int differing = 0;
    // The mask 0xffffff keeps red, green and blue and drops the top byte, the alpha value.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    }
    return differing;
}

TEST_F(WindowTest, StatusLabelIsOnTheDisplayBeforeTheHandlerGoesOn) {
    // The picture is taken by X window id, which other Qt platforms do not provide. The test main
    // chooses "offscreen" when QT_QPA_PLATFORM is unset, so this test runs only where xcb is asked
    // for.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display";
    // Lets the first painting of the window finish. From here on no events are processed, so a
    // caption can reach the display only if SetCaption itself paints and sends it.
    QApplication::processEvents();
    // Each caption as a run sets it, with no message handled in between.
    const String keys[] = {u"LL0100007", u"LL0200031", u"LL0100008", u"LL0200032"};
    int step = 0;
    for (const String& key : keys) {
        SCOPED_TRACE(rtl::ToUtf8(key));
        // Steps 0 and 2 set lKljucIZ, steps 1 and 3 set lKljucNA, so each label also gets a second
        // caption over its first.
        vcl::TLabel& label = step++ % 2 == 0 ? form->lKljucIZ : form->lKljucNA;
        label.SetCaption(key);
        const QImage shown = ShownOnTheDisplay(form->Window());
        ASSERT_FALSE(shown.isNull()) << "no picture of the window";
        QWidget* w = label.Widget();
        // The reference is the label painted afresh into an image, apart from what the window
        // holds. The crop beside it uses geometry(), which is relative to the label's parent, so
        // that parent has to start at the window's top left corner.
        const QImage painted = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(DifferingPixels(shown.copy(w->geometry()), painted), 0);
    }
}

// A new caption repaints only what it can change; what the window then
// holds of the label must be what painting the whole label gives.
TEST_F(WindowTest, EachNewCaptionLeavesTheWholeLabelAsItsTextPaintsIt) {
    QApplication::processEvents();
    struct Step {
        vcl::TLabel* label;
        const char16_t* text;
    };
    // The order counts, because each step paints over what the previous one left in the same
    // label. LL0100009 to LL0100010 changes two characters and the next step one; others widen,
    // shorten or empty the text, or change a long one only at its end. A line break, right-to-left
    // letters and a combining accent are cases where a character's place does not follow simply
    // from the ones before it.
    const Step steps[] = {
        {&form->lKljucIZ, u"LL0100009"},
        {&form->lKljucIZ, u"LL0100010"},
        {&form->lKljucIZ, u"LL0100011"},
        {&form->lKljucIZ, u"WW0100011"},
        {&form->lKljucIZ, u"LL01"},
        {&form->lKljucIZ, u"LL01Wmj'Č_%"},
        {&form->lKljucIZ, u""},
        {&form->lKljucIZ, u"ij"},
        {&form->lKljucIZ, u"WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWM"},
        {&form->lKljucIZ, u"WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWi"},
        {&form->lKljucIZ, u"a\nb"},
        {&form->lKljucIZ, u"ab"},
        {&form->lTabela, u"PrometPoz"},
        {&form->lTabela, u"PrometObr"},
        {&form->lTabela, u"Veza"},
        {&form->Label5, u"IZ:"},
        {&form->Label5, u"Dokument IZ:"},
        {&form->lKljucNA, u"\u05d0\u05d1"},
        {&form->lKljucNA, u"e\u0301e"},
        {&form->lKljucNA, u"LL0200031"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(rtl::ToUtf8(step.text));
        step.label->SetCaption(step.text);
        QWidget* w = step.label->Widget();
        // Cuts off any part of the label outside the window, where there is nothing to grab.
        const QRect area = w->geometry().intersected(form->Window()->rect());
        // Reads the pixels the window already has, without asking the label to paint, so leftovers
        // of the old caption would show up here.
        const QImage held = QGuiApplication::primaryScreen()
                                ->grabWindow(form->Window()->winId(), area.x(), area.y(),
                                             area.width(), area.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        // Paints the same area anew. It is shifted into the label's own coordinates: for a label
        // at x = 200, an area starting at 200 becomes one starting at 0.
        const QImage whole =
            w->grab(area.translated(-w->pos())).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(DifferingPixels(held, whole), 0);
    }
}

TEST_F(WindowTest, AssistiveToolsReadEachLabelAsStaticTextNamedByItsCaption) {
    // The form starts with this label blank, so it gets a caption here; lTabela stays blank and
    // covers the empty name.
    form->lKljucIZ.SetCaption(u"LL0100007");
    for (vcl::TLabel* label : {&form->Label1, &form->Label3, &form->lKljucIZ, &form->lTabela}) {
        SCOPED_TRACE(rtl::ToUtf8(label->Caption()));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label->Widget());
        // The interface is used right below, so a null one has to end the test here.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::StaticText);
        EXPECT_EQ(a->text(QAccessible::Name).toStdU16String(), label->Caption());
    }
}

TEST_F(WindowTest, CaptionsFitAndTheRightAlignedOnesEndAt193) {
    struct Case {
        vcl::TLabel* label;
        // An upper limit for the text's width; the label itself must be exactly as wide as its
        // text.
        int designedWidth;
    };
    const Case cases[] = {{&form->Label1, 114},
                          {&form->Label2, 104},
                          {&form->Label4, 36},
                          {&form->Label5, 65},
                          {&form->Label6, 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::ToUtf8(c.label->Caption()));
        const QWidget* w = c.label->Widget();
        const int textWidth =
            w->fontMetrics().horizontalAdvance(QString::fromStdU16String(c.label->Caption()));
        // The right edge is fixed and the left one follows the text: a caption 65 pixels wide
        // starts at 193 - 65 = 128.
        EXPECT_EQ(c.label->Left() + c.label->Width(), 193);
        EXPECT_EQ(c.label->Width(), textWidth);
        EXPECT_LE(textWidth, c.designedWidth);
    }
    // A new caption keeps the right edge.
    form->Label5.SetCaption(u"Izvorni dokument:");
    // A longer caption and then a shorter one must each move the left edge and leave the right one
    // in place.
    EXPECT_EQ(form->Label5.Left() + form->Label5.Width(), 193);
    form->Label5.SetCaption(u"IZ:");
    EXPECT_EQ(form->Label5.Left() + form->Label5.Width(), 193);

    // The bold note stands right of the edits, in its width.
    const QWidget* note = form->Label3.Widget();
    EXPECT_TRUE(note->font().bold());
    EXPECT_EQ(form->Label3.Left(), 264);
    // 264 + 129 = 393, which is also the right edge of the status labels, 200 + 193.
    EXPECT_LE(form->Label3.Width(), 129);
    EXPECT_GT(form->Label3.Left(), form->fPoslDogIz.Left() + form->fPoslDogIz.Width());

    // The check box caption leaves room for the box, which ends at x = 213.
    const QWidget* box = form->fNoveStevilke.Widget();
    EXPECT_EQ(form->fNoveStevilke.Left() + form->fNoveStevilke.Width(), 213);
    // The caption may take at most 204 - 17 = 187 pixels.
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->property("text").toString()), 204 - 17);

    for (vcl::TButton* b : {&form->bPrenos, &form->bKonec}) {
        const QWidget* w = b->Widget();
        // A button's text may take at most 75 - 12 = 63 pixels.
        EXPECT_LE(w->fontMetrics().horizontalAdvance(w->property("text").toString()), 75 - 12);
        EXPECT_EQ(b->Top(), 160);
        // Qt lets Enter press a default or auto-default button from elsewhere in a dialog; with
        // both off, Enter acts only on the button that has the focus.
        EXPECT_FALSE(static_cast<const QPushButton*>(w)->isDefault());
        EXPECT_FALSE(static_cast<const QPushButton*>(w)->autoDefault());
    }
}

TEST_F(WindowTest, StatusLabelsKeepTheirSizeAndCutLongText) {
    const String longText = u"BlagajnaPoz, PrometKos, PrometObr, SerialNoP, Veza in Promet";
    for (vcl::TLabel* label : {&form->lTabela, &form->lKljucIZ, &form->lKljucNA}) {
        label->SetCaption(longText);
        EXPECT_EQ(label->Caption(), longText);
        EXPECT_EQ(label->Left(), 200);
        EXPECT_EQ(label->Width(), 193);
        EXPECT_EQ(label->Height(), 13);
        // Cut at the right edge: the text runs on to the label's last columns.
        const QImage image = label->Widget()->grab().toImage();
        // The label keeps its 193 pixels, so a text that is cut there must leave dark pixels, grey
        // below 128, somewhere in the last 8 columns. Shortening the text early would leave them
        // light.
        bool inked = false;
        for (int x = image.width() - 8; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y)
                inked = inked || qGray(image.pixel(x, y)) < 128;
        }
        EXPECT_TRUE(inked);
    }
}

TEST(ErrorBoxText, AddsAFullStopAfterACharacterAboveIt) {
    struct Case {
        const char16_t* message;
        const char16_t* shown;
    };
    // What decides is whether the last character's code is above that of the full stop, 46. The
    // letter c (99), the digit 2 (50), the colon (58) and ž (382) get a stop added; the space
    // (32), the exclamation mark (33), the bracket (41) and the stop itself do not. An empty
    // message stays empty.
    const Case cases[] = {
        {u"abc", u"abc."},  {u"abc.", u"abc."},      {u"abc!", u"abc!"},
        {u"abc)", u"abc)"}, {u"abc ", u"abc "},      {u"12", u"12."},
        {u"", u""},         {u"ključ:", u"ključ:."}, {u"Napaka ž", u"Napaka ž."},
    };
    for (const Case& c : cases) EXPECT_EQ(vcl::ErrorBoxText(c.message), c.shown);
}

// An error that leaves a click handler ends in the error box; the window
// goes on as it was.
TEST_F(WindowTest, ErrorFromAClickIsShownInTheErrorBox) {
    struct Case {
        const char* name;
        // Throws from inside the click handler, each case with a different kind of exception.
        std::function<void()> raise;
        String shown;
    };
    // An int carries no text, so the expected message of the last case comes from
    // rtl::ExceptionMessage itself.
    const Case cases[] = {
        {"program error", [] { throw rtl::Exception(u"Tabela Promet ne obstaja"); },
         u"Tabela Promet ne obstaja."},
        {"standard error", [] { throw std::runtime_error("Povezava prekinjena!"); },
         u"Povezava prekinjena!"},
        {"anything else", [] { throw 42; }, rtl::ExceptionMessage(std::make_exception_ptr(42))},
    };
    // A value that has to survive all the errors, showing that the form's state is left alone.
    form->fPoslDogIz.SetText(u"LL01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->bPrenos.OnClick = [&](TObject*) { c.raise(); };
        // The box opens inside the click, so mouseClick returns only after RunClosingBoxes has
        // closed it.
        const auto boxes =
            RunClosingBoxes([&] { QTest::mouseClick(form->bPrenos.Widget(), Qt::LeftButton); });
        // Ends the test when no box came, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].stopIcon);
        EXPECT_EQ(boxes[0].title, vcl::Application->Title());
        // ErrorBoxText leaves a text alone that already ends in a full stop or an exclamation
        // mark, so the first two cases compare with the text as written; the third gets its stop
        // here if it needs one.
        EXPECT_EQ(boxes[0].text, vcl::ErrorBoxText(c.shown));
        EXPECT_TRUE(form->Window()->isVisible());
        EXPECT_EQ(form->fPoslDogIz.Text(), u"LL01");
    }
}

TEST(MessageBoxes, PlainModalBoxesUnderTheTitle) {
    // The second box opens only after the first is closed, so one run records both, in the order
    // of the calls.
    const auto boxes = RunClosingBoxes([] {
        vcl::ShowMessage(u"Prenos zaključen !");
        vcl::ShowErrorBox(u"Napaka.");
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Prenos zaključen !");
    EXPECT_FALSE(boxes[0].stopIcon);
    EXPECT_EQ(boxes[1].text, u"Napaka.");
    EXPECT_TRUE(boxes[1].stopIcon);
    for (const auto& b : boxes) EXPECT_EQ(b.title, vcl::Application->Title());

    // A driver's message is shown as it is, never read as markup, and the box
    // blocks the other windows.
    bool plain = false, modal = false;
    // RunClosingBoxes does not record the text format or the modality, so this part watches the
    // box with a timer of its own.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            plain = box->textFormat() == Qt::PlainText;
            modal = box->windowModality() == Qt::ApplicationModal;
            // ShowErrorBox does not return while its box is open, so the timer has to close it.
            box->accept();
        }
    });
    timer.start(5);
    // By Qt's automatic format detection these tags would turn into bold text and vanish from the
    // message.
    vcl::ShowErrorBox(u"<b>Login failed</b> for user 'sa'");
    EXPECT_TRUE(plain);
    EXPECT_TRUE(modal);
}

TEST(Title, IsTheFileNameCutAtItsFirstFullStop) {
    struct Case {
        const char16_t* path;
        const char16_t* title;
    };
    // The title is the part after the last slash, cut at its first full stop, with the letters
    // after the first in lower case. So my.prog.exe gives "my", the stop in the directory a.b does
    // not count, ČRKE.EXE gives "Črke", and a name that begins with a full stop gives an empty
    // title.
    const Case cases[] = {
        {u"/x/Vorlanik", u"Vorlanik"},
        {u"/x/VORLANIK.bin", u"Vorlanik"},
        {u"/x/my.prog.exe", u"my"},
        {u"Drugi.Program", u"Drugi"},
        {u"/opt/a.b/Prenos", u"Prenos"},
        {u"/x/ČRKE.EXE", u"Črke"},
        {u"/x/A", u"A"},
        {u"/x/.skrit", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vcl::TitleFromPath(c.path), c.title) << rtl::ToUtf8(c.path);
    // This ties the test to the name of its executable; renaming the program changes the expected
    // title.
    EXPECT_EQ(vcl::Application->Title(), u"window_test");  // the first character as it is
}

// The program's own start: the main form is shown with the focus in the
// source prefix, and closing it ends the message loop. Runs last: the loop
// of the process's application object runs only once.
TEST(Application, RunShowsTheMainFormAndEndsWhenItCloses) {
    TMain* main = nullptr;
    vcl::Application->CreateForm(main);
    // The steps below work through this pointer, so the test ends here if the form is not the main
    // one.
    ASSERT_EQ(vcl::Application->MainForm(), main);
    EXPECT_EQ(main->lTabela.Caption(), u"");

    bool shown = false, focused = false, timedOut = false;
    // A zero timer fires only once the message loop runs, so this block is executed from inside
    // Run() below, after the form should have been shown.
    QTimer::singleShot(0, [&] {
        shown = main->Window()->isVisible();
        // If the window never becomes active, focused stays false and the check after the loop
        // reports it.
        if (QTest::qWaitForWindowActive(main->Window())) focused = main->fPoslDogIz.Focused();
        // This click is what should end the loop, as it closes the main form.
        QTest::mouseClick(main->bKonec.Widget(), Qt::LeftButton);
    });
    // Should closing the form not end the loop, the guard does so after 10 seconds, and the test
    // fails through timedOut instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(10000);
    // Blocks until the loop ends. The lambdas above hold locals by reference, which is sound
    // because those locals outlive this call.
    vcl::Application->Run();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(main->Window()->isVisible());
}

}  // namespace
