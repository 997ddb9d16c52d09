// Loads report pages in Debian's headless chromium and checks them through
// the page itself:
//
//   node checkreport.mjs PAGE.html PEDIN.dat [PAGE.html PEDIN.dat ...]
//       each pedigree of PEDIN.dat (a run of records with the same column
//       1) has one drawing; each record has one solid symbol, with its
//       numbers and the line where it begins; each person a finding names
//       (in its data-names, and as "pedigree P, person X: ..." in its text)
//       is marked with the finding's line and outlined; no two symbols'
//       boxes overlap; under each record's symbol stand its number and its
//       genotypes by marker ("1: 3/5  2: 1/1", "3: -" untyped); the
//       furthest right of a drawing's symbols can be scrolled to and seen;
//       each drawing's anchor is its pedigree number ("ped12", "ped12-2"
//       for the second pedigree numbered 12), the index near the top links
//       to every drawing in file order and the table of pedigrees to each
//       one's own; opened at a drawing's anchor, and after a click on its
//       link in the index, the page shows that drawing at the top; the
//       page asks for nothing but itself and its console logs no error; a
//       screenshot is not blank.
//   node checkreport.mjs --stopped PAGE.html PEDIN.dat
//       the same for the page of a reading that a fault of the data
//       stopped (PEDIN.dat: the records read before it), which shows the
//       failure first and says nothing of what a run writes.
//   node checkreport.mjs --screenshot OUT.png PAGE.html [HEIGHT]
//       a screenshot of the top of the page, 1000 pixels wide and HEIGHT
//       (default 1400) high.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { withbrowser } from './chromium.mjs';

let failures = 0;
function fail(what) {
  console.error('checkreport: ' + what);
  failures++;
}

// The records of pedin.dat as a run reads them: 10 + 2m integers each, m
// worked out from the first line; per record its first line and columns.
function records(pedin) {
  const lines = readFileSync(pedin, 'latin1').split('\n');
  const first = lines.find((l) => l.trim() !== '').trim().split(/\s+/);
  let n = 0;
  while (n < first.length && /^[+-]?\d+$/.test(first[n])) n++;
  const ncol = n;
  const recs = [];
  let cur = null;
  lines.forEach((l, i) => {
    let words = l.trim() === '' ? [] : l.trim().split(/\s+/);
    for (const w of words) {
      if (cur === null) {
        if (!/^[+-]?\d+$/.test(w)) break;  // text after a record
        cur = { line: i + 1, col: [] };
      }
      if (!/^[+-]?\d+$/.test(w)) break;
      cur.col.push(Number(w));
      if (cur.col.length === ncol) {
        recs.push(cur);
        cur = null;
        break;  // the rest of the line is not read
      }
    }
  });
  return recs;
}

// The pedigrees of the records, in file order: each one's number and the
// anchor of its drawing.
function pedigreesof(recs) {
  const peds = [];
  const seen = new Map();
  recs.forEach((r, i) => {
    if (i > 0 && r.col[0] === recs[i - 1].col[0]) return;
    const n = (seen.get(r.col[0]) || 0) + 1;
    seen.set(r.col[0], n);
    peds.push({ number: r.col[0], anchor: 'ped' + r.col[0] + (n > 1 ? '-' + n : '') });
  });
  return peds;
}

// What stands under a record's symbol: its number, then its markers two
// a line.
function labelof(r) {
  const lines = [String(r.col[1])];
  for (let m = 1; 10 + 2 * m <= r.col.length; m++) {
    const a = r.col[8 + 2 * m], b = r.col[9 + 2 * m];
    const g = m + ': ' + (a === 0 && b === 0 ? '-' : a + '/' + b);
    if (m % 2 === 1) lines.push(g); else lines[lines.length - 1] += '  ' + g;
  }
  return lines.join('\n');
}

// Where the drawing of `id` stands once the page shows it: its top in the
// view, and whether the page is scrolled as far down as it goes.
async function shown(page, id) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return page.evaluate((id) => {
    const s = document.getElementById(id);
    if (!s) return null;
    const e = document.scrollingElement;
    return { top: s.getBoundingClientRect().top, bottom: e.scrollTop + innerHeight >= e.scrollHeight - 1 };
  }, id);
}

function attop(where) {
  return where !== null && (Math.abs(where.top) <= 1 || (where.bottom && where.top >= 0 && where.top < 800));
}

async function loadpage(browser, file) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  const url = pathToFileURL(file).href;
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url() !== url) problems.push('a request for ' + r.url());
    if (r.url() === url) r.continue(); else r.abort();
  });
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  return { page, problems };
}

