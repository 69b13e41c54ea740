// The figures of docs/PERFORMANCE.md's section "In the browser", taken in headless Chromium
// (not a test: run it by hand, after building the native program, the page and the test pages):
//
//   node tests/web/figures.mjs [--loads N] [--repeats N] [--screenshot FILE] [--phone FILE]
//                              [--only sizes|loads|drags|steps]
//
// It prints the page's size (each file raw and gzipped), the time from navigation to the first
// frame over N loads, and the big-band drag step at 1920x1080: elastrack-bench built for the
// browser on the browser host and on the headless host, and the native elastrack-bench on the
// headless host, alternating, each run N times (each run the median of 5 drags of 2000 steps),
// with the browser host's calls that put pixels on the canvas, their pixels and their time per
// step.
// Then a fast drag at 1920x1080: the frames per second that show a present. With --screenshot
// it also saves the page in the middle of a drag, with --phone the page on a phone in the
// middle of a touch drag; --only takes one part of the figures alone.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import {
  fixtures, launchBrowser, load, nativeBuild, newPage, pageFolder, send, serve, testPageFolder,
} from './support.mjs';

const options = { loads: 5, repeats: 3, screenshot: null, phone: null, only: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const [name, value] = [process.argv[i].replace(/^--/, ''), process.argv[i + 1]];
  if (!(name in options) || value === undefined) {
    console.error('figures: usage: node figures.mjs [--loads N] [--repeats N] ' +
      '[--screenshot FILE] [--phone FILE] [--only sizes|loads|drags|steps]');
    process.exit(2);
  }
  options[name] = ['screenshot', 'phone'].includes(name) ? path.resolve(value)
    : name === 'only' ? value : Number(value);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(1)}..${Math.max(...values).toFixed(1)}`;

function sizes() {
  console.log('page size (bytes, raw / gzip -9):');
  for (const name of ['index.wasm', 'index.js', 'index.data', 'index.html']) {
    const file = path.join(pageFolder, name);
    const gzipped = gzipSync(readFileSync(file), { level: 9 }).length;
    console.log(`  ${name.padEnd(11)} ${String(statSync(file).size).padStart(9)} / ${gzipped}`);
  }
}

// The time from navigation to the first present, and to the animation frame that paints it,
// each load in a fresh browser context (no cache).
async function loadTimes(browser, url) {
  const presented = [], painted = [];
  for (let i = 0; i < options.loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 900, height: 640 });
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (window.firstPresent === undefined) {
          window.firstPresent = performance.now();
          requestAnimationFrame(() => { window.firstFrame = performance.now(); });
        }
        return put.apply(this, args);
      };
    });
    await page.goto(url);
    await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 30000 });
    const times = await page.evaluate(() => [window.firstPresent, window.firstFrame]);
    presented.push(times[0]);
    painted.push(times[1]);
    await context.close();
  }
  console.log(`load to first frame (ms, ${options.loads} loads): median ${median(painted).toFixed(1)}` +
    ` (${range(painted)}); first present ${median(presented).toFixed(1)} (${range(presented)})`);
}

const benchArguments = ['--size', '1920x1080', '--case', 'big', '--steps', '2000', '--runs', '5'];

// The microseconds per step of one run of the benchmark: the median of its drags.
function stepOf(output) {
  const result = output.find((line) => line.startsWith('RESULT '));
  if (!result)
    throw new Error(`figures: the benchmark said no RESULT:\n${output.join('\n')}`);
  return Number(result.split(' ').at(-1));
}

async function browserStep(browser, url, host) {
  const page = await newPage(browser, { width: 1000, height: 700 });
  const query = ['--host', host, ...benchArguments]
    .map((a) => `arg=${encodeURIComponent(a)}`).join('&');
  await page.goto(`${url}/bench.html?${query}`);
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined,
    { timeout: 600000 });
  const { output, puts, pixels, putTime } = await page.evaluate(() => ({
    output: Module.output,
    puts: Module.browserHost?.puts ?? 0,
    pixels: Module.browserHost?.putPixels ?? 0,
    putTime: Module.browserHost?.putTime ?? 0,
  }));
  await page.close();
  // Per step of the timed drags (the window's first present is left in: one call).
  const steps = Number(benchArguments[benchArguments.indexOf('--steps') + 1]) *
    Number(benchArguments[benchArguments.indexOf('--runs') + 1]);
  return { step: stepOf(output), calls: puts / steps, pixels: pixels / steps,
    putUs: (putTime * 1000) / steps };
}

function nativeStep() {
  const output = execFileSync(path.join(nativeBuild, 'bench/elastrack-bench'),
    ['--host', 'headless', ...benchArguments], { encoding: 'utf8' });
  return stepOf(output.split('\n'));
}

async function steps(browser, url) {
  const found = { 'browser host': [], 'headless host in the browser': [], 'native headless': [] };
  const puts = [];
  // Alternating, so that the machine's load falls on each alike.
  for (let i = 0; i < options.repeats; ++i) {
    const onBrowser = await browserStep(browser, url, 'browser');
    found['browser host'].push(onBrowser.step);
    puts.push(onBrowser);
    found['headless host in the browser'].push((await browserStep(browser, url, 'headless')).step);
    found['native headless'].push(nativeStep());
  }
  console.log(`big-band drag step at 1920x1080 (us per step, median of ${options.repeats} runs):`);
  for (const [name, values] of Object.entries(found))
    console.log(`  ${name.padEnd(29)} ${median(values).toFixed(1)} (${range(values)})`);
  const ratios = found['browser host'].map((v, i) => v / found['native headless'][i]);
  console.log(`  browser host / native headless, run by run: median ${median(ratios).toFixed(2)}` +
    ` (${range(ratios)})`);
  const calls = puts.map((p) => p.calls), pixels = puts.map((p) => p.pixels);
  const shares = puts.map((p, i) => (100 * p.putUs) / found['browser host'][i]);
  console.log(`  the browser host's present per step: ${median(calls).toFixed(1)} calls putting` +
    ` ${median(pixels).toFixed(0)} pixels, ${median(puts.map((p) => p.putUs)).toFixed(1)} us in` +
    ` the calls (${median(shares).toFixed(1)}% of the step)`);
}

