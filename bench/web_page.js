// The web game's aims, measured in Debian's Chromium headless on loopback (bench/web_page.sh builds
// what it needs and runs this):
//   first load: the bytes on the wire (compressed) of a first visit, and the files' own sizes;
//   the time from navigation to the title;
//   the game's own work per frame (the report's frame_ms) in a session of play;
//   whole frames (one requestAnimationFrame to the next) p50/p95 at 412x915, pixel ratios 1 and 2.625;
//   the wasm heap after ten minutes of autoplay.
//   node bench/web_page.js SITE [--heap-minutes M] [--play-seconds S] [--title-runs N]
// A figure whose option is 0 is not taken.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { PHONE, launchBrowser, startServer, phonePage, pageMessage } = require('../tests/web/lib');
const { waitForScreen, touch } = require('../tests/web/screens');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}

const site = process.argv[2];
const heapMinutes = option('--heap-minutes', 10);
const playSeconds = option('--play-seconds', 30);
const titleRuns = option('--title-runs', 5);
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node bench/web_page.js SITE [--heap-minutes M] [--play-seconds S] [--title-runs N] (SITE holds index.html)');
  process.exit(2);
}

function percentile(values, p) {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}

const MB = 1024 * 1024;

function siteSizes() {
  const sizes = {};
  for (const name of fs.readdirSync(site)) {
    const found = /^tumbra\.[0-9a-f]+\.(js|wasm|data)$/.exec(name);
    if (!found) continue;
    const plain = fs.statSync(path.join(site, name)).size;
    const packed = ['br', 'gz'].map((ending) => path.join(site, `${name}.${ending}`)).find((file) => fs.existsSync(file));
    sizes[found[1]] = { bytes: plain, compressed: packed ? fs.statSync(packed).size : plain };
  }
  return sizes;
}

async function firstLoad(browser, url) {
  const page = await phonePage(browser);
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  let wire = 0;
  client.on('Network.loadingFinished', (event) => { wire += event.encodedDataLength; });
  const started = Date.now();
  await page.goto(url);
  await waitForScreen(page, 'consent', 120);
  const toFirstScreen = Date.now() - started;
  await touch(page, 270, 670);
  await waitForScreen(page, 'title', 120);
  const toTitle = Date.now() - started;
  await page.close();
  return { wire, toFirstScreen, toTitle };
}

// A returning player (consent given, the files kept by the service worker) opens the page again,
// titleRuns times: navigation to the title, each time and the median.
async function returningToTitle(browser, url) {
  const page = await phonePage(browser);
  await page.goto(url);
  await waitForScreen(page, 'consent', 120);
  await touch(page, 270, 670);
  await waitForScreen(page, 'title', 120);
  const times = [];
  for (let run = 0; run < titleRuns; run++) {
    const started = Date.now();
    await page.reload();
    await waitForScreen(page, 'title', 120);
    times.push(Date.now() - started);
  }
  await page.close();
  return { median: percentile(times, 0.5), times };
}

