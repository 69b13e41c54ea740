// After the program has ended the page offers to start it again: a new run in the same page, no
// reload, as often as one likes, each as the first was, and nothing of an ended run left behind:
// its state and its memory are collected, and the page holds as many nodes and listeners as
// after the run before (from the second run on: Chromium keeps the first run's Start again
// button, focused when it went, as where Tab starts from), and about as much JavaScript memory.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  browserForTests, canvases, difference, load, nativeFrames, newPage, pageFolder, send, settled,
} from './support.mjs';

const web = browserForTests({ '/': pageFolder });

const frame = { left: 120, top: 100 };
const done = [460, 369];

// What the page holds once garbage is collected: DOM nodes, event listeners, JavaScript heap.
async function holdings(page, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const counters = await cdp.send('Memory.getDOMCounters');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return { nodes: counters.nodes, listeners: counters.jsEventListeners, heap: usedSize };
}

test('Start again runs the program anew, twice, leaving nothing of the runs before', async () => {
  const page = await newPage(web.browser);
  const cdp = await page.createCDPSession();
  const navigations = [];
  page.on('framenavigated', (f) => navigations.push(f.url()));
  await load(page, `${web.server.url}/index.html`);
  const dialog = nativeFrames(['hold:1'])[0];
  const native = nativeFrames(['press:100,100', 'move:300,250', 'release:300,250']);
  let atEnd = null;
  for (let run = 1; run <= 3; ++run) {
    // The run shows the dialog as the first did, and a drag in it the native frames.
    assert.equal(difference((await canvases(page))[0], dialog).count, 0, `run ${run}: the dialog`);
    await send(page, () => page.mouse.move(frame.left + 100, frame.top + 100));
    await send(page, () => page.mouse.down());
    await send(page, () => page.mouse.move(frame.left + 300, frame.top + 250));
    assert.equal(difference((await canvases(page))[0], native[1]).count, 0, `run ${run}: the drag`);
    await send(page, () => page.mouse.up());
    const ended = await send(page,
      () => page.mouse.click(frame.left + done[0], frame.top + done[1]));
    assert.equal(ended.exitStatus, '0', `run ${run}`);
    assert.equal((await canvases(page)).length, 0);
    assert.match(await page.$eval('#messages', (m) => m.textContent), /The program has ended\./);
    // What the page holds with the program ended, the same after every run.
    await page.evaluate(() => {
      window.endedRun = [Module, Module.browserHost, Module.browserHost.memory]
        .map((held) => new WeakRef(held));
    });
    const held = await holdings(page, cdp);
    if (atEnd) {
      assert.equal(held.nodes, atEnd.nodes, `run ${run}: DOM nodes`);
      assert.equal(held.listeners, atEnd.listeners, `run ${run}: event listeners`);
      // Chromium's compiled code and resource timings grow a little with each run.
      assert.ok(held.heap < atEnd.heap + 256 * 1024,
        `run ${run}: ${held.heap} bytes of JavaScript heap after ${atEnd.heap}`);
    }
    if (run >= 2)
      atEnd = held;
    if (run === 3)
      break;
    // Start again, from the keyboard: the button has the focus.
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'start-again');
    await page.keyboard.press('Enter');
    await settled(page, 0);
    assert.equal(await page.$eval('#messages', (m) => m.textContent), '');
    // The ended run's settings, host state and memory go once nothing holds the run.
    await cdp.send('HeapProfiler.collectGarbage');
    assert.deepEqual(await page.evaluate(() => window.endedRun.map((r) => r.deref() === undefined)),
      [true, true, true], `run ${run} is still held`);
  }
  assert.equal(navigations.length, 1, `the page was loaded again: ${navigations}`);
});

test('after a template that cannot be read, Start again says so again', async () => {
  const page = await newPage(web.browser);
  const url = `${web.server.url}/index.html?resources=/missing.json`;
  let state = await load(page, url);
  assert.equal(state.exitStatus, '1');
  const said = state.output;
  assert.equal(said.length, 1);
  await page.click('#start-again');
  state = await settled(page, 0);
  assert.equal(state.exitStatus, '1');
  assert.deepEqual(state.output, said);
});
