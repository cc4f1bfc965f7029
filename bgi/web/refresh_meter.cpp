// SPDX-License-Identifier: MIT
#include "refresh_meter.h"

#include <algorithm>
#include <cmath>

namespace bgi {

void RefreshMeter::add(double interval_ms) {
  if (!(interval_ms > 0 && interval_ms <= kLongest_ms)) return;
  intervals_[next_] = interval_ms;
  next_ = (next_ + 1) % kKept;
  count_ = std::min(count_ + 1, kKept);
  ++since_update_;
  if (count_ < kFirst) return;
  const double middle = median();
  const bool due = period_ms_ == 0 || since_update_ >= kKept;
  if (due || std::abs(middle - period_ms_) > period_ms_ * kFarOff) {
    period_ms_ = mean_near(middle);
    since_update_ = 0;
  }
}

double RefreshMeter::median() const {
  std::array<double, kKept> sorted = intervals_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(sorted.begin(), middle, end);
  return *middle;
}

// A skipped frame is twice the period: a quarter either way keeps only
// single refreshes.
double RefreshMeter::mean_near(double median) const {
  double sum = 0;
  int near = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (intervals_[i] >= median * 0.75 && intervals_[i] <= median * 1.25) {
      sum += intervals_[i];
      ++near;
    }
  }
  return sum / near;  // the median itself is always near
}

}  // namespace bgi