// A session of autoplay at the display's pace, with every frame's interval taken from
// requestAnimationFrame, and the game's own figures from its report.
async function frames(browser, url, ratio) {
  const page = await phonePage(browser, { phone: { ...PHONE, viewport: { ...PHONE.viewport, deviceScaleFactor: ratio } } });
  await page.evaluateOnNewDocument(() => {
    window.frameGaps = [];
    let last = 0;
    const step = (now) => {
      if (last && document.getElementById('tumbra-loading').hidden) window.frameGaps.push(now - last);
      last = now;
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });
  await page.goto(`${url}?autoplay=1&seconds=${playSeconds}&seed=5`);
  await page.waitForFunction(() => document.title === 'tumbra report' || window.tumbraErrors.length > 0,
    { timeout: (playSeconds * 10 + 120) * 1000, polling: 1000 });
  const message = await pageMessage(page);
  if (message) throw new Error(`the page says: ${message}`);
  const gaps = await page.evaluate(() => window.frameGaps);
  const report = JSON.parse(await page.$eval('#tumbra-report', (pre) => pre.textContent));
  await page.close();
  return { p50: percentile(gaps, 0.5), p95: percentile(gaps, 0.95), frames: gaps.length, work: report.frame_ms };
}

async function heapAfterAutoplay(browser, url) {
  const page = await phonePage(browser);
  await page.goto(`${url}?autoplay=1&fast=1&seconds=${heapMinutes * 60}&seed=6&continues=2`);
  await page.waitForFunction(() => document.title === 'tumbra report' || window.tumbraErrors.length > 0,
    { timeout: heapMinutes * 60 * 4000 + 120000, polling: 2000 });
  const heap = await page.evaluate(() => {
    const module = window.tumbraModule;
    const memory = module.HEAP8 || (module.wasmMemory && new Int8Array(module.wasmMemory.buffer));
    return memory ? memory.buffer.byteLength : NaN;
  });
  const report = JSON.parse(await page.$eval('#tumbra-report', (pre) => pre.textContent));
  await page.close();
  return { heap, simSeconds: report.sim_seconds, runs: report.runs };
}

(async () => {
  const browser = await launchBrowser();
  const server = await startServer(path.resolve(site));
  const figures = {};
  try {
    // Each figure is shown as it is taken, so a long run that fails late keeps the earlier ones.
    const take = async (name, measure) => {
      figures[name] = await measure();
      console.error(`web_page: ${name} ${JSON.stringify(figures[name])}`);
    };
    await take('sizes', async () => siteSizes());
    await take('firstLoad', () => firstLoad(browser, server.url));
    if (titleRuns > 0) await take('returningToTitleMs', () => returningToTitle(browser, server.url));
    figures.frames = {};
    for (const ratio of playSeconds > 0 ? [1, 2.625] : []) {
      figures.frames[ratio] = await frames(browser, server.url, ratio);
      console.error(`web_page: frames at ${ratio} ${JSON.stringify(figures.frames[ratio])}`);
    }
    if (heapMinutes > 0) await take('heap', () => heapAfterAutoplay(browser, server.url));
  } finally {
    await browser.close();
    await server.stop();
  }
  const s = figures.sizes;
  const line = (text) => console.log(text);
  line(JSON.stringify(figures));
  line('');
  for (const kind of ['wasm', 'data', 'js'])
    if (s[kind]) line(`${kind.padEnd(5)} ${(s[kind].bytes / MB).toFixed(2)} MB, ${(s[kind].compressed / MB).toFixed(2)} MB compressed`);
  line(`first load on the wire: ${(figures.firstLoad.wire / MB).toFixed(2)} MB (aim: at most 5 MB)`);
  line(`first visit: the first screen after ${figures.firstLoad.toFirstScreen} ms`);
  if (figures.returningToTitleMs) {
    const title = figures.returningToTitleMs;
    line(`navigation to the title (returning player): median ${title.median} ms of ${title.times.join(', ')} ` +
         '(aim: at most 2000 ms)');
  }
  for (const [ratio, f] of Object.entries(figures.frames)) {
    line(`412x915 at ${ratio}: whole frames p50 ${f.p50.toFixed(2)} ms, p95 ${f.p95.toFixed(2)} ms over ${f.frames}; ` +
         `the game's own work p50 ${f.work.p50.toFixed(2)} ms, p95 ${f.work.p95.toFixed(2)} ms (aim: at most 4 ms)`);
  }
  if (figures.heap)
    line(`wasm heap after ${figures.heap.simSeconds.toFixed(0)} s of autoplay (${figures.heap.runs} runs): ` +
         `${(figures.heap.heap / MB).toFixed(1)} MB (aim: at most 64 MB)`);
})().catch((error) => {
  console.error(`web_page: ${error.stack || error.message}`);
  process.exit(1);
});
