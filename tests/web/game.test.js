// The web game itself in a phone's browser: a person's road through the title, a run and its
// result; an autoplay minute whose report holds together and whose run records replay natively to
// the same results; a reload that keeps the player; and a start from the service worker's copy with
// the server stopped.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { launchBrowser, startServer, phonePage, pageMessage, screenshot, tempFolder } = require('./lib');
const { colourAt, looks, screen, shareThatLooks, waitForScreen, touch } = require('./screens');

const site = process.env.TUMBRA_GAME_SITE;
const native = process.env.TUMBRA_NATIVE;
let browser;
let server;

before(async () => {
  if (!site || !fs.existsSync(path.join(site, 'index.html')))
    throw new Error(`no web game in ${site}: run tests/web/run, which builds it`);
  browser = await launchBrowser();
  server = await startServer(site);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

// The JSON of a run record line: "tumbra-run DIGEST {...}".
function recordBody(line) {
  return JSON.parse(line.slice(line.indexOf('{')));
}

// A session of the bot's, as fast as the page can step it unless `pace` says otherwise.
async function autoplay(page, url, query, pace = '&fast=1') {
  await page.goto(`${url}?autoplay=1${pace}&${query}`);
  await page.waitForFunction(() => document.title === 'tumbra report' || window.tumbraErrors.length > 0,
    { timeout: 600000, polling: 500 });
  assert.equal(await pageMessage(page), '');
  return {
    report: JSON.parse(await page.$eval('#tumbra-report', (pre) => pre.textContent)),
    records: await page.evaluate(() => window.tumbraRecords.slice()),
  };
}

test('a person\'s road: the title, PLAY, jumps, a death, the result and Home', async () => {
  const page = await phonePage(browser);
  const started = Date.now();
  await page.goto(server.url);
  await waitForScreen(page, 'consent');
  await screenshot(page, 'consent');
  // The form's paragraph, dark on the cream panel: a text the renderer refused left it blank.
  const paragraph = await shareThatLooks(page, 'ink', 80, 250, 440, 450);
  assert.ok(paragraph > 0.03, `the consent form's paragraph is not drawn (ink on ${paragraph} of its box)`);
  await touch(page, 270, 670);
  await waitForScreen(page, 'title');
  console.log(`the title after ${Date.now() - started} ms`);
  await screenshot(page, 'title');
  await touch(page, 270, 780);
  // The touch prompt, then a few jumps; then a touch now and then, out of any rhythm the course
  // asks for, which also answers the guided jump's prompt, until the runner meets a thorn or a gap.
  // Those touches go to the top of the screen, where the result popup, when it comes, has nothing.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  for (let i = 0; i < 4; i++) {
    await touch(page, 270, 480);
    await new Promise((resolve) => setTimeout(resolve, 700));
  }
  await screenshot(page, 'run');
  // The guided jump holds the game under a dim until a touch: its "Touch to jump" is white across
  // the middle of the screen.
  for (let i = 0; i < 100 && !looks.dimmed(await colourAt(page, 270, 100)); i++)
    await new Promise((resolve) => setTimeout(resolve, 150));
  assert.ok(looks.dimmed(await colourAt(page, 270, 100)), 'the guided jump\'s prompt did not come');
  await screenshot(page, 'prompt');
  const prompt = await shareThatLooks(page, 'white', 70, 405, 470, 475);
  assert.ok(prompt > 0.03, `the touch prompt's text is not drawn (white on ${prompt} of its band)`);
  for (let i = 0; i < 40 && (await screen(page)) !== 'result'; i++) {
    await touch(page, 270, 100);
    await new Promise((resolve) => setTimeout(resolve, 3000));
  }
  await waitForScreen(page, 'result', 30);
  await screenshot(page, 'result');
  await touch(page, 270, 620);
  await waitForScreen(page, 'title');
  await screenshot(page, 'home');
  // The run is over once the player leaves its result: its record tells what it took.
  await page.waitForFunction(() => window.tumbraRecords.length > 0, { timeout: 10000 });
  const records = await page.evaluate(() => window.tumbraRecords.slice());
  assert.equal(records.length, 1, 'one run, one record');
  // Its inputs: "s94 j98 t1 j43 ..." (start, jumps, the touch prompt), each after so many ticks.
  const jumps = recordBody(records[0]).inputs.split(' ').filter((input) => /^j\d+$/.test(input));
  assert.ok(jumps.length >= 3, `the touches were taken as jumps: ${recordBody(records[0]).inputs}`);
  assert.equal(recordBody(records[0]).result.deaths, 1);
  assert.deepEqual(await page.evaluate(() => window.tumbraErrors), []);
  await page.close();
});

test('an autoplay minute reports what it played, and its records replay natively alike', async () => {
  const page = await phonePage(browser);
  const { report, records } = await autoplay(page, server.url, 'seconds=60&seed=11&continues=1');
  assert.ok(Math.abs(report.sim_seconds - 60) < 0.05, `sim_seconds ${report.sim_seconds}`);
  assert.ok(report.runs >= 1, 'the bot played');
  assert.equal(report.run_list.length, report.runs);
  assert.equal(report.rounds, report.run_list.reduce((sum, run) => sum + run.rounds, 0));
  assert.equal(report.score, Math.max(...report.run_list.map((run) => run.score)));
  assert.ok(report.best_score >= report.score);
  assert.ok(report.continues <= 1 * report.runs);
  assert.deepEqual(report.log_errors, []);
  assert.equal(report.backend, server.url.replace(/\/$/, ''));
  assert.ok(report.uid, 'signed in through the server');
  assert.ok(records.length >= 1, 'a record for each finished run');

  const folder = tempFolder('replay');
  const file = path.join(folder, 'web.rec');
  fs.writeFileSync(file, records.join('\n') + '\n');
  const replayed = path.join(folder, 'replay.json');
  execFileSync(native, ['--replay', file, '--report', replayed, '--data-dir', path.join(folder, 'data')],
    { stdio: 'pipe' });
  const replay = JSON.parse(fs.readFileSync(replayed, 'utf8'));
  const web = records.map((line) => recordBody(line));
  assert.equal(replay.run_list.length, web.length);
  replay.run_list.forEach((run, i) => {
    for (const figure of ['score', 'rounds', 'coins'])
      assert.equal(run[figure], report.run_list[i][figure], `run ${i + 1}: ${figure}`);
  });
  await page.close();
});

test('a reload keeps the player and the best score', async () => {
  const page = await phonePage(browser);
  // Long enough for a novice's run to end: the best score is kept at a run's end.
  const first = await autoplay(page, server.url, 'seconds=120&seed=3&persona=novice');
  assert.ok(first.report.uid);
  const kept = Math.max(...first.report.run_list.filter((run) => run.ended).map((run) => run.score));
  assert.ok(kept > 0, `a best score to keep: ${JSON.stringify(first.report.run_list)}`);
  // At the display's pace, so the sign-in has the wall time it needs, and long enough for the bot
  // to be in a run (the report reads the best score off a run under way).
  const again = await autoplay(page, server.url, 'seconds=20&seed=4', '');
  assert.ok(again.report.runs >= 1);
  assert.equal(again.report.uid, first.report.uid);
  assert.ok(again.report.best_score >= kept, `best ${again.report.best_score} after ${kept}`);
  await page.close();
});

test('with the server stopped the game starts from the service worker\'s copy and plays', async () => {
  const own = await startServer(site);
  const page = await phonePage(browser);
  // At the display's pace, so the sign-in has the wall time it needs.
  const online = await autoplay(page, own.url, 'seconds=10&seed=8', '');
  assert.ok(online.report.uid);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await own.stop();
  const offline = await autoplay(page, own.url, 'seconds=30&seed=9');
  assert.ok(offline.report.runs >= 1, 'the bot played offline');
  assert.ok(Math.abs(offline.report.sim_seconds - 30) < 0.05, `sim_seconds ${offline.report.sim_seconds}`);
  assert.equal(offline.report.uid, '', 'no server to sign in with');
  await screenshot(page, 'offline');
  await page.close();
});
