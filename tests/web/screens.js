// Where the game's screens are, told from the outside by the colours at a few places of its
// layout, as a person looking at the phone tells them; and touches at places of that layout.
'use strict';

const { decodePng, pageMessage } = require('./lib');

// The game is laid out on a 540x960 portrait screen letterboxed into the canvas, as in its window.
async function gameToPage(page, x, y) {
  const box = await page.$eval('#canvas', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const scale = Math.min(box.width / 540, box.height / 960);
  return {
    x: box.left + (box.width - 540 * scale) / 2 + x * scale,
    y: box.top + (box.height - 960 * scale) / 2 + y * scale,
  };
}

async function colourAt(page, x, y) {
  const at = await gameToPage(page, x, y);
  const png = await page.screenshot({ clip: { x: at.x - 1, y: at.y - 1, width: 2, height: 2 }, type: 'png' });
  const { pixels } = decodePng(Buffer.from(png));
  return [pixels[0], pixels[1], pixels[2]];
}

const looks = {
  red: ([r, g, b]) => r > 170 && g < 110 && b < 120,
  green: ([r, g, b]) => g > 110 && r < 90 && b > 80 && b < 160,
  cream: ([r, g, b]) => r > 235 && g > 225 && b > 210,
  // The sky under the touch prompt's dim.
  dimmed: ([r, g, b]) => r < 100 && g < 70 && b > 110 && b < 170,
  ink: ([r, g, b]) => r < 120 && g < 120 && b < 140,
  white: ([r, g, b]) => r > 235 && g > 235 && b > 235,
};

// The share (0..1) of the pixels in a box of the layout, from (x0, y0) to (x1, y1), that look so.
async function shareThatLooks(page, look, x0, y0, x1, y1) {
  const a = await gameToPage(page, x0, y0);
  const b = await gameToPage(page, x1, y1);
  const png = await page.screenshot({ clip: { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y }, type: 'png' });
  const { width, height, channels, pixels } = decodePng(Buffer.from(png));
  let count = 0;
  for (let at = 0; at < width * height * channels; at += channels)
    if (looks[look]([pixels[at], pixels[at + 1], pixels[at + 2]])) count++;
  return count / (width * height);
}

// Which screen the game shows, told by the colours at a few places of its layout: the consent
// form's ALLOW, the title's PLAY, the result popup's HOME and SHARE.
async function screen(page) {
  const panel = looks.cream(await colourAt(page, 60, 400));
  if (panel && looks.green(await colourAt(page, 270, 700))) return 'consent';
  if (panel && looks.green(await colourAt(page, 270, 600)) && looks.red(await colourAt(page, 175, 720)))
    return 'result';
  if (!panel && looks.red(await colourAt(page, 270, 790))) return 'title';
  return 'other';
}

async function waitForScreen(page, wanted, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  let seen = '';
  while (Date.now() < deadline) {
    const message = await pageMessage(page);
    if (message) throw new Error(`the page says: ${message}`);
    seen = await screen(page);
    if (seen === wanted) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  // What was showing instead, for whoever reads the failure.
  await page.screenshot({ path: require('./lib').shotPath(`not-${wanted}`) }).catch(() => {});
  throw new Error(`no ${wanted} screen within ${seconds} s (showing: ${seen}; see not-${wanted}.png)`);
}

async function touch(page, x, y) {
  const at = await gameToPage(page, x, y);
  await page.touchscreen.tap(at.x, at.y);
}

module.exports = { gameToPage, colourAt, looks, shareThatLooks, screen, waitForScreen, touch };
