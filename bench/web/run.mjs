// Figures of the browser build, in Debian's headless chromium at a phone's size:
//   the download (every file of the site, raw and gzip-compressed),
//   page open -> first frame the player can tap (median of several cold opens),
//   frame time (median, 95th percentile) while the bot plays level 1, next to the native
//   headless renderer's frame time on the same level in the same run.
// Run with: make web build && node bench/web/run.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { root, site, serve, launch, openPage, waitRunning, phone } from '../../web/test/browser.mjs';

const MiB = 1024 * 1024;
const quantile = (xs, q) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

// --- download --------------------------------------------------------------------------
let raw = 0, gz = 0;
console.log('download (build/web):');
for (const f of fs.readdirSync(site).filter((f) => !f.startsWith('test-')).sort()) {
  const b = fs.readFileSync(path.join(site, f));
  const z = zlib.gzipSync(b, { level: 9 }).length;
  raw += b.length; gz += z;
  console.log(`  ${f.padEnd(16)} ${(b.length / 1024).toFixed(1).padStart(9)} KiB raw ${(z / 1024).toFixed(1).padStart(9)} KiB gzip`);
}
console.log(`  total            ${(raw / MiB).toFixed(2).padStart(9)} MiB raw ${(gz / MiB).toFixed(2).padStart(9)} MiB gzip (aim: <= 5 MiB gzip)`);

const server = await serve();
const browser = await launch();

// --- page open -> first tappable frame -----------------------------------------------------
const opens = [];
for (let i = 0; i < 5; i++) {
  const ctx = await browser.newContext(phone);  // cold: nothing cached
  const page = await openPage(browser, server.url, { context: ctx });
  await waitRunning(page);
  // The first drawn frame with the main menu up: a tap there starts the level.
  const ms = await (await page.waitForFunction(() => {
    const s = JSON.parse(Module.ccall('zel_inspect', 'string', ['string'], ['MainMenu']));
    return s.found && s.frame >= 1 && performance.now();
  }, null, { polling: 'raf', timeout: 30000 })).jsonValue();
  opens.push(ms);
  await ctx.close();
}
console.log(`page open -> first tappable frame: median ${quantile(opens, 0.5).toFixed(0)} ms ` +
  `(runs: ${opens.map((x) => x.toFixed(0)).join(', ')}; aim <= 2000 ms)`);

// --- frame time while the bot plays level 1 --------------------------------------------
// At the phone's own size, and drawn at the native renderer's 540x960 for a like-for-like look.
const FRAMES = 600;
async function pageFrames(label, size) {
  const ctx = await browser.newContext(phone);
  const page = await openPage(browser, server.url + '?autoplay', { context: ctx });
  if (size) await page.evaluate((s) => { Module.canvasSize = s; }, size);
  await waitRunning(page);
  await page.evaluate(() => { Module.frameTimes = []; window.rafGaps = []; let last = performance.now();
    const tick = (t) => { rafGaps.push(t - last); last = t; requestAnimationFrame(tick); }; requestAnimationFrame(tick); });
  await page.waitForFunction((n) => Module.frameTimes.length >= n, FRAMES, { timeout: 300000, polling: 500 });
  const { work, gaps } = await page.evaluate(() => ({ work: Module.frameTimes.slice(), gaps: rafGaps.slice(1) }));
  await ctx.close();
  console.log(`page, bot on level 1, ${work.length} frames, ${label}: ` +
    `work per frame median ${quantile(work, 0.5).toFixed(2)} ms, p95 ${quantile(work, 0.95).toFixed(2)} ms; ` +
    `frame interval median ${quantile(gaps, 0.5).toFixed(2)} ms, p95 ${quantile(gaps, 0.95).toFixed(2)} ms`);
}
await pageFrames('390x844 CSS px, 780x1688 drawn', null);
await pageFrames('drawn at 540x960', [540, 960]);

// Native headless renderer on the same level: the run of FRAMES more frames, less the start-up.
const native = path.join(root, 'build', 'release', 'zelvora');
const run = (frames) => {
  const dir = fs.mkdtempSync(path.join(root, 'build', 'bench-web-'));
  const t = process.hrtime.bigint();
  execFileSync(native, ['--headless', '--autoplay', '--frames', String(frames), '--data-dir', dir], { cwd: root, stdio: 'ignore' });
  fs.rmSync(dir, { recursive: true, force: true });
  return Number(process.hrtime.bigint() - t) / 1e6;
};
const short = [], long = [];
for (let i = 0; i < 3; i++) { short.push(run(60)); long.push(run(60 + FRAMES)); }
const perFrame = (quantile(long, 0.5) - quantile(short, 0.5)) / FRAMES;
console.log(`native headless renderer, bot on level 1 (540x960): ${perFrame.toFixed(2)} ms per frame ` +
  `(median of 3 runs of ${60 + FRAMES} frames less 3 runs of 60)`);

await browser.close();
server.stop();
