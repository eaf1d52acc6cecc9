// The web build in a real browser: headless Chromium, started here, emulating a phone
// held sideways (390 x 844 turned to landscape, touch, 3 device pixels a point), playing
// the page served by the real leaderboard service (--web). It checks that the menu
// draws, that touches start a practice match and meet a ball, that progress survives a
// reload, and that a registered player's one-wicket challenge reaches both boards; and
// it prints the download size, the time to the first menu frame and the frame CPU time.
//
//   node browser_test.js --service BIN --page DIR [--out DIR]
// Chromium: $CRICKET_CHROMIUM, else the first of chromium / chromium-browser on PATH.
"use strict";

const {spawn, execFileSync} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

function argument(name, fallback) {
  const i = process.argv.indexOf("--" + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

function findChromium() {
  if (process.env.CRICKET_CHROMIUM) return process.env.CRICKET_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", "command -v " + name], {encoding: "utf8"}).trim();
    } catch (e) { /* not this one */ }
  }
  throw new Error("no Chromium found: install chromium or set CRICKET_CHROMIUM");
}

// Starts the service on a free loopback port; resolves with its address.
function startService(bin, pageDir, dataDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(bin, ["--listen", "127.0.0.1:0", "--store", "sqlite:" + path.join(dataDir, "board.db"),
                              "--web", pageDir], {stdio: ["ignore", "pipe", "pipe"]});
    let out = "", err = "";
    child.stderr.on("data", (d) => { err += d; });
    child.stdout.on("data", (d) => {
      out += d;
      const m = /^(\d+)\n/.exec(out);
      if (m) resolve({child, base: "http://127.0.0.1:" + m[1]});
    });
    child.on("exit", (code) => reject(new Error("the service ended (" + code + "): " + err)));
    setTimeout(() => reject(new Error("the service did not start: " + err)), 15000);
  });
}

const failures = [];
function check(condition, what, detail) {
  console.log((condition ? "ok   " : "FAIL ") + what + (detail !== undefined ? ": " + detail : ""));
  if (!condition) failures.push(what);
  return condition;
}

async function main() {
  const serviceBin = argument("service");
  const pageDir = argument("page");
  const outDir = argument("out", fs.mkdtempSync(path.join(os.tmpdir(), "cricket-web-out-")));
  fs.mkdirSync(outDir, {recursive: true});
  if (!serviceBin || !pageDir) throw new Error("usage: browser_test.js --service BIN --page DIR [--out DIR]");
  if (!fs.existsSync(path.join(pageDir, "cricket.wasm"))) {
    console.log("skipped: no web build in " + pageDir + " (cmake --preset web && cmake --build --preset web)");
    process.exit(77);
  }
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "cricket-web-"));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cricket-chromium-"));
  const service = await startService(serviceBin, pageDir, dataDir);
  const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args,
                                          userDataDir: profile});
  try {
    await run(browser, service.base, pageDir, outDir);
  } finally {
    await browser.close().catch(() => {});
    service.child.kill();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(dataDir, {recursive: true, force: true});
  }
}

async function openPage(browser, base) {
  const page = await browser.newPage();
  await page.emulate({
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36",
    viewport: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true},
  });
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  return page;
}

async function load(page, base) {
  await page.goto(base + "/", {waitUntil: "load"});
  await page.waitForFunction(() => window.cricket && window.Module && Module.cricketFirstMenuFrameMs > 0,
                             {timeout: 20000});
}

// One port command in the page; its parsed JSON answer.
async function port(page, line) {
  const answer = await page.evaluate((l) => window.cricket.command(l), line);
  return JSON.parse(answer);
}

async function ok(page, line) {
  const a = await port(page, line);
  if (!a.ok) throw new Error(line + ": " + a.error);
  return a;
}

// A touch at the centre of a UI object, where the page shows it.
async function touch(page, name) {
  const at = await ok(page, "locate " + name);
  const box = await page.evaluate(() => {
    const r = document.getElementById("game").getBoundingClientRect();
    return {left: r.left, top: r.top};
  });
  await page.touchscreen.tap(box.left + at.x, box.top + at.y);
}

