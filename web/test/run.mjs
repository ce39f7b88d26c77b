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
// Every page but the first draws one pixel per CSS pixel: SwiftShader fills pixels on the CPU.
const url = (q = '', sharp = false) => server.url + (sharp ? q : (q ? q + '&' : '?') + 'pixelratio=1');
const kept = new Set();
const results = [];
const check = (ok, what) => { if (!ok) throw new Error(what); };

// ZEL_WEB_TEST=pattern runs only the checks whose names match.
const only = process.env.ZEL_WEB_TEST ? new RegExp(process.env.ZEL_WEB_TEST, 'i') : null;
async function test(name, fn) {
  if (only && !only.test(name)) return;
  const t0 = Date.now();
  try {
    await fn();
    results.push(true);
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push(false);
    console.log(`FAIL ${name}: ${e.message.split('\n')[0]}`);
  } finally {
    // A failed check leaves no page running behind it.
    for (const c of browser.contexts()) if (!kept.has(c)) await c.close();
  }
}

// A page that must show no console error and no failed request.
async function clean(page) {
  check(page.problems.length === 0, page.problems.join('; '));
}
// A tap on the interface element of that name, where the game draws it now.
async function tap(page, name) {
  const p = await page.evaluate((n) => Module.ccall('zel_screen_point', 'string', ['string'], [n]), name);
  const [x, y] = JSON.parse(p || 'null') || [NaN, NaN];
  check(Number.isFinite(x), 'no ' + name + ' on the screen');
  await touch(page, 'touchStart', [[x, y, 1]]);
  await waitFrames(page, 2);
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 5);
}
const yaw = async (page) => (await inspect(page, 'Level_01(Clone)')).euler[1];
const signedTurn = (a, b) => ((b - a + 540) % 360) - 180;

await test('the menu is drawn, sharp and phone-sized', async () => {
  const page = await openPage(browser, url('', true));
  await waitRunning(page);
  await waitFrames(page, 40);
  const shot = await page.screenshot();
  fs.writeFileSync(path.join(out, 'menu.png'), shot);
  // The README's picture: the same page in CSS pixels.
  await page.screenshot({ path: path.join(out, 'phone.png'), scale: 'css' });
  const all = await pixels(browser, shot, [0, 0, 1, 1]);
  check(all.stdev > 20 && all.colours > 300, `a blank-looking screen (stdev ${all.stdev.toFixed(1)}, ${all.colours} colours)`);
  // The title's white letters, where the game lays the title out.
  const at = JSON.parse(await page.evaluate(() => Module.ccall('zel_screen_point', 'string', ['string'], ['Title'])) || 'null');
  check(at, 'no title laid out');
  const title = await pixels(browser, shot, [0.15, at[1] / 844 - 0.02, 0.7, 0.04], { white: 'r > 235 && g > 235 && b > 235' });
  check(title.white > 0.05, `no white title letters there (${title.white.toFixed(3)})`);
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, scrollH: document.documentElement.scrollHeight };
  });
  // Device pixels capped at 2 per CSS pixel; the canvas fills the portrait screen; nothing scrolls.
  check(box.cssW === 390 && box.cssH === 844 && box.w === 780 && box.h === 1688 && box.scrollH <= 844,
    'canvas ' + JSON.stringify(box));
  check(await page.evaluate(() => zelvora.loaded) > 0 && await page.evaluate(() => document.getElementById('loading').hidden),
    'the loading bar did not fill and go');
  await clean(page);
  await page.context().close();
});

await test('sound waits for the first tap, and the sound switch still governs it', async () => {
  // Headless chromium lets pages play at once; a phone's browser holds sound until a gesture.
  const ctx = await browser.newContext(phone);
  await ctx.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real { constructor(...a) { super(...a); this.suspend(); } };
  });
  const page = await openPage(browser, url(), { context: ctx });
  await waitRunning(page);
  await waitFrames(page, 10);
  const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  // The device opens with the first sound the game plays (the character's first landing), which
  // comes after a number of frames that depends on how fast the page runs.
  await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext, null, { timeout: 15000 });
  const before = await audio();
  await tap(page, 'SettingsButton');
  await waitFrames(page, 5);
  const after = await audio();
  check(before === 'suspended' && after === 'running', `sound before the tap: ${before}, after: ${after}`);
  // The switch off: the game's own voices fall silent (its icon says so), the device stays open.
  await waitFrames(page, 10);
  await tap(page, 'SoundButton');
  await waitFrames(page, 5);
  check((await inspect(page, 'SoundOff')).found, 'the switch did not turn the sound off');
  await clean(page);
});