// The page opened at a drawing's anchor, as from the address bar, and
// then at its top with a click on the drawing's link in the index.
async function checkanchor(browser, file, anchor) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(pathToFileURL(file).href + '#' + anchor, { waitUntil: 'load', timeout: 120000 });
  const opened = await shown(page, anchor);
  if (!attop(opened)) fail(`${file}#${anchor}: the drawing is not at the top: ${JSON.stringify(opened)}`);
  await page.evaluate(() => scrollTo(0, 0));
  await page.click(`nav.ix a[href="#${anchor}"]`);
  const clicked = await shown(page, anchor);
  if (!attop(clicked)) fail(`${file}: a click on ${anchor} in the index does not show it: ${JSON.stringify(clicked)}`);
  await page.close();
}

async function check(browser, file, pedin, stopped) {
  const recs = records(pedin);
  const peds = pedigreesof(recs);
  const pedigrees = peds.length;
  const { page, problems } = await loadpage(browser, file);
  const seen = await page.evaluate(() => {
    const sections = [...document.querySelectorAll('section[id^="p"]')];
    const centre = (b) => (b.left + b.right) / 2;
    return {
      anchors: sections.map((s) => s.id),
      index: [...document.querySelectorAll('nav.ix a')].map((a) => a.getAttribute('href')),
      // The table's links: each one's target and the pedigree number it shows.
      table: [...document.querySelectorAll('table a[href^="#"]')].map((a) => ({
        href: a.getAttribute('href'), text: a.textContent,
        heading: document.getElementById(a.getAttribute('href').slice(1))?.querySelector('h3')?.textContent,
      })),
      // Each record's symbol and the text whose box stands centred just below it.
      labels: sections.flatMap((s) => {
        const texts = [...s.querySelectorAll('.g p')].map((p) => [p, p.getBoundingClientRect()]);
        return [...s.querySelectorAll('[data-line]')].map((e) => {
          const b = e.getBoundingClientRect();
          const under = texts.filter(([, t]) => Math.abs(centre(t) - centre(b)) <= 1 && t.top >= b.bottom - 1 && t.top <= b.bottom + 6);
          return { line: e.dataset.line, texts: under.map(([p]) => p.textContent) };
        });
      }),
      failure: document.querySelector('.fail')?.textContent ?? null,
      failurefirst: document.querySelector('.fail')?.compareDocumentPosition(document.querySelector('h2')) === Node.DOCUMENT_POSITION_FOLLOWING,
      text: document.body.innerText,

      drawings: sections.map((s) => s.querySelectorAll('svg').length),
      solids: [...document.querySelectorAll('[data-line]')].map((e) => ({
        line: e.dataset.line, pedigree: e.dataset.pedigree, person: e.dataset.person,
        repeat: e.hasAttribute('data-repeat'),
      })),
      // Per drawing: the findings listed under it and the symbols marked.
      findings: sections.map((s) => ({
        listed: [...s.querySelectorAll('ol.fd li')].map((li) => li.textContent),
        names: [...s.querySelectorAll('ol.fd li')].map((li) => ({
          line: /^line (\d+)/.exec(li.textContent)[1],
          persons: (li.dataset.names || '').split(' ').filter((p) => p !== ''),
        })),
        drawn: [...s.querySelectorAll('[data-person]')].map((e) => e.dataset.person),
        marked: [...s.querySelectorAll('[data-finding]')].map((e) => ({
          person: e.dataset.person, lines: e.dataset.finding.split(' '),
          outlined: getComputedStyle(e).stroke,
        })),
      })),
      overlaps: [...document.querySelectorAll('svg')].flatMap((svg) => {
        const boxes = [...svg.querySelectorAll('[data-person]')].map((e) => [e, e.getBoundingClientRect()]);
        const out = [];
        for (let i = 0; i < boxes.length; i++)
          for (let j = i + 1; j < boxes.length; j++) {
            const a = boxes[i][1], b = boxes[j][1];
            if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5)
              out.push(boxes[i][0].dataset.pedigree + ': ' + boxes[i][0].dataset.person + ' and ' + boxes[j][0].dataset.person);
          }
        return out;
      }),
    };
  });
  if (seen.drawings.length !== pedigrees) fail(`${file}: ${seen.drawings.length} drawings for ${pedigrees} pedigrees`);
  seen.drawings.forEach((n, i) => { if (n !== 1) fail(`${file}: pedigree ${i + 1} has ${n} drawings`); });
  if (seen.solids.length !== recs.length) fail(`${file}: ${seen.solids.length} solid symbols for ${recs.length} records`);
  for (const r of recs) {
    const s = seen.solids.filter((e) => e.line === String(r.line));
    if (s.length !== 1 || s[0].repeat || s[0].pedigree !== String(r.col[0]) || s[0].person !== String(r.col[1]))
      fail(`${file}: the record at line ${r.line} has no solid symbol of pedigree ${r.col[0]}, person ${r.col[1]}`);
  }
  seen.findings.forEach((f) => {
    // A person a finding names who is neither in the file nor named as a
    // parent (a number in columns 5 to 7, say) has no symbol to mark.
    for (const n of f.names)
      for (const person of n.persons)
        if (f.drawn.includes(person) && !f.marked.some((e) => e.person === person && e.lines.includes(n.line) && e.outlined === 'rgb(221, 0, 0)'))
          fail(`${file}: person ${person}, which the finding at line ${n.line} names, is not outlined with it`);
    for (const text of f.listed) {
      const m = /^line (\d+): \w+: pedigree -?\d+, person (-?\d+):/.exec(text);
      if (!m) continue;
      const hit = f.marked.find((e) => e.person === m[2] && e.lines.includes(m[1]));
      if (!hit) fail(`${file}: person ${m[2]} is not marked for "${text}"`);
      else if (hit.outlined !== 'rgb(221, 0, 0)') fail(`${file}: person ${m[2]} is outlined in ${hit.outlined}`);
    }
  });
  for (const o of seen.overlaps) fail(`${file}: symbols overlap in pedigree ${o}`);
  // The symbol furthest right of each drawing, brought into the view as
  // far as the page lets it, is there to see and not cut off.
  const hidden = await page.evaluate(() => [...document.querySelectorAll('section')].flatMap((s) => {
    const symbols = [...s.querySelectorAll('[data-person]')];
    if (symbols.length === 0) return [];
    const right = symbols.reduce((a, b) => (b.getBoundingClientRect().right > a.getBoundingClientRect().right ? b : a));
    right.scrollIntoView({ block: 'center', inline: 'center' });
    const b = right.getBoundingClientRect();
    const hit = document.elementFromPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    return hit === right || hit?.classList.contains('q') ? [] : [s.id + ': person ' + right.dataset.person];
  }));
  for (const h of hidden) fail(`${file}: the symbol furthest right cannot be brought into view in ${h}`);
  const anchors = peds.map((p) => p.anchor);
  if (JSON.stringify(seen.anchors) !== JSON.stringify(anchors))
    fail(`${file}: the drawings' anchors are ${seen.anchors.slice(0, 8).join(' ')} ..., not ${anchors.slice(0, 8).join(' ')} ...`);
  if (JSON.stringify(seen.index) !== JSON.stringify(anchors.map((a) => '#' + a)))
    fail(`${file}: the index links to ${seen.index.slice(0, 8).join(' ')} ...`);
  if (seen.table.length !== pedigrees) fail(`${file}: the table of pedigrees has ${seen.table.length} links`);
  for (const t of seen.table)
    if (t.heading !== 'Pedigree ' + t.text) fail(`${file}: the table's link ${t.href} (${t.text}) leads to ${t.heading}`);
  for (const r of recs) {
    const l = seen.labels.find((x) => x.line === String(r.line));
    if (!l || l.texts.length !== 1 || l.texts[0] !== labelof(r))
      fail(`${file}: under the symbol of line ${r.line} stands ${JSON.stringify(l ? l.texts : null)}, not ${JSON.stringify(labelof(r))}`);
  }
  if (stopped) {
    if (!seen.failure || !seen.failurefirst) fail(`${file}: the stopped reading's failure is not shown first`);
    for (const claim of [/A run writes/, /copies \d+ to \d+/, /takes them in/])
      if (claim.test(seen.text)) fail(`${file}: the page of a stopped reading says what a run writes (${claim})`);
  } else if (seen.failure !== null) fail(`${file}: the page shows a failure: ${seen.failure}`);
  for (const p of problems) fail(`${file}: ${p}`);
  // The screenshot, drawn on a canvas of a blank page: how much of it is not white.
  const png = await page.screenshot({ encoding: 'base64' });
  const blank = await browser.newPage();
  const inked = await blank.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    let ink = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] < 200 || px[i + 1] < 200 || px[i + 2] < 200) ink++;
    return ink / (px.length / 4);
  }, png);
  if (!(inked > 0.01)) fail(`${file}: the screenshot is blank (${(100 * inked).toFixed(2)}% inked)`);
  await blank.close();
  await page.close();
  // A drawing from the middle, the second of a number where one is, the last.
  const targets = new Set([peds[peds.length >> 1], peds.find((p) => p.anchor.includes('-', 4)), peds[peds.length - 1]]);
  for (const p of targets) if (p) await checkanchor(browser, file, p.anchor);
}

const argv = process.argv.slice(2);
await withbrowser(async (browser) => {
  if (argv[0] === '--screenshot') {
    const { page } = await loadpage(browser, argv[2]);
    await page.screenshot({ path: argv[1], clip: { x: 0, y: 0, width: 1000, height: Number(argv[3] || 1400) } });
  } else if (argv[0] === '--stopped') {
    await check(browser, argv[1], argv[2], true);
  } else {
    for (let i = 0; i + 1 < argv.length; i += 2) await check(browser, argv[i], argv[i + 1], false);
  }
});
process.exit(failures > 0 ? 1 : 0);
