// SPDX-License-Identifier: MIT
// The browser's key events to held arrows. The page names keys by `code`
// (the physical key); a keypad key is an arrow only while its `key` names an
// arrow, which is what NumLock off looks like to a page.
#ifndef TVHOST_BGI_WEB_KEYS_H
#define TVHOST_BGI_WEB_KEYS_H

namespace bgi {

// The numbers bgi_web.js sends; any other key is not passed on.
enum class WebKey {
  arrow_up = 1, arrow_down, arrow_left, arrow_right,
  keypad_8, keypad_2, keypad_4, keypad_6,
};

void web_key(WebKey key, bool down, bool keypad_is_arrows);
void web_release_all_keys();

}  // namespace bgi

#endif
