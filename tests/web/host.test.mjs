// The browser host alone (pages/HostProbe.cpp): what a present puts on the canvas, and what the
// host makes of the page's input.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  browserForTests, canvases, hostState, load, newPage, send, testPageFolder,
} from './support.mjs';

const web = browserForTests({ '/': testPageFolder });

// The probe's window and what it presents, as HostProbe.cpp has them.
const frame = { left: 40, top: 60, width: 64, height: 48 };
const presentedAlone = { left: 8, top: 4, right: 24, bottom: 12 };
const paintedOver = [0xc0, 0x80, 0x40];
const pattern = (x, y) => [x * 4, y * 5, 255 - x - y];

async function openProbe() {
  const page = await newPage(web.browser);
  const state = await load(page, `${web.server.url}/probe.html`);
  assert.deepEqual(state.output, ['shown'], page.log.join('\n'));
  return page;
}

test('the canvas shows each channel where it belongs, and a present changes only its boxes',
  async () => {
    const page = await openProbe();
    const [canvas] = await canvases(page);
    assert.deepEqual([canvas.left, canvas.top, canvas.width, canvas.height],
      [frame.left, frame.top, frame.width, frame.height]);
    assert.equal(canvas.title, 'Host probe');
    // Blue in the corner and an orange painted over a box: with red and blue swapped, the
    // corner would be red and the box sky blue.
    assert.deepEqual([...canvas.pixels.subarray(0, 4)], [0, 0, 255, 255]);
    let wrong = 0, firstWrong = '';
    for (let y = 0; y < frame.height; ++y) {
      for (let x = 0; x < frame.width; ++x) {
        const inBox = x >= presentedAlone.left && x < presentedAlone.right &&
          y >= presentedAlone.top && y < presentedAlone.bottom;
        const expected = inBox ? paintedOver : pattern(x, y);
        const shown = [...canvas.pixels.subarray((y * frame.width + x) * 4, (y * frame.width + x) * 4 + 3)];
        if (shown.join() !== expected.join() && wrong++ === 0)
          firstWrong = `(${x}, ${y}) shows ${shown} instead of ${expected}`;
      }
    }
    assert.equal(wrong, 0, firstWrong);
  });

test('keys reach the program as Return, Enter, Escape and others', async () => {
  const page = await openProbe();
  for (const key of ['Enter', 'NumpadEnter', 'Escape', 'KeyA', 'ShiftLeft'])
    await send(page, () => page.keyboard.press(key));
  const { output } = await hostState(page);
  assert.deepEqual(output.slice(1),
    ['key return', 'key enter', 'key escape', 'key other', 'key other']);
});

test('a drag is followed beyond the page and ends where the button is released', async () => {
  const page = await openProbe();
  await send(page, () => page.mouse.move(frame.left + 10, frame.top + 10));
  await send(page, () => page.mouse.down());
  // Above the page's top edge, then left of it and below its bottom (the page is 900x640).
  await send(page, () => page.mouse.move(500, -20));
  await send(page, () => page.mouse.move(-30, 900));
  await send(page, () => page.mouse.up());
  // A press outside every window is nobody's.
  await send(page, () => page.mouse.click(300, 300));
  const { output } = await hostState(page);
  assert.deepEqual(output.slice(1).map((line) => line.replace(/, seen held.*/, '')),
    [`press ${frame.left + 10} ${frame.top + 10}`, 'released -30 900']);
});

test('a click whose press and release come in together is still seen held by one poll',
  async () => {
    const page = await openProbe();
    // Both events in one task, so that the program takes them in one go.
    await send(page, () => page.evaluate(({ x, y }) => {
      const at = { clientX: x, clientY: y, isPrimary: true, pointerId: 1, bubbles: true };
      document.querySelector('canvas').dispatchEvent(
        new PointerEvent('pointerdown', { ...at, button: 0, buttons: 1 }));
      window.dispatchEvent(new PointerEvent('pointerup', { ...at, button: 0, buttons: 0 }));
    }, { x: frame.left + 5, y: frame.top + 6 }));
    const { output } = await hostState(page);
    assert.deepEqual(output.slice(1), [`press ${frame.left + 5} ${frame.top + 6}`,
      `released ${frame.left + 5} ${frame.top + 6}, seen held by 1 polls`]);
  });

test('the close control asks the window to close', async () => {
  const page = await openProbe();
  const state = await send(page, () => page.click('.browser-host-close'));
  assert.deepEqual(state.output.slice(1), ['close']);
  assert.equal(state.exitStatus, '0');
  assert.equal((await canvases(page)).length, 0);
});
