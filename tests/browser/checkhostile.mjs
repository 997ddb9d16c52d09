// Loads a report page whose pedin.dat carries markup, quotes and bytes
// that are not UTF-8 in its records' trailers, in Debian's headless
// chromium, and checks that the page shows each trailer as text and runs
// nothing of it:
//
//   node checkhostile.mjs PAGE.html
//
// The trailers (tests/checkhostile.sh writes them) set window.pwned or
// call alert() if any of them runs, by a script element, an event
// attribute or a javascript: link. The page is loaded, every element
// hovered, clicked where it is a link and the page given time; then no
// dialog has opened, window.pwned is unset, no element has an attribute
// of an event handler or a javascript: link, no script element holds a
// trailer's text, and each trailer stands whole in a cell of the page's
// text, the bytes that are not UTF-8 each shown as U+FFFD.
import { pathToFileURL } from 'node:url';
import { withbrowser } from './chromium.mjs';

// What each trailer reads as on the page, in the order of tests/checkhostile.sh.
export const trailers = [
  '<script>window.pwned=1;alert(1)</script>',
  '</svg><script>window.pwned=2</script><svg onload="window.pwned=3">',
  '"onmouseover="window.pwned=4" x=\'y\' <img src=x onerror=window.pwned=5>',
  '</td></tr></table><a href="javascript:window.pwned=6">link</a><table>',
  'bad \uFFFD\uFFFD\uFFFD( bytes ]]> <!-- --> &amp; &#60;script&#62;',
  '</textarea></style></title><iframe srcdoc="<script>parent.pwned=7</script>"></iframe>',
];

let failures = 0;
function fail(what) {
  console.error('checkhostile: ' + what);
  failures++;
}

const file = process.argv[2];
if (!file) {
  console.error('usage: node checkhostile.mjs PAGE.html');
  process.exit(2);
}

await withbrowser(async (browser) => {
  const page = await browser.newPage();
  const dialogs = [];
  page.on('dialog', async (d) => { dialogs.push(d.message()); await d.dismiss(); });
  const url = pathToFileURL(file).href;
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url() !== url) fail('a request for ' + r.url());
    if (r.url() === url) r.continue(); else r.abort();
  });
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  // Every element hovered and every link followed, as a reader might.
  const count = await page.evaluate(() => document.querySelectorAll('body *').length);
  for (let i = 0; i < count; i++) {
    await page.evaluate((k) => {
      const e = document.querySelectorAll('body *')[k];
      if (!e) return;
      for (const type of ['mouseover', 'mouseenter', 'focus', 'click'])
        e.dispatchEvent(new MouseEvent(type, { bubbles: true }));
    }, i);
  }
  await new Promise((r) => setTimeout(r, 500));
  const seen = await page.evaluate((texts) => {
    const handlers = [];
    for (const e of document.querySelectorAll('*'))
      for (const a of e.attributes)
        if (/^on/i.test(a.name) || /^\s*javascript:/i.test(a.value)) handlers.push(e.tagName + ' ' + a.name);
    const scripts = [...document.querySelectorAll('script')].map((s) => s.textContent);
    const cells = [...document.querySelectorAll('td, li, p, pre, code')].map((e) => e.textContent);
    return {
      pwned: window.pwned,
      handlers,
      scripts: scripts.filter((s) => /pwned/.test(s)).length,
      frames: document.querySelectorAll('iframe, img, a[href^="javascript"]').length,
      shown: texts.map((t) => cells.some((c) => c.includes(t))),
    };
  }, trailers);
  if (dialogs.length) fail('a dialog opened: ' + dialogs.join(', '));
  if (seen.pwned !== undefined) fail('a trailer ran: window.pwned is ' + seen.pwned);
  if (seen.handlers.length) fail('elements with event handlers or javascript: links: ' + seen.handlers.join(', '));
  if (seen.scripts) fail(seen.scripts + ' script elements hold a trailer');
  if (seen.frames) fail(seen.frames + ' frames, images or javascript: links made of a trailer');
  seen.shown.forEach((ok, i) => { if (!ok) fail('trailer ' + (i + 1) + ' not shown as text: ' + trailers[i]); });
  await page.close();
});
if (failures) process.exit(1);
console.log('checkhostile: the page shows every trailer as text and runs none');
