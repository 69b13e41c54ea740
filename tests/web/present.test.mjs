// What a present puts on the canvas: the drag benchmark's page (bench/ElastrackBench.cpp on the
// browser host) counts the browser host's calls that put pixels on the canvas, and the pixels
// they put. The exact runs of a big step at 1920x1080 are about 2,000; each call costs about as
// much as a few thousand pixels, so a present joins them into far fewer boxes. Whether the
// pixels come out right is the drag tests' business (dialog.test.mjs).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserForTests, newPage, testPageFolder } from './support.mjs';

const web = browserForTests({ '/': testPageFolder });

// The benchmark's drag of `steps` steps: what it put per step.
async function putsPerStep(pathCase, steps) {
  const page = await newPage(web.browser, { width: 1000, height: 700 });
  const query = ['--host', 'browser', '--size', '1920x1080', '--case', pathCase, '--steps',
    String(steps), '--runs', '1'].map((a) => `arg=${encodeURIComponent(a)}`).join('&');
  await page.goto(`${web.server.url}/bench.html?${query}`);
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined,
    { timeout: 120000 });
  const counts = await page.evaluate(() => ({
    status: document.body.dataset.exitStatus,
    output: Module.output,
    puts: Module.browserHost.puts,
    pixels: Module.browserHost.putPixels,
  }));
  await page.close();
  assert.equal(counts.status, '0', counts.output.join('\n'));
  // The window's first present puts all of it once.
  const whole = 1920 * 1080;
  assert.ok(counts.pixels >= whole, `${counts.pixels} pixels put in all`);
  return { calls: (counts.puts - 1) / steps, pixels: (counts.pixels - whole) / steps };
}

const cases = [
  // The band swinging across the whole window: long edges and wedges on every row.
  { name: 'big', steps: 300, calls: 300, pixels: 600000 },
  // A small band moving about: a few boxes a step.
  { name: 'small', steps: 300, calls: 8, pixels: 40000 },
];

for (const c of cases) {
  test(`a ${c.name} step at 1920x1080 is put in at most ${c.calls} calls`, async () => {
    const { calls, pixels } = await putsPerStep(c.name, c.steps);
    assert.ok(calls <= c.calls, `${calls.toFixed(1)} calls a step`);
    assert.ok(pixels <= c.pixels, `${pixels.toFixed(0)} pixels a step`);
  });
}
