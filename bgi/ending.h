// SPDX-License-Identifier: MIT
// The one way out of the process, and the one way a failure reaches the user.
#ifndef TVHOST_BGI_ENDING_H
#define TVHOST_BGI_ENDING_H

#include <cstdio>
#include <string>

namespace bgi {

// Ends the process with status, from any thread, while other threads may be
// mid-call: no atexit work, no static destructors. Flushes stdio and writes
// line (when given; a newline is added) to stderr, but waits for neither
// longer than a moment: another thread may hold a stream's lock, and stdout
// or stderr may be a full pipe that nobody reads.
[[noreturn]] void end_process(int status, const char* line = nullptr);

// The display went away under the window: one line and status 1.
[[noreturn]] void display_lost();

// One line on stderr (a newline is added), never waiting long for it.
void tell_user(const char* line);
// Where the lines go meanwhile when descriptor 2 is taken for a moment (to
// catch a library's own words): a stream that is never closed. nullptr:
// stderr again.
void set_user_stream(std::FILE* stream);
// Tells the user of a failure: that line, and the error box where the
// window layer has installed one.
void report_error(const char* message);
void set_error_box(void (*show)(const char* message));

// Inside a catch block: the line that tells the user of the exception being
// handled (no memory, no thread, anything else as unexpected). The line is
// text, or a constant where no memory was left for it.
const char* line_for_current_exception(std::string& text) noexcept;
// Inside a catch block, once the window is open: ends the process with
// status 1 and the line for the exception being handled, "Not enough memory
// to go on with the window." for memory (with no box, which would need
// memory too), any other with the error box.
[[noreturn]] void end_for_current_exception() noexcept;

}  // namespace bgi

#endif
