// The form description of the main window: its components with their
// settings, and the two small handlers of the window itself.
#include "FMain.h"

using vcl::TAlignment;

TMain::TMain()
    : Label1(this),
      Label2(this),
      fPoslDogIz(this),
      fPoslDogNa(this),
      Label3(this),
      bPrenos(this),
      bKonec(this),
      Database(),
      Label4(this),
      Label5(this),
      lTabela(this),
      lKljucIZ(this),
      qQuery(&Database),
      hstmt(&Database),
      fNoveStevilke(this),
      qPromet(&Database),
      Label6(this),
      lKljucNA(this) {
    SetCaption(u"Vorlanik");
    SetBounds(194, 109, 411, 221);
    OnCreate = [this](TObject* sender) { FormCreate(sender); };

    // Captions of the two prefixes; right-aligned, they end at x = 193.
    Label1.SetAlignment(TAlignment::taRightJustify);
    Label1.SetBounds(79, 16, 114, 13);
    Label1.SetCaption(u"Iz poslovnega dogodka:");
    Label2.SetAlignment(TAlignment::taRightJustify);
    Label2.SetBounds(89, 40, 104, 13);
    Label2.SetCaption(u"Na poslovni dogodek:");

    fPoslDogIz.SetBounds(200, 11, 49, 21);
    fPoslDogIz.SetTabOrder(0);
    fPoslDogNa.SetBounds(200, 35, 49, 21);
    fPoslDogNa.SetTabOrder(1);

    Label3.SetBounds(264, 26, 129, 13);
    Label3.SetBold(true);
    Label3.SetCaption(u"Začetek ključa (LLPD)");

    bPrenos.SetBounds(80, 160, 75, 25);
    bPrenos.SetCaption(u"Prenos");
    bPrenos.SetTabOrder(3);
    bPrenos.OnClick = [this](TObject* sender) { bPrenosClick(sender); };
    bKonec.SetBounds(192, 160, 75, 25);
    bKonec.SetCaption(u"Konec");
    bKonec.SetTabOrder(4);
    bKonec.OnClick = [this](TObject* sender) { bKonecClick(sender); };

    // Opened when a statement first needs it, never at start-up.
    Database.Driver = u"SQL Server";
    Database.DataSource = u"msBrelvok";

    // Captions of the status labels.
    Label4.SetAlignment(TAlignment::taRightJustify);
    Label4.SetBounds(157, 96, 36, 13);
    Label4.SetCaption(u"Tabela:");
    Label5.SetAlignment(TAlignment::taRightJustify);
    Label5.SetBounds(128, 112, 65, 13);
    Label5.SetCaption(u"Dokument IZ:");

    // The status labels keep their size: a longer text is cut off.
    lTabela.SetAutoSize(false);
    lTabela.SetBounds(200, 96, 193, 13);
    lTabela.SetCaption(u"lTabela");
    lKljucIZ.SetAutoSize(false);
    lKljucIZ.SetBounds(200, 112, 193, 13);
    lKljucIZ.SetCaption(u"lKljucIZ");

    qQuery.ConcurrencyType = 1;  // read only
    qQuery.CursorType = 1;       // keyset driven
    qQuery.RowSetSize = 1;
    hstmt.ConcurrencyType = 4;  // optimistic, comparing values
    hstmt.CursorType = 0;       // forward only
    hstmt.RowSetSize = 1;

    fNoveStevilke.SetBounds(9, 64, 204, 17);
    fNoveStevilke.SetCaption(u"Dodaj na koncu poslovnega dogodka:");
    fNoveStevilke.SetChecked(false);
    fNoveStevilke.SetTabOrder(2);

    qPromet.ConcurrencyType = 4;
    qPromet.CursorType = 0;
    qPromet.RowSetSize = 1;

    Label6.SetAlignment(TAlignment::taRightJustify);
    Label6.SetBounds(128, 128, 65, 13);
    Label6.SetCaption(u"Dokument NA:");
    lKljucNA.SetAutoSize(false);
    lKljucNA.SetBounds(200, 128, 193, 13);
    lKljucNA.SetCaption(u"lKljucNA");
}

void TMain::bKonecClick(TObject* /*Sender*/) { Close(); }

void TMain::FormCreate(TObject* /*Sender*/) {
    lTabela.SetCaption(u"");
    lKljucIZ.SetCaption(u"");
    lKljucNA.SetCaption(u"");
}
