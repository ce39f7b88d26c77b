// make web-test: the browser build in Debian's chromium at a phone's size (390×844, DPR 3,
// touch), each check read from what the page shows or reports. Prints "N passed, N failed".
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { root, site, serve, launch, openPage, waitRunning, waitFrames, inspect, pixels, difference, touch, phone } from './browser.mjs';

const out = path.join(root, 'build', 'web-test');
fs.mkdirSync(out, { recursive: true });
const server = await serve();
const browser = await launch();
const url = (q = '') => server.url + q;
const results = [];
const check = (ok, what) => { if (!ok) throw new Error(what); };

async function test(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    results.push(true);
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push(false);
    console.log(`FAIL ${name}: ${e.message.split('\n')[0]}`);
  }
}

// A page that must show no console error and no failed request.
async function clean(page) {
  check(page.problems.length === 0, page.problems.join('; '));
}
const yaw = async (page) => (await inspect(page, 'Level_01(Clone)')).euler[1];
const signedTurn = (a, b) => ((b - a + 540) % 360) - 180;

await test('the menu is drawn, sharp and phone-sized', async () => {
  const page = await openPage(browser, url());
  await waitRunning(page);
  await waitFrames(page, 40);
  const shot = await page.screenshot();
  fs.writeFileSync(path.join(out, 'menu.png'), shot);
  const all = await pixels(browser, shot, [0, 0, 1, 1]);
  check(all.stdev > 20 && all.colours > 300, `a blank-looking screen (stdev ${all.stdev.toFixed(1)}, ${all.colours} colours)`);
  // The title: white letters with a dark shadow on the yellow cap of the tower.
  const title = await pixels(browser, shot, [0.1, 0.14, 0.8, 0.09],
    { white: 'r > 235 && g > 235 && b > 235', shadow: 'r < 90 && g < 90 && b < 90' });
  check(title.white > 0.08 && title.shadow > 0.02, `no title there (white ${title.white.toFixed(3)}, shadow ${title.shadow.toFixed(3)})`);
  const cap = await pixels(browser, shot, [0, 0.06, 1, 0.2], { yellow: 'r > 200 && g > 180 && b < 100' });
  check(cap.yellow > 0.1, `no yellow cap behind the title (${cap.yellow.toFixed(3)})`);
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, scrollH: document.documentElement.scrollHeight };
  });
  // Device pixels capped at 2 per CSS pixel; the canvas fills the portrait screen; nothing scrolls.
  check(box.cssW === 390 && box.cssH === 844 && box.w === 780 && box.h === 1688 && box.scrollH <= 844,
    'canvas ' + JSON.stringify(box));
  await clean(page);
  await page.context().close();
});

await test('a landscape desktop window letterboxes a portrait picture', async () => {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openPage(browser, url(), { context: ctx });
  await waitRunning(page);
  await waitFrames(page, 5);
  const r = await page.evaluate(() => { const b = canvas.getBoundingClientRect(); return [b.left, b.width, b.height, canvas.width, canvas.height]; });
  check(Math.abs(r[1] - 405) < 1 && Math.abs(r[0] - (1280 - 405) / 2) < 1 && r[2] === 720 && r[3] === 405 && r[4] === 720,
    'canvas box ' + r.join(','));
  await clean(page);
  await ctx.close();
});

await test('a tap starts the level; drags turn the tower the way finger 0 moves', async () => {
  const page = await openPage(browser, url());
  await waitRunning(page);
  await waitFrames(page, 20);
  check((await inspect(page, 'MainMenu')).found, 'no main menu');
  await touch(page, 'touchStart', [[195, 600, 1]]);
  await waitFrames(page, 2);
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 5);
  check(!(await inspect(page, 'MainMenu')).found && (await inspect(page, 'InGame')).found, 'the tap did not start the level');
  // One finger to the right: the tower's front follows it (its yaw goes down).
  let y0 = await yaw(page);
  await touch(page, 'touchStart', [[150, 500, 7]]);
  for (let i = 1; i <= 10; i++) { await touch(page, 'touchMove', [[150 + 10 * i, 500, 7]]); await waitFrames(page, 1); }
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 2);
  const right = signedTurn(y0, await yaw(page));
  check(right < -5, `a drag to the right turned the tower by ${right.toFixed(1)}°`);
  // Two fingers: the first one down moves left, the second right; the first one wins.
  y0 = await yaw(page);
  await touch(page, 'touchStart', [[250, 450, 3]]);
  await waitFrames(page, 1);
  await touch(page, 'touchStart', [[250, 450, 3], [100, 650, 4]]);
  for (let i = 1; i <= 10; i++) {
    await touch(page, 'touchMove', [[250 - 10 * i, 450, 3], [100 + 10 * i, 650, 4]]);
    await waitFrames(page, 1);
  }
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 2);
  const left = signedTurn(y0, await yaw(page));
  check(left > 2, `with two fingers the tower turned by ${left.toFixed(1)}° (finger 0 went left)`);
  await clean(page);
  await page.context().close();
});

