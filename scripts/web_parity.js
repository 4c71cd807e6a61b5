// Plays or replays runs in the browser build, for scripts/check_web_parity.
//   node web_parity.js OUT_DIR play SECONDS SEED RECORDS_OUT
//   node web_parity.js OUT_DIR replay RECORDS_IN
// Serves OUT_DIR (tumbra.js, .wasm, .data) with a page of its own on a free local port, runs it in
// Debian's Chromium headless through the browser tests' puppeteer-core (tests/web) and exits 0 when the session ended as it should: play
// writes the session's run records to RECORDS_OUT; replay prints the game's verdict and exits 1 when
// a run replayed to another result. The page's origin is the back end, which answers nothing: the
// game plays offline.
const http = require('http');
const fs = require('fs');
const path = require('path');

function fail(message) {
  console.error('web_parity: ' + message);
  process.exit(2);
}

let launchBrowser;
try {
  ({ launchBrowser } = require('../tests/web/lib'));
} catch (e) {
  fail(`the browser tests' puppeteer-core is missing (${e.message.split('\n')[0]}): run scripts/setup web`);
}

const [outDir, mode, ...rest] = process.argv.slice(2);
if (!outDir || !['play', 'replay'].includes(mode)) fail('usage: web_parity.js OUT_DIR play SECONDS SEED RECORDS_OUT | replay RECORDS_IN');
for (const f of ['tumbra.js', 'tumbra.wasm', 'tumbra.data'])
  if (!fs.existsSync(path.join(outDir, f))) fail(`${path.join(outDir, f)} is missing: run scripts/build_web`);

const page = `<!doctype html><html><head><meta charset="utf-8"><title>tumbra</title></head>
<body><canvas id="canvas" width="540" height="960"></canvas><script src="tumbra.js"></script><script>
window.tumbraLog = []; window.tumbraRecords = []; window.tumbraDone = null;
fetch('session.json').then(r => r.json()).then(s => createTumbra({
  canvas: document.getElementById('canvas'),
  arguments: s.records === null ? s.args.concat(['--backend', location.origin]) : s.args,
  preRun: [m => { if (s.records !== null) m.FS.writeFile('/tmp/runs.rec', s.records); }],
  print: t => tumbraLog.push(t), printErr: t => tumbraLog.push(t),
  onTumbraRecord: l => tumbraRecords.push(l),
  onTumbraReport: () => { tumbraDone = 'report'; },
  onTumbraError: t => { tumbraLog.push(t); tumbraDone = 'error'; }
}));
</script></body></html>`;

let session;
if (mode === 'play') {
  const [seconds, seed] = rest;
  if (!/^\d+$/.test(seconds || '') || !/^\d+$/.test(seed || '') || !rest[2]) fail('play needs SECONDS SEED RECORDS_OUT');
  session = { args: ['--autoplay', '--seconds', seconds, '--seed', seed, '--fast', '--record', '/tmp/runs.out',
                    '--report', '/tmp/report.json'], records: null };
} else {
  if (!rest[0] || !fs.existsSync(rest[0])) fail(`replay needs a record file (${rest[0] || 'none given'})`);
  session = { args: ['--replay', '/tmp/runs.rec'], records: fs.readFileSync(rest[0], 'utf8') };
}

const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = req.url.split('?')[0];
  if (name === '/' || name === '/index.html') return res.end(page);
  if (name === '/session.json') return res.end(JSON.stringify(session));
  const file = path.join(outDir, path.basename(name));
  if (path.dirname(name) !== '/' || !fs.existsSync(file)) {
    // Whatever the game asks of a back end is not there, as when it plays offline.
    res.statusCode = 404;
    return res.end();
  }
  res.setHeader('Content-Type', types[path.extname(file)] || 'application/octet-stream');
  res.end(fs.readFileSync(file));
});

server.listen(0, '127.0.0.1', async () => {
  let browser;
  let code = 0;
  try {
    browser = await launchBrowser();
    const tab = await browser.newPage();
    await tab.setViewport({ width: 540, height: 960 });
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    // A replay ends with its verdict line; a session of play with its report.
    await tab.waitForFunction(() => window.tumbraDone !== null ||
      window.tumbraLog.some(l => /^Replayed \d+ run|replays to another result|tumbra: /.test(l)),
      { timeout: 20 * 60 * 1000, polling: 200 });
    const { log, records, done } = await tab.evaluate(() => ({ log: tumbraLog, records: tumbraRecords, done: tumbraDone }));
    if (mode === 'play') {
      if (done !== 'report') {
        console.error(log.slice(-5).join('\n'));
        fail('the browser session ended without its report');
      }
      fs.writeFileSync(rest[2], records.map(l => l + '\n').join(''));
      console.log(`web_parity: the browser played ${records.length} runs`);
    } else {
      // The game writes its verdict to both of its outputs.
      const verdict = [...new Set(log.filter(l => /^Replayed \d+ run|replays to another result|^tumbra: /.test(l)))];
      console.log(verdict.join('\n'));
      code = verdict.some(l => /^Replayed \d+ run/.test(l)) && !verdict.some(l => /another result|^tumbra: /.test(l)) ? 0 : 1;
    }
  } catch (e) {
    console.error('web_parity: ' + e.message);
    code = 2;
  }
  if (browser) await browser.close();
  server.close();
  process.exit(code);
});
