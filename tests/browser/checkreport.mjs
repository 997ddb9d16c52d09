// Loads report pages in Debian's headless chromium and checks them through
// the page itself:
//
//   node checkreport.mjs PAGE.html PEDIN.dat [PAGE.html PEDIN.dat ...]
//       each pedigree of PEDIN.dat (a run of records with the same column
//       1) has one drawing; each record has one solid symbol, with its
//       numbers and the line where it begins; each person a finding names
//       (in its data-names, and as "pedigree P, person X: ..." in its text)
//       is marked with the finding's line and outlined; no two symbols' boxes overlap; the page asks for nothing
//       but itself and its console logs no error; a screenshot is not blank.
//   node checkreport.mjs --screenshot OUT.png PAGE.html
//       a screenshot of the top of the page, 1000 pixels wide.
//   node checkreport.mjs --load PAGE.html
//       the seconds chromium takes to load the page and lay it out.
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

async function check(browser, file, pedin) {
  const recs = records(pedin);
  let pedigrees = 0;
  recs.forEach((r, i) => { if (i === 0 || r.col[0] !== recs[i - 1].col[0]) pedigrees++; });
  const { page, problems } = await loadpage(browser, file);
  const seen = await page.evaluate(() => {
    const sections = [...document.querySelectorAll('section[id^="p"]')];
    return {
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
}

const argv = process.argv.slice(2);
await withbrowser(async (browser) => {
  if (argv[0] === '--screenshot') {
    const { page } = await loadpage(browser, argv[2]);
    await page.screenshot({ path: argv[1], clip: { x: 0, y: 0, width: 1000, height: 1400 } });
  } else if (argv[0] === '--load') {
    const start = process.hrtime.bigint();
    const { page, problems } = await loadpage(browser, argv[1]);
    await page.evaluate(() => document.body.getBoundingClientRect().height);
    console.log((Number(process.hrtime.bigint() - start) / 1e9).toFixed(2));
    for (const p of problems.slice(0, 5)) fail(p);
  } else {
    for (let i = 0; i + 1 < argv.length; i += 2) await check(browser, argv[i], argv[i + 1]);
  }
});
process.exit(failures > 0 ? 1 : 0);
