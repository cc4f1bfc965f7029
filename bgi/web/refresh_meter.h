// SPDX-License-Identifier: MIT
// The display's refresh period as the page sees it: intervals between two
// consecutive animation frames. The median of the recent ones rules out
// frames the browser skipped or a tab that was hidden between the two;
// the mean of those near the median then undoes the timestamps' rounding
// (Firefox gives them in whole milliseconds: 16 or 17 at 60 Hz), so that
// 59.94, 60 and 120 Hz can be told apart from 58.8 or 125.
//
// The period changes seldom: once a window of new intervals has come, or
// at once when the median moves far (another display, another mode). The
// pacer starts its count of refreshes again at each change, which costs
// the game's clock up to half a refresh where the display is not locked
// to it; a value that wobbled with every interval would add that up.
#ifndef TVHOST_BGI_WEB_REFRESH_METER_H
#define TVHOST_BGI_WEB_REFRESH_METER_H

#include <array>
#include <cstddef>

namespace bgi {

class RefreshMeter {
 public:
  // An interval in milliseconds; none that cannot be a refresh is kept.
  void add(double interval_ms);
  // 0 until an interval has come.
  double period_ms() const { return period_ms_; }

  static constexpr std::size_t kKept = 128;
  static constexpr std::size_t kFirst = 8;     // intervals before a first period
  static constexpr double kLongest_ms = 250;   // 4 Hz: anything longer is a pause
  static constexpr double kFarOff = 0.05;      // a median this far off is a new rate

 private:
  double median() const;
  double mean_near(double median) const;

  std::array<double, kKept> intervals_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t since_update_ = 0;
  double period_ms_ = 0;
};

}  // namespace bgi

#endif