// Steps frames (real time off) until `test` holds, at most `seconds`.
async function until(page, test, seconds, step = 0.1) {
  for (let t = 0; t < seconds; t += step) {
    if (await test()) return true;
    await ok(page, "run " + step);
  }
  return test();
}

function gzipSize(file) {
  const gz = file + ".gz";
  return fs.existsSync(gz) ? fs.statSync(gz).size : zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
}

async function run(browser, base, pageDir, outDir) {
  // What a phone downloads, compressed as the service sends it.
  let download = 0;
  for (const f of ["index.html", "cricket.js", "cricket.wasm", "sha1.js"]) download += gzipSize(path.join(pageDir, f));
  console.log("figure download_bytes_gzip " + download);

  const wasm = await fetch(base + "/cricket.wasm", {headers: {"Accept-Encoding": "gzip"}});
  check(wasm.headers.get("content-type") === "application/wasm", "the wasm is sent as application/wasm",
        wasm.headers.get("content-type"));
  check(wasm.headers.get("content-encoding") === "gzip", "the wasm is sent gzipped", wasm.headers.get("content-encoding"));
  check((await fetch(base + "/..%2Fboard.db")).status === 404, "nothing outside the page's folder is served");

  const page = await openPage(browser, base);

  await load(page, base);
  const firstFrame = await page.evaluate(() => Module.cricketFirstMenuFrameMs);
  console.log("figure first_menu_frame_ms " + firstFrame.toFixed(1));

  // The menu draws: many colours on the canvas, the intro's button text there.
  await page.screenshot({path: path.join(outDir, "menu.png")});
  const colours = await page.evaluate(() => {
    const c = document.getElementById("game");
    const copy = document.createElement("canvas");
    copy.width = c.width; copy.height = c.height;
    const g = copy.getContext("2d");
    g.drawImage(c, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data, seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return {count: seen.size, width: c.width, height: c.height};
  });
  check(colours.count > 20, "the menu draws in many colours", colours.count + " colours");
  check(colours.width === 844 * 3 && colours.height === 390 * 3, "the canvas has the screen's device pixels",
        colours.width + "x" + colours.height);
  // The feed's promotion pictures, fetched and decoded by the browser.
  const pictures = await until(page, async () => {
    const d = (await ok(page, "state")).DataGame;
    return ["inGameImage", "inGameImage1", "inGameImage2", "inGameImage3", "inGameImage4"].every(
        (k) => Array.isArray(d[k]) && d[k][0] > 0 && d[k][1] > 0);
  }, 10, 0.5);
  check(pictures, "the promotion pictures are decoded by the browser");
  const title = await ok(page, "text OpenModeSelection");
  check(title.text.length > 0 && (await ok(page, "find OpenModeSelection")).on_screen, "the intro's play button shows its text",
        JSON.stringify(title.text));

  // The name box is up on a first run: put it off, then touch through to practice.
  await ok(page, "realtime off");
  if ((await ok(page, "find RegesterUserScreen")).on_screen) await touch(page, "RegisterLater");
  await touch(page, "OpenModeSelection");
  await ok(page, "run 1");
  await touch(page, "obj_mode3");
  await ok(page, "run 0.1");
  const scene = (await ok(page, "state")).scene;
  check(scene === "GameScene", "a touch on practice starts a match", scene);

  // A touch on HIT when the ball is due meets it.
  await ok(page, "log");
  const due = await until(page, async () => {
    const b = await ok(page, "ball");
    return b.bowled && b.time_to_contact <= b.press_lead;
  }, 6, 1 / 60);
  check(due, "a ball is bowled");
  await touch(page, "btn_hit");
  await ok(page, "run 2");
  const lines = (await ok(page, "log")).lines.map((l) => l.text);
  const contact = lines.find((t) => t.startsWith("contact: "));
  check(!!contact, "the touch on HIT meets the ball", contact || lines.slice(-5).join(" | "));
  check(await page.evaluate(() => !!document.fullscreenElement), "the first touch takes the whole screen");
  const sound = await page.evaluate(() => ({state: Module.cricketBackend.audioState(),
                                            started: Module.cricketBackend.voicesStarted()}));
  check(sound.state === "running" && sound.started > 0, "sound plays after the first touch",
        sound.state + ", " + sound.started + " sounds started");

  // Frame CPU during play, in real time with the bot batting.
  await ok(page, "autoplay on");
  await ok(page, "perf reset");
  await ok(page, "realtime on");
  await new Promise((r) => setTimeout(r, 5000));
  await ok(page, "realtime off");
  const perf = await ok(page, "perf");
  console.log("figure frame_cpu_ms median " + perf.median_ms.toFixed(2) + " p95 " + perf.p95_ms.toFixed(2) +
              " over " + perf.frames + " frames");
  check(perf.frames > 60, "the browser drove the frames", perf.frames);
  // A coin comes with every few runs: the bot bats on until one has.
  await until(page, async () => (await ok(page, "state"))["GameData.coins"] > 0, 40, 1);
  await ok(page, "autoplay off");

  // Progress survives a reload: the coins earned are there again.
  const coins = (await ok(page, "state"))["GameData.coins"];
  await ok(page, "tap Pause");
  await ok(page, "tap GoToMainMenu");
  await ok(page, "run 1");
  check(coins > 0, "runs earned coins", coins);
  await load(page, base);
  const after = (await ok(page, "state"))["GameData.coins"];
  check(after === coins, "the coins survive a reload", coins + " -> " + after);

  // Registration and a one-wicket league challenge reach both boards of the service.
  await ok(page, "realtime off");
  await ok(page, "run 0.5");
  // The name typed as on a phone: a touch on the field brings up a text box, keys type.
  await touch(page, "ipText");
  await ok(page, "run 0.1");
  const boxShown = await page.evaluate(() => document.activeElement && document.activeElement.tagName === "INPUT");
  check(boxShown, "a touch on the name field opens a text box for the keyboard");
  // Typed with capitals: the browser's own lower casing gives the name that registers.
  await page.keyboard.type("Ravi KUMAR");
  await ok(page, "run 0.1");
  await touch(page, "continueButn");
  const registered = await until(page, async () => (await ok(page, "prefs")).prefs.m_pname === "ravi kumar", 10);
  check(registered, "the name registers with the service");
  const welcome = (await ok(page, "text WelcomeText")).text;
  check(welcome === "Ravi Kumar", "the welcome shows the name title-cased by the browser", JSON.stringify(welcome));
  const catalogue = (await ok(page, "state")).Singleton.list;
  check(catalogue.length >= 20 && catalogue[0].matchId === 1 && catalogue[0].details.length > 0,
        "the match catalogue is read through the browser's XML parser", catalogue.length + " rows");
  await ok(page, "tap OpenModeSelection");
  await ok(page, "tap obj_mode1");
  await ok(page, "run 0.5");
  await ok(page, "tap btn_ipl_next");
  await ok(page, "tap OpenWicket1");
  await until(page, async () => (await ok(page, "state")).scene === "GameScene", 5);
  await ok(page, "autoplay on");
  await ok(page, "run 20");
  await ok(page, "autoplay off");
  const over = await until(page, async () => (await ok(page, "find panel_gameOverteamSupport")).active, 60, 0.5);
  check(over, "the one-wicket challenge ends");
  const score = (await ok(page, "state")).Singleton.score;
  const marked = await until(page, async () => (await ok(page, "find LeaderBoardPanel/Row1/YourScoreImage")).active, 10);
  check(marked, "the league board's reply marks the player's side");
  const did = (await ok(page, "prefs")).prefs.m_did;
  const personal = await (await fetch(base + "/get_leaderboard_personal", {
    method: "POST", headers: {"Content-Type": "application/json"}, body: JSON.stringify({dId: did})})).json();
  const high = personal && personal.data && personal.data.leaderboardDaily.level1position.highscore;
  check(high === String(score), "the personal board holds the innings", high + " vs " + score);

  await page.screenshot({path: path.join(outDir, "board.png")});
  console.log("screenshots in " + outDir);
}

main().then(() => {
  if (failures.length) {
    console.log(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("all checks passed");
}, (e) => {
  console.log("FAIL " + (e && e.stack || e));
  process.exit(1);
});
