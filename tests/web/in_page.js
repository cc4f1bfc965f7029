// SPDX-License-Identifier: MIT
// Runs inside the page before the game (evaluateOnNewDocument): reads the
// picture back from the page's <canvas> and says what it shows.
(() => {
  const width = 600, height = 480, scale = 5;
  // The game's four chomper frames, 8 x 7 TV pixels, bit 7 leftmost.
  const sprites = [
    [0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C],
    [0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C],
    [0x3C, 0x7E, 0xF8, 0xF0, 0xF8, 0x7E, 0x3C],
    [0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C],
  ];
  const GREEN = 0x008000, BLUE = 0x000080, WHITE = 0xFFFFFF;
  // The chomper's nine places, screen pixels of its top-left corner.
  const placesX = [10, 310, 545], placesY = [10, 250, 430];

  // Offsets of a radius-20 outline (a ball), by the midpoint rule.
  const ring = [];
  {
    const seen = new Set();
    const add = (dx, dy) => {
      const key = dx + ',' + dy;
      if (!seen.has(key)) { seen.add(key); ring.push([dx, dy]); }
    };
    let x = 0, y = 4 * scale, d = 1 - y;
    while (x <= y) {
      for (const [a, b] of [[x, y], [y, x]])
        for (const [sa, sb] of [[1, 1], [1, -1], [-1, 1], [-1, -1]]) add(sa * a, sb * b);
      if (d < 0) d += 2 * x + 3; else { d += 2 * (x - y) + 5; --y; }
      ++x;
    }
  }

  function grab() {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    const rgb = new Uint32Array(width * height);
    for (let i = 0; i < rgb.length; ++i)
      rgb[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    return rgb;
  }

  function colours(rgb) {
    const found = new Set(rgb);
    return [...found].map((c) => c.toString(16).padStart(6, '0').toUpperCase()).sort();
  }

  // Which sprite frame the 40 x 35 block at (left, top) is exactly, or -1.
  function spriteAt(rgb, left, top) {
    for (let f = 0; f < sprites.length; ++f) {
      let match = true;
      for (let y = 0; match && y < 7 * scale; ++y) {
        const row = sprites[f][Math.floor(y / scale)];
        for (let x = 0; x < 8 * scale; ++x) {
          const want = (row & (0x80 >> Math.floor(x / scale))) ? GREEN : BLUE;
          if (rgb[(top + y) * width + left + x] !== want) { match = false; break; }
        }
      }
      if (match) return f;
    }
    return -1;
  }

  // The chomper, whole, at one of its places: {x, y, frame}, or null.
  function chomper(rgb) {
    for (const y of placesY)
      for (const x of placesX) {
        const frame = spriteAt(rgb, x, y);
        if (frame >= 0) return {x, y, frame};
      }
    return null;
  }

  // Balls drawn whole: centres on the TV grid whose outline is white where
  // it can be seen (inside the picture, off the chomper). A later ball's
  // erasing or the chomper's black outline may cut a few pixels of one.
  // `quick`: first the outline's four outermost points, at most one of
  // them not white, so that a look costs little of the page's thread.
  function balls(rgb, sprite, quick) {
    const hidden = (x, y) => sprite && x >= sprite.x && x < sprite.x + 40 && y >= sprite.y && y < sprite.y + 35;
    const r = 4 * scale;
    const outermost = [[r, 0], [-r, 0], [0, r], [0, -r]];
    const found = [];
    for (let ty = 0; ty < 96; ++ty)
      for (let tx = 0; tx < 120; ++tx) {
        const cx = tx * scale, cy = ty * scale;
        if (quick) {
          let missing = 0;
          for (const [dx, dy] of outermost) {
            const x = cx + dx, y = cy + dy;
            if (x >= 0 && y >= 0 && x < width && y < height && !hidden(x, y) && rgb[y * width + x] !== WHITE) ++missing;
          }
          if (missing > 1) continue;
        }
        let seen = 0, white = 0;
        for (const [dx, dy] of ring) {
          const x = cx + dx, y = cy + dy;
          if (x < 0 || y < 0 || x >= width || y >= height || hidden(x, y)) continue;
          ++seen;
          if (rgb[y * width + x] === WHITE) ++white;
        }
        if (seen >= ring.length * 0.3 && white >= seen * 0.85) found.push([cx, cy]);
      }
    return found;
  }

  function look() {
    const rgb = grab();
    const sprite = chomper(rgb);
    return {colours: colours(rgb), chomper: sprite, balls: balls(rgb, sprite).length, presents: Module.presents};
  }

  // Looks at every new present for `ms`: one look per animation frame.
  function watch(ms) {
    return new Promise((resolve) => {
      const looks = [];
      const end = performance.now() + ms;
      let last = Module.presents;
      const frame = () => {
        if (Module.presents !== last) {
          last = Module.presents;
          looks.push(look());
        }
        if (performance.now() < end) requestAnimationFrame(frame);
        else resolve(looks);
      };
      requestAnimationFrame(frame);
    });
  }

  // For `ms`, at every animation frame with a new present: when, and the
  // centres of the balls it shows, in TV pixels; `fromNow`: the picture
  // shown now first.
  function track(ms, fromNow) {
    return new Promise((resolve) => {
      const seen = [];
      const end = performance.now() + ms;
      let last = Module.presents;
      const add = (time) => {
        const rgb = grab();
        seen.push({t: time, balls: balls(rgb, chomper(rgb), true).map(([x, y]) => [x / scale, y / scale])});
      };
      if (fromNow) add(performance.now());
      const frame = (time) => {
        if (Module.presents !== last) {
          last = Module.presents;
          add(time);
        }
        if (performance.now() < end) requestAnimationFrame(frame);
        else resolve(seen);
      };
      requestAnimationFrame(frame);
    });
  }

  function signature() {
    const rgb = grab();
    let hash = 0;
    for (let i = 0; i < rgb.length; ++i) hash = (Math.imul(hash, 31) + rgb[i]) | 0;
    return hash;
  }

  // The colours at the given [x, y] places, as hex strings.
  function pixels(places) {
    const rgb = grab();
    return places.map(([x, y]) => rgb[y * width + x].toString(16).padStart(6, '0').toUpperCase());
  }

  window.tvhostTest = {look, watch, track, signature, pixels};
})();
