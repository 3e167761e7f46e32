// One transfer run made the way the operator makes it, in a process of its
// own: the window shown, both prefixes typed, the check box set, "Prenos"
// pressed, and the message box at the end closed as soon as it opens.
#pragma once

#include <string>

namespace bench {

struct TransferOutcome {
    bool completed = false;  // the completion box, and no error box, was shown
    std::string message;     // the text of the last box shown
    double seconds = 0;      // from the press to the opening of the last box
    double cpuSeconds = 0;   // processor time the process spent meanwhile
};

// Needs the data source the program uses (msBrelvok) to name the database
// to work on. Creates the application object and the main window; a window
// left hidden paints nothing, which shows what the painting costs.
TransferOutcome RunTransfer(int& argc, char** argv, const std::string& source,
                            const std::string& target, bool append, bool showWindow);

}  // namespace bench
