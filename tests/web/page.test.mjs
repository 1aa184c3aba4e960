// The page driven as a user would, in Debian's Chromium: open, edit, save in
// place and as a download, refusals, and the same file as tessellon-cli makes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, copyFileSync, rmSync, createReadStream, openSync, readSync, writeSync, closeSync } from "node:fs";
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
    // Fixtures too large to hand over through the page's script are fetched.
    if (path.startsWith("/fixtures/")) {
      const stream = createReadStream(join(work, path.slice("/fixtures/".length)));
      stream.on("error", () => response.writeHead(404).end());
      stream.on("open", () => {
        response.writeHead(200, { "Content-Type": "application/octet-stream" });
        stream.pipe(response);
      });
      return;
    }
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
async function openPage({ pickers = true, locale = "en-US", viewport = { width: 1280, height: 720 } } = {}) {
  const context = await browser.newContext({ locale, acceptDownloads: true, viewport });
  if (pickers) {
    await context.addInitScript(() => {
      const folder = () => navigator.storage.getDirectory();
      window.showOpenFilePicker = async () => [await (await folder()).getFileHandle("MDB.DAT")];
      window.showSaveFilePicker = async () =>
        (await folder()).getFileHandle("saved.dat", { create: true });
    });
  } else {
    await context.addInitScript(() => {
      for (const picker of ["showOpenFilePicker", "showSaveFilePicker", "showDirectoryPicker"]) {
        delete window[picker];
        window[picker] = undefined;
      }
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
// Commands without a button of their own are reached through their menu.
async function command(page, name) {
  if (await page.$(`button[data-command=${name}]`)) {
    await page.click(`button[data-command=${name}]`);
  } else {
    await page.click(`#menubar .menu:has([data-command=${name}]) [aria-haspopup]`);
    await page.click(`#menubar [role=menuitem][data-command=${name}]`);
  }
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

test("the site brings its own icons: the page's and the manifest's load at their sizes", async () => {
  const page = await openPage();
  const faults = await page.evaluate(async () => {
    const manifestUrl = document.querySelector("link[rel=manifest]").href;
    const manifest = await (await fetch(manifestUrl)).json();
    const icons = [[document.querySelector("link[rel=icon]").href, "48x48"],
      ...manifest.icons.map((icon) => [new URL(icon.src, manifestUrl).href, icon.sizes])];
    return Promise.all(icons.map(async ([href, sizes]) => {
      const image = new Image();
      image.src = href;
      try {
        await image.decode();
      } catch {
        return `${href} does not load`;
      }
      const size = `${image.naturalWidth}x${image.naturalHeight}`;
      return size === sizes ? "" : `${href} is ${size}`;
    }));
  });
  assert.deepEqual(faults.filter(Boolean), []);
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

test("keyboard: a shortcut that cannot run leaves its key to the name box; the list takes arrows, Home, End, Delete", async () => {
  const page = await openPage();
  // No game to move: Ctrl+Home in the name box moves the caret, and the text stays.
  await page.click("#name");
  await page.keyboard.type("abc");
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("X");
  assert.equal(await page.inputValue("#name"), "Xabc");

  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  const start = await names(page);
  const current = () => page.getAttribute("#list .row.current", "data-row");
  // An opened file leaves the keys with the list.
  await page.keyboard.press("ArrowDown");
  assert.equal(await current(), "1");
  await row(page, 0);
  for (const [key, expected] of [["ArrowDown", 1], ["ArrowDown", 2], ["ArrowUp", 1], ["End", start.length - 1],
    ["Home", 0], ["ArrowUp", 0]]) {
    await page.keyboard.press(key);
    assert.equal(await current(), String(expected), key);
    assert.equal(await page.inputValue("#name"), start[expected], key);
  }
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Delete");
  assert.equal(await answer(page, "Yes"), english[3]);
  assert.deepEqual(await names(page), [start[0], ...start.slice(2)]);
  await page.keyboard.press("Control+z");
  assert.deepEqual(await names(page), start);

  // Delete in the name box edits the text and deletes no game.
  await page.click("#name");
  await page.keyboard.press("Home");
  await page.keyboard.press("Delete");
  assert.equal(await page.isVisible("dialog#message"), false);
  assert.equal(await page.inputValue("#name"), start[1].slice(1));
  assert.deepEqual(await names(page), start);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// Every control the page shows, scrolled into view where its part of the
// page scrolls, is the element found at its centre (nothing lies over it),
// and every button keeps its label on one line.
test("in a wide and a narrow window, in either language, no control is covered or has its label wrapped", async () => {
  for (const [locale, width, height] of [["en-US", 1280, 760], ["en-US", 800, 600], ["ru-RU", 800, 600]]) {
    const page = await openPage({ locale, viewport: { width, height } });
    await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
    await command(page, "open");
    const faults = await page.evaluate(() => {
      const lineHeight = document.querySelector("button[data-command=new]").getBoundingClientRect().height;
      const found = [];
      const controls = "#toolbar button, #toolbar select, main button, main input, main select, main canvas";
      for (const control of document.querySelectorAll(controls)) {
        control.scrollIntoView({ block: "nearest", inline: "nearest" });
        const box = control.getBoundingClientRect();
        const name = control.dataset.command || control.id;
        const atCentre = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
        if (!atCentre || !control.contains(atCentre))
          found.push(`${name} covered by ${atCentre && (atCentre.id || atCentre.tagName)}`);
        if (control.tagName === "BUTTON" && box.height > lineHeight + 1) found.push(`${name} wraps`);
      }
      return found;
    });
    assert.deepEqual(faults, [], `${locale} ${width} x ${height}`);
    await page.context().close();
  }
});

test("without the File System Access API the list is opened from the file input and saved as a download", async () => {
  const page = await openPage({ pickers: false });
  const chooser = page.waitForEvent("filechooser");
  await command(page, "open");
  await (await chooser).setFiles(sample);
  await page.waitForSelector("#list .row");
  await command(page, "add");
  // The page cannot see a download arrive: until the user says it did, the
  // list stays changed, with its star and the warning on leaving.
  for (const [choice, modified, title] of [["Not yet", "Modified", "MDB.DAT* - "], ["The file is there", "", "MDB.DAT - "]]) {
    const download = page.waitForEvent("download");
    await command(page, "save");
    const saved = join(work, "downloaded.dat");
    await (await download).saveAs(saved);
    assert.deepEqual(cliNames(saved), [...cliNames(sample), "NewGame"]);
    assert.match(await answer(page, choice), /cannot see whether it arrived/);
    assert.equal(await page.textContent("#modified"), modified, choice);
    assert.ok((await page.title()).startsWith(title), choice);
    assert.equal(await page.evaluate(() => !window.dispatchEvent(new Event("beforeunload", { cancelable: true }))),
      choice === "Not yet", choice);
  }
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

test("a damaged list offers its whole games, which open without a file name and save under a new one", async () => {
  const listed = cliNames(sample).length;
  // Cut in the third picture block: the first two games are whole.
  const damaged = readFileSync(sample).subarray(0, 256 + (listed + 1) * 64 + 2 * 16384 + 1000);
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", damaged);
  const offer = english[126].replace("%1", "2").replace("%2", String(listed));
  for (const [choice, shown] of [["No", []], ["Yes", cliNames(sample).slice(0, 2)]]) {
    await command(page, "open");
    await page.waitForSelector("dialog#message[open]");
    assert.equal(await page.textContent("#message-title"), english[1]);
    const question = await answer(page, choice);
    assert.ok(question.startsWith(`${english[0]}\nMDB.DAT: `), question);
    assert.ok(question.endsWith(`\n\n${offer}`), question);
    assert.deepEqual(await names(page), shown, choice);
  }
  assert.equal(await page.textContent("#file-name"), "");
  await command(page, "save");
  const saved = join(work, "whole-games.dat");
  writeFileSync(saved, await privateFile(page, "saved.dat"));
  assert.deepEqual(cliNames(saved), cliNames(sample).slice(0, 2));
  assert.ok((await privateFile(page, "MDB.DAT")).equals(damaged), "the damaged file is left as it was");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("a picture that cannot be read is refused naming the file, its reason in the page's language", async () => {
  const good = join(work, "good.png");
  execFileSync("/usr/bin/python3", ["-c",
    "import sys; from PIL import Image; Image.new('RGB', (130, 120), (9, 80, 200)).save(sys.argv[1])", good]);
  const png = readFileSync(good);
  const huge = Buffer.from(png);
  huge.writeUInt32BE(100000, 16);
  huge.writeUInt32BE(100000, 20);
  // Each refused at another step: by the header, by its size, by the browser's decoder.
  // The Russian page says each reason as the Russian window does.
  const pictures = [["text.png", Buffer.from("not a picture"), "файл не читается как изображение своего типа"],
    ["huge.png", huge, "изображение слишком велико, чтобы его прочитать"],
    ["cut.png", png.subarray(0, 60), "файл не читается как изображение своего типа"]];
  for (const [name, bytes] of pictures) writeFileSync(join(work, name), bytes);
  for (const locale of ["ru-RU", "en-US"]) {
    const page = await openPage({ locale });
    await command(page, "add");
    for (const [name, , russian] of pictures) {
      await loadPicture(page, join(work, name));
      const message = await answer(page, "OK");
      if (locale === "ru-RU") {
        assert.equal(message, `Ошибка при загрузке изображения\n${name}: ${russian}`);
      } else {
        // English is the language the reasons are written in: they are shown as they are.
        assert.ok(message.startsWith(`${english[15]}\n${name}: `), message);
        assert.notEqual(message, `${english[15]}\n${name}: ${english[103]}`);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("a file that is no list is refused with its reason in the page's language", async () => {
  for (const [locale, reason] of [["ru-RU", "Файл короче заголовка (256 байт)"],
    ["en-US", "The file is shorter than a header (256 bytes)"]]) {
    const page = await openPage({ locale });
    await putPrivateFile(page, "MDB.DAT", Buffer.alloc(100, 7));
    await command(page, "open");
    const message = await answer(page, "OK");
    assert.ok(message.endsWith(`\nMDB.DAT: ${reason}`), message);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("a larger picture is drawn only after the warning that it will be cut", async () => {
  const big = join(work, "big.png");
  execFileSync("/usr/bin/python3", ["-c",
    "import sys; from PIL import Image; Image.new('RGB', (200, 150), (250, 10, 10)).save(sys.argv[1])", big]);
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  await page.selectOption("#placement", "0");
  const drawn = () => page.$eval("#picture1", (canvas) => canvas.toDataURL());
  const stored = await drawn();
  await loadPicture(page, big);
  await page.waitForSelector("dialog#message[open]");
  assert.equal(await drawn(), stored, "the cut picture is drawn before the warning");
  assert.equal(await answer(page, "OK"), english[11]);
  // Drawn once the warning has been answered.
  await page.waitForFunction((stored) => document.querySelector("#picture1").toDataURL() !== stored, stored);
  const red = await page.$eval("#picture1", (canvas) =>
    [...canvas.getContext("2d").getImageData(60, 56, 1, 1).data.slice(0, 3)]);
  assert.ok(red[0] > 200 && red[1] < 60 && red[2] < 60, `the cut picture is shown: ${red}`);
  await page.context().close();
});

// A JPEG stored `width` x `height` in four quarters of red, green, blue and
// white (top-left, top-right, bottom-left, bottom-right) that its EXIF
// orientation turns 90 degrees clockwise, as phone cameras write it.
function turnedPhoto(name, width, height) {
  const path = join(work, name);
  execFileSync("/usr/bin/python3", ["-c", `
import sys
from PIL import Image
width, height = int(sys.argv[2]), int(sys.argv[3])
quarters = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
image = Image.new("RGB", (width, height))
image.putdata([quarters[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)]
               for y in range(height) for x in range(width)])
exif = Image.Exif()
exif[0x0112] = 6
image.save(sys.argv[1], quality=95, exif=exif)
`, path, String(width), String(height)]);
  return path;
}

// Which quarter colour each corner of a 120 x 112 picture is nearest to.
const quarterColours = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255]];
function cornerQuarters(rgbAt) {
  return [[5, 5], [114, 5], [5, 106], [114, 106]].map(([x, y]) => {
    const pixel = rgbAt(x, y);
    const distance = (colour) => colour.reduce((sum, c, i) => sum + (c - pixel[i]) ** 2, 0);
    return quarterColours.reduce((best, colour, i) =>
      (distance(colour) < distance(quarterColours[best]) ? i : best), 0);
  });
}

test("a phone photo comes in upright by its EXIF orientation, judged by its upright size as tessellon-cli does", async () => {
  // Stored 112 x 200, upright 200 x 112: larger than the box, cut to its top-left.
  const wide = turnedPhoto("wide.jpg", 112, 200);
  // Stored 200 x 112, upright 112 x 200: too narrow.
  const narrow = turnedPhoto("narrow.jpg", 200, 112);
  const expected = join(work, "turned-cli.dat");
  copyFileSync(sample, expected);
  execFileSync(cli, ["set-picture", expected, "0", wide, "--crop", "--no-backup"]);
  const stored = join(work, "turned-cli.png");
  execFileSync(cli, ["get-picture", expected, "0", stored]);
  const cliPixels = JSON.parse(execFileSync("/usr/bin/python3", ["-c", `
import sys, json
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
print(json.dumps([[list(image.getpixel((x, y))) for x in range(120)] for y in range(112)]))
`, stored], { encoding: "utf8" }));
  assert.throws(() => execFileSync(cli, ["set-picture", expected, "0", narrow, "--no-backup"],
    { stdio: "pipe" }));
  // Turned clockwise: the stored left column becomes the top row.
  const upright = [2, 0, 3, 1];
  assert.deepEqual(cornerQuarters((x, y) => cliPixels[y][x]), upright);

  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  await page.selectOption("#placement", "0");
  const before = await page.$eval("#picture1", (canvas) => canvas.toDataURL());
  await loadPicture(page, wide);
  assert.equal(await answer(page, "OK"), english[11]);
  await page.waitForFunction((before) => document.querySelector("#picture1").toDataURL() !== before, before);
  const panel = await page.$eval("#picture1", (canvas) =>
    [...canvas.getContext("2d").getImageData(0, 0, 120, 112).data]);
  assert.deepEqual(cornerQuarters((x, y) => panel.slice((y * 120 + x) * 4, (y * 120 + x) * 4 + 3)),
    upright);
  await loadPicture(page, narrow);
  assert.equal(await answer(page, "OK"), english[9]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the status bar counts the games with the list's label and the title names the file as the desktop's does", async () => {
  const count = cliNames(sample).length;
  for (const [locale, label, caption] of [["en-US", english[54].trim(), english[23]],
    ["ru-RU", "Список игр:", "Tessellon - Редактор MDB.DAT"]]) {
    const page = await openPage({ locale });
    assert.equal(await page.title(), caption);
    await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
    await command(page, "open");
    assert.equal(await page.textContent("#count"), `${label} ${count}`);
    assert.equal(await page.title(), `MDB.DAT - ${caption}`);
    await command(page, "add");
    assert.equal(await page.textContent("#count"), `${label} ${count + 1}`);
    assert.equal(await page.title(), `MDB.DAT* - ${caption}`);
    await page.context().close();
  }
});

test("the page speaks Russian in a Russian browser, its reports included, and switches to English", async () => {
  const page = await openPage({ locale: "ru-RU" });
  assert.equal(await page.textContent("button[data-command=open]"), "Открыть...");
  assert.equal(await page.textContent("button[data-command=help]"), "Справка");
  const long = `${"r".repeat(56)}.bin`;
  const roms = makeFolder("ru-roms", [["Alpha.bin", 0, 0, ""], [long, 0, 0, ""]]);
  await offerFolder(page, roms, ["Alpha.bin", long]);
  await command(page, "importRoms");
  assert.equal(await answer(page, "OK"),
    `Добавлено игр: 1. Пропущено файлов (1):\n${long}: название длиннее 55\u00a0символов`);
  await page.selectOption("#language", "en");
  assert.equal(await page.textContent("button[data-command=open]"), english[26]);
  await page.context().close();
});

test("dithering can be chosen only with the best colour reduction, after a reload too", async () => {
  const page = await openPage();
  assert.equal(await page.isDisabled("#dither"), true);
  await page.selectOption("#reduction", "1");
  assert.equal(await page.isDisabled("#dither"), false);
  await page.reload();
  await page.waitForSelector("body[data-ready=true]");
  assert.equal(await page.isDisabled("#dither"), false);
  await page.selectOption("#reduction", "0");
  assert.equal(await page.isDisabled("#dither"), true);
  await page.context().close();
});

// ---- Folders ----

// Writes pictures with PIL: [name, width, height, mode] each, a gradient
// that the reductions have work on; other names get a few bytes of text.
function makeFolder(name, entries) {
  const folder = join(work, name);
  execFileSync("/usr/bin/python3", ["-c", `
import sys, json, os
from PIL import Image
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for name, width, height, mode in json.loads(sys.argv[2]):
    path = os.path.join(folder, name)
    if width == 0:
        open(path, "w").write("not a picture")
        continue
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256) for y in range(height) for x in range(width)])
    if mode == "P":
        image = image.convert("P")
    image.save(path, format={"png": "PNG", "gif": "GIF", "bmp": "BMP", "jpg": "JPEG"}[name.rsplit(".", 1)[1].lower()])
`, folder, JSON.stringify(entries)]);
  return folder;
}

// Copies a folder of the disk into the origin's private file system and
// makes the folder picker answer with it.
async function offerFolder(page, folder, files) {
  await page.evaluate(async ({ name, files }) => {
    const root = await navigator.storage.getDirectory();
    const directory = await root.getDirectoryHandle(name, { create: true });
    for (const [file, data] of files) {
      const writable = await (await directory.getFileHandle(file, { create: true })).createWritable();
      await writable.write(new Uint8Array(data));
      await writable.close();
    }
    window.showDirectoryPicker = async () => directory;
  }, { name: folder.split("/").at(-1),
    files: files.map((file) => [file, [...readFileSync(join(folder, file))]]) });
}

// Waits for a folder command that runs in the worker, and for its report.
async function folderCommand(page, name) {
  await page.click(`button[data-command=${name}]`);
  await page.waitForSelector("body:not([data-busy]), dialog#message[open]", { timeout: 60000 });
}

test("a folder of pictures imports in the worker the games and report tessellon-cli gives", async () => {
  const folder = makeFolder("pictures", [["b-wide.png", 300, 200, "RGB"], ["a-gif.gif", 130, 120, "P"],
    ["c-small.png", 60, 50, "RGB"], ["d-bitmap.bmp", 120, 112, "RGB"], ["notes.txt", 0, 0, ""],
    ["e-upper.PNG", 150, 150, "RGB"], [`${"f".repeat(56)}.png`, 130, 120, "RGB"]]);
  const expected = join(work, "pictures-cli.dat");
  execFileSync(cli, ["import-pictures", sample, folder, "--fit", "--colours", "best", "-o", expected]);

  // Without the File System Access API the folder comes from a folder input.
  const page = await openPage({ pickers: false });
  const chooser = page.waitForEvent("filechooser");
  await command(page, "open");
  await (await chooser).setFiles(sample);
  await page.selectOption("#placement", "1");
  await page.selectOption("#reduction", "1");
  const folderChooser = page.waitForEvent("filechooser");
  await page.click("button[data-command=importPictures]");
  await (await folderChooser).setFiles(folder);
  await page.waitForSelector("dialog#message[open]", { timeout: 60000 });
  const report = await answer(page, "OK");
  assert.match(report, /Games added: 4\. Files passed over \(1\):/);
  assert.match(report, new RegExp(`f{56}\\.png: ${english[105]}`));
  assert.deepEqual(await names(page), cliNames(expected).slice(0, (await names(page)).length));
  const download = page.waitForEvent("download");
  await command(page, "save");
  const saved = join(work, "pictures-page.dat");
  await (await download).saveAs(saved);
  await answer(page, "The file is there");
  assert.ok(readFileSync(saved).equals(readFileSync(expected)));

  // One step: undo takes every imported game away.
  await page.keyboard.press("Control+z");
  assert.equal(await page.textContent("#count"), `${english[54].trim()} ${cliNames(sample).length}`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("games from ROMs with their pictures, and the check against the ROM folder shows a game", async () => {
  const roms = makeFolder("roms", [["Alpha.bin", 0, 0, ""], ["Beta.GEN", 0, 0, ""], ["Gamma.bin", 0, 0, ""]]);
  const art = makeFolder("art", [["alpha.png", 200, 180, "RGB"], ["gamma.gif", 140, 120, "P"],
    ["unused.png", 130, 130, "RGB"]]);
  const expected = join(work, "roms-cli.dat");
  execFileSync(cli, ["new", expected, "--no-backup"]);
  execFileSync(cli, ["import-games", expected, roms, "--pictures", art, "--no-backup"]);

  const page = await openPage();
  await offerFolder(page, roms, ["Alpha.bin", "Beta.GEN", "Gamma.bin"]);
  await page.click("button[data-command=importGames]");
  await page.waitForSelector("dialog#message[open]");
  await offerFolder(page, art, ["alpha.png", "gamma.gif", "unused.png"]);
  await page.click(`#message-buttons button:text-is("Choose a folder")`);
  await page.waitForSelector("dialog#message[open]", { timeout: 60000 });
  const report = await answer(page, "OK");
  assert.match(report, /Added with a picture: 2\nAdded without a picture: 1\nPictures not used: 1\nunused\.png/);
  await command(page, "saveAs");
  assert.ok((await privateFile(page, "saved.dat")).equals(readFileSync(expected)));

  // The check: one game lost its ROM file, one ROM file has no game.
  await row(page, 1);
  await command(page, "remove");
  await answer(page, "Yes");
  await command(page, "add");
  const checked = makeFolder("card", [["Alpha.bin", 0, 0, ""], ["Beta.GEN", 0, 0, ""], ["Delta.bin", 0, 0, ""]]);
  await offerFolder(page, checked, ["Alpha.bin", "Beta.GEN", "Delta.bin"]);
  await command(page, "checkRoms");
  await page.waitForSelector("dialog#findings[open]");
  // The findings stand beside the list, whose rows they select.
  const [list, shown] = await Promise.all(["#list", "dialog#findings"].map((at) => page.locator(at).boundingBox()));
  assert.ok(shown.x >= list.x + list.width || shown.x + shown.width <= list.x, "the findings cover the list");
  const findings = await page.textContent("#findings-list");
  assert.match(findings, new RegExp(`${english[95]}.*Gamma.*NewGame.*${english[96]}.*Beta\\.GEN.*Delta\\.bin`, "s"));
  await page.click("#findings button[data-game='2']");
  assert.equal(await page.inputValue("#name"), "NewGame");
  assert.equal(await page.getAttribute("#list .row.current", "data-row"), "2");
  // Once the list changes the findings' game numbers would mislead: they close, and say why.
  await command(page, "moveTop");
  assert.equal(await answer(page, "OK"), english[128]);
  assert.equal(await page.isVisible("dialog#findings"), false);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the ROM check names the near matches, and its chooser opens in the folder last checked for the list", async () => {
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await putPrivateFile(page, "OTHER.DAT", readFileSync(sample));
  const roms = makeFolder("near-roms", [["sonic_the_hedgehog.bin", 0, 0, ""]]);
  // The chooser answers with the folder and notes where it was asked to start.
  const offer = async () => {
    await offerFolder(page, roms, ["sonic_the_hedgehog.bin"]);
    await page.evaluate(() => {
      const pick = window.showDirectoryPicker;
      window.startedIn = window.startedIn || [];
      window.showDirectoryPicker = async (options) => {
        window.startedIn.push(options && options.startIn ? options.startIn : null);
        return pick();
      };
    });
  };
  const check = async () => {
    await command(page, "checkRoms");
    await page.waitForSelector("dialog#findings[open]");
    const findings = await page.textContent("#findings-list");
    await page.click("#findings form button");
    return findings;
  };
  const startedIn = () => page.evaluate(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("near-roms");
    return Promise.all(window.startedIn.map((start) => (start ? start.isSameEntry(folder) : null)));
  });
  const openList = async (name) => {
    await page.evaluate((name) => {
      window.showOpenFilePicker = async () => [await (await navigator.storage.getDirectory()).getFileHandle(name)];
    }, name);
    await command(page, "open");
  };

  await offer();
  await openList("MDB.DAT");
  await command(page, "add");
  await page.fill("#name", "Sonic The Hedgehog");
  await command(page, "apply");
  const findings = await check();
  assert.match(findings, new RegExp(`Sonic The Hedgehog ${english[129].replace("%1", "sonic_the_hedgehog\\.bin")}`));
  assert.match(findings, new RegExp(`sonic_the_hedgehog\\.bin ${english[129].replace("%1", "Sonic The Hedgehog")}`));
  assert.deepEqual(await startedIn(), [null]);

  // Kept by the browser for this list: after a reload its check starts in that folder, another list's does not.
  await command(page, "save");
  await page.reload();
  await page.waitForSelector("body[data-ready=true]");
  await offer();
  await openList("MDB.DAT");
  await check();
  await openList("OTHER.DAT");
  await check();
  assert.deepEqual(await startedIn(), [true, null]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("in a narrow window the ROM check's findings open below the toolbar, whatever its height", async () => {
  const roms = makeFolder("narrow-roms", [["Zeta.bin", 0, 0, ""]]);
  for (const [locale, width, height] of [["en-US", 800, 600], ["ru-RU", 800, 600], ["en-US", 1280, 760]]) {
    const page = await openPage({ locale, viewport: { width, height } });
    await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
    await command(page, "open");
    await offerFolder(page, roms, ["Zeta.bin"]);
    await command(page, "checkRoms");
    await page.waitForSelector("dialog#findings[open]");
    const covered = await page.evaluate(() => {
      const findings = document.querySelector("#findings").getBoundingClientRect();
      const found = [];
      if (findings.bottom > window.innerHeight) found.push("the findings run off the window");
      for (const button of document.querySelectorAll("#toolbar button, #toolbar select")) {
        const box = button.getBoundingClientRect();
        const atCentre = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
        if (!button.contains(atCentre)) found.push(`${button.dataset.command || button.id} covered`);
      }
      return found;
    });
    assert.deepEqual(covered, [], `${locale} ${width} x ${height}`);
    await page.context().close();
  }
});

test("the catalogue goes into a chosen folder, or as one .zip download, with the pages tessellon-cli writes", async () => {
  const expected = join(work, "catalogue-cli");
  execFileSync("mkdir", ["-p", expected]);
  execFileSync(cli, ["export-html", sample, join(expected, "MDB.html")]);
  const pictureNames = execFileSync("ls", [join(expected, "images")], { encoding: "utf8" }).trim().split("\n");

  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const out = await root.getDirectoryHandle("catalogue", { create: true });
    window.showDirectoryPicker = async () => out;
  });
  await folderCommand(page, "catalogue");
  const written = await page.evaluate(async () => {
    const out = await (await navigator.storage.getDirectory()).getDirectoryHandle("catalogue");
    const page = await (await (await out.getFileHandle("MDB.html")).getFile()).text();
    const images = [];
    for await (const [name] of (await out.getDirectoryHandle("images")).entries()) images.push(name);
    return { page, images: images.sort() };
  });
  assert.equal(written.page, readFileSync(join(expected, "MDB.html"), "utf8"));
  assert.deepEqual(written.images, [...pictureNames].sort());
  await page.context().close();

  // Without a folder picker: one .zip of the same files, whose pictures hold
  // the pixels of the native ones.
  const plain = await openPage({ pickers: false });
  const chooser = plain.waitForEvent("filechooser");
  await command(plain, "open");
  await (await chooser).setFiles(sample);
  const download = plain.waitForEvent("download");
  await folderCommand(plain, "catalogue");
  const zip = join(work, "catalogue.zip");
  await (await download).saveAs(zip);
  const check = execFileSync("/usr/bin/python3", ["-c", `
import sys, zipfile, io
from PIL import Image
archive = zipfile.ZipFile(sys.argv[1])
assert archive.testzip() is None
names = sorted(archive.namelist())
page = archive.read("MDB.html") == open(sys.argv[2] + "/MDB.html", "rb").read()
same = all(Image.open(io.BytesIO(archive.read(name))).convert("RGB").tobytes() ==
           Image.open(sys.argv[2] + "/" + name).convert("RGB").tobytes()
           for name in names if name.startswith("images/"))
import os
native = sum(os.path.getsize(os.path.join(folder, name))
             for folder, _, files in os.walk(sys.argv[2]) for name in files)
compact = os.path.getsize(sys.argv[1]) <= 1.5 * native
print(len(names), page, same, compact)
print(os.path.getsize(sys.argv[1]), native, file=sys.stderr)
`, zip, expected], { encoding: "utf8" }).trim();
  // The pictures are deflated, so the archive stays close to the native files' bytes.
  assert.equal(check, `${pictureNames.length + 1} True True True`);
  assert.deepEqual(plain.errors, []);
  await plain.context().close();
});

test("Cancel ends a long folder import: the list stays as it was and the page goes on", async () => {
  const folder = join(work, "many");
  execFileSync("/usr/bin/python3", ["-c", `
import sys, os
from PIL import Image
os.makedirs(sys.argv[1], exist_ok=True)
for i in range(40):
    Image.effect_noise((700, 700), 60 + i).convert("RGB").save(os.path.join(sys.argv[1], "n%02d.png" % i))
`, folder]);
  const page = await openPage({ pickers: false });
  await page.selectOption("#reduction", "1");
  await page.check("#dither");
  const folderChooser = page.waitForEvent("filechooser");
  await page.click("button[data-command=importPictures]");
  await (await folderChooser).setFiles(folder);
  await page.waitForSelector("dialog#progress[open]");
  // The bar moves while the page still answers.
  await page.waitForFunction(() => document.getElementById("progress-bar").value > 0);
  await page.click("#progress-cancel");
  await page.waitForSelector("body:not([data-busy])");
  assert.equal(await page.isVisible("dialog#progress"), false);
  assert.equal(await page.isVisible("dialog#message"), false);
  assert.equal(await page.textContent("#count"), `${english[54].trim()} 0`);
  assert.equal(await page.isDisabled("button[data-command=undo]"), true);
  await command(page, "add");
  assert.deepEqual(await names(page), ["NewGame"]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// Hands a file to the page as the clipboard or a drop would, and waits
// until the panel shows another picture.
async function pasteOrDrop(page, how, path) {
  const panel = () => document.getElementById("picture1").getContext("2d")
    .getImageData(0, 0, 120, 112).data.join(",");
  const before = await page.evaluate(panel);
  await page.evaluate(async ({ how, data }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], "picture.png", { type: "image/png" }));
    const event = how === "paste"
      ? new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true })
      : new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
  }, { how, data: [...readFileSync(path)] });
  await page.waitForFunction(({ panel, before }) => new Function(`return (${panel})()`)() !== before,
    { panel: panel.toString(), before });
}

test("pictures pasted and dropped, by choices kept across a reload, store what tessellon-cli stores; the picture saves as PNG", async () => {
  const pictures = makeFolder("handed", [["one.png", 260, 170, "RGB"], ["two.png", 140, 300, "RGB"]]);
  const expected = join(work, "handed-cli.dat");
  execFileSync(cli, ["new", expected, "--no-backup"]);
  for (const file of ["one.png", "two.png"]) {
    execFileSync(cli, ["add", expected, "NewGame", "--picture", join(pictures, file), "--fill",
      "--colours", "best", "--dither", "--background", "336699", "--no-backup"]);
  }

  const page = await openPage();
  await page.selectOption("#placement", "2");
  await page.selectOption("#reduction", "1");
  await page.check("#dither");
  await page.$eval("#background", (input) => {
    input.value = "#336699";
    input.dispatchEvent(new Event("change"));
  });
  await page.reload();
  await page.waitForSelector("body[data-ready=true]");
  assert.deepEqual(await page.evaluate(() => ["placement", "reduction", "background"]
    .map((id) => document.getElementById(id).value).concat(document.getElementById("dither").checked)),
  ["2", "1", "#336699", true]);

  await command(page, "add");
  await pasteOrDrop(page, "paste", join(pictures, "one.png"));
  await command(page, "apply");
  await command(page, "add");
  await pasteOrDrop(page, "drop", join(pictures, "two.png"));
  await command(page, "apply");
  await command(page, "saveAs");
  assert.ok((await privateFile(page, "saved.dat")).equals(readFileSync(expected)));

  await row(page, 1);
  await command(page, "savePicture");
  const png = join(work, "page-picture.png");
  writeFileSync(png, await privateFile(page, "saved.dat"));
  const stored = join(work, "cli-picture.bmp");
  execFileSync(cli, ["get-picture", expected, "1", stored]);
  const same = execFileSync("/usr/bin/python3", ["-c", `
import sys
from PIL import Image
page, cli = Image.open(sys.argv[1]), Image.open(sys.argv[2])
print(page.format, page.size, page.convert("RGB").tobytes() == cli.convert("RGB").tobytes())
`, png, stored], { encoding: "utf8" }).trim();
  assert.equal(same, "PNG (120, 112) True");

  // A picture the browser cannot write is said so.
  await page.evaluate(() => {
    window.showSaveFilePicker = async () => ({ name: "full.png",
      createWritable: async () => { throw new Error("no room left"); } });
  });
  await command(page, "savePicture");
  assert.equal(await answer(page, "OK"), `${english[19]}\nno room left`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("after the first visit the page and its folder commands work offline", async () => {
  const page = await openPage();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForSelector("body[data-ready=true]");
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
  await page.context().setOffline(true);
  await page.reload();
  await page.waitForSelector("body[data-ready=true]");
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  assert.deepEqual(await names(page), cliNames(sample));
  await page.evaluate(async () => {
    const out = await (await navigator.storage.getDirectory()).getDirectoryHandle("offline", { create: true });
    window.showDirectoryPicker = async () => out;
  });
  await folderCommand(page, "catalogue");
  const pictures = await page.evaluate(async () => {
    const out = await (await navigator.storage.getDirectory()).getDirectoryHandle("offline");
    let count = 0;
    for await (const entry of (await out.getDirectoryHandle("images")).keys()) count += entry ? 1 : 0;
    return count;
  });
  assert.equal(pictures, cliNames(sample).length);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// ---- Guard rails ----

test("an unapplied name is asked about before every command that would lose it; Cancel keeps it, moves carry it", async () => {
  const roms = makeFolder("unapplied-roms", [["Zeta.bin", 0, 0, ""]]);
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  await offerFolder(page, roms, ["Zeta.bin"]);
  // Undo and Redo both possible.
  await command(page, "add");
  await command(page, "add");
  await page.keyboard.press("Control+z");
  await row(page, 1);
  const before = await names(page);
  const asking = [["another game", () => row(page, 3)], ["New", () => command(page, "new")],
    ["Open", () => command(page, "open")], ["Save", () => command(page, "save")],
    ["Save as", () => command(page, "saveAs")], ["Add", () => command(page, "add")],
    ["Insert", () => command(page, "insert")], ["Sort", () => command(page, "sort")],
    ["Undo", () => command(page, "undo")], ["Redo", () => command(page, "redo")],
    ["Ctrl+S typed in the box", () => page.keyboard.press("Control+s")],
    ["Import pictures", () => command(page, "importPictures")],
    ["Import file list", () => command(page, "importRoms")],
    ["Games from ROMs", () => command(page, "importGames")]];
  for (const [what, act] of asking) {
    await page.fill("#name", `Typed ${what.length}`);
    await act();
    assert.equal(await answer(page, "Cancel"), english[130], what);
    assert.equal(await page.inputValue("#name"), `Typed ${what.length}`, what);
    assert.equal(await page.getAttribute("#list .row.current", "data-row"), "1", what);
    assert.deepEqual(await names(page), before, what);
    assert.equal(await page.textContent("#modified"), "Modified", what);
  }

  // A move carries the edit along with its game, and the language switch keeps it.
  await page.fill("#name", "Carried");
  await command(page, "moveDown");
  await page.selectOption("#language", "ru");
  await page.selectOption("#language", "en");
  assert.equal(await page.isVisible("dialog#message"), false);
  assert.equal(await page.inputValue("#name"), "Carried");
  assert.equal(await page.getAttribute("#list .row.current", "data-row"), "2");
  // Undo: an edit applied at the question is stored, and the undo stops there.
  await command(page, "undo");
  await answer(page, "Apply");
  assert.equal((await names(page))[2], "Carried");
  assert.equal(await page.inputValue("#name"), "Carried");
  // Discard drops the edit and the command goes on.
  await page.fill("#name", "Dropped");
  await command(page, "add");
  await answer(page, "Discard");
  assert.equal((await names(page)).length, before.length + 1);
  assert.ok(!(await names(page)).includes("Dropped"));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("a loaded picture is the panel's until applied: new choices redraw it, and leaving warns of it", async () => {
  const wide = join(work, "wide-stripes.png");
  execFileSync("/usr/bin/python3", ["-c", `
import sys
from PIL import Image
image = Image.new("RGB", (480, 112), (255, 255, 255))
image.paste((200, 0, 0), (0, 0, 240, 112))
image.save(sys.argv[1])`, wide]);
  const page = await openPage();
  const cli = join(work, "unsaved.dat");
  copyFileSync(sample, cli);
  await putPrivateFile(page, "MDB.DAT", readFileSync(cli));
  await command(page, "open");
  await page.selectOption("#placement", "0");
  await loadPicture(page, wide);
  await answer(page, "OK");
  const pixel = (x) => page.$eval("#picture1", (canvas, x) =>
    [...canvas.getContext("2d").getImageData(x, 56, 1, 1).data.slice(0, 3)], x);
  // Cut: the left 120 pixels, all red. Fit: the whole picture, red then white.
  assert.ok((await pixel(110))[1] < 60, "Crop shows the red left part");
  await page.selectOption("#placement", "1");
  await page.waitForFunction(() => document.querySelector("#picture1").getContext("2d")
    .getImageData(110, 56, 1, 1).data[1] > 200);
  assert.ok((await pixel(10))[1] < 60, "Fit keeps the red half");
  assert.equal(await page.textContent("#modified"), "", "nothing stored yet");
  assert.equal(await page.evaluate(() => !window.dispatchEvent(new Event("beforeunload", { cancelable: true }))), true);
  await command(page, "apply");
  assert.equal(await page.textContent("#modified"), "Modified");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("editing keys typed in the name box act on its text, not on the list", async () => {
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  await command(page, "add");
  await row(page, 2);
  const before = await names(page);
  await page.click("#name");
  await page.keyboard.press("End");
  await page.keyboard.type("xy");
  await page.keyboard.press("Control+z");
  assert.notEqual(await page.inputValue("#name"), `${before[2]}xy`, "Ctrl+Z undoes the typing");
  assert.equal((await names(page)).length, before.length, "and no list step");
  for (const key of ["Control+Home", "Control+End", "Shift+ArrowUp", "Shift+ArrowDown", "Shift+Insert", "Control+Insert"])
    await page.keyboard.press(key);
  assert.deepEqual(await names(page), before, "no game moved, inserted or deleted");
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("Q");
  assert.ok((await page.inputValue("#name")).startsWith("Q"));
  assert.equal(await page.getAttribute("#list .row.current", "data-row"), "2");
  assert.equal(await page.isVisible("dialog#message"), false);
  // Out of the box the same keys are the list's again.
  await row(page, 2);
  await answer(page, "Discard").catch(() => {});
  await page.focus("#list");
  await page.keyboard.press("Control+Home");
  assert.equal((await names(page))[0], before[2]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("Help and F1 open the guide", async () => {
  const page = await openPage();
  for (const open of [() => command(page, "help"), () => page.keyboard.press("F1")]) {
    const guide = page.context().waitForEvent("page");
    await open();
    const shown = await guide;
    await shown.waitForLoadState();
    assert.match(shown.url(), /\/guide\.en\.html$/);
    await shown.close();
  }
  assert.equal(await page.isVisible("dialog#message"), false);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("a save over a file another program changed meanwhile asks first; the page's own saves do not", async () => {
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  await command(page, "add");
  await command(page, "save");
  assert.equal(await page.isVisible("dialog#message"), false, "its own open is no change by another");
  await command(page, "add");
  await command(page, "save");
  assert.equal(await page.isVisible("dialog#message"), false, "nor its own save");

  const theirs = Buffer.from("saved by another program");
  await putPrivateFile(page, "MDB.DAT", theirs);
  await command(page, "add");
  await command(page, "save");
  assert.equal(await answer(page, "No"), english[113].replace("%1", "MDB.DAT"));
  assert.ok((await privateFile(page, "MDB.DAT")).equals(theirs));
  assert.equal(await page.textContent("#modified"), "Modified");
  await command(page, "save");
  await answer(page, "Yes");
  const saved = join(work, "replaced.dat");
  writeFileSync(saved, await privateFile(page, "MDB.DAT"));
  assert.deepEqual(cliNames(saved), [...cliNames(sample), "NewGame", "NewGame", "NewGame"]);
  assert.equal(await page.textContent("#modified"), "");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the catalogue asks before it replaces files in the chosen folder", async () => {
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  const folderPage = () => page.evaluate(async () => {
    const out = await (await navigator.storage.getDirectory()).getDirectoryHandle("earlier");
    return (await (await out.getFileHandle("MDB.html")).getFile()).text();
  });
  await page.evaluate(async () => {
    const out = await (await navigator.storage.getDirectory()).getDirectoryHandle("earlier", { create: true });
    const writable = await (await out.getFileHandle("MDB.html", { create: true })).createWritable();
    await writable.write("an earlier page");
    await writable.close();
    window.showDirectoryPicker = async () => out;
  });
  await folderCommand(page, "catalogue");
  assert.equal(await answer(page, "No"), english[124].replace("%1", "MDB.html"));
  assert.equal(await folderPage(), "an earlier page");
  await folderCommand(page, "catalogue");
  await answer(page, "Yes");
  assert.match(await folderPage(), /<html/i);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// A list of as many games as its file can count: 1.08 GB, made on disk for
// the run (tessellon-cli adds a game per empty ROM file) and fetched by the
// page into its private file system.
// A list of `count` games made by tessellon-cli, in one call.
function cliList(name, count) {
  const list = join(work, name);
  execFileSync(cli, ["new", list, "--no-backup"]);
  execFileSync(cli, ["add", list, ...Array.from({ length: count }, (_, i) => `Game ${i}`), "--no-backup"],
    { maxBuffer: 1 << 26 });
  return list;
}

const sha256 = (path) => new Promise((resolve, reject) => {
  const hash = createHash("sha256");
  createReadStream(path).on("data", (piece) => hash.update(piece)).on("end", () => resolve(hash.digest("hex")))
    .on("error", reject);
});

async function openByInput(page, list) {
  const chooser = page.waitForEvent("filechooser");
  await page.click("button[data-command=open]");
  await (await chooser).setFiles(list);
  await page.waitForSelector("body:not([data-busy]), dialog#message[open]", { timeout: 0 });
}

test("a list of 65,535 games is read from its file as needed and saves back byte for byte", async () => {
  const list = cliList("MDB-65535.DAT", 65535);
  const page = await openPage({ pickers: false });
  await openByInput(page, list);
  assert.equal(await page.textContent("#count"), `${english[54].trim()} 65535`);
  await row(page, 2);
  assert.equal(await page.inputValue("#name"), "Game 2");
  // Its gigabyte of pictures stays in the file: the module holds entries, not pictures.
  // The page's own module, as the page loaded it (one instance a URL).
  const heap = await page.evaluate(async () => (await import("./app/state.js")).state.module.HEAPU8.length);
  assert.ok(heap < 256 << 20, "the module's memory");

  const download = page.waitForEvent("download", { timeout: 0 });
  await command(page, "save");
  const saved = join(work, "saved-65535.dat");
  await (await download).saveAs(saved);
  await answer(page, "The file is there");
  assert.equal(await sha256(saved), await sha256(list), "saved unchanged byte for byte");
  rmSync(saved);
  rmSync(list);
  await page.context().close();
});

test("a large list with one picture block that is no picture is refused once its blocks are checked", async () => {
  // Over the size that is read whole: its blocks are checked by the workers.
  const list = cliList("MDB-2100.DAT", 2100);
  const block = 320 + 64 * 2100 + 16384 * 1500;
  const file = openSync(list, "r+");
  const bytes = Buffer.alloc(8);
  readSync(file, bytes, 0, 8, block);
  // The signature's first byte, as unscrambled by the block's key.
  bytes[4] ^= 0x01;
  writeSync(file, bytes, 4, 1, block + 4);
  closeSync(file);
  const page = await openPage({ pickers: false });
  await openByInput(page, list);
  await page.waitForSelector("dialog#message[open]");
  assert.match(await page.textContent("#message-text"), /1 of 2100 picture blocks lack the picture signature/);
  rmSync(list);
  await page.context().close();
});

test("a full list of 65,535 games refuses Add and Insert and writes nothing; its catalogue is written whole", async () => {
  const roms = join(work, "full-roms");
  mkdirSync(roms);
  for (let i = 0; i < 65535; ++i) writeFileSync(join(roms, `g${String(i).padStart(5, "0")}.bin`), "");
  const full = join(work, "full.dat");
  execFileSync(cli, ["new", full, "--no-backup"]);
  execFileSync(cli, ["import-roms", full, roms, "--no-backup"]);
  rmSync(roms, { recursive: true });

  const page = await openPage();
  await page.evaluate(async () => {
    const handle = await (await navigator.storage.getDirectory()).getFileHandle("MDB.DAT", { create: true });
    await (await fetch("/fixtures/full.dat")).body.pipeTo(await handle.createWritable());
  });
  rmSync(full);
  const stamp = () => page.evaluate(async () => {
    const file = await (await (await navigator.storage.getDirectory()).getFileHandle("MDB.DAT")).getFile();
    return [file.size, file.lastModified];
  });
  const opened = await stamp();
  await page.click("button[data-command=open]");
  await page.waitForSelector("body:not([data-busy])", { timeout: 0 });
  const count = `${english[54].trim()} 65535`;
  assert.equal(await page.textContent("#count"), count);
  for (const name of ["add", "insert", "importPictures", "importRoms", "importGames"])
    assert.ok(await page.isDisabled(`button[data-command=${name}]`), name);
  await page.focus("#list");
  for (const key of ["Control+g", "Control+Insert", "Control+t"]) await page.keyboard.press(key);
  assert.equal(await page.textContent("#count"), count);
  assert.equal(await page.title(), `MDB.DAT - ${english[23]}`);
  assert.deepEqual(await stamp(), opened, "nothing written");

  // Its 2.6 GB of pictures are more than a browser's storage allows a page:
  // the chosen folder keeps only the names and the page's text.
  await page.evaluate(() => {
    const folder = (files) => ({
      kind: "directory",
      async getDirectoryHandle(name) { return folder(files.folders[name] ||= { files: {}, folders: {} }); },
      async getFileHandle(name) {
        return { kind: "file", name, createWritable: async () => ({
          async write(bytes) { files.files[name] = name.endsWith(".html") ? new TextDecoder().decode(bytes) : bytes.length; },
          async close() {} }) };
      },
      async* keys() { yield* Object.keys(files.files); yield* Object.keys(files.folders); },
    });
    window.chosenFolder = { files: {}, folders: {} };
    window.showDirectoryPicker = async () => folder(window.chosenFolder);
  });
  await page.click("button[data-command=catalogue]");
  await page.waitForSelector("body:not([data-busy]), dialog#message[open]", { timeout: 0 });
  assert.equal(await page.isVisible("dialog#message"), false, await page.textContent("#message-text"));
  const written = await page.evaluate(() => {
    const pictures = Object.entries(window.chosenFolder.folders.images.files);
    return { pictures: pictures.filter(([name, size]) => name.endsWith(".png") && size > 0).length,
      last: window.chosenFolder.files["MDB.html"].includes("g65534") };
  });
  assert.deepEqual(written, { pictures: 65535, last: true });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("Games from ROMs reports the ROM names the rules changed and the placeholder name, as the desktop does", async () => {
  const roms = makeFolder("renamed-roms", [["Alpha.bin", 0, 0, ""], ["Sonic & Knuckles.bin", 0, 0, ""],
    ["日本.bin", 0, 0, ""]]);
  const page = await openPage();
  await offerFolder(page, roms, ["Alpha.bin", "Sonic & Knuckles.bin", "日本.bin"]);
  await page.click("button[data-command=importGames]");
  await page.waitForSelector("dialog#message[open]");
  await page.click(`#message-buttons button:text-is("Without pictures")`);
  await page.waitForSelector("dialog#message[open]", { timeout: 60000 });
  const report = await answer(page, "OK");
  assert.ok(report.includes(`${english[97]}\nSonic & Knuckles.bin → Sonic and Knuckles`), report);
  assert.ok(report.includes(english[135].replace("%1", "NewGame")), report);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the window's other commands: sort order, typed names transliterated, copy name and picture, CSV and text, About", async () => {
  const list = join(work, "parity.dat");
  execFileSync(cli, ["new", list, "--no-backup"]);
  execFileSync(cli, ["add", list, "The Game 10", "Game 9", "Alpha", "--no-backup"]);
  const page = await openPage();
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await putPrivateFile(page, "MDB.DAT", readFileSync(list));
  await command(page, "open");
  await page.check("#sort-natural");
  await page.check("#sort-articles");
  await command(page, "sort");
  assert.deepEqual(await names(page), ["Alpha", "Game 9", "The Game 10"]);

  await page.check("#transliterate");
  await row(page, 0);
  await page.fill("#name", "");
  await page.click("#name");
  await page.keyboard.type("Жук");
  assert.equal(await page.inputValue("#name"), "Zhuk");
  await command(page, "apply");
  assert.equal((await names(page))[0], "Zhuk");

  await command(page, "copyName");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), (await names(page))[0]);
  await command(page, "copyPicture");
  assert.deepEqual(await page.evaluate(async () => (await navigator.clipboard.read())[0].types), ["image/png"]);

  await command(page, "exportCsv");
  const csv = (await privateFile(page, "saved.dat")).toString("utf8");
  assert.equal(csv.split("\r\n")[0], "index,name,rom");
  assert.ok(csv.includes("2,The Game 10,"), csv);
  await command(page, "exportText");
  assert.equal((await privateFile(page, "saved.dat")).toString("utf8").trim().split(/\r?\n/).at(-1), "The Game 10");

  await page.keyboard.press("F3");
  await page.waitForSelector("dialog#about[open]");
  assert.ok((await page.textContent("#about")).includes(english[68]));
  await page.click("#about button");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the menu bar: its captions and keys come from the language file and the command table; keys and pointer work it as a desktop menu bar", async () => {
  const page = await openPage();
  await putPrivateFile(page, "MDB.DAT", readFileSync(sample));
  await command(page, "open");
  const count = () => page.$$eval("#list .row", (rows) => rows.length);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.dataset.command);
  const shown = (menu) => page.isVisible(`#menu-${menu}-items`);
  assert.equal(await page.textContent("#menu-file"), english[24].replace("&", ""));
  assert.equal(await page.getAttribute("#menu-games", "aria-keyshortcuts"), "Alt+G");
  for (const [name, key] of [["new", "Ctrl+E"], ["remove", "Shift+Del"], ["moveTop", "Ctrl+Home"], ["help", "F1"]])
    assert.equal(await page.textContent(`#menubar [data-command=${name}] .key`), key, name);

  // F10 reaches the bar, the arrows go round it, Escape gives the keys back.
  await page.focus("#list");
  await page.keyboard.press("F10");
  assert.equal(await focused(), "menu-file");
  await page.keyboard.press("ArrowLeft");
  assert.equal(await focused(), "menu-help");
  await page.keyboard.press("Escape");
  assert.equal(await focused(), "list");

  // Alt and the menu's letter opens it; Enter runs the item and closes the bar.
  const before = await count();
  await page.keyboard.press("Alt+g");
  assert.ok(await shown("games"));
  assert.equal(await focused(), "add");
  await page.keyboard.press("ArrowDown");
  assert.equal(await focused(), "insert");
  await page.keyboard.press("Enter");
  await page.waitForSelector("body:not([data-busy])");
  assert.equal(await count(), before + 1);
  assert.equal(await shown("games"), false);

  // An item that cannot run says so and does nothing; Escape steps back out.
  await page.keyboard.press("F10");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  assert.equal(await focused(), "redo");
  assert.equal(await page.getAttribute("#menubar [data-command=redo]", "aria-disabled"), "true");
  await page.keyboard.press("Enter");
  assert.equal(await count(), before + 1);
  await page.keyboard.press("Escape");
  assert.equal(await focused(), "menu-edit");
  assert.equal(await shown("edit"), false);

  // The pointer: one menu open follows the pointer along the bar; a click elsewhere closes it.
  await page.click("#menu-file");
  assert.ok(await shown("file"));
  await page.hover("#menu-games");
  assert.ok(await shown("games"));
  assert.equal(await shown("file"), false);
  await page.click("#menubar [data-command=add]");
  await page.waitForSelector("body:not([data-busy])");
  assert.equal(await count(), before + 2);
  await page.click("#menu-help");
  await page.click("#status");
  assert.equal(await shown("help"), false);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
