// SPDX-License-Identifier: MIT
// What the rest of the layer tells the web window.
#ifndef TVHOST_BGI_WEB_WINDOW_H
#define TVHOST_BGI_WEB_WINDOW_H

namespace bgi {

// The picture is a whole frame now: shown if an animation frame asked.
void web_frame_done();

}  // namespace bgi

#endif
