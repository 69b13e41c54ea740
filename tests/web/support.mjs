// What the browser tests share: where the builds are, a file server on 127.0.0.1, the system's
// Chromium driven by puppeteer-core, the program's state on the page, and PNG frames from the
// native build.
//
// ELASTRACK_WEB_BUILD names the web build folder (default build-web) and ELASTRACK_NATIVE_BUILD
// the native one (default build), both relative to the repository.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { after, before } from 'node:test';

import puppeteer from 'puppeteer-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webBuild = path.resolve(repo, process.env.ELASTRACK_WEB_BUILD ?? 'build-web');
export const nativeBuild = path.resolve(repo, process.env.ELASTRACK_NATIVE_BUILD ?? 'build');
export const pageFolder = path.join(webBuild, 'page');
export const testPageFolder = path.join(webBuild, 'test-pages');
export const fixtures = path.join(repo, 'tests/web/fixtures');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Serves each folder of `mounts` ({'/': folder, '/fixtures/': folder}) on 127.0.0.1 at a free
// port. Resolves to {url, close}.
export async function serve(mounts) {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = createServer((request, response) => {
    const where = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const prefix = prefixes.find((p) => where.startsWith(p));
    const folder = prefix && mounts[prefix];
    const file = folder && path.join(folder, path.normalize(where.slice(prefix.length)));
    let body = null;
    try {
      if (file && file.startsWith(folder))
        body = readFileSync(file);
    } catch {
      body = null;
    }
    if (!body) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    response.writeHead(200, {
      'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
      'cache-control': 'no-store',
    });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    // At once, open connections and all, as when the network goes.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

function onPath(name) {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(folder, name);
    if (folder && existsSync(candidate))
      return candidate;
  }
  return null;
}

// The system's Chromium, headless, with a profile of its own that goes when the browser closes.
export async function launchBrowser() {
  const executablePath = onPath('chromium');
  if (!executablePath)
    throw new Error('web tests: no chromium on PATH (apt-get install chromium)');
  const profile = mkdtempSync(path.join(tmpdir(), 'elastrack-chromium-'));
  const browser = await puppeteer.launch({
    executablePath,
    pipe: true,
    headless: true,
    userDataDir: profile,
    args: [
      '--headless',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // Chromium's sandbox refuses to start as root.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// For a test file: the system's Chromium, and a server of `mounts` when given, started before
// the file's tests and stopped after them. The object returned has them as `browser` and
// `server` once the tests run.
export function browserForTests(mounts = null) {
  const shared = { browser: null, server: null };
  before(async () => {
    shared.browser = await launchBrowser();
    if (mounts)
      shared.server = await serve(mounts);
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// A new page of `size`, with what the page says to its console kept in `page.log`.
export async function newPage(browser, size = { width: 900, height: 640 }) {
  const page = await browser.newPage();
  await page.setViewport(size);
  page.log = [];
  page.on('console', (message) => page.log.push(message.text()));
  page.on('pageerror', (error) => page.log.push(`page error: ${error.message}`));
  return page;
}

// The program's state on the page, as the browser host shows it.
export function hostState(page) {
  return page.evaluate(() => ({
    waits: window.Module?.browserHost?.waits ?? 0,
    waiting: window.Module?.browserHost?.waiting ?? false,
    exitStatus: document.body.dataset.exitStatus ?? null,
    output: window.Module?.output ?? [],
  }));
}

// Waits until the program has begun a wait for input after `waits` earlier ones (it has taken
// everything sent before and done what it does with it), or has ended.
export async function settled(page, waits) {
  await page.waitForFunction(
    (before) => document.body.dataset.exitStatus !== undefined ||
      (Module.browserHost && Module.browserHost.waiting && Module.browserHost.waits > before),
    { timeout: 10000 }, waits);
  return hostState(page);
}

// Does `action` (input) and waits until the program has dealt with it.
export async function send(page, action) {
  const { waits } = await hostState(page);
  await action();
  return settled(page, waits);
}

// Opens `url` and waits for the program's first wait for input, or its end.
export async function load(page, url) {
  await page.goto(url);
  return settled(page, 0);
}

// The window canvases on the page, front-most last: their box on the page and their pixels
// (RGBA bytes).
export function canvases(page) {
  return page.evaluate(() => [...document.querySelectorAll('#desktop canvas')].map((canvas) => {
    const box = canvas.getBoundingClientRect();
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    for (let i = 0; i < data.length; i += 8192)
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return {
      left: box.left, top: box.top, width: canvas.width, height: canvas.height,
      title: canvas.parentElement.querySelector('.browser-host-title').textContent,
      pixels: btoa(binary),
    };
  })).then((list) => list.map((c) => ({ ...c, pixels: Buffer.from(c.pixels, 'base64') })));
}

// Reads an 8-bit, non-interlaced PNG file of colour type 0, 2 or 6 into {width, height, pixels}
// (RGBA bytes).
export function readPng(file) {
  return decodePng(readFileSync(file), file);
}

// The same for the PNG's bytes (a screenshot, say).
export function decodePng(bytes, file = 'a PNG') {
  let at = 8;
  let width = 0, height = 0, colourType = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || ![0, 2, 6].includes(colourType))
        throw new Error(`${file}: a PNG this reader does not take`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 6: 4 }[colourType];
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const pixels = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const from = i * channels;
    pixels[i * 4] = rows[from];
    pixels[i * 4 + 1] = rows[from + (channels === 1 ? 0 : 1)];
    pixels[i * 4 + 2] = rows[from + (channels === 1 ? 0 : 2)];
    pixels[i * 4 + 3] = channels === 4 ? rows[from + 3] : 255;
  }
  return { width, height, pixels };
}

// The native headless host's frames for `steps` (elastrack-frames' steps, in the dialog
// window's coordinates), one {width, height, pixels} per present, in order.
export function nativeFrames(steps) {
  const tool = path.join(nativeBuild, 'tools/elastrack-frames');
  if (!existsSync(tool))
    throw new Error(`web tests: no ${tool}; build the native program first`);
  const out = mkdtempSync(path.join(tmpdir(), 'elastrack-frames-'));
  try {
    execFileSync(tool, ['--out', out, ...steps], { stdio: ['ignore', 'ignore', 'pipe'] });
    return readdirSync(out).filter((f) => f.endsWith('.png')).sort()
      .map((f) => readPng(path.join(out, f)));
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// Where two images of one size differ: the count of pixels, and the first one as text.
export function difference(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    return { count: -1, first: `sizes ${a.width}x${a.height} and ${b.width}x${b.height}` };
  let count = 0, first = null;
  for (let i = 0; i < a.width * a.height; ++i) {
    const p = i * 4;
    if (a.pixels.compare(b.pixels, p, p + 3, p, p + 3) !== 0) {
      if (count++ === 0) {
        const rgb = (img) => [...img.pixels.subarray(p, p + 3)].join(',');
        first = `(${i % a.width}, ${Math.floor(i / a.width)}): ${rgb(a)} against ${rgb(b)}`;
      }
    }
  }
  return { count, first };
}
