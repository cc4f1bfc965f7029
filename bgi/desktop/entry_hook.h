// SPDX-License-Identifier: MIT
// Where each drawing call starts. On the desktop the sketch has a thread of
// its own and nothing needs a turn, so this is nothing at all; the web's
// (bgi/web/entry_hook.h) gives the browser its turns. CMake picks the folder.
#ifndef TVHOST_BGI_ENTRY_HOOK_H
#define TVHOST_BGI_ENTRY_HOOK_H

namespace bgi {

inline void at_entry_point() {}

}  // namespace bgi

#endif