await test('a lost WebGL context is said on the page and the game starts again', async () => {
  const page = await openPage(browser, url());
  await waitRunning(page);
  await waitFrames(page, 10);
  await page.evaluate(() => { window.lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context'); lose.loseContext(); });
  await page.waitForTimeout(300);
  const shown = await page.evaluate(() => !document.getElementById('notice').hidden && document.getElementById('notice').textContent);
  check(/graphics/i.test(shown || ''), 'the page says: ' + shown);
  const reloaded = page.waitForEvent('load', { timeout: 30000 });
  await page.evaluate(() => lose.restoreContext());
  await reloaded;
  await waitRunning(page);
  await waitFrames(page, 5);
  check((await inspect(page, 'MainMenu')).found, 'the game did not come back');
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

// The tower turns only while the character stands on a trampoline: each drag gets a fresh level.
async function startLevel() {
  const page = await openPage(browser, url());
  await waitRunning(page);
  await waitFrames(page, 20);
  check((await inspect(page, 'MainMenu')).found, 'no main menu');
  await touch(page, 'touchStart', [[195, 600, 1]]);
  await waitFrames(page, 2);
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 3);
  check(!(await inspect(page, 'MainMenu')).found && (await inspect(page, 'InGame')).found, 'the tap did not start the level');
  return page;
}

await test('a tap starts the level; a drag turns the tower the way the finger moves', async () => {
  const page = await startLevel();
  // One finger to the right: the tower's front follows it (its yaw goes down).
  const y0 = await yaw(page);
  await touch(page, 'touchStart', [[150, 500, 7]]);
  for (let i = 1; i <= 10; i++) { await touch(page, 'touchMove', [[150 + 10 * i, 500, 7]]); await waitFrames(page, 1); }
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 2);
  const right = signedTurn(y0, await yaw(page));
  check(right < -5, `a drag to the right turned the tower by ${right.toFixed(1)}°`);
  await clean(page);
});

await test('with two fingers the first one down turns the tower', async () => {
  const page = await startLevel();
  // The first finger moves left, the second (further from the middle) right.
  const y0 = await yaw(page);
  await touch(page, 'touchStart', [[250, 450, 3]]);
  await touch(page, 'touchStart', [[250, 450, 3], [100, 650, 4]]);
  for (let i = 1; i <= 10; i++) {
    await touch(page, 'touchMove', [[250 - 10 * i, 450, 3], [100 + 14 * i, 650, 4]]);
    await waitFrames(page, 1);
  }
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 2);
  const turn = signedTurn(y0, await yaw(page));
  check(turn > 5, `the tower turned by ${turn.toFixed(1)}° (finger 0 went left)`);
  await clean(page);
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
kept.add(keep);
await test('?autoplay wins level 1 in the browser', async () => {
  const page = await openPage(browser, url('?autoplay'));
  await waitRunning(page);
  await page.waitForFunction(() => JSON.parse(Module.ccall('zel_inspect', 'string', ['string'], ['NextButton'])).found,
    null, { timeout: 240000, polling: 250 });
  await waitFrames(page, 30);  // the win screen has come in
  fs.writeFileSync(path.join(out, 'won.png'), await page.screenshot());
  check(/level 1: won/.test((await page.evaluate(() => zelvora.log)).join('\n')), 'the bot did not report the win');
  await clean(page);
});

await test('stored data survives a reload and a closed tab: a native store, then the sound switch', async () => {
  // Two levels won by the native program, its store put into the page's.
  const dir = fs.mkdtempSync(path.join(out, 'store-'));
  execFileSync(path.join(root, 'build', 'release', 'zelvora'),
    ['--headless', '--autoplay', '--frames', '1500', '--data-dir', dir], { cwd: root, stdio: 'ignore', timeout: 120000 });
  const stored = fs.readFileSync(path.join(dir, 'prefs.json'), 'utf8');
  const values = JSON.parse(stored).values;
  let page = await openPage(browser, url(), { context: keep });
  await waitRunning(page);
  await page.evaluate((text) => new Promise((done) => {
    FS.writeFile('/libsdl/zelvora/zelvora/prefs.json', text);
    FS.syncfs(false, done);
  }), stored);
  const badge = async () => [(await inspect(page, 'LevelText')).text, (await inspect(page, 'Gold')).text];
  const want = [`Level ${values.LevelNumber + 1}`, String(values.TotalGold)];
  await page.reload();
  await waitRunning(page);
  await waitFrames(page, 5);
  const reloaded = await badge();
  // The sound switch, turned off in the page, is written by the program itself.
  await tap(page, 'SettingsButton');
  await waitFrames(page, 10);
  await tap(page, 'SoundButton');
  await waitFrames(page, 10);
  await page.close();
  page = await openPage(browser, url(), { context: keep });
  await waitRunning(page);
  await waitFrames(page, 5);
  const newTab = await badge();
  check(JSON.stringify(reloaded) === JSON.stringify(want) && JSON.stringify(newTab) === JSON.stringify(want),
    `want ${want.join(', ')}; after a reload: ${reloaded.join(', ')}; in a new tab: ${newTab.join(', ')}`);
  await tap(page, 'SettingsButton');
  await waitFrames(page, 10);
  check((await inspect(page, 'SoundOff')).found && !(await inspect(page, 'SoundOn')).found, 'the sound switch was not kept off');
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
  await waitFrames(page, 20, 60000);
  const a = await page.screenshot();
  await waitFrames(page, 10, 60000);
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
  await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 60000 }).catch(() => {});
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
  const before = await inspect(page, '');
  // Hidden as a backgrounded tab is: the page says so (the browser stops animation frames too).
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForTimeout(2000);
  const during = await inspect(page, '');
  await page.evaluate(() => {
    delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFrames(page, 2);
  const back = await inspect(page, '');
  const told = await page.evaluate(() => zelvora.log.filter((l) => /game shown/.test(l)));
  check(during.frame - before.frame <= 1, `${during.frame - before.frame} frames ran while hidden`);
  // 2 s away; the game's clock moves on by the frames since, not by the time away.
  const gameTime = back.time - before.time, frames = back.frame - before.frame;
  check(gameTime < frames * 0.1 + 0.05, `the game clock jumped ${gameTime.toFixed(2)} s over ${frames} frames`);
  check(told.some((l) => /False/.test(l)) && told.some((l) => /True/.test(l)), 'the game was not told: ' + told.join('; '));
  await clean(page);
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
  await tap(page, 'SettingsButton');
  await waitFrames(page, 10);  // the panel slides in
  await tap(page, 'RateButton');
  await tap(page, 'SupportButton');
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
    await page.waitForFunction(() => zelvora.finished, null, { timeout: 240000, polling: 250 });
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
