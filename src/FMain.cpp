#include "FMain.h"

#include "CopyStatements.h"

TMain* Main = nullptr;

std::unique_ptr<TStringList> FieldsPromet;
std::unique_ptr<TStringList> FieldsPrometPoz;
std::unique_ptr<TStringList> FieldsSerialNoP;
std::unique_ptr<TStringList> FieldsBlagajnaPoz;
std::unique_ptr<TStringList> FieldsPrometKos;
std::unique_ptr<TStringList> FieldsPrometObr;
std::unique_ptr<TStringList> FieldsVeza;
std::unique_ptr<TStringList> FailedCopies;

using namespace stavki;

namespace {

// Every statement on a component runs the same way: close whatever an
// earlier (possibly failed) use left behind, set the text, execute, close.
void RunStatement(odbc::THstmt& statement, const String& sql) {
    statement.Close();
    statement.SetSQL(sql);
    statement.Execute();
    statement.Close();
}

// Notes a numbers-kept copy that failed, for the report at the end of the run.
void RememberFailure(const String& what, std::exception_ptr error) noexcept {
    try {
        if (FailedCopies) FailedCopies->Add(what + u": " + rtl::ExceptionMessage(error));
    } catch (...) {
        // Out of memory while noting it: nothing better can be done.
    }
}

// The error that ends a run some of whose copies failed.
rtl::Exception IncompleteTransfer(const TStringList& failures) {
    String text = u"Prenos ni v celoti uspel:";
    for (int i = 0; i < failures.Count(); ++i) text += u"\n" + failures[i];
    return rtl::Exception(text);
}

// Document numbers have five digits.
constexpr std::int32_t LargestDocumentNumber = 99999;

// Append mode stopped before a number with six digits, after copying the
// documents numbered so far.
class NumberLimitReached : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};

}  // namespace

void TMain::bPrenosClick(TObject* /*Sender*/) {
    lKljucIZ.SetCaption(u"");
    lKljucNA.SetCaption(u"");
    lTabela.SetCaption(u"");

    FieldsPromet = std::make_unique<TStringList>();
    FieldsPrometPoz = std::make_unique<TStringList>();
    FieldsSerialNoP = std::make_unique<TStringList>();
    FieldsBlagajnaPoz = std::make_unique<TStringList>();
    FieldsPrometKos = std::make_unique<TStringList>();
    FieldsPrometObr = std::make_unique<TStringList>();
    FieldsVeza = std::make_unique<TStringList>();
    FailedCopies = std::make_unique<TStringList>();

    auto LoadFieldNames = [this](const String& table, TStringList& fields) {
        qQuery.Close();
        qQuery.SQL.Clear();
        qQuery.SQL.Add(ColumnQuery(table));
        qQuery.Open();
        const int count = qQuery.FieldCount();
        for (int i = 0; i < count; ++i) {
            const String& name = qQuery.Fields(i).FieldName;
            if (!name.empty()) fields.Add(name);
        }
        qQuery.Close();
    };
    LoadFieldNames(u"Promet", *FieldsPromet);
    LoadFieldNames(u"PrometPoz", *FieldsPrometPoz);
    LoadFieldNames(u"SerialNoP", *FieldsSerialNoP);
    LoadFieldNames(u"BlagajnaPoz", *FieldsBlagajnaPoz);
    LoadFieldNames(u"PrometKos", *FieldsPrometKos);
    LoadFieldNames(u"PrometObr", *FieldsPrometObr);
    LoadFieldNames(u"Veza", *FieldsVeza);

    std::exception_ptr stopped;
    if (fNoveStevilke.Checked()) {
        try {
            AppendPodatkov();
        } catch (const NumberLimitReached&) {
            // The documents copied up to the limit still get their links' event codes.
            stopped = std::current_exception();
        }
    } else {
        PrenosPodatkov(u"Promet", u"Kljuc", *FieldsPromet);
        PrenosPodatkov(u"PrometPoz", u"Kljuc,Poz", *FieldsPrometPoz);
        PrenosPodatkov(u"SerialNoP", u"Kljuc,Poz,SerialNo", *FieldsSerialNoP);
        PrenosPodatkov(u"BlagajnaPoz", u"Kljuc,Poz", *FieldsBlagajnaPoz);
        PrenosPodatkov(u"PrometKos", u"Kljuc,Poz,Ident,PozPod", *FieldsPrometKos);
        PrenosPodatkov(u"PrometObr", u"Kljuc,Datum", *FieldsPrometObr);
        PrenosPodatkovVeza(u"Kljuc");
        PrenosPodatkovVeza(u"VKljuc");
    }

    try {
        RunStatement(hstmt, ClosingStatementPoslDog);
        RunStatement(hstmt, ClosingStatementVPoslDog);
    } catch (...) {
        if (stopped) {
            throw rtl::Exception(rtl::ExceptionMessage(stopped) + u"\n" +
                                 rtl::ExceptionMessage(std::current_exception()));
        }
        // A failed copy is reported with the closing statement's failure after it.
        if (FailedCopies->Count() == 0) throw;
        FailedCopies->Add(rtl::ExceptionMessage(std::current_exception()));
        throw IncompleteTransfer(*FailedCopies);
    }
    if (stopped) std::rethrow_exception(stopped);
    // A copy that failed must not be reported as a completed transfer.
    if (FailedCopies->Count() > 0) throw IncompleteTransfer(*FailedCopies);

    vcl::ShowMessage(u"Prenos zaključen !");

    FieldsPromet.reset();
    FieldsPrometPoz.reset();
    FieldsSerialNoP.reset();
    FieldsBlagajnaPoz.reset();
    FieldsPrometKos.reset();
    FieldsPrometObr.reset();
    FieldsVeza.reset();
    FailedCopies.reset();
}