await test('the mouse plays too', async () => {
  const ctx = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await openPage(browser, url(), { context: ctx });
  await waitRunning(page);
  await waitFrames(page, 20);
  await page.mouse.click(195, 600);
  await waitFrames(page, 5);
  check((await inspect(page, 'InGame')).found, 'a click did not start the level');
  await clean(page);
  await ctx.close();
});

// One context for the stored-data checks: its IndexedDB survives reloads and closed tabs.
const keep = await browser.newContext(phone);
await test('?autoplay wins level 1 in the browser; the level is kept after a reload and a closed tab', async () => {
  let page = await openPage(browser, url('?autoplay'), { context: keep });
  await waitRunning(page);
  await page.waitForFunction(() => JSON.parse(Module.ccall('zel_inspect', 'string', ['string'], ['Win'])).found,
    null, { timeout: 180000, polling: 250 });
  fs.writeFileSync(path.join(out, 'won.png'), await page.screenshot());
  await waitFrames(page, 30);  // the stored level reaches IndexedDB
  await clean(page);
  await page.reload();
  await waitRunning(page);
  await waitFrames(page, 10);
  const after = (await inspect(page, 'LevelText')).text;
  await page.close();
  page = await openPage(browser, url(), { context: keep });
  await waitRunning(page);
  await waitFrames(page, 10);
  const again = (await inspect(page, 'LevelText')).text;
  check(after === 'Level 2' && again === 'Level 2', `after the win the badge says "${after}", in a new tab "${again}"`);
  await clean(page);
  await page.close();
});

await test('a damaged store is reported on the page, kept aside, and the game still starts', async () => {
  const page = await openPage(browser, url(), { context: keep });
  await waitRunning(page);
  await page.evaluate(() => new Promise((done) => {
    FS.writeFile('/libsdl/zelvora/zelvora/prefs.json', '{"level": 5, "gold"');
    FS.syncfs(false, done);
  }));
  await page.reload();
  await waitRunning(page);
  await waitFrames(page, 10);
  const shown = await page.evaluate(() => !document.getElementById('notice').hidden && document.getElementById('notice').textContent);
  check(/damaged/.test(shown || ''), `the page says: ${shown}`);
  check((await inspect(page, 'MainMenu')).found, 'the game did not start');
  const files = await page.evaluate(() => FS.readdir('/libsdl/zelvora/zelvora'));
  check(files.some((f) => f.startsWith('prefs.json.corrupt')), 'the damaged file was not kept: ' + files.join(' '));
  await page.close();
});
await keep.close();

await test('?scene=water shows moving ripples', async () => {
  const page = await openPage(browser, url('?scene=water'));
  await waitRunning(page);
  await waitFrames(page, 60);
  const a = await page.screenshot();
  await waitFrames(page, 30);
  const b = await page.screenshot();
  fs.writeFileSync(path.join(out, 'water.png'), b);
  const all = await pixels(browser, b, [0, 0, 1, 1]);
  check(all.stdev > 10, 'a blank water scene');
  const moved = await difference(browser, a, b, [0.1, 0.35, 0.8, 0.5]);
  check(moved > 1.0, `the water did not move (mean difference ${moved.toFixed(2)})`);
  const said = await page.evaluate(() => zelvora.problems);
  check(said.length === 0, 'the page reported: ' + said.join('; '));
  await clean(page);
  await page.context().close();
});

await test('?scene=water says so where the GPU cannot draw into float textures', async () => {
  const ctx = await browser.newContext(phone);
  // A phone without EXT_color_buffer_float / _half_float.
  await ctx.addInitScript(() => {
    const P = WebGL2RenderingContext.prototype, list = P.getSupportedExtensions, get = P.getExtension;
    P.getSupportedExtensions = function () { return (list.call(this) || []).filter((e) => !/color_buffer_(half_)?float/.test(e)); };
    P.getExtension = function (n) { return /color_buffer_(half_)?float/.test(n) ? null : get.call(this, n); };
  });
  const page = await openPage(browser, url('?scene=water'), { context: ctx });
  await waitRunning(page);
  await waitFrames(page, 10);
  const shown = await page.evaluate(() => !document.getElementById('notice').hidden && document.getElementById('notice').textContent);
  check(/float/i.test(shown || ''), `the page says: ${shown}`);
  await ctx.close();
});

