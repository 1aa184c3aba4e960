// The editor in a user's hands: the single tessellon.html opened from disk,
// its version, guide and About, and the message a page shows when its
// module cannot start.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = join(root, "build-web", "site");
const cli = join(root, "build", "src", "cli", "tessellon-cli");
const sample = join(root, "build", "examples", "MDB.DAT");
let browser, work, single;

before(async () => {
  work = mkdtempSync(join(tmpdir(), "tessellon-release-"));
  single = join(work, "tessellon.html");
  execFileSync("python3", [join(root, "src", "web", "bundle_page.py"), site, single]);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// A page from disk with the browser's plain file input and downloads, as
// Firefox has them, so that nothing waits on a system file dialog.
async function openFromDisk(path, { locale = "en-US", init = null } = {}) {
  const context = await browser.newContext({ locale, acceptDownloads: true });
  await context.addInitScript(() => {
    for (const picker of ["showOpenFilePicker", "showSaveFilePicker", "showDirectoryPicker"])
      window[picker] = undefined;
  });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error));
  await page.goto(pathToFileURL(path).href);
  return page;
}

async function command(page, name) {
  await page.click(`button[data-command=${name}]`);
  await page.waitForSelector("body:not([data-busy]), dialog#message[open]", { timeout: 60000 });
}

const cliVersion = () => execFileSync(cli, ["--version"], { encoding: "utf8" }).trim().split(" ")[1];

function pictureFolder(name, sizes) {
  const folder = join(work, name);
  mkdirSync(folder);
  execFileSync("/usr/bin/python3", ["-c", `
import sys
from PIL import Image
for i, (w, h) in enumerate([${sizes.map(([w, h]) => `(${w}, ${h})`).join(", ")}]):
    Image.new("RGB", (w, h), ((40 * i) % 256, 90, 200 - 30 * i)).save(f"{sys.argv[1]}/shot {i}.png")
`, folder]);
  return folder;
}

test("the single file from disk opens a list, stores an edit and a folder import as tessellon-cli does, and saves by download", async () => {
  const folder = pictureFolder("pictures", [[130, 120], [120, 112]]);
  const renamed = join(work, "renamed-cli.dat");
  const expected = join(work, "expected-cli.dat");
  execFileSync(cli, ["rename", sample, "1", "Renamed Game", "-o", renamed]);
  execFileSync(cli, ["import-pictures", renamed, folder, "-o", expected]);

  const page = await openFromDisk(single);
  await page.waitForSelector("body[data-ready=true]");
  const chooser = page.waitForEvent("filechooser");
  await command(page, "open");
  await (await chooser).setFiles(sample);
  await page.click('#list .row[data-row="1"]');
  await page.fill("#name", "Renamed Game");
  await page.press("#name", "Enter");
  // The folder command runs in the worker the page starts from a Blob.
  const folderChooser = page.waitForEvent("filechooser");
  await page.click("button[data-command=importPictures]");
  await (await folderChooser).setFiles(folder);
  await page.waitForFunction((count) => document.querySelectorAll("#list .row").length === count,
    execFileSync(cli, ["list", expected], { encoding: "utf8" }).trim().split("\n").length, { timeout: 60000 });
  const download = page.waitForEvent("download");
  await command(page, "save");
  const saved = join(work, "saved-page.dat");
  await (await download).saveAs(saved);
  assert.ok(readFileSync(saved).equals(readFileSync(expected)), "the saved list differs from the CLI's");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the single file names its version in the status bar and About, and its guide opens in the page's language", async () => {
  const version = cliVersion();
  for (const [locale, heading] of [["en-US", /user guide/i], ["ru-RU", /руководство/i]]) {
    const page = await openFromDisk(single, { locale });
    await page.waitForSelector("body[data-ready=true]");
    assert.match(await page.textContent("#version"), new RegExp(`\\b${version.replaceAll(".", "\\.")}$`));
    await page.keyboard.press("F3");
    await page.waitForSelector("dialog#about[open]");
    assert.match(await page.textContent("#about .about-name"), new RegExp(`v ${version.replaceAll(".", "\\.")}`));
    await page.click("#about button");
    assert.equal(await page.$("dialog#about[open]"), null);

    const popup = page.waitForEvent("popup");
    await command(page, "help");
    const guide = await popup;
    await guide.waitForLoadState();
    assert.match(await guide.textContent("header p"), heading);
    const emblem = await guide.$eval("img", (image) => image.complete && image.naturalWidth);
    assert.ok(emblem > 0, "the guide's emblem does not load");
    await page.context().close();
  }
});

test("a page whose module cannot start says why in its language, and its controls cannot be used", async () => {
  const cases = [
    // The site opened from a folder on disk: the browser refuses to read the module.
    { path: () => join(site, "index.html"), locale: "en-US", said: /could not be loaded/ },
    { path: () => join(site, "index.html"), locale: "ru-RU", said: /Не удалось загрузить/ },
    // A browser without WebAssembly SIMD.
    { path: () => single, locale: "en-US", said: /needs WebAssembly with SIMD/,
      init: () => { WebAssembly.validate = () => false; } },
  ];
  for (const { path, locale, said, init } of cases) {
    const page = await openFromDisk(path(), { locale, init });
    await page.waitForSelector("#module-failure:not([hidden])", { timeout: 30000 });
    assert.match(await page.textContent("#module-failure"), said, `${locale} ${path()}`);
    assert.ok(await page.isVisible("#module-failure"));
    assert.equal(await page.$eval("main", (main) => main.inert), true);
    assert.equal(await page.$eval("#toolbar", (toolbar) => toolbar.inert), true);
    assert.equal(await page.getAttribute("body", "data-ready"), null);
    await page.context().close();
  }
});

// One module script holds every module of the single file: a name defined at
// the top of two modules, or an import that names nothing, would stop the
// whole page when it opens, so the bundle refuses to be written.
test("the single file is not written from modules that would clash in one script", () => {
  const cases = [
    { module: "export const state = {};\nexport function extra() {}\n", said: /state is defined at the top of both/ },
    { module: "export function other() {}\n", said: /imports extra that app\/extra\.js does not export/ },
  ];
  for (const { module, said } of cases) {
    const copy = join(work, "clashing-site");
    rmSync(copy, { recursive: true, force: true });
    cpSync(site, copy, { recursive: true });
    writeFileSync(join(copy, "app", "extra.js"), module);
    const main = join(copy, "app", "main.js");
    writeFileSync(main, `import { extra } from "./extra.js";\n${readFileSync(main, "utf8")}`);
    const out = join(work, "clashing.html");
    assert.throws(() => execFileSync("python3", [join(root, "src", "web", "bundle_page.py"), copy, out],
      { stdio: "pipe" }), (error) => said.test(String(error.stderr)));
  }
});
