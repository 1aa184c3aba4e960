// The page driven as a user would, in Debian's Chromium: open, edit, save in
// place and as a download, refusals, and the same file as tessellon-cli makes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, copyFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = join(root, "build-web", "site");
const cli = join(root, "build", "src", "cli", "tessellon-cli");
const sample = join(root, "build", "examples", "MDB.DAT");
const english = readFileSync(join(root, "assets", "lang", "en.dat"), "utf8")
  .replace(/^\uFEFF/, "").split(/\r?\n/).map((line) => line.replace(/\\n/g, "\n"));

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css", ".dat": "text/plain; charset=utf-8", ".png": "image/png",
  ".webmanifest": "application/manifest+json" };
let server, browser, base, work;

before(async () => {
  work = mkdtempSync(join(tmpdir(), "tessellon-web-"));
  server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = join(site, path.endsWith("/") ? `${path}index.html` : path);
    try {
      const body = readFileSync(file);
      response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

// A page whose file pickers answer with files of the origin's private file
// system: opening takes "MDB.DAT", saving as writes "saved.dat".
async function openPage({ pickers = true, locale = "en-US" } = {}) {
  const context = await browser.newContext({ locale, acceptDownloads: true });
  if (pickers) {
    await context.addInitScript(() => {
      const folder = () => navigator.storage.getDirectory();
      window.showOpenFilePicker = async () => [await (await folder()).getFileHandle("MDB.DAT")];
      window.showSaveFilePicker = async () =>
        (await folder()).getFileHandle("saved.dat", { create: true });
    });
  } else {
    await context.addInitScript(() => {
      delete window.showOpenFilePicker;
      delete window.showSaveFilePicker;
      window.showOpenFilePicker = undefined;
      window.showSaveFilePicker = undefined;
    });
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(base);
  await page.waitForSelector("body[data-ready=true]");
  page.errors = errors;
  return page;
}

async function putPrivateFile(page, name, bytes) {
  await page.evaluate(async ({ name, data }) => {
    const handle = await (await navigator.storage.getDirectory()).getFileHandle(name, { create: true });
    const writable = await handle.createWritable();
    await writable.write(new Uint8Array(data));
    await writable.close();
  }, { name, data: [...bytes] });
}

async function privateFile(page, name) {
  return Buffer.from(await page.evaluate(async (name) => {
    const handle = await (await navigator.storage.getDirectory()).getFileHandle(name);
    return [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
  }, name));
}

const names = (page) => page.$$eval("#list .row", (rows) =>
  rows.map((row) => row.lastChild.textContent));
// Clicks a command's button and waits until it has finished or asks something.
async function command(page, name) {
  await page.click(`button[data-command=${name}]`);
  await page.waitForSelector("body:not([data-busy]), dialog#message[open]");
}
const row = (page, index, modifiers = []) =>
  page.click(`#list .row[data-row="${index}"]`, { modifiers });

async function loadPicture(page, path) {
  const chooser = page.waitForEvent("filechooser");
  await command(page, "loadPicture");
  await (await chooser).setFiles(path);
}

async function answer(page, buttonText) {
  await page.waitForSelector("dialog#message[open]");
  const body = await page.textContent("#message-text");
  await page.click(`#message-buttons button:text-is("${buttonText}")`);
  // The command that asked goes on after the answer: wait until it has finished.
  await page.waitForSelector("body:not([data-busy])");
  return body;
}

function cliNames(file) {
  return execFileSync(cli, ["list", file], { encoding: "utf8" }).trim().split("\n")
    .map((line) => line.replace(/^\s*\d+\s+/, ""));
}

test("opening and saving an unchanged list in place gives the file back byte for byte", async () => {
  const page = await openPage();
  const original = readFileSync(sample);
  await putPrivateFile(page, "MDB.DAT", original);
  await command(page, "open");
  await page.waitForSelector("#list .row");
  assert.deepEqual(await names(page), cliNames(sample));
  await command(page, "save");
  assert.ok((await privateFile(page, "MDB.DAT")).equals(original));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the page's commands store exactly what tessellon-cli stores", async () => {
  const picture = join(work, "picture.png");
  execFileSync(cli, ["get-picture", sample, "2", picture]);
  const expected = join(work, "cli.dat");
  copyFileSync(sample, expected);
  const run = (...args) => execFileSync(cli, [...args, "--no-backup"]);
  run("set-picture", expected, "0", picture);
  run("rename", expected, "0", "Renamed Game");
  run("add", expected, "NewGame");
  run("sort", expected);
  run("move", expected, "1", "-1");
  run("delete", expected, "0");

  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  await row(page, 0);
  await loadPicture(page, picture);
  await page.fill("#name", "Renamed Game");
  await command(page, "apply");
  await command(page, "add");
  await command(page, "sort");
  await row(page, 1);
  await command(page, "moveBottom");
  await row(page, 0);
  await command(page, "remove");
  await answer(page, "Yes");
  assert.equal(await page.textContent("#modified"), "Modified");
  await command(page, "save");
  assert.equal(await page.textContent("#modified"), "");
  assert.ok((await privateFile(page, "MDB.DAT")).equals(readFileSync(expected)));

  // Undo all the way back is the opened file again; redo is the saved one.
  for (let step = 0; step < 6; ++step) await page.keyboard.press("Control+z");
  assert.ok(await page.isDisabled("button[data-command=undo]"));
  await command(page, "saveAs");
  assert.ok((await privateFile(page, "saved.dat")).equals(readFileSync(sample)));
  assert.equal(await page.textContent("#file-name"), "saved.dat");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("list commands: several rows, moves, delete all, undo and redo with the keyboard", async () => {
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await page.keyboard.press("Control+o");
  await page.waitForSelector("#list .row");
  const start = await names(page);
  await row(page, 1);
  await row(page, 3, ["Shift"]);
  assert.equal(await page.$$eval("#list .row.selected, #list .row.current", (r) => r.length), 3);
  await page.keyboard.press("Control+Home");
  assert.deepEqual((await names(page)).slice(0, 4), [start[1], start[2], start[3], start[0]]);
  await row(page, 0);
  await row(page, 2, ["Control"]);
  await page.keyboard.press("Control+End");
  const moved = await names(page);
  assert.deepEqual(moved.slice(-2), [start[1], start[3]]);
  await command(page, "insert");
  assert.equal((await names(page)).length, start.length + 1);
  await page.keyboard.press("Control+d");
  assert.match(await answer(page, "Yes"), /delete all games/);
  assert.deepEqual(await names(page), []);
  await page.keyboard.press("Control+z");
  assert.equal((await names(page)).length, start.length + 1);
  await page.keyboard.press("Control+Shift+z");
  assert.deepEqual(await names(page), []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("without the File System Access API the list is opened from the file input and saved as a download", async () => {
  const page = await openPage({ pickers: false });
  const chooser = page.waitForEvent("filechooser");
  await command(page, "open");
  await (await chooser).setFiles(sample);
  await page.waitForSelector("#list .row");
  await command(page, "add");
  const download = page.waitForEvent("download");
  await command(page, "save");
  const saved = join(work, "downloaded.dat");
  await (await download).saveAs(saved);
  assert.deepEqual(cliNames(saved), [...cliNames(sample), "NewGame"]);
  assert.equal(await page.textContent("#modified"), "");
  await page.context().close();
});

test("damaged lists and pictures are refused with the desktop's texts and the page goes on", async () => {
  const page = await openPage();
  const damaged = Buffer.from(readFileSync(sample));
  damaged[100] ^= 0xff;
  await putPrivateFile(page, "MDB.DAT", damaged.subarray(0, 5000));
  await command(page, "open");
  assert.match(await answer(page, "OK"), new RegExp(english[0].replace(/[.!]/g, "\\$&")));
  assert.deepEqual(await names(page), []);
  await command(page, "add");
  assert.deepEqual(await names(page), ["NewGame"]);

  const small = join(work, "small.png");
  execFileSync("/usr/bin/python3", ["-c",
    "import sys; from PIL import Image; Image.new('RGB', (50, 40), (9, 80, 200)).save(sys.argv[1])", small]);
  await row(page, 0);
  await loadPicture(page, small);
  assert.equal(await answer(page, "OK"), english[9]);

  // A header that claims 100000 x 100000 pixels is refused before any decoder runs.
  const bomb = join(work, "bomb.png");
  const png = readFileSync(small);
  png.writeUInt32BE(100000, 16);
  png.writeUInt32BE(100000, 20);
  writeFileSync(bomb, png);
  await loadPicture(page, bomb);
  assert.match(await answer(page, "OK"), new RegExp(english[15]));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the page speaks Russian in a Russian browser and switches to English", async () => {
  const page = await openPage({ locale: "ru-RU" });
  assert.equal(await page.textContent("button[data-command=open]"), "Открыть...");
  await page.selectOption("#language", "en");
  assert.equal(await page.textContent("button[data-command=open]"), english[26]);
  await page.context().close();
});