await test('?scene=trail draws the trail demo', async () => {
  const page = await openPage(browser, url('?scene=trail'));
  await waitRunning(page);
  await waitFrames(page, 40);
  const shot = await page.screenshot();
  fs.writeFileSync(path.join(out, 'trail.png'), shot);
  check((await pixels(browser, shot, [0, 0, 1, 1])).stdev > 5, 'a blank trail scene');
  await clean(page);
  await page.context().close();
});

await test('a start-up error is shown on the page', async () => {
  const page = await openPage(browser, url('?scene=nowhere'));
  await page.waitForFunction(() => zelvora.failed, null, { timeout: 30000 });
  const text = await page.evaluate(() => !document.getElementById('failure').hidden && document.getElementById('failure-text').textContent);
  check(/nowhere/.test(text || ''), 'the page shows: ' + text);
  await page.context().close();
});

await test('a hidden tab pauses the game and does not jump on return', async () => {
  const page = await openPage(browser, url('?autoplay'));
  await waitRunning(page);
  await waitFrames(page, 30);
  const cdp = await page.context().newCDPSession(page);
  const before = await inspect(page, '');
  const t0 = await page.evaluate(() => performance.now());
  // Hidden as a backgrounded tab is: the page says so and frames stop.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForTimeout(1500);
  const during = await inspect(page, '');
  await page.evaluate(() => {
    delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFrames(page, 1);
  const game = await page.evaluate(() => zelvora.log.filter((l) => /game shown/.test(l)));
  check(during.frame - before.frame <= 2, `${during.frame - before.frame} frames ran while hidden`);
  check(game.some((l) => /False/.test(l)) && game.some((l) => /True/.test(l)), 'the game was not told: ' + game.join('; '));
  await cdp.detach();
  void t0;
  await clean(page);
  await page.context().close();
});

await test('the rate and support buttons open their links in a new tab', async () => {
  const ctx = await browser.newContext(phone);
  await ctx.addInitScript(() => {
    window.opened = [];
    const open = window.open;
    window.open = function (u, target, ...rest) { window.opened.push([String(u), target]); return open.call(this, u, target, ...rest); };
  });
  const page = await openPage(browser, url(), { context: ctx });
  await waitRunning(page);
  await waitFrames(page, 20);
  const tapName = async (name) => {
    const p = await page.evaluate((n) => Module.ccall('zel_screen_point', 'string', ['string'], [n]), name);
    const [x, y] = JSON.parse(p || 'null') || [NaN, NaN];
    check(Number.isFinite(x), 'no button ' + name);
    await touch(page, 'touchStart', [[x, y, 1]]);
    await waitFrames(page, 2);
    await touch(page, 'touchEnd', []);
    await waitFrames(page, 10);
  };
  await tapName('SettingsButton');
  await tapName('RateButton');
  await tapName('SupportButton');
  const opened = await page.evaluate(() => window.opened);
  check(opened.length === 2 && opened.every(([, t]) => t === '_blank') && /^https:\/\//.test(opened[0][0]) && /^mailto:/.test(opened[1][0]),
    'opened: ' + JSON.stringify(opened));
  await ctx.close();
});

await test('a replay recorded by the native program reaches the same state hash in the page', async () => {
  const native = path.join(root, 'build', 'release', 'zelvora');
  const replay = path.join(site, 'test-replay.jsonl');
  try {
    const opts = { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 };
    execFileSync(native, ['--headless', '--autoplay', '--frames', '900', '--seed', '7', '--record', replay,
      '--data-dir', fs.mkdtempSync(path.join(out, 'rec-'))], opts);
    const nativeHash = /state hash: ([0-9a-f]+)/.exec(execFileSync(native,
      ['--headless', '--replay', replay, '--state-hash', '--data-dir', fs.mkdtempSync(path.join(out, 'play-'))], opts))[1];
    const page = await openPage(browser, url('?replay=test-replay.jsonl'));
    await waitRunning(page);
    await page.waitForFunction(() => zelvora.finished, null, { timeout: 180000, polling: 250 });
    const webHash = await page.evaluate(() => zelvora.stateHash);
    check(webHash === nativeHash, `native ${nativeHash}, page ${webHash}`);
    await clean(page);
    await page.context().close();
  } finally {
    fs.rmSync(replay, { force: true });
  }
});

await browser.close();
server.stop();
const passed = results.filter(Boolean).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
