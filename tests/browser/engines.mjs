// The three browser engines the page is tested in, from Debian's packages,
// each behind the same small interface, so that every test is written once:
//
//   chromium   /usr/bin/chromium, driven by puppeteer-core over CDP
//   firefox    /usr/bin/firefox-esr, driven by puppeteer-core over WebDriver BiDi
//   webkit     MiniBrowser of libwebkit2gtk-4.1-0, driven by selenium-webdriver
//              through WebKitWebDriver (webkit2gtk-driver); it needs an X
//              display, which run.sh gives it with xvfb-run
//
// Every driver comes from the site's lockfile; none downloads a browser.
//
//   const browser = await openBrowser('firefox', modules);
//   const page = await browser.page({ width: 1280, height: 800 });
//   await page.goto(url); await page.evaluate((a) => ..., a); await page.press('Control+D');
//   await page.inFrame('iframe#f', () => document.title); await page.clickInFrame('iframe#f', '#terminal');
//
// Keys and clicks are real input events of the engine, as a user's are.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { createRequire } from 'node:module';
import path from 'node:path';

export const ENGINES = ['chromium', 'firefox', 'webkit'];
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
export const EXECUTABLES = {
  chromium: process.env.NUMEX_CHROMIUM ?? '/usr/bin/chromium',
  firefox: process.env.NUMEX_FIREFOX ?? '/usr/bin/firefox-esr',
  webkit: process.env.NUMEX_MINIBROWSER ?? MINIBROWSER,
};

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `check()` until it gives something truthy, or fails after `timeout` ms.
async function poll(check, timeout, what) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() > end) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    }
    await pause(25);
  }
}

// puppeteer's names for the keys the tests press.
function puppeteerKey(name) {
  return name.length === 1 ? `Key${name.toUpperCase()}` : name;
}

