// SPDX-License-Identifier: MIT
#include "backend.h"
#include "painters.h"

namespace bench {

TVout* open_game_window() {
  // Static, so the returned pointer stays valid after the call.
  static TVout tv;
  tv.scale = tv_scale;
  tv.begin(1, tv_width, tv_height);
  return bgi::attached_canvas() ? &tv : nullptr;
}

}  // namespace bench
