// The program's page (build-web/page): the dialog, drags in it against the native headless
// host's frames for the same presses and pointer positions, the ways it ends, and a template
// that cannot be read.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  browserForTests, canvases, difference, fixtures, hostState, load, nativeBuild, nativeFrames,
  newPage, pageFolder, send, serve,
} from './support.mjs';

const web = browserForTests({ '/': pageFolder, '/fixtures/': fixtures });

// The dialog's frame and its Done button, as resources/dialogs.json has them.
const frame = { left: 120, top: 100, width: 520, height: 400 };
const done = [460, 369];

async function openDialog() {
  const page = await newPage(web.browser, { width: 900, height: 640 });
  const state = await load(page, `${web.server.url}/index.html`);
  assert.equal(state.exitStatus, null, `${state.output.join('\n')}\n${page.log.join('\n')}`);
  return page;
}

async function dialogCanvas(page) {
  const shown = await canvases(page);
  assert.equal(shown.length, 1);
  return shown[0];
}

function assertSame(shown, expected, what) {
  const { count, first } = difference(shown, expected);
  assert.equal(count, 0, `${what}: ${count} pixels differ from the native frame, first ${first}`);
}

// Moves the pointer to a point in the dialog window's coordinates, and waits for the program.
function moveTo(page, [x, y]) {
  return send(page, () => page.mouse.move(frame.left + x, frame.top + y));
}

test('the dialog appears at its frame with its text, as the native host shows it', async () => {
  const page = await openDialog();
  const canvas = await dialogCanvas(page);
  assert.deepEqual([canvas.left, canvas.top, canvas.width, canvas.height],
    [frame.left, frame.top, frame.width, frame.height]);
  assert.equal(canvas.title, 'Elastrack');
  assertSame(canvas, nativeFrames(['hold:1'])[0], 'the dialog');
  // Nothing to say: the font was found, and nothing is left loading.
  assert.deepEqual((await hostState(page)).output, []);
  assert.equal(await page.$eval('#messages', (m) => m.textContent), '');
});

// Each drag presses at `press` and moves through `path`; after every move the canvas must be
// the native frame of the same step, and after the release the dialog as it was.
const drags = [
  { name: 'inside the box', press: [100, 100], path: [[300, 250]] },
  { name: 'up and to the left of the press', press: [400, 300], path: [[60, 80]] },
  { name: 'past the window\'s right and bottom edges', press: [100, 100], path: [[700, 520]] },
  { name: 'above the window', press: [200, 200], path: [[300, -60]] },
  {
    name: 'through all of these in turn', press: [250, 150],
    path: [[300, 250], [60, 80], [700, 520], [300, -60], [-100, 200]],
  },
];

for (const drag of drags) {
  test(`a drag ${drag.name} shows the native frames, and the release restores every pixel`,
    async () => {
      const steps = [`press:${drag.press}`, ...drag.path.map((p) => `move:${p}`),
        `release:${drag.path.at(-1)}`];
      // The dialog, one frame per move, and the dialog again after the release.
      const native = nativeFrames(steps);
      assert.equal(native.length, drag.path.length + 2);

      const page = await openDialog();
      await moveTo(page, drag.press);
      await send(page, () => page.mouse.down());
      for (const [i, point] of drag.path.entries()) {
        await moveTo(page, point);
        assertSame(await dialogCanvas(page), native[i + 1], `after the move to ${point}`);
      }
      await send(page, () => page.mouse.up());
      const released = await dialogCanvas(page);
      assertSame(released, native.at(-1), 'after the release');
      assertSame(released, native[0], 'after the release, against the dialog before the drag');
    });
}

test('holding still in a drag leaves the program waiting, never woken', async () => {
  const page = await openDialog();
  await moveTo(page, [100, 100]);
  await send(page, () => page.mouse.down());
  const held = await moveTo(page, [300, 250]);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const later = await hostState(page);
  assert.equal(later.waiting, true);
  assert.equal(later.waits, held.waits, 'the program woke with no input');
});

test('a press on Done that slides off it before the release leaves the dialog open', async () => {
  const page = await openDialog();
  await moveTo(page, done);
  await send(page, () => page.mouse.down());
  await moveTo(page, [200, 200]);
  const state = await send(page, () => page.mouse.up());
  assert.equal(state.exitStatus, null);
  assertSame(await dialogCanvas(page), nativeFrames(['hold:1'])[0], 'after the release');
});

const endings = [
  { name: 'a click on Done', act: (page) => page.mouse.click(frame.left + done[0], frame.top + done[1]) },
  { name: 'Return', act: (page) => page.keyboard.press('Enter') },
  { name: 'Enter on the keypad', act: (page) => page.keyboard.press('NumpadEnter') },
  { name: 'Escape', act: (page) => page.keyboard.press('Escape') },
  { name: 'the window\'s close control', act: (page) => page.click('.browser-host-close') },
];

for (const ending of endings) {
  test(`${ending.name} ends the program as item 1 does`, async () => {
    const page = await openDialog();
    const state = await send(page, () => ending.act(page));
    assert.equal(state.exitStatus, '0', page.log.join('\n'));
    assert.deepEqual(state.output, []);
    assert.equal((await canvases(page)).length, 0);
    const said = await page.$eval('#messages', (m) => m.textContent);
    assert.match(said, /The program has ended\./);
  });
}

// What the native program says about a template file, with the file's name as the page has it.
function nativeMessage(file, named) {
  const run = spawnSync(path.join(nativeBuild, 'app/elastrack'), [], {
    env: { ...process.env, TOOLBOX_HOST: 'headless', TOOLBOX_RESOURCES: file },
    encoding: 'utf8',
  });
  assert.equal(run.status, 1, run.stderr);
  return run.stderr.trim().replace(file, named);
}

for (const name of ['broken.json', 'missing.json']) {
  test(`a template that cannot be read (${name}) shows the program's message instead of a dialog`,
    async () => {
      const page = await newPage(web.browser);
      const state = await load(page, `${web.server.url}/index.html?resources=/fixtures/${name}`);
      const expected = nativeMessage(path.join(fixtures, name), `/fixtures/${name}`);
      assert.match(expected, /^elastrack: \/fixtures\//);
      assert.equal(state.exitStatus, '1');
      assert.deepEqual(state.output, [expected]);
      assert.equal((await canvases(page)).length, 0);
      const said = await page.$eval('#messages', (m) => m.innerText);
      assert.ok(said.startsWith(`${expected}\n`), said);
    });
}

// Pages that cannot start: each says so in one line under the program's name.
const unstartable = [
  {
    name: 'opened as a file rather than served',
    url: async () => pathToFileURL(path.join(pageFolder, 'index.html')).href,
    says: /^elastrack: the page cannot load its files from a file: address; serve its folder over HTTP/,
  },
  {
    name: 'served without its data file',
    url: async (servers) => {
      const partial = await serve({ '/': pageFolder, '/index.data': null });
      servers.push(partial);
      return `${partial.url}/index.html`;
    },
    says: /^elastrack: the page stopped: .*index\.data/,
  },
];

for (const c of unstartable) {
  test(`a page ${c.name} says why it cannot start`, async () => {
    const servers = [];
    try {
      const page = await newPage(web.browser);
      await page.goto(await c.url(servers));
      await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined);
      const said = (await page.$eval('#messages', (m) => m.innerText)).trim();
      assert.equal(said.split('\n').length, 1, said);
      assert.match(said, c.says);
      assert.equal((await canvases(page)).length, 0);
    } finally {
      await Promise.all(servers.map((s) => s.close()));
    }
  });
}
