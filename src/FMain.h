// The main window: the operator's inputs, the status labels, the database
// components, and the transfer of one business event's documents into
// another.
#pragma once

#include <cstdint>
#include <memory>

#include "odbc/ODBCExpress.h"
#include "rtl/Classes.h"
#include "vcl/StdCtrls.h"

using rtl::String;
using rtl::TStringList;
using vcl::TObject;

class TMain : public vcl::TForm {
  public:
    // Creates the components and loads their settings.
    TMain();

    // Components, in declaration order.
    vcl::TLabel Label1;
    vcl::TLabel Label2;
    vcl::TEdit fPoslDogIz;
    vcl::TEdit fPoslDogNa;
    vcl::TLabel Label3;
    vcl::TButton bPrenos;
    vcl::TButton bKonec;
    odbc::THdbc Database;
    vcl::TLabel Label4;
    vcl::TLabel Label5;
    vcl::TLabel lTabela;
    vcl::TLabel lKljucIZ;
    odbc::TOEQuery qQuery;
    odbc::THstmt hstmt;
    vcl::TCheckBox fNoveStevilke;
    odbc::THstmt qPromet;
    vcl::TLabel Label6;
    vcl::TLabel lKljucNA;

    void bKonecClick(TObject* Sender);
    void FormCreate(TObject* Sender);
    // One transfer run.
    void bPrenosClick(TObject* Sender);
    // Numbers kept: copies one document table's rows of the source event.
    void PrenosPodatkov(const String& table, const String& keyColumns, const TStringList& fields);
    // Append mode: the source documents renumbered after the target event's last.
    void AppendPodatkov();
    // Numbers kept: copies the links of Veza by the key column Kljuc or VKljuc.
    void PrenosPodatkovVeza(const String& keyColumn);
    // Append mode: adds one document table's statement for one document to the batch.
    void AppendPodatkovPrepisi(String& batch, const String& table, const String& keyColumns,
                               const String& sourceKey, const String& newKey,
                               const TStringList& fields);
    // Append mode: adds one link-table statement for one document to the batch.
    void AppendPodatkovPrepisiVeza(String& batch, const String& keyColumn, const String& sourceKey,
                                   const String& newKey);
    // The value in decimal, left-padded with "0" to the width; never cut.
    String StrZeroInt(std::int32_t value, std::int32_t width);
    // The character repeated count times; empty for a count of 0 or less.
    String ReplicateStr(char16_t c, std::int32_t count);
};

extern TMain* Main;

// The column lists of the seven tables, made and filled at the start of
// every run and released when it completes.
extern std::unique_ptr<TStringList> FieldsPromet;
extern std::unique_ptr<TStringList> FieldsPrometPoz;
extern std::unique_ptr<TStringList> FieldsSerialNoP;
extern std::unique_ptr<TStringList> FieldsBlagajnaPoz;
extern std::unique_ptr<TStringList> FieldsPrometKos;
extern std::unique_ptr<TStringList> FieldsPrometObr;
extern std::unique_ptr<TStringList> FieldsVeza;

// The numbers-kept copies that failed during the run, one line each
// ("<table>: <message>"), reported when the run ends.
extern std::unique_ptr<TStringList> FailedCopies;