// A fast drag in a dialog as large as a 1920x1080 page allows (fixtures/wide-dialog.json): the
// pointer moves every 8 ms for 4 s, swinging the band across the whole drag area, and the page
// counts the animation frames, and those that showed a present since the one before.
async function dragFrames(browser, url) {
  const page = await newPage(browser, { width: 1920, height: 1080 });
  await load(page, `${url}/index.html?resources=/fixtures/wide-dialog.json`);
  const origin = await page.evaluate(() => {
    const box = document.querySelector('#desktop canvas').getBoundingClientRect();
    return [box.left, box.top];
  });
  const at = (x, y) => [origin[0] + x, origin[1] + y];
  await page.mouse.move(...at(940, 515));
  await page.mouse.down();
  // Each move's time to the first animation frame after a present that followed it.
  await page.evaluate(() => {
    window.frames = { all: 0, painted: 0, puts: Module.browserHost.puts, moves: [], latency: [] };
    window.addEventListener('pointermove', (event) => window.frames.moves.push(event.timeStamp),
      true);
    const count = (now) => {
      const f = window.frames;
      f.all++;
      if (Module.browserHost.puts !== f.puts) {
        f.painted++;
        for (const at of f.moves)
          f.latency.push(now - at);
        f.moves = [];
      }
      f.puts = Module.browserHost.puts;
      f.id = requestAnimationFrame(count);
    };
    window.frames.id = requestAnimationFrame(count);
  });
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const busyBefore = await busy();
  const started = performance.now();
  for (let i = 0; performance.now() - started < 4000; ++i) {
    const t = (performance.now() - started) / 1000;
    await page.mouse.move(...at(940 + 900 * Math.sin(2.1 * t), 515 + 470 * Math.sin(3.3 * t)));
    const next = started + (i + 1) * 8;
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, next - performance.now())));
  }
  const seconds = (performance.now() - started) / 1000;
  const busyShare = (await busy() - busyBefore) / seconds;
  const frames = await page.evaluate(() => {
    cancelAnimationFrame(window.frames.id);
    return window.frames;
  });
  await page.mouse.up();
  await page.close();
  return { painted: frames.painted / seconds, all: frames.all / seconds, busy: 100 * busyShare,
    latency: median(frames.latency) };
}

