// The page's look as a user meets it: in proportion from a phone to a 4K
// screen, light and dark, focus in sight, the empty list saying what to do,
// and no serious accessibility fault (axe-core) in any state.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, extname, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = join(root, "build-web", "site");
const sample = join(root, "build", "examples", "MDB.DAT");
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css", ".dat": "text/plain; charset=utf-8", ".png": "image/png" };
let server, browser, base;

before(async () => {
  server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    try {
      const file = join(site, path.endsWith("/") ? `${path}index.html` : path);
      const body = readFileSync(file);
      response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-sync"] });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage({ width = 1280, height = 720, colorScheme = "light", locale = "en-US" } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, colorScheme, locale });
  await context.addInitScript(() => {
    for (const picker of ["showOpenFilePicker", "showSaveFilePicker", "showDirectoryPicker"])
      window[picker] = undefined;
  });
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

async function openList(page) {
  const chooser = page.waitForEvent("filechooser");
  await page.click("button[data-command=open]");
  await (await chooser).setFiles(sample);
  await page.waitForSelector("#list .row");
}

// Serious and critical findings only, each as "rule: where".
async function axeFaults(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ path: axeScript });
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ["violations"] });
    return violations.filter((v) => v.impact === "serious" || v.impact === "critical")
      .flatMap((v) => v.nodes.map((node) => `${v.id}: ${node.target.join(" ")}`));
  });
}

test("axe-core finds no serious or critical fault, light and dark: empty, with a list, a menu, About and a question open", async () => {
  for (const colorScheme of ["light", "dark"]) {
    const page = await openPage({ colorScheme });
    const states = [["empty page", async () => {}], ["list open", () => openList(page)],
      ["a menu open", async () => {
        await page.click("#menu-edit");
        await page.waitForSelector("#menu-edit-items:not([hidden])");
      }],
      ["About open", async () => {
        await page.click("#menu-help");
        await page.click("#menubar [data-command=about]");
        await page.waitForSelector("dialog#about[open]");
      }],
      ["question open", async () => {
        await page.keyboard.press("Escape");
        await page.click('#list .row[data-row="0"]');
        await page.click("button[data-command=remove]");
        await page.waitForSelector("dialog#message[open]");
      }]];
    for (const [state, reach] of states) {
      await reach();
      assert.deepEqual(await axeFaults(page), [], `${colorScheme}, ${state}`);
    }
    await page.context().close();
  }
});

test("from a phone to a 4K screen the list is as wide as names need, the panel beside or below it, every control in reach", async () => {
  for (const [width, height] of [[360, 740], [390, 844], [800, 600], [1366, 768], [1920, 1080], [3840, 2160]]) {
    const page = await openPage({ width, height });
    await openList(page);
    const faults = await page.evaluate(() => {
      const found = [];
      const list = document.querySelector("#list").getBoundingClientRect();
      const panel = document.querySelector("#panel").getBoundingClientRect();
      const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
      // 55 characters of the list's font with the row's number beside them.
      if (list.width > 41 * rem) found.push(`list ${list.width} px wide`);
      if (list.width < Math.min(200, innerWidth - 40)) found.push(`list only ${list.width} px wide`);
      if (list.height < 200) found.push(`list only ${list.height} px high`);
      const beside = panel.left >= list.right;
      const below = panel.top >= list.bottom;
      if (!(innerWidth > 720 ? beside : below)) found.push("the panel is neither beside nor below the list as it should be");
      if (document.scrollingElement.scrollWidth > innerWidth) found.push("the page scrolls sideways");
      for (const control of document.querySelectorAll("#toolbar button, #toolbar select, main button, main input, main select, main canvas")) {
        control.scrollIntoView({ block: "nearest", inline: "nearest" });
        const box = control.getBoundingClientRect();
        const atCentre = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
        if (!atCentre || !control.contains(atCentre)) found.push(`${control.dataset.command || control.id} out of reach`);
      }
      return found;
    });
    assert.deepEqual(faults, [], `${width} x ${height}`);
    await page.context().close();
  }
});

test("focus is in sight whether it came by mouse or by key", async () => {
  const page = await openPage();
  await openList(page);
  await page.click('#list .row[data-row="1"]');
  const outline = (selector) => page.$eval(selector, (element) => {
    const style = getComputedStyle(element);
    return style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
  });
  assert.ok(await outline("#list"), "the list clicked into shows no focus");
  for (let step = 0; step < 4; ++step) {
    await page.keyboard.press("Tab");
    assert.ok(await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
    }), `no focus shown after ${step + 1} Tab presses`);
  }
  await page.context().close();
});

test("an empty list says in the page's language how to fill it, and stops once a list is open", async () => {
  for (const [locale, words] of [["en-US", "Open your card's MDB.DAT or drop it here"],
    ["ru-RU", "Откройте MDB.DAT с карты памяти или перетащите его сюда"]]) {
    const page = await openPage({ locale });
    // In sight, not only laid out: nothing of the list lies over it.
    assert.ok(await page.$eval("#empty-state", (element) => {
      const box = element.getBoundingClientRect();
      return box.height > 0 && element.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
    }), `${locale}: the invitation is not in sight`);
    assert.equal(await page.textContent("#empty-state"), words);
    await openList(page);
    assert.equal(await page.isVisible("#empty-state"), false);
    await page.click("button[data-command=removeAll]");
    await page.click('#message-buttons button >> nth=0');
    await page.waitForSelector("#empty-state", { state: "visible" });
    await page.context().close();
  }
});

test("a screen reader hears the current game, the selection and the naming rules", async () => {
  const page = await openPage();
  await openList(page);
  await page.click('#list .row[data-row="1"]');
  await page.click('#list .row[data-row="3"]', { modifiers: ["Shift"] });
  const rows = await page.$$eval("#list .row", (all) => all.map((row) => [row.id, row.getAttribute("aria-selected")]));
  assert.deepEqual(rows.slice(0, 5), [["row-0", "false"], ["row-1", "true"], ["row-2", "true"], ["row-3", "true"], ["row-4", "false"]]);
  assert.equal(await page.getAttribute("#list", "aria-activedescendant"), "row-3");
  await page.focus("#list");
  await page.keyboard.press("ArrowUp");
  await page.waitForSelector('#list[aria-activedescendant="row-2"]');
  // The name box is described by the rules of the language file's slot 2.
  const rules = await page.$eval("#name", (box) => document.getElementById(box.getAttribute("aria-describedby")).textContent);
  assert.ok(rules.includes("A-Z") && rules.includes("55"), rules);
  await page.context().close();
});
