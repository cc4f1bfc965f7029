// SPDX-License-Identifier: MIT
#include "xft_dpi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bgi::x11 {

double scale_from_resources(const char* resources) {
  if (!resources) return 1;
  static const char kName[] = "Xft.dpi:";
  constexpr size_t kLength = sizeof kName - 1;
  // The last one counts, as for any X resource named twice.
  double dpi = 0;
  for (const char* line = resources; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    // The name has to open the line and at least one character must follow the colon.
    if (size_t(end - line) > kLength && std::strncmp(line, kName, kLength) == 0) {
      const char* value = line + kLength;
      while (*value == ' ' || *value == '\t') ++value;
      char* number_end = nullptr;
      const double read = std::strtod(value, &number_end);
      // Trailing text rejects the number: "96dpi" stops at the d, so it does not count.
      const bool whole_value = number_end != value && (number_end == end || *number_end == ' ' ||
                                                       *number_end == '\t' || *number_end == '\r');
      // A malformed later entry also cancels an earlier good one, which leaves the scale at 1.
      dpi = whole_value ? read : 0;
    }
    line = *end ? end + 1 : end;
  }
  // strtod also accepts "inf" and "nan", and both end as 1 here; 144 gives 1.5.
  return dpi > 0 && std::isfinite(dpi) ? dpi / 96 : 1;
}

}  // namespace bgi::x11