async function drags(browser, url) {
  const found = [];
  for (let i = 0; i < options.repeats; ++i)
    found.push(await dragFrames(browser, url));
  const painted = found.map((f) => f.painted), all = found.map((f) => f.all);
  const busy = found.map((f) => f.busy), latency = found.map((f) => f.latency);
  console.log(`fast drag at 1920x1080 (${options.repeats} drags of 4 s): ` +
    `${median(painted).toFixed(1)} frames/s painted (${range(painted)}) of ` +
    `${median(all).toFixed(1)} animation frames/s; the page's main thread busy ` +
    `${median(busy).toFixed(0)}% (${range(busy)}); from a move to the frame after its present ` +
    `${median(latency).toFixed(1)} ms, the median of each drag's medians (${range(latency)})`);
}

// The page in Chromium in the middle of a drag.
async function screenshot(browser, url, file) {
  const page = await newPage(browser, { width: 780, height: 540 });
  await load(page, `${url}/index.html`);
  await send(page, () => page.mouse.move(120 + 110, 100 + 95));
  await send(page, () => page.mouse.down());
  await send(page, () => page.mouse.move(120 + 430, 100 + 310));
  await page.screenshot({ path: file });
  await page.close();
  console.log(`screenshot: ${file}`);
}

// The page on a phone (390 x 844 CSS pixels at devicePixelRatio 3) in the middle of a touch
// drag.
async function phoneScreenshot(browser, url, file) {
  const page = await newPage(browser,
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await load(page, `${url}/index.html`);
  const box = await page.evaluate(() =>
    document.querySelector('#desktop canvas').getBoundingClientRect().toJSON());
  const at = (x, y) => [box.left + (x * box.width) / 520, box.top + (y * box.height) / 400];
  await send(page, () => page.touchscreen.touchStart(...at(110, 95)));
  await send(page, () => page.touchscreen.touchMove(...at(430, 310)));
  await page.screenshot({ path: file, clip: { x: 0, y: 0, width: 390, height: 400 } });
  await page.close();
  console.log(`phone screenshot: ${file}`);
}

// The machine's memory bandwidth now (bench/membw of the native build).
function bandwidth(when) {
  const said = execFileSync(path.join(nativeBuild, 'bench/membw'), { encoding: 'utf8' });
  console.log(`memory bandwidth ${when}: ${said.trim().split(' ').at(-1)} GB/s`);
}

const browser = await launchBrowser();
const pages = await serve({ '/': pageFolder, '/fixtures/': fixtures });
const testPages = await serve({ '/': testPageFolder });
try {
  const part = (name) => options.only === null || options.only === name;
  console.log(`${await browser.version()}`);
  bandwidth('at the start');
  if (part('sizes'))
    sizes();
  if (part('loads'))
    await loadTimes(browser, `${pages.url}/index.html`);
  if (options.screenshot)
    await screenshot(browser, pages.url, options.screenshot);
  if (options.phone)
    await phoneScreenshot(browser, pages.url, options.phone);
  if (part('drags'))
    await drags(browser, pages.url);
  if (part('steps'))
    await steps(browser, testPages.url);
  bandwidth('at the end');
} finally {
  await browser.close();
  await pages.close();
  await testPages.close();
}
