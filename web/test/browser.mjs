// Shared by the browser test and bench/web: the site's server on a free port, Debian's chromium
// through playwright-core at a phone's size, and reading what the page shows.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = path.join(root, 'build', 'web');
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// The site on 127.0.0.1 with a port the system picks; resolves to { url, stop }.
export function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(root, 'web', 'serve.py'), '--dir', site, '--port', '0'],
      { env: { ...process.env, ZEL_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    p.on('error', reject);
    process.on('exit', () => p.kill());
    p.on('exit', (code) => reject(new Error('the server stopped (' + code + ')')));
    p.stdout.once('data', (d) => resolve({ url: String(d).trim(), stop: () => p.kill() }));
  });
}

// Debian's chromium, never one a tool downloads; SwiftShader gives WebGL 2 without a GPU.
export function launch() {
  return chromium.launch({
    executablePath: process.env.ZEL_CHROMIUM || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
  });
}

// A phone page that remembers console errors and failed requests.
export async function openPage(browser, url, { context, init } = {}) {
  const ctx = context || await browser.newContext(phone);
  const page = await ctx.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push('console: ' + m.text()); });
  page.on('pageerror', (e) => page.problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => page.problems.push('failed request: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) page.problems.push('HTTP ' + r.status() + ': ' + r.url()); });
  if (init) await page.addInitScript(init);
  await page.goto(url);
  return page;
}

export async function waitRunning(page, timeout = 30000) {
  await page.waitForFunction(() => window.zelvora && (zelvora.running || zelvora.failed), null, { timeout });
  const failed = await page.evaluate(() => zelvora.failed);
  if (failed) throw new Error('the page could not start: ' + failed);
}

export const inspect = (page, name) =>
  page.evaluate((n) => JSON.parse(Module.ccall('zel_inspect', 'string', ['string'], [n]) || 'null'), name);

export async function waitFrames(page, n, timeout = 30000) {
  const start = (await inspect(page, '')).frame;
  await page.waitForFunction((f) => JSON.parse(Module.ccall('zel_inspect', 'string', ['string'], [''])).frame >= f,
    start + n, { timeout, polling: 50 });
}

// Pixel statistics of a PNG over a region given in fractions of the picture, decoded by the
// browser itself: { mean, stdev, fraction(rgb predicate as source) }.
export async function pixels(browser, png, region, predicates = {}) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async ({ b64, region, predicates }) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const x0 = Math.floor(region[0] * img.width), y0 = Math.floor(region[1] * img.height);
      const w = Math.max(1, Math.floor(region[2] * img.width)), h = Math.max(1, Math.floor(region[3] * img.height));
      const d = g.getImageData(x0, y0, w, h).data;
      const tests = Object.fromEntries(Object.entries(predicates).map(([k, src]) => [k, new Function('r', 'g', 'b', 'return ' + src)]));
      const counts = Object.fromEntries(Object.keys(tests).map((k) => [k, 0]));
      let sum = 0, sum2 = 0; const n = d.length / 4; const colours = new Set();
      for (let i = 0; i < d.length; i += 4) {
        const r = d[i], gg = d[i + 1], bb = d[i + 2], l = (r + gg + bb) / 3;
        sum += l; sum2 += l * l; colours.add((r >> 3) << 10 | (gg >> 3) << 5 | (bb >> 3));
        for (const k in tests) if (tests[k](r, gg, bb)) counts[k]++;
      }
      const mean = sum / n;
      const out = { mean, stdev: Math.sqrt(Math.max(0, sum2 / n - mean * mean)), colours: colours.size };
      for (const k in counts) out[k] = counts[k] / n;
      return out;
    }, { b64: png.toString('base64'), region, predicates });
  } finally { await page.close(); }
}

// Mean absolute difference of two PNGs over a region (0..255).
export async function difference(browser, a, b, region) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async ({ a, b, region }) => {
      const load = async (b64) => {
        const img = new Image(); img.src = 'data:image/png;base64,' + b64; await img.decode();
        const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
        const g = c.getContext('2d'); g.drawImage(img, 0, 0);
        const x0 = Math.floor(region[0] * img.width), y0 = Math.floor(region[1] * img.height);
        return g.getImageData(x0, y0, Math.floor(region[2] * img.width), Math.floor(region[3] * img.height)).data;
      };
      const da = await load(a), db = await load(b);
      let s = 0;
      for (let i = 0; i < da.length; i++) if (i % 4 !== 3) s += Math.abs(da[i] - db[i]);
      return s / (da.length * 3 / 4);
    }, { a: a.toString('base64'), b: b.toString('base64'), region });
  } finally { await page.close(); }
}

// One finger (or several) through the DevTools protocol: real touch events on the canvas.
export async function touch(page, type, points) {
  if (!page.cdp) page.cdp = await page.context().newCDPSession(page);
  await page.cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}
