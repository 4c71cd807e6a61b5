// The page around the game, with the stand-in module (tests/web/standin): the phone's screen it
// fills, the testing hook's flags and report, a clear message for each way a start fails, and the
// service worker's copy that starts the page with the server stopped.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchBrowser, startServer, phonePage, pageMessage, screenshot } = require('./lib');

const site = process.env.TUMBRA_STANDIN_SITE;
let browser;
let server;

before(async () => {
  if (!site) throw new Error('TUMBRA_STANDIN_SITE names no site: run tests/web/run');
  browser = await launchBrowser();
  server = await startServer(site);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

async function started(page) {
  await page.waitForFunction(() => document.getElementById('tumbra-loading').hidden ||
                             !document.getElementById('tumbra-message').hidden, { timeout: 30000 });
  return pageMessage(page);
}

test('the page fills the phone upright and leaves every touch to the game', async () => {
  const page = await phonePage(browser);
  await page.goto(server.url);
  assert.equal(await started(page), '');
  const layout = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const style = getComputedStyle(canvas);
    const html = getComputedStyle(document.documentElement);
    const body = getComputedStyle(document.body);
    const viewport = document.querySelector('meta[name=viewport]').content;
    return {
      box: [box.left, box.top, box.width, box.height],
      scroll: [document.scrollingElement.scrollHeight, innerHeight],
      touchAction: [style.touchAction, html.touchAction],
      select: body.userSelect,
      overscroll: html.overscrollBehaviorY,
      viewport,
      dpr: devicePixelRatio,
      frames: window.tumbraModule._StandinFrames(),
    };
  });
  assert.deepEqual(layout.box, [0, 0, 412, 915]);
  assert.equal(layout.scroll[0], layout.scroll[1], 'nothing to scroll');
  assert.deepEqual(layout.touchAction, ['none', 'none']);
  assert.equal(layout.select, 'none');
  assert.equal(layout.overscroll, 'none');
  assert.match(layout.viewport, /width=device-width/); // no 300 ms wait for a double tap
  assert.match(layout.viewport, /user-scalable=no/);
  assert.equal(layout.dpr, 2.625);
  assert.ok(layout.frames > 0, 'the module draws');
  // A long press opens no menu.
  const menu = await page.evaluate(() => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    return document.getElementById('canvas').dispatchEvent(event);
  });
  assert.equal(menu, false, 'the context menu is refused');
  assert.deepEqual(page.consoleLines.filter((line) => /Content.Security.Policy|Refused/i.test(line)), []);
  await screenshot(page, 'standin-phone');
  await page.close();
});

test('the testing hook turns the query into the game\'s flags and shows its report', async () => {
  const cases = [
    ['?autoplay=1&seconds=60&seed=7&continues=2&fast=1',
      ['--autoplay', '--seconds', '60', '--seed', '7', '--continues', '2', '--fast']],
    ['?seconds=5', ['--seconds', '5']],
    ['?persona=novice&autoplay=1&seconds=2', ['--autoplay', '--seconds', '2', '--persona', 'novice']],
    ['?autoplay=0&fast=0&seconds=3', ['--seconds', '3']],
  ];
  for (const [query, flags] of cases) {
    const page = await phonePage(browser);
    await page.goto(server.url + query);
    await page.waitForFunction(() => document.title === 'tumbra report', { timeout: 30000 });
    const report = JSON.parse(await page.$eval('#tumbra-report', (pre) => pre.textContent));
    assert.deepEqual(report.arguments, [...flags, '--backend', server.url.replace(/\/$/, '')], query);
    assert.equal(report.data, 'stand-in data', 'the data package reached the module');
    assert.deepEqual(await page.evaluate(() => window.tumbraRecords), ['tumbra-run standin']);
    await page.close();
  }
  // Without --seconds the game plays on and reports nothing.
  const page = await phonePage(browser);
  await page.goto(server.url);
  assert.equal(await started(page), '');
  assert.equal(await page.title(), 'Tumbra');
  await page.close();
});

test('each way a start fails says so on the page', async () => {
  const cases = [
    {
      name: 'no WebAssembly',
      before: () => { delete window.WebAssembly; },
      says: /cannot run Tumbra: It has no WebAssembly/,
    },
    {
      name: 'no WebGL',
      before: () => { HTMLCanvasElement.prototype.getContext = () => null; },
      says: /cannot draw Tumbra: WebGL is off/,
    },
    {
      name: 'the game refuses its canvas',
      before: () => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (...args) {
          return this.id === 'canvas' ? null : real.apply(this, args);
        };
      },
      says: /The game stopped: no renderer/,
    },
    { name: 'the script does not load', block: /tumbra\.[0-9a-f]+\.js$/, says: /files did not load: .*did not load/ },
    { name: 'the data does not load', block: /\.data$/, says: /files did not load: .*status 404|files did not load/ },
  ];
  for (const c of cases) {
    const page = await phonePage(browser);
    if (c.before) await page.evaluateOnNewDocument(c.before);
    if (c.block) {
      await page.setRequestInterception(true);
      page.on('request', (request) => (c.block.test(request.url()) ? request.abort() : request.continue()));
    }
    await page.goto(server.url);
    assert.match(await started(page), c.says, c.name);
    if (c.name === 'no WebGL') await screenshot(page, 'message-no-webgl');
    await page.close();
  }
  // An error nothing catches once the game runs stops its frames: the still screen says why.
  const page = await phonePage(browser);
  await page.goto(server.url);
  assert.equal(await started(page), '');
  await page.evaluate(() => window.tumbraModule._StandinFailNextFrame());
  await page.waitForFunction(() => !document.getElementById('tumbra-message').hidden, { timeout: 10000 });
  assert.match(await pageMessage(page), /The game stopped: .*a frame failed/);
  await page.close();
});

test('storage refused and the server out of reach are told, and the game still starts', async () => {
  const page = await phonePage(browser);
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { value: { open() { throw new DOMException('denied', 'SecurityError'); } } });
  });
  await page.setRequestInterception(true);
  page.on('request', (request) => (/\/time$/.test(request.url()) ? request.abort() : request.continue()));
  await page.goto(server.url);
  assert.equal(await started(page), '');
  await page.waitForFunction(() => /storage/.test(document.getElementById('tumbra-note').textContent), { timeout: 10000 });
  await page.close();

  const offline = await phonePage(browser);
  await offline.setRequestInterception(true);
  offline.on('request', (request) => (/\/time$/.test(request.url()) ? request.abort() : request.continue()));
  await offline.goto(server.url);
  assert.equal(await started(offline), '');
  await offline.waitForFunction(() => /Playing offline/.test(document.getElementById('tumbra-note').textContent), { timeout: 10000 });
  await offline.close();
});

test('with the server stopped the page starts from the service worker\'s copy', async () => {
  const own = await startServer(site);
  const page = await phonePage(browser);
  await page.goto(own.url);
  assert.equal(await started(page), '');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 }).catch(async () => {
    await page.reload(); // the first visit's page is not yet the worker's
  });
  await own.stop();
  await page.reload();
  assert.equal(await started(page), '');
  assert.ok(await page.evaluate(() => window.tumbraModule._StandinFrames() >= 0));
  await page.waitForFunction(() => /Playing offline/.test(document.getElementById('tumbra-note').textContent), { timeout: 10000 });
  await page.close();
});
