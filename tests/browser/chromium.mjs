// Debian's chromium, headless, driven through puppeteer-core: launched
// with a fresh profile and background networking off, and closed with it.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromiumpath = process.env.CHROMIUM || '/usr/bin/chromium';

export async function withbrowser(work) {
  const profile = mkdtempSync(join(tmpdir(), 'sibexpand-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'];
  // The sandbox needs user namespaces that root does not get.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumpath, headless: true, userDataDir: profile, args,
    protocolTimeout: 300000,
  });
  try {
    return await work(browser);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
