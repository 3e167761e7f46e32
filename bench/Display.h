// The window system the transfer children run on: by default a virtual X
// server of the bench's own (Xvfb, platform xcb), or Qt's offscreen platform.
#pragma once

#include <optional>
#include <string>

#include "Process.h"

namespace bench {

// Xvfb on a free display of its own choosing, ended when this goes out of
// scope (also when starting it fails halfway).
class VirtualDisplay {
  public:
    VirtualDisplay();
    const std::string& Name() const { return name_; }  // ":N", as DISPLAY takes it

  private:
    Pipe displayFd_;  // Xvfb writes the number of its display into it
    OwnedProcess server_;
    std::string name_;
};

// Names the platform (and the display) in this process's environment, which
// the transfer children inherit.
class ChildPlatform {
  public:
    explicit ChildPlatform(bool offscreen);
    std::string Name() const { return display_ ? "xcb" : "offscreen"; }

  private:
    std::optional<VirtualDisplay> display_;
};

}  // namespace bench
