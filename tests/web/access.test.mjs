// The dialog for the keyboard and assistive technology: its enabled buttons are real buttons
// over the drawn ones, in Tab order, activated by Return or Space as a click activates the drawn
// one; its static text is text; its drawing area has a role and a name. (Return and Escape
// without a click anywhere first: dialog.test.mjs.)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { browserForTests, fixtures, load, newPage, pageFolder, repo, send } from './support.mjs';

const web = browserForTests({ '/': pageFolder, '/fixtures/': fixtures });

const dialog = JSON.parse(readFileSync(path.join(repo, 'resources/dialogs.json'), 'utf8'))
  .dialogs.find((d) => d.id === 1234);
const item = (kind) => dialog.items.find((i) => i.kind === kind);

function flatten(node, into = []) {
  into.push(node);
  for (const child of node.children ?? [])
    flatten(child, into);
  return into;
}

async function openDialog(size, query = '') {
  const page = await newPage(web.browser, size);
  const state = await load(page, `${web.server.url}/index.html${query}`);
  assert.equal(state.exitStatus, null, page.log.join('\n'));
  return page;
}

test('the accessibility tree holds the dialog, Done, the instructions and the drawing area',
  async () => {
    const page = await openDialog();
    const nodes = flatten(await page.accessibility.snapshot({ interestingOnly: false }));
    const find = (role, name) => nodes.filter((n) => n.role === role && (name === undefined ||
      (name instanceof RegExp ? name.test(n.name) : n.name === name)));
    assert.equal(find('dialog', dialog.title).length, 1, 'the window as a dialog named by its title');
    assert.equal(find('button', item('button').text).length, 1, 'Done');
    assert.equal(find('button', 'Close').length, 1, 'the close control');
    assert.equal(find('StaticText', item('staticText').text).length, 1, 'the instructions');
    assert.equal(find('application', /^Drawing area: .*drag/).length, 1, 'the drawing area');
    // The canvas itself says nothing: its items do.
    assert.equal(find('canvas').length, 0);
  });

test('the Done button lies over the drawn one, at any scale', async () => {
  for (const size of [{ width: 900, height: 640 }, { width: 390, height: 844, deviceScaleFactor: 3 }]) {
    const page = await openDialog(size);
    const [canvas, button] = await page.evaluate(() => [
      document.querySelector('#desktop canvas'), document.querySelector('button.browser-host-item'),
    ].map((e) => e.getBoundingClientRect().toJSON()));
    const css = canvas.width / (dialog.bounds.right - dialog.bounds.left);
    const r = item('button').rect;
    for (const [got, want] of [[button.left, canvas.left + r.left * css],
      [button.top, canvas.top + r.top * css], [button.right, canvas.left + r.right * css],
      [button.bottom, canvas.top + r.bottom * css]])
      assert.ok(Math.abs(got - want) < 0.01, `${JSON.stringify(button)} at ${JSON.stringify(size)}`);
    await page.close();
  }
});

// Presses Tab until Done has the focus; how many it took.
async function tabToDone(page) {
  for (let tabs = 1; tabs <= 5; ++tabs) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement?.textContent === 'Done'))
      return tabs;
  }
  assert.fail('Tab never reached Done');
}

for (const key of ['Space', 'Enter']) {
  test(`Tab reaches Done, shown focused, and ${key} activates it`, async () => {
    const page = await openDialog();
    await tabToDone(page);
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(outline, 'solid', 'the focus is shown');
    const state = await send(page, () => page.keyboard.press(key));
    assert.equal(state.exitStatus, '0', page.log.join('\n'));
    assert.deepEqual(state.output, []);
  });
}

test('with the focus on Done, Escape still reaches the program', async () => {
  const page = await openDialog();
  await tabToDone(page);
  const state = await send(page, () => page.keyboard.press('Escape'));
  assert.equal(state.exitStatus, '0');
});

test('a button with the focus is the one Return and Space activate; a disabled one is no button',
  async () => {
    const page = await openDialog(undefined, '?resources=/fixtures/three-buttons.json');
    const buttons = flatten(await page.accessibility.snapshot())
      .filter((n) => n.role === 'button').map((n) => n.name);
    assert.deepEqual(buttons, ['Close', 'Done', 'Again']);
    // Tab order: the close control, then the items in their order.
    const order = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.textContent));
    }
    assert.deepEqual(order, ['\u00d7', 'Done', 'Again']);
    // Again (item 2) does not end the program, from Return or from Space.
    for (const key of ['Enter', 'Space']) {
      const state = await send(page, () => page.keyboard.press(key));
      assert.equal(state.exitStatus, null, `${key} on Again ended the program`);
    }
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    const state = await send(page, () => page.keyboard.press('Space'));
    assert.equal(state.exitStatus, '0');
  });