void TMain::PrenosPodatkov(const String& table, const String& keyColumns,
                           const TStringList& fields) {
    try {
        lTabela.SetCaption(table);
        const String targetPrefix = fPoslDogNa.Text();
        RunStatement(hstmt, DocumentCopyStatement(table, keyColumns, fields, fPoslDogIz.Text(),
                                                  targetPrefix));
    } catch (...) {
        // One table's failure does not stop the others; it is reported at the end.
        RememberFailure(table, std::current_exception());
    }
}

void TMain::PrenosPodatkovVeza(const String& keyColumn) {
    try {
        lTabela.SetCaption(u"Veza");
        const String targetPrefix = fPoslDogNa.Text();
        RunStatement(hstmt,
                     LinkCopyStatement(keyColumn, *FieldsVeza, fPoslDogIz.Text(), targetPrefix));
    } catch (...) {
        RememberFailure(u"Veza (" + keyColumn + u")", std::current_exception());
    }
}

void TMain::AppendPodatkov() {
    String batch;
    auto FlushBatch = [this, &batch] {
        if (batch.empty()) return;
        RunStatement(hstmt, batch);
        batch.clear();
    };

    qPromet.Close();
    qPromet.SetSQL(HighestKeyQuery(fPoslDogNa.Text()));
    qPromet.Execute();
    String startKey;
    if (qPromet.Fetch()) startKey = qPromet.ColString(1);
    if (startKey.empty()) startKey = fPoslDogNa.Text() + u"00000";
    qPromet.Close();
    String runningKey = startKey;

    qPromet.SetSQL(SourceKeyQuery(fPoslDogIz.Text()));
    qPromet.Execute();
    // The walk covers the documents that were under the source prefix when it
    // began, each once: the keys are all read before the first batch runs, so
    // documents that the batches insert under the same prefix are never walked.
    TStringList sourceKeys;
    while (qPromet.Fetch()) sourceKeys.Add(qPromet.ColString(1));

    for (int i = 0; i < sourceKeys.Count(); ++i) {
        const String& sourceKey = sourceKeys[i];
        const std::int32_t number = rtl::StrToInt(rtl::Copy(runningKey, 5, 5));
        if (number >= LargestDocumentNumber) {
            // A sixth digit would make a longer key: copy what is numbered so far, then stop.
            FlushBatch();
            throw NumberLimitReached(u"Nova številka dokumenta bi presegla 99999: dokument " +
                                     sourceKey + u" in naslednji niso preneseni");
        }
        const String newKey = rtl::Copy(runningKey, 1, 4) + StrZeroInt(number + 1, 5);
        runningKey = newKey;

        if (rtl::Length(batch) > BatchLimit) FlushBatch();

        AppendPodatkovPrepisi(batch, u"Promet", u"Kljuc", sourceKey, newKey, *FieldsPromet);
        AppendPodatkovPrepisi(batch, u"PrometPoz", u"Kljuc,Poz", sourceKey, newKey,
                              *FieldsPrometPoz);
        AppendPodatkovPrepisi(batch, u"SerialNoP", u"Kljuc,Poz,SerialNo", sourceKey, newKey,
                              *FieldsSerialNoP);
        AppendPodatkovPrepisi(batch, u"BlagajnaPoz", u"Kljuc,Poz", sourceKey, newKey,
                              *FieldsBlagajnaPoz);
        AppendPodatkovPrepisi(batch, u"PrometKos", u"Kljuc,Poz,Ident,PozPod", sourceKey, newKey,
                              *FieldsPrometKos);
        AppendPodatkovPrepisi(batch, u"PrometObr", u"Kljuc,Datum", sourceKey, newKey,
                              *FieldsPrometObr);
        AppendPodatkovPrepisiVeza(batch, u"Kljuc", sourceKey, newKey);
        AppendPodatkovPrepisiVeza(batch, u"VKljuc", sourceKey, newKey);
    }
    FlushBatch();
    qPromet.Close();
}

void TMain::AppendPodatkovPrepisi(String& batch, const String& table, const String& keyColumns,
                                  const String& sourceKey, const String& newKey,
                                  const TStringList& fields) {
    try {
        lKljucIZ.SetCaption(sourceKey);
        lKljucNA.SetCaption(newKey);
        // Built whole and added in one step: a failure leaves the batch as it was.
        batch += DocumentAppendStatement(table, keyColumns, fields, sourceKey, newKey,
                                         fPoslDogNa.Text());
    } catch (...) {
    }
}

void TMain::AppendPodatkovPrepisiVeza(String& batch, const String& keyColumn,
                                      const String& sourceKey, const String& newKey) {
    try {
        lKljucIZ.SetCaption(sourceKey);
        lKljucNA.SetCaption(newKey);
        batch += LinkAppendStatement(keyColumn, *FieldsVeza, sourceKey, newKey);
    } catch (...) {
    }
}

String TMain::StrZeroInt(std::int32_t value, std::int32_t width) {
    String result;
    try {
        const String digits = rtl::IntToStr(value);
        const std::int32_t fill = width - rtl::Length(digits);
        result = ReplicateStr(u'0', fill) + digits;
    } catch (...) {
    }
    return result;
}

String TMain::ReplicateStr(char16_t c, std::int32_t count) {
    String result;
    try {
        String text;
        for (std::int32_t i = 0; i < count; ++i) text += String(1, c);
        result = text;
    } catch (...) {
    }
    return result;
}
