// Times how long Debian's headless chromium takes to show a report page:
// from a new tab's opening of the page, through its `load` event, to the
// second animation frame after it (by then the first frame that shows the
// page has been painted). Each run has a browser of its own, so that no
// run finds another's work in a cache.
//
//   node bench/pageload.mjs PAGE.html [RUNS]
//
// Prints each run's seconds on a line, the median last ("median 2.95").
// Needs tests/browser's node modules (npm ci --prefix tests/browser).
import { pathToFileURL } from 'node:url';
import { withbrowser } from '../tests/browser/chromium.mjs';

const [file, runsarg] = process.argv.slice(2);
const runs = Number(runsarg || 3);
if (!file || !(runs >= 1)) {
  console.error('usage: node bench/pageload.mjs PAGE.html [RUNS]');
  process.exit(2);
}
const url = pathToFileURL(file).href;
const times = [];
for (let i = 0; i < runs; i++) {
  await withbrowser(async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    const start = process.hrtime.bigint();
    await page.goto(url, { waitUntil: 'load', timeout: 300000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
    console.log(times[i].toFixed(2));
  });
}
times.sort((a, b) => a - b);
const mid = times.length >> 1;
const median = times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
console.log('median ' + median.toFixed(2));
