// Offline and installable: after one visit the page starts with its server gone (its service
// worker keeps its files), a new build's worker replaces the old one and its files, the
// manifest makes the page installable with the band icon, and the gzipped copies are the files.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { gunzipSync } from 'node:zlib';

import {
  browserForTests, canvases, decodePng, difference, load, nativeBuild, nativeFrames, newPage,
  pageFolder, readPng, serve,
} from './support.mjs';

const web = browserForTests();

// A page of its own browser context, so that no other test's worker or cache is in it.
async function freshPage() {
  const context = await web.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 900, height: 640 });
  page.log = [];
  page.on('console', (message) => page.log.push(message.text()));
  return { page, close: () => context.close() };
}

// Waits until the page's service worker is active and has kept every file it names; resolves
// to the name of its cache and what is in it.
function workerReady(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    for (;;) {
      const names = await caches.keys();
      if (registration.active && names.length > 0) {
        const kept = await (await caches.open(names[0])).keys();
        return { names, kept: kept.map((r) => new URL(r.url).pathname).sort() };
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  });
}

async function assertDialogShown(page, what) {
  const shown = await canvases(page);
  assert.equal(shown.length, 1, `${what}: ${page.log.join('\n')}`);
  const { count, first } = difference(shown[0], nativeFrames(['hold:1'])[0]);
  assert.equal(count, 0, `${what}: ${count} pixels differ, first ${first}`);
}

test('after one visit the page starts with its server gone', async () => {
  const server = await serve({ '/': pageFolder });
  const { page, close } = await freshPage();
  try {
    await load(page, `${server.url}/index.html`);
    const { kept } = await workerReady(page);
    assert.deepEqual(kept, ['/icon-192.png', '/icon-512.png', '/index.data', '/index.html',
      '/index.js', '/index.wasm', '/manifest.webmanifest']);
    await server.close();
    // The page, a query on it, and the address the manifest starts at.
    for (const address of ['index.html', 'index.html?arg=x', '']) {
      const state = await load(page, `${server.url}/${address}`);
      assert.equal(state.exitStatus, null, `${address}: ${page.log.join('\n')}`);
      await assertDialogShown(page, `offline, /${address}`);
    }
  } finally {
    await close();
    await server.close();
  }
});

test('a new build\'s worker takes over and deletes the old build\'s files', async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'elastrack-page-'));
  const server = await serve({ '/': folder });
  const { page, close } = await freshPage();
  try {
    cpSync(pageFolder, folder, { recursive: true });
    await load(page, `${server.url}/index.html`);
    const first = await workerReady(page);
    assert.equal(first.names.length, 1);
    // A new build: other files, so another version in sw.js.
    const sw = path.join(folder, 'sw.js');
    const old = readFileSync(sw, 'utf8');
    const version = old.match(/const cacheName = '(elastrack-[0-9a-f]+)'/)[1];
    writeFileSync(sw, old.replace(version, 'elastrack-0123456789abcdef'));
    const html = path.join(folder, 'index.html');
    writeFileSync(html, readFileSync(html, 'utf8').replace('<title>Elastrack</title>',
      '<title>Elastrack, built again</title>'));
    await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === 'elastrack-0123456789abcdef';
    }, { timeout: 20000 });
    await load(page, `${server.url}/index.html`);
    assert.equal(await page.title(), 'Elastrack, built again');
    await assertDialogShown(page, 'the new build');
  } finally {
    await close();
    await server.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('the manifest makes the page installable, with the band icon', async () => {
  const server = await serve({ '/': pageFolder });
  // Not in a context of its own: Chromium installs nothing from those (they are incognito).
  const page = await newPage(web.browser);
  const close = () => page.close();
  try {
    await load(page, `${server.url}/index.html`);
    await workerReady(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = JSON.parse(readFileSync(path.join(pageFolder, 'manifest.webmanifest'), 'utf8'));
    const scratch = mkdtempSync(path.join(tmpdir(), 'elastrack-icon-'));
    try {
      for (const icon of manifest.icons) {
        const size = Number(icon.sizes.split('x')[0]);
        const drawn = path.join(scratch, `${size}.png`);
        execFileSync(path.join(nativeBuild, 'tools/band-icon'), [String(size), drawn]);
        const served = decodePng(Buffer.from(await page.evaluate(async (src) =>
          [...new Uint8Array(await (await fetch(src)).arrayBuffer())], icon.src)));
        assert.equal(difference(served, readPng(drawn)).count, 0, `${icon.src} is band-icon's`);
      }
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  } finally {
    await close();
    await server.close();
  }
});

test('each gzipped copy of the page\'s files is the file', () => {
  const copies = readdirSync(pageFolder).filter((f) => f.endsWith('.gz'));
  assert.deepEqual(copies.sort(), ['index.data.gz', 'index.html.gz', 'index.js.gz',
    'index.wasm.gz', 'manifest.webmanifest.gz', 'sw.js.gz']);
  for (const copy of copies) {
    assert.ok(gunzipSync(readFileSync(path.join(pageFolder, copy)))
      .equals(readFileSync(path.join(pageFolder, copy.slice(0, -3)))), copy);
  }
});
