// The page against the native build in the same run, printed as one table:
// open and show a list of 10,000 and of 65,535 games (against
// `tessellon-cli list` of the same file), the renderer's memory after opening
// the 65,535 (against the CLI's peak), the longest task of the page's main
// thread while it opens, saving the 65,535 as a download (against
// `tessellon-cli move FILE 0 0 -o OUT`), and the bytes of a 10,000-game
// catalogue as the page's .zip (against `tessellon-cli export-html`'s files).
// The lists are made on disk in a temporary folder and removed afterwards.
// Needs build/ and build-web/site. Run: node bench/web/page_bench.mjs [runs]
// (BENCH_SITE=folder for another build of the page).
import { createServer } from "node:http";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const { chromium } = createRequire(join(root, "tests", "web", "package.json"))("playwright-core");
const cli = join(root, "build", "src", "cli", "tessellon-cli");
// BENCH_SITE measures another build of the page (an earlier one, for a
// before-and-after) against the same tessellon-cli.
const site = process.env.BENCH_SITE || join(root, "build-web", "site");
const runs = Number(process.argv[2] || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const work = mkdtempSync(join(tmpdir(), "tessellon-bench-"));
function makeList(name, count) {
  const list = join(work, name);
  execFileSync(cli, ["new", list, "--no-backup"]);
  for (let start = 0; start < count; start += 1000) {
    const names = Array.from({ length: Math.min(1000, count - start) },
      (_, i) => `Game ${String(start + i).padStart(5, "0")}`);
    execFileSync(cli, ["add", list, ...names, "--no-backup"]);
  }
  return list;
}

function nativeTimes(args, times) {
  const out = [];
  for (let run = 0; run < times + 1; ++run) {
    const begin = process.hrtime.bigint();
    const result = spawnSync(cli, args, { stdio: ["ignore", "ignore", "inherit"] });
    if (result.status !== 0) throw new Error(`tessellon-cli ${args[0]} failed`);
    if (run > 0) out.push(Number(process.hrtime.bigint() - begin) / 1e6);
  }
  return out;
}

function nativePeakMb(args) {
  const result = spawnSync("/usr/bin/time", ["-f", "%M", cli, ...args],
    { stdio: ["ignore", "ignore", "pipe"], encoding: "utf8" });
  if (result.status !== 0) throw new Error(`tessellon-cli ${args[0]} failed`);
  return Number(result.stderr.trim().split("\n").at(-1)) / 1024;
}

function folderBytes(folder) {
  let total = 0;
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    total += entry.isDirectory() ? folderBytes(path) : statSync(path).size;
  }
  return total;
}

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css", ".png": "image/png", ".dat": "text/plain; charset=utf-8" };
let served = 0;
const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
  const file = join(site, path.endsWith("/") ? `${path}index.html` : path);
  try {
    const body = readFileSync(file);
    served += body.length;
    response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

// The resident memory of the browser's renderer processes, in MB.
function rendererMb(browserPid) {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {}
  }
  let total = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) || []) {
      try {
        if (readFileSync(`/proc/${child}/cmdline`, "utf8").includes("--type=renderer")) {
          const rss = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${child}/status`, "utf8"));
          if (rss) total += Number(rss[1]) / 1024;
        }
      } catch {}
      visit(child);
    }
  };
  visit(browserPid);
  return total;
}

// The browser's own process, found by a switch only this run gives it.
const marker = `--tessellon-bench=${process.pid}`;
function browserPid() {
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const args = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      if (args.includes(marker) && !args.some((arg) => arg.startsWith("--type="))) return Number(name);
    } catch {}
  }
  throw new Error("the browser's process is not found");
}

// One browser at a time: the big list alone takes gigabytes in the page.
async function withPage(body) {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", marker] });
  try {
    const context = await browser.newContext({ acceptDownloads: true });
    await context.addInitScript(() => {
      window.showOpenFilePicker = undefined;
      window.showDirectoryPicker = undefined;
    });
    const page = await context.newPage();
    served = 0;
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForSelector("body[data-ready=true]");
    await page.waitForTimeout(300);
    return await body(page, browserPid());
  } finally {
    await browser.close();
  }
}

// The longest task the page's main thread ran since the last call, in ms.
async function longestTask(page) {
  return page.evaluate(() => {
    const longest = window.benchLongest || 0;
    window.benchLongest = 0;
    return longest;
  });
}

// Chooses the file and waits until the list's first row is drawn.
async function openTime(page, list) {
  await page.evaluate(() => {
    if (!window.benchTasks) {
      window.benchTasks = new PerformanceObserver((found) => {
        for (const entry of found.getEntries()) window.benchLongest = Math.max(window.benchLongest || 0, entry.duration);
      });
      window.benchTasks.observe({ type: "longtask" });
    }
    window.benchDone = new Promise((resolve) => {
      const input = document.getElementById("open-file");
      input.addEventListener("change", () => {
        const begin = performance.now();
        const observer = new MutationObserver(() => {
          if (document.querySelector('#list .row[data-row="0"]')) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - begin));
          }
        });
        observer.observe(document.getElementById("list-space"), { childList: true });
      }, { once: true, capture: true });
    });
  });
  await page.evaluate(() => document.querySelector("#list-space").replaceChildren());
  const chooser = page.waitForEvent("filechooser");
  await page.click("button[data-command=open]");
  await (await chooser).setFiles(list);
  const time = await page.evaluate(() => window.benchDone);
  // A large list is the user's once its blocks are checked, after its rows show.
  await page.waitForSelector("body:not([data-busy])", { timeout: 0 });
  return time;
}

const rows = [];
const row = (measure, page, native, ratio) => rows.push({ measure, page, native, ratio });
const ms = (value) => `${value.toFixed(1)} ms`;

const list10k = makeList("MDB-10000.DAT", 10000);
const native10k = median(nativeTimes(["list", list10k], runs));
let pageBytes = 0;
const page10k = await withPage(async (page) => {
  pageBytes = served;
  const times = [];
  for (let run = 0; run < runs + 1; ++run) {
    const time = await openTime(page, list10k);
    if (run > 0) times.push(time);
  }
  return median(times);
});
row(`open 10,000 games -> rows shown (median of ${runs})`, ms(page10k), `list ${ms(native10k)}`,
  page10k / native10k);

const catalogue = join(work, "catalogue-cli");
execFileSync("mkdir", ["-p", catalogue]);
execFileSync(cli, ["export-html", list10k, join(catalogue, "MDB.html")]);
const nativeCatalogue = folderBytes(catalogue);
const zipBytes = await withPage(async (page) => {
  await openTime(page, list10k);
  const download = page.waitForEvent("download", { timeout: 600000 });
  await page.click("button[data-command=catalogue]");
  const zip = join(work, "catalogue.zip");
  await (await download).saveAs(zip);
  return statSync(zip).size;
});
row("catalogue of 10,000 games (bytes)", `.zip ${zipBytes}`, `export-html ${nativeCatalogue}`,
  zipBytes / nativeCatalogue);
rmSync(list10k);

const list64k = makeList("MDB-65535.DAT", 65535);
const native64k = median(nativeTimes(["list", list64k], Math.min(runs, 3)));
const nativeMb = nativePeakMb(["list", list64k]);
const savedOut = join(work, "saved-cli.dat");
const nativeSave = median(nativeTimes(["move", list64k, "0", "0", "-o", savedOut], Math.min(runs, 3)));
rmSync(savedOut, { force: true });
const [page64k, checked64k, longest64k, emptyMb, openedMb, save64k, savedMb] = await withPage(async (page, pid) => {
  const empty = rendererMb(pid);
  const begin = Date.now();
  const time = await openTime(page, list64k);
  const checked = Date.now() - begin;
  const longest = await longestTask(page);
  await page.waitForTimeout(1000);
  const opened = rendererMb(pid);
  // Saved as a download: from the command to the file on disk.
  const saveBegin = Date.now();
  const download = page.waitForEvent("download", { timeout: 0 });
  await page.click("button[data-command=save]");
  const saved = join(work, "saved-page.dat");
  await (await download).saveAs(saved);
  const save = Date.now() - saveBegin;
  rmSync(saved);
  await page.waitForTimeout(1000);
  return [time, checked, longest, empty, opened, save, rendererMb(pid)];
});
row("open 65,535 games -> rows shown (one run)", ms(page64k), `list ${ms(native64k)}`, page64k / native64k);
row("open 65,535 games -> every picture block checked", ms(checked64k), `list ${ms(native64k)}`,
  checked64k / native64k);
row("open 65,535 games: longest main-thread task", ms(longest64k), "goal 100 ms", longest64k / 100);
row("memory after opening 65,535 games (renderer above an empty page)",
  `${(openedMb - emptyMb).toFixed(0)} MB`, `list peak ${nativeMb.toFixed(0)} MB`,
  (openedMb - emptyMb) / nativeMb);
row("save 65,535 games (page: as a download, to the file on disk)", ms(save64k),
  `move 0 0 -o ${ms(nativeSave)}`, save64k / nativeSave);
row("memory after that save (renderer above an empty page)", `${(savedMb - emptyMb).toFixed(0)} MB`,
  `list peak ${nativeMb.toFixed(0)} MB`, (savedMb - emptyMb) / nativeMb);

server.close();
rmSync(work, { recursive: true, force: true });

console.log("| measure | page | tessellon-cli | ratio |");
console.log("|---|---|---|---|");
for (const { measure, page, native, ratio } of rows)
  console.log(`| ${measure} | ${page} | ${native} | ${ratio.toFixed(2)}x |`);
console.log(`loaded before a file can be opened: ${pageBytes} bytes (${(pageBytes / 1048576).toFixed(2)} MB)`);
