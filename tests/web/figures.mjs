// The figures of docs/PERFORMANCE.md's section "In the browser", taken in headless Chromium
// (not a test: run it by hand, after building the native program, the page and the test pages):
//
//   node tests/web/figures.mjs [--loads N] [--repeats N] [--screenshot FILE]
//
// It prints the page's size (each file raw and gzipped), the time from navigation to the first
// frame over N loads, and the big-band drag step at 1920x1080: elastrack-bench built for the
// browser on the browser host and on the headless host, and the native elastrack-bench on the
// headless host, alternating, each run N times (each run the median of 5 drags of 2000 steps),
// with the browser host's calls that put pixels on the canvas, their pixels and their time per
// step.
// With --screenshot it also saves the page in the middle of a drag.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import {
  launchBrowser, load, nativeBuild, newPage, pageFolder, send, serve, testPageFolder,
} from './support.mjs';

const options = { loads: 5, repeats: 3, screenshot: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const [name, value] = [process.argv[i].replace(/^--/, ''), process.argv[i + 1]];
  if (!(name in options) || value === undefined) {
    console.error('figures: usage: node figures.mjs [--loads N] [--repeats N] [--screenshot FILE]');
    process.exit(2);
  }
  options[name] = name === 'screenshot' ? path.resolve(value) : Number(value);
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

const browser = await launchBrowser();
const pages = await serve({ '/': pageFolder });
const testPages = await serve({ '/': testPageFolder });
try {
  console.log(`${await browser.version()}`);
  sizes();
  await loadTimes(browser, `${pages.url}/index.html`);
  if (options.screenshot)
    await screenshot(browser, pages.url, options.screenshot);
  await steps(browser, testPages.url);
} finally {
  await browser.close();
  await pages.close();
  await testPages.close();
}
