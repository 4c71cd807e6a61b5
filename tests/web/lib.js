// What the browser tests share: tumbra-server serving a site on loopback, Debian's Chromium headless
// through the DevTools protocol (puppeteer-core, no browser of its own), and a phone's screen.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '..', '..');

// A phone held upright: 412x915 CSS pixels at a pixel ratio of 2.625, touch, a mobile browser.
const PHONE = {
  viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36',
};

function tempFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tumbra-web-${name}-`));
}

// Chromium from the setting, else the first on PATH.
function findChromium() {
  if (process.env.TUMBRA_CHROMIUM) return process.env.TUMBRA_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/setup web installs it; TUMBRA_CHROMIUM names another)');
}

async function launchBrowser() {
  const args = [
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium will not start as root with its sandbox; users run it as themselves, sandboxed.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    userDataDir: tempFolder('profile'),
    // A long autoplay session is one wait for its report.
    protocolTimeout: 3600000,
  });
}

// tumbra-server with a fresh data folder, serving `site`; `port` 0 picks one. Resolves once it
// says where the game is.
function startServer(site, { port = 0, dataDir } = {}) {
  const server = process.env.TUMBRA_SERVER || path.join(repo, 'build', 'release', 'bin', 'tumbra-server');
  const data = dataDir || tempFolder('data');
  const settings = path.join(data, '..', path.basename(data) + '-settings.json');
  fs.writeFileSync(settings, JSON.stringify({ webDir: site, logLevel: 'warn' }));
  const child = spawn(server, ['--port', String(port), '--data-dir', data, '--settings', settings], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  return new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`tumbra-server ended (${code}): ${errors}`)));
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const found = /the game: (http:\/\/127\.0\.0\.1:(\d+)\/)/.exec(output);
      if (!found) return;
      child.removeAllListeners('exit');
      const exited = new Promise((done) => child.on('exit', done));
      resolve({
        url: found[1],
        port: Number(found[2]),
        dataDir: data,
        log: () => errors,
        stop: () => {
          child.kill('SIGTERM');
          return exited;
        },
      });
    });
  });
}

// A page with a phone's screen that remembers what it says on its console and which requests fail.
async function phonePage(browser, { phone = PHONE } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate(phone);
  // Popups stand still, so a screenshot shows them as they settle.
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.consoleLines.push(`pageerror: ${error.message}`));
  return page;
}

// The shown message of the page, or '' while none.
async function pageMessage(page) {
  return page.evaluate(() => {
    const box = document.getElementById('tumbra-message');
    if (!box || box.hidden) return '';
    return `${document.getElementById('tumbra-message-title').textContent}: ${
      document.getElementById('tumbra-message-text').textContent}`;
  });
}

function shotsFolder() {
  const folder = process.env.TUMBRA_WEB_SHOTS || path.join(repo, 'build', 'web-test', 'shots');
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

function shotPath(name) {
  return path.join(shotsFolder(), `${name}.png`);
}

async function screenshot(page, name) {
  const file = shotPath(name);
  await page.screenshot({ path: file });
  return file;
}

// The pixels of a PNG as Chromium writes its screenshots: 8 bits a channel, RGB or RGBA, not
// interlaced.
function decodePng(buffer) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('a PNG this reader does not read');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('a PNG colour type this reader does not read');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      pixels[y * stride + x] = (line[x] + predicted) & 255;
    }
  }
  return { width, height, channels, pixels };
}

module.exports = {
  decodePng, PHONE, repo, tempFolder, launchBrowser, startServer, phonePage, pageMessage, screenshot, shotPath };
