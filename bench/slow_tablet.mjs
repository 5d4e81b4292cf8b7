// slow_tablet.mjs: the cheap tablet on a slow connection that the first-visit
// benchmarks open the site as: Debian's chromium through playwright-core, a
// 1024 × 768 touch screen, Lighthouse's own mobile throttling (150 ms round
// trip, 1.6 Mbit/s down, 750 kbit/s up, the main thread 4 × slower) applied
// for real through DevTools. One definition, so every figure and trace is of
// the same tablet.
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const {chromium} = require('playwright-core');

export const CHROMIUM = '/usr/bin/chromium';
const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const TABLET = {viewport: {width: 1024, height: 768}, deviceScaleFactor: 1, isMobile: true,
                hasTouch: true};
export const NETWORK = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                        uploadThroughput: 750e3 / 8};
export const CPU_SLOWDOWN = 4;

// The tablet's browser on `profile` (a folder kept between visits), its
// first page and a DevTools session on it, throttled; `initScript` runs in
// every document before the page's own scripts; `offline` cuts the network
// off altogether, as for a second visit with no connection.
export async function openSlowTablet(profile, {initScript = null, offline = false} = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, args: ARGS, ...TABLET,
  });
  try {
    if (initScript) await context.addInitScript(initScript);
    const page = context.pages()[0] || await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', offline ? {...NETWORK, offline: true} : NETWORK);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: CPU_SLOWDOWN});
    if (offline) await context.setOffline(true);
    return {context, page, cdp};
  } catch (e) {
    await context.close();
    throw e;
  }
}