async function puppeteerBrowser(engine, modules, { headful = false } = {}) {
  const { default: puppeteer } = await import(path.resolve(modules, 'puppeteer-core', 'lib', 'esm', 'puppeteer',
    'puppeteer-core.js'));
  // Chromium as root needs --no-sandbox; the rest keeps it from reaching for
  // the network on its own (updates, sync), which a closed network refuses.
  const browser = await puppeteer.launch(engine === 'firefox'
    ? { browser: 'firefox', executablePath: EXECUTABLES.firefox, headless: !headful, protocolTimeout: 600000 }
    : {
      executablePath: EXECUTABLES.chromium,
      headless: !headful,
      protocolTimeout: 600000,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-default-apps'],
    });
  const version = (await browser.version()).replace(/^(HeadlessChrome|Chrome)\//, 'Chromium ').replace(/^firefox\//, 'Firefox ');
  return {
    engine,
    version,
    async page(viewport) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      const errors = [];
      page.on('pageerror', (error) => errors.push(`error in the page: ${error.message}`));
      page.on('console', (message) => {
        if (message.type() === 'error') {
          errors.push(`console error: ${message.text()}`);
        }
      });
      const keyboard = page.keyboard;
      let session = null;
      return {
        errors,
        // Chromium's DevTools protocol, for input as an input method or a
        // phone's keyboard sends it (Input.imeSetComposition, Input.insertText),
        // device profiles and the accessibility tree; null in Firefox.
        cdp: engine === 'chromium' ? async (method, params = {}) => {
          session ??= await page.createCDPSession();
          return session.send(method, params);
        } : null,
        goto: (url) => page.goto(url, { waitUntil: 'load' }),
        evaluate: (fn, ...args) => page.evaluate(fn, ...args),
        waitFor: (fn, arg, timeout = 20000) => page.waitForFunction(fn, { timeout, polling: 20 }, arg).then(() => true),
        click: (selector) => page.click(selector),
        // The same in the document of the frame that `frame` selects.
        inFrame: async (frame, fn, ...args) => (await (await page.$(frame)).contentFrame()).evaluate(fn, ...args),
        clickInFrame: async (frame, selector) => (await (await page.$(frame)).contentFrame()).click(selector),
        type: (text) => keyboard.type(text, { delay: 5 }),
        async press(keys) {
          const names = keys.split('+');
          for (const name of names.slice(0, -1)) {
            await keyboard.down(name);
          }
          await keyboard.press(puppeteerKey(names.at(-1)));
          for (const name of names.slice(0, -1).reverse()) {
            await keyboard.up(name);
          }
        },
        // One file, or several (an array of paths) for a chooser that takes several.
        upload: async (selector, file) => (await page.$(selector)).uploadFile(...[].concat(file)),
        viewport: (size) => page.setViewport(size),
        screenshot: (file) => page.screenshot({ path: file }),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function webkitBrowser(modules) {
  const require = createRequire(path.resolve(modules, 'x.js'));
  const { Builder, By, Key } = require('selenium-webdriver');
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
  const server = `http://127.0.0.1:${port}`;
  await poll(() => fetch(`${server}/status`).then((r) => r.ok, () => false), 20000, 'WebKitWebDriver');
  const driver = await new Builder()
    .usingServer(server)
    .withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: EXECUTABLES.webkit, args: ['--automation'] },
    })
    .build();
  const capabilities = await driver.getCapabilities();
  await driver.manage().setTimeouts({ script: 600000 }); // a batch of runs in the page takes a while
  const keys = {
    Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, ArrowLeft: Key.ARROW_LEFT, Control: Key.CONTROL,
    Escape: Key.ESCAPE,
  };
  const script = (fn) => `return (${fn}).apply(null, arguments)`;
  // Runs `act` in the frame that the selector `frame` finds, then returns to the page.
  const inFrame = async (frame, act) => {
    await driver.switchTo().frame(await driver.findElement(By.css(frame)));
    try {
      return await act();
    } finally {
      await driver.switchTo().defaultContent();
    }
  };
  let open = false;
  return {
    engine: 'webkit',
    version: `WebKitGTK ${capabilities.get('browserVersion')} (MiniBrowser)`,
    // WebKitWebDriver drives one window: a page is that window, resized.
    async page(viewport) {
      if (open) {
        throw new Error('MiniBrowser under WebKitWebDriver has one page at a time');
      }
      open = true;
      const page = {
        errors: [],
        cdp: null,
        goto: (url) => driver.get(url),
        evaluate: (fn, ...args) => driver.executeScript(script(fn), ...args),
        waitFor: (fn, arg, timeout = 20000) =>
          poll(() => driver.executeScript(script(fn), arg), timeout, `the page: ${String(fn).slice(0, 120)}`),
        click: async (selector) => (await driver.findElement(By.css(selector))).click(),
        inFrame: (frame, fn, ...args) => inFrame(frame, () => driver.executeScript(script(fn), ...args)),
        clickInFrame: (frame, selector) => inFrame(frame, async () => (await driver.findElement(By.css(selector))).click()),
        type: (text) => driver.actions().sendKeys(text).perform(),
        async press(combination) {
          const names = combination.split('+');
          let actions = driver.actions();
          for (const name of names.slice(0, -1)) {
            actions = actions.keyDown(keys[name]);
          }
          const last = names.at(-1);
          actions = actions.sendKeys(keys[last] ?? last);
          for (const name of names.slice(0, -1).reverse()) {
            actions = actions.keyUp(keys[name]);
          }
          await actions.perform();
        },
        upload: async (selector, file) => (await driver.findElement(By.css(selector))).sendKeys([].concat(file).join('\n')),
        // The window's outer size, adjusted until the page sees the size asked for.
        async viewport({ width, height }) {
          let outer = { width, height };
          for (let i = 0; i < 3; i++) {
            await driver.manage().window().setRect(outer);
            const inner = await driver.executeScript('return [innerWidth, innerHeight]');
            if (inner[0] === width && inner[1] === height) {
              return;
            }
            // A window has a smallest size of its own: never ask for less.
            outer = { width: Math.max(200, Math.round(outer.width + width - inner[0])),
              height: Math.max(200, Math.round(outer.height + height - inner[1])) };
          }
        },
        screenshot: async (file) => writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64')),
        close: async () => {
          open = false;
        },
      };
      await page.viewport(viewport);
      return page;
    },
    async close() {
      await driver.quit().catch(() => {});
      driverProcess.kill();
    },
  };
}

// With `headful`, Chromium and Firefox open a window on the X display, as
// WebKit always does, so that the X server's own keyboard can type into it.
export function openBrowser(engine, modules, settings = {}) {
  if (engine === 'webkit') {
    return webkitBrowser(modules);
  }
  if (engine === 'chromium' || engine === 'firefox') {
    return puppeteerBrowser(engine, modules, settings);
  }
  throw new Error(`no such engine: ${engine} (${ENGINES.join(', ')})`);
}
