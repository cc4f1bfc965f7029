// SPDX-License-Identifier: MIT
// The game's frames a second as a player sees them: from how far the balls
// stepped between the pictures tvhostTest.track() saw, not from a counter.
// Each ball moves one TV pixel a frame along each axis, so k frames between
// two pictures put most balls k pixels on diagonally.
'use strict';

// The step, 1 to 6 frames, that the most balls of `before` took to reach
// `after`, and how many balls took it.
function likeliestStep(before, after) {
  const later = new Set(after.map(([x, y]) => x + ',' + y));
  let best = {frames: 0, matched: 0};
  for (let frames = 1; frames <= 6; ++frames) {
    let matched = 0;
    for (const [x, y] of before) {
      if ([[-1, -1], [-1, 1], [1, -1], [1, 1]].some(([sx, sy]) => later.has((x + sx * frames) + ',' + (y + sy * frames))))
        ++matched;
    }
    if (matched > best.matched) best = {frames, matched};
  }
  return best;
}

// Frames a second over the pictures whose balls could be matched (six in
// ten of them or more: a bounce, or a ball over another, hides a few).
// Pairs more than six frames apart are unmatched: a burst of frames owed,
// or a picture lost.
function framesPerSecond(seen) {
  let frames = 0, ms = 0, pairs = 0, unmatched = 0;
  for (let i = 1; i < seen.length; ++i) {
    const before = seen[i - 1].balls;
    const step = likeliestStep(before, seen[i].balls);
    if (step.matched * 10 < before.length * 6) {
      ++unmatched;
      continue;
    }
    frames += step.frames;
    ms += seen[i].t - seen[i - 1].t;
    ++pairs;
  }
  return {rate: ms > 0 ? frames * 1000 / ms : 0, pairs, unmatched, pictures: seen.length};
}

const describe = (pace) => pace.rate.toFixed(1) + ' frames a second over ' + pace.pairs + ' pairs of ' +
                           pace.pictures + ' pictures (' + pace.unmatched + ' unmatched)';

module.exports = {likeliestStep, framesPerSecond, describe};
