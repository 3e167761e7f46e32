// Modal message boxes seen while the program runs an action.
#pragma once

#include <functional>
#include <vector>

#include "rtl/SysUtils.h"

struct SeenBox {
    rtl::String title;
    rtl::String text;
    bool stopIcon = false;  // the error box's stop icon; the plain box has none
};

// Runs the action; every modal message box that opens meanwhile is recorded
// and closed with its "OK" button, in the order they appeared.
std::vector<SeenBox> RunClosingBoxes(const std::function<void()>& action);
