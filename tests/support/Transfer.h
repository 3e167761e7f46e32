// A main window on the test database, and one transfer run as the operator
// makes it: both prefixes typed, the check box set, "Prenos" pressed, and
// every message box that the run shows closed with "OK".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FMain.h"
#include "support/Boxes.h"
#include "support/TestDb.h"

namespace rtl {
inline void PrintTo(const String& s, std::ostream* os) { *os << '"' << ToUtf8(s) << '"'; }
}  // namespace rtl

// The run's outcome as the operator sees it.
struct RunResult {
    std::vector<SeenBox> boxes;

    bool Completed() const {
        return boxes.size() == 1 && !boxes[0].stopIcon && boxes[0].text == u"Prenos zaključen !";
    }
    // The text of the one error box, or empty when there was none.
    std::string Error() const {
        for (const auto& b : boxes) {
            if (b.stopIcon) return rtl::ToUtf8(b.text);
        }
        return {};
    }
};

class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testdb::Ensure();
        testdb::Reset();
        form = std::make_unique<TMain>();
        form->DoCreate();
        testdb::ClearLog();
    }
    void TearDown() override { form.reset(); }

    RunResult Run(const rtl::String& source, const rtl::String& target, bool append) {
        form->fPoslDogIz.SetText(source);
        form->fPoslDogNa.SetText(target);
        form->fNoveStevilke.SetChecked(append);
        RunResult result;
        result.boxes = RunClosingBoxes([this] { form->bPrenos.Click(); });
        return result;
    }

    // The rows of a query, each row's values joined by "|".
    static std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> out;
        for (const auto& row : testdb::Query(sql)) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i];
            out.push_back(line);
        }
        return out;
    }
    static std::string Scalar(const std::string& sql) {
        auto rows = testdb::Query(sql);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
    }

    std::unique_ptr<TMain> form;
};
