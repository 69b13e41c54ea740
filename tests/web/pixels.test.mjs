// Even pixels: at any devicePixelRatio and on a phone, each of the dialog's canvas pixels is
// shown as one k x k block of device pixels (k a whole number), found in a screenshot of the
// page; the window frame covers none of them; pointer and touch positions are divided back,
// so drags show the native frames.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  browserForTests, canvases, decodePng, difference, hostState, load, nativeFrames, newPage,
  pageFolder, send,
} from './support.mjs';

const web = browserForTests({ '/': pageFolder });

const done = [460, 369];

// The dialog's canvas as the page lays it out, in device pixels: its corner, and k.
async function layoutOf(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('#desktop canvas');
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {
      ratio,
      left: box.left * ratio, top: box.top * ratio,
      right: box.right * ratio, bottom: box.bottom * ratio,
      // To a thousandth: the box comes in floating point through the screen's scaling.
      k: Math.round((box.width * ratio) / canvas.width * 1000) / 1000,
      viewport: [document.documentElement.clientWidth, document.documentElement.clientHeight],
      window: (() => {
        const b = canvas.parentElement.getBoundingClientRect();
        const bar = canvas.parentElement.querySelector('.browser-host-title-bar')
          .getBoundingClientRect();
        return { left: b.left, top: bar.top, right: b.right, bottom: b.bottom };
      })(),
      pageScale: window.visualViewport.scale,
    };
  });
}

// Checks that every canvas pixel is one even block of the screenshot, and returns the layout.
async function assertEvenPixels(page, what) {
  const layout = await layoutOf(page);
  const { k } = layout;
  assert.ok(Number.isInteger(k) && k >= 1, `${what}: ${k} device pixels a toolbox pixel`);
  for (const edge of ['left', 'top', 'right', 'bottom'])
    assert.ok(Math.abs(layout[edge] - Math.round(layout[edge])) < 0.01,
      `${what}: the canvas's ${edge} edge at device pixel ${layout[edge]}`);
  const [canvas] = await canvases(page);
  const shot = decodePng(await page.screenshot({ type: 'png' }));
  const left = Math.round(layout.left), top = Math.round(layout.top);
  let wrong = 0, first = '';
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      const want = canvas.pixels.readUInt32BE((y * canvas.width + x) * 4) >>> 8;
      for (let dy = 0; dy < k; ++dy) {
        for (let dx = 0; dx < k; ++dx) {
          const sx = left + x * k + dx, sy = top + y * k + dy;
          const got = shot.pixels.readUInt32BE((sy * shot.width + sx) * 4) >>> 8;
          if (got !== want && wrong++ === 0)
            first = `canvas pixel (${x}, ${y}) is ${want.toString(16)} but device pixel ` +
              `(${sx}, ${sy}) shows ${got.toString(16)}`;
        }
      }
    }
  }
  assert.equal(wrong, 0, `${what}: ${wrong} device pixels differ; first, ${first}`);
  return layout;
}

// A point of the dialog window in the page's CSS pixels: the middle of its toolbox pixel.
function cssPoint(layout, [x, y]) {
  return [(layout.left + (x + 0.5) * layout.k) / layout.ratio,
    (layout.top + (y + 0.5) * layout.k) / layout.ratio];
}

// Touches come at whole CSS pixels: the whole CSS pixel nearest a point of the dialog window,
// and the point it falls on.
function touchPoint(layout, point) {
  const css = cssPoint(layout, point).map(Math.round);
  return {
    css,
    point: [Math.floor((css[0] * layout.ratio - Math.round(layout.left)) / layout.k),
      Math.floor((css[1] * layout.ratio - Math.round(layout.top)) / layout.k)],
  };
}

const displays = [
  { name: 'zoom 150% (devicePixelRatio 1.5)', size: { width: 1200, height: 800, deviceScaleFactor: 1.5 }, k: 2 },
  { name: 'devicePixelRatio 2', size: { width: 900, height: 640, deviceScaleFactor: 2 }, k: 2 },
  { name: 'devicePixelRatio 1.25', size: { width: 900, height: 640, deviceScaleFactor: 1.25 }, k: 1 },
];

for (const d of displays) {
  test(`at ${d.name} every canvas pixel is ${d.k} x ${d.k} device pixels, and a drag shows the native frames`,
    async () => {
      const page = await newPage(web.browser, d.size);
      await load(page, `${web.server.url}/index.html`);
      const layout = await assertEvenPixels(page, 'the dialog');
      assert.equal(layout.k, d.k);
      const native = nativeFrames(['press:100,100', 'move:300,250', 'release:300,250']);
      await send(page, () => page.mouse.move(...cssPoint(layout, [100, 100])));
      await send(page, () => page.mouse.down());
      await send(page, () => page.mouse.move(...cssPoint(layout, [300, 250])));
      const [shown] = await canvases(page);
      const { count, first } = difference(shown, native[1]);
      assert.equal(count, 0, `during the drag: ${count} pixels differ, first ${first}`);
      await assertEvenPixels(page, 'during the drag');
      await send(page, () => page.mouse.up());
    });
}

test('on a phone (390 x 844, devicePixelRatio 3) the whole dialog is on screen at page scale 1, in even pixels, and works by touch',
  async () => {
    const page = await newPage(web.browser,
      { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await load(page, `${web.server.url}/index.html`);
    const layout = await assertEvenPixels(page, 'the dialog');
    assert.equal(layout.pageScale, 1);
    assert.deepEqual(layout.viewport, [390, 844]);
    assert.equal(layout.k, 2);
    const w = layout.window;
    assert.ok(w.left >= 0 && w.top >= 0 && w.right <= 390 && w.bottom <= 844,
      `the window is at ${JSON.stringify(w)}`);

    // A touch drag, then a tap on Done.
    const from = touchPoint(layout, [100, 100]), to = touchPoint(layout, [300, 250]);
    const native = nativeFrames([`press:${from.point}`, `move:${to.point}`, `release:${to.point}`]);
    await send(page, () => page.touchscreen.touchStart(...from.css));
    await send(page, () => page.touchscreen.touchMove(...to.css));
    const { count, first } = difference((await canvases(page))[0], native[1]);
    assert.equal(count, 0, `during the touch drag: ${count} pixels differ, first ${first}`);
    await send(page, () => page.touchscreen.touchEnd());
    assert.equal(difference((await canvases(page))[0], native[2]).count, 0, 'after the drag');
    const state = await send(page, () => page.touchscreen.tap(...touchPoint(layout, done).css));
    assert.equal(state.exitStatus, '0');
  });

test('the scale follows the viewport and devicePixelRatio as they change', async () => {
  const page = await newPage(web.browser, { width: 390, height: 844, deviceScaleFactor: 3 });
  await load(page, `${web.server.url}/index.html`);
  assert.equal((await layoutOf(page)).k, 2);
  // Room for the dialog at 3 device pixels a toolbox pixel.
  await page.setViewport({ width: 1000, height: 844, deviceScaleFactor: 3 });
  await page.waitForFunction(() => Module.browserHost.scale === 3);
  await assertEvenPixels(page, 'wider');
  // A zoom to 150% of a 1-pixel display.
  await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1.5 });
  await page.waitForFunction(() => Module.browserHost.scale === 2);
  const layout = await assertEvenPixels(page, 'zoomed');
  // And the program still takes the pointer where the pixels are.
  await send(page, () => page.mouse.move(...cssPoint(layout, done)));
  const state = await send(page, () => page.mouse.click(...cssPoint(layout, done)));
  assert.equal(state.exitStatus, '0');
  assert.equal((await hostState(page)).output.length, 0);
});
