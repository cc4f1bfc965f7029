// SPDX-License-Identifier: MIT
// The sketch: ten bouncing balls and the chomper, placed by the arrow keys.
#include "graphics.h"
#include "TVoutemul.h"

SerialCL Serial;
TVout TV;

// Four 8 x 7 frames of the chomper opening and closing its mouth.
const uint8_t chomper[4][9] = {
    {8, 7, 0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C},
    {8, 7, 0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
    {8, 7, 0x3C, 0x7E, 0xF8, 0xF0, 0xF8, 0x7E, 0x3C},
    {8, 7, 0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
};

void setup() {
  TV.begin(1, 120, 96);
  Serial.begin(9600);
  TV.clear_screen();
}

void loop() {
  uint8_t x[10], y[10];
  int8_t xm[10], ym[10];
  uint8_t i;
  for (i = 0; i < 10; i++) {
    x[i] = random(6, TV.hres() - 7);
    y[i] = random(6, TV.vres() - 7);
    xm[i] = random(2) * 2 - 1;
    ym[i] = random(2) * 2 - 1;
  }
  uint8_t px = TV.hres() / 2;
  uint8_t py = TV.vres() / 2;
  uint8_t playerFrame = 0;
  uint8_t playerRate = 0;

  for (;;) {
    TV.delay_frame(1);
    for (i = 0; i < 10; i++) {
      TV.draw_circle(x[i], y[i], 4, BLACK);
      x[i] += xm[i];
      if (x[i] <= 6 || x[i] >= TV.hres() - 7) {
        xm[i] = -xm[i];
        x[i] += xm[i];
      }
      y[i] += ym[i];
      if (y[i] <= 6 || y[i] >= TV.vres() - 7) {
        ym[i] = -ym[i];
        y[i] += ym[i];
      }
      TV.draw_circle(x[i], y[i], 4, WHITE);
    }

    // The far corner stays at TV (8, 7), so this outlines more than the old sprite.
    TV.draw_rect(px, py, 8, 7, BLACK, BLACK);
    px = analogRead(0) / (1024 / TV.hres());
    if (px <= 1) px = 2;
    else if (px >= TV.hres() - 11) px = TV.hres() - 11;
    py = analogRead(1) / (1024 / TV.vres());
    if (py <= 1) py = 2;
    else if (py >= TV.vres() - 10) py = TV.vres() - 10;
    TV.bitmap(px, py, chomper[playerFrame]);

    playerRate++;
    if (playerRate > 3) {
      playerRate = 0;
      playerFrame++;
      if (playerFrame > 3) playerFrame = 0;
    }
  }
}

int main() {
  TV.scale = 5;
  setup();
  loop();
  return 0;
}
