// The page against the native build in the same run: open and show a list of
// 10,000 games (against `tessellon-cli list` of the same file), and the bytes
// the page loads before it can open a file. Needs build/ and build-web/site.
// Run: node bench/web/page_bench.mjs [runs]
import { createServer } from "node:http";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const { chromium } = createRequire(join(root, "tests", "web", "package.json"))("playwright-core");
const cli = join(root, "build", "src", "cli", "tessellon-cli");
const site = join(root, "build-web", "site");
const runs = Number(process.argv[2] || 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const work = mkdtempSync(join(tmpdir(), "tessellon-bench-"));
const list = join(work, "MDB.DAT");
execFileSync(cli, ["new", list, "--no-backup"]);
for (let start = 0; start < 10000; start += 1000) {
  const names = Array.from({ length: 1000 }, (_, i) => `Game ${String(start + i).padStart(5, "0")}`);
  execFileSync(cli, ["add", list, ...names, "--no-backup"]);
}

const native = [];
for (let run = 0; run < runs + 1; ++run) {
  const begin = process.hrtime.bigint();
  const result = spawnSync(cli, ["list", list], { stdio: ["ignore", "ignore", "inherit"] });
  if (result.status !== 0) throw new Error("tessellon-cli list failed");
  if (run > 0) native.push(Number(process.hrtime.bigint() - begin) / 1e6);
}

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css", ".png": "image/png" };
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
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"] });
const context = await browser.newContext();
await context.addInitScript(() => { window.showOpenFilePicker = undefined; });
const page = await context.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForSelector("body[data-ready=true]");
await page.waitForTimeout(300);
const pageBytes = served;

const browserTimes = [];
for (let run = 0; run < runs + 1; ++run) {
  await page.evaluate(() => {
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
  if (run > 0) browserTimes.push(time);
}
await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });

const nativeMedian = median(native);
const browserMedian = median(browserTimes);
console.log(`open and show 10,000 games: page ${browserMedian.toFixed(1)} ms, ` +
  `tessellon-cli list ${nativeMedian.toFixed(1)} ms (medians of ${runs}), ` +
  `ratio ${(browserMedian / nativeMedian).toFixed(2)}`);
console.log(`loaded before a file can be opened: ${pageBytes} bytes (${(pageBytes / 1048576).toFixed(2)} MB)`);
