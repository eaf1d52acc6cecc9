// The web build in a real browser: headless Chromium, started here, emulating a phone
// held sideways (390 x 844 turned to landscape, touch, 3 device pixels a point), playing
// the page served by the real leaderboard service (--web). It checks that the menu
// draws, that touches start a practice match and meet a ball, that progress survives a
// reload, that a registered player's one-wicket challenge reaches both boards, and that
// the practice screen draws the SVG art as the window build does (--window: the `cricket`
// binary, run under a private Xvfb); and it prints the download size, the time to the
// first menu frame and the frame CPU time.
//
//   node browser_test.js --service BIN --page DIR [--art DIR] [--window BIN] [--out DIR]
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
let artDir = null, windowBin = null, browserPid = 0;
const pageErrors = [];
function check(condition, what, detail) {
  console.log((condition ? "ok   " : "FAIL ") + what + (detail !== undefined ? ": " + detail : ""));
  if (!condition) failures.push(what);
  return condition;
}

// The window build of the same game under a private Xvfb, driven through its port:
// resolves with a PNG of the practice screen after the given commands.
async function windowScreenshot(bin, commands, file) {
  const xvfb = spawn("/usr/bin/Xvfb", ["-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                     {stdio: ["ignore", "ignore", "ignore", "pipe"]});
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "cricket-window-"));
  let game = null;
  try {
    const display = await new Promise((resolve, reject) => {
      let s = "";
      xvfb.stdio[3].on("data", (d) => { s += d; if (s.includes("\n")) resolve(":" + s.trim()); });
      xvfb.on("exit", () => reject(new Error("Xvfb did not start")));
      setTimeout(() => reject(new Error("Xvfb did not report its display")), 10000);
    });
    game = spawn(bin, ["--driver", "--seed", "7", "--data-dir", dataDir],
                 {env: {...process.env, DISPLAY: display, SDL_AUDIODRIVER: "dummy"}, stdio: ["pipe", "pipe", "ignore"]});
    let buffered = "";
    const waiting = [];
    game.stdout.on("data", (d) => {
      buffered += d;
      for (let i; (i = buffered.indexOf("\n")) >= 0; buffered = buffered.slice(i + 1)) waiting.shift()(JSON.parse(buffered.slice(0, i)));
    });
    const send = (line) => new Promise((resolve) => { waiting.push(resolve); game.stdin.write(line + "\n"); });
    for (const line of [...commands, "screenshot " + file]) {
      const a = await send(line);
      if (!a.ok && !line.startsWith("tap RegisterLater")) throw new Error("window: " + line + ": " + a.error);
    }
    return file;
  } finally {
    if (game) game.kill();
    xvfb.kill();
    fs.rmSync(dataDir, {recursive: true, force: true});
  }
}

// The mean and spread of each cell of a grid laid over the view: a picture's look at a
// coarse scale, alike for two renderers drawing the same art at different sizes.
function cellLook(rgba, width, view, columns, rows) {
  const cells = [];
  for (let r = 0; r < rows; ++r)
    for (let c = 0; c < columns; ++c) {
      const x0 = Math.floor(view.x + view.w * c / columns), x1 = Math.floor(view.x + view.w * (c + 1) / columns);
      const y0 = Math.floor(view.y + view.h * r / rows), y1 = Math.floor(view.y + view.h * (r + 1) / rows);
      const sum = [0, 0, 0], sq = [0, 0, 0];
      let n = 0;
      for (let y = y0; y < y1; y += 2)
        for (let x = x0; x < x1; x += 2) {
          const i = (y * width + x) * 4;
          for (let k = 0; k < 3; ++k) { sum[k] += rgba[i + k]; sq[k] += rgba[i + k] * rgba[i + k]; }
          ++n;
        }
      const mean = sum.map((v) => v / n);
      cells.push({mean, spread: Math.sqrt(sq.reduce((a, v, k) => a + v / n - mean[k] * mean[k], 0) / 3)});
    }
  return cells;
}

async function main() {
  const serviceBin = argument("service");
  const pageDir = argument("page");
  const outDir = argument("out", fs.mkdtempSync(path.join(os.tmpdir(), "cricket-web-out-")));
  artDir = argument("art");
  windowBin = argument("window");
  fs.mkdirSync(outDir, {recursive: true});
  if (!serviceBin || !pageDir) throw new Error("usage: browser_test.js --service BIN --page DIR [--out DIR]");
  if (!fs.existsSync(path.join(pageDir, "cricket.wasm"))) {
    console.log("skipped: no web build in " + pageDir + " (cmake --preset web && cmake --build --preset web)");
    process.exit(77);
  }
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "cricket-web-"));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cricket-chromium-"));
  const service = await startService(serviceBin, pageDir, dataDir);
  // No GPU here: WebGL runs on SwiftShader, which Chromium wants asked for by name.
  const args = ["--disable-gpu", "--enable-unsafe-swiftshader", "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args,
                                          userDataDir: profile});
  browserPid = browser.process().pid;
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
  // An uncaught error or an unhandled rejection (a refused full screen or orientation
  // lock, say) is a failure of the page.
  page.on("pageerror", (e) => {
    console.log("page error: " + e.message);
    pageErrors.push(e.message);
  });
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

// A player's sitting: the menu, practice, a reload, registration and a challenge.
async function play(browser, base, pageDir, outDir) {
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
  const box = await page.evaluate(() => {
    const e = document.activeElement;
    return e && e.tagName === "INPUT" ? {inputmode: e.getAttribute("inputmode"), capitals: e.getAttribute("autocapitalize"),
                                         enter: e.getAttribute("enterkeyhint"), maxLength: e.maxLength} : null;
  });
  const limit = (await ok(page, "field ipText")).limit;
  check(box && box.inputmode === "text" && box.capitals === "words" && box.enter === "done" && box.maxLength === limit,
        "a touch on the name field focuses a text box for the phone's keyboard, as long as the game allows",
        JSON.stringify(box) + ", the game's limit " + limit);
  // Typed with capitals: the browser's own lower casing gives the name that registers.
  await page.keyboard.type("Ravi KUMAR");
  await ok(page, "run 0.1");
  const typed = await ok(page, "field ipText");
  check(typed.text === "Ravi KUMAR" && typed.focused, "the typed text reaches the game's name field", JSON.stringify(typed));
  // Done (Enter) ends the edit: the keyboard's box goes, the field keeps the name.
  await page.keyboard.press("Enter");
  await ok(page, "run 0.1");
  const done = await ok(page, "field ipText");
  const boxGone = await page.evaluate(() => document.getElementById("cricket-field").style.display === "none" &&
                                            document.activeElement.tagName !== "INPUT");
  check(!done.focused && done.text === "Ravi KUMAR" && boxGone, "Enter ends the edit and keeps the name",
        JSON.stringify(done));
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
  await page.close();
}

// The parts of the test, each opening its own pages; ctest runs them side by side
// (`--part NAME`), and without `--part` they run one after another.
const kParts = {
  play: (browser, base, pageDir, outDir) => play(browser, base, pageDir, outDir),
  portrait: (browser, base, pageDir, outDir) => portrait(browser, base, outDir),
  art: (browser, base, pageDir, outDir) => compareArt(browser, base, outDir),
  renderers: (browser, base, pageDir, outDir) => compareRenderers(browser, base, outDir),
};

async function run(browser, base, pageDir, outDir) {
  const part = argument("part", "all");
  if (part !== "all" && !kParts[part]) throw new Error("unknown --part " + part + " (" + Object.keys(kParts).join(", ") + ")");
  for (const name of part === "all" ? Object.keys(kParts) : [part]) await kParts[name](browser, base, pageDir, outDir);
  check(pageErrors.length === 0, "no page threw or left a promise rejected", pageErrors.join(" | "));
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

// The practice screen draws the game's SVG art from the atlas, as the window build does:
// a fresh player's page and the window build, the same steps from the menu, pictures
// alike cell by cell (the crowd's many colours, the players' kits, the pitch).
async function compareArt(browser, base, outDir) {
  const shot = windowBin ? await windowScreenshot(windowBin, ["run 1", ...kPracticeSteps], path.join(outDir, "window_practice.png"))
                         : null;
  const drawn = await practiceLook(browser, base, "", outDir, shot);
  if (!drawn) {
    console.log("skipped: no window build given (--window) to compare the practice screen with");
    return;
  }
  const alike = drawn.alike, cells = drawn.cells;
  check(alike >= 0.9 * cells, "the practice screen looks as the window build draws it, cell by cell",
        alike + " of " + cells + " cells alike");
  check(drawn.textured >= 0.25 * cells && drawn.texturedAlike >= 0.9 * drawn.textured,
        "the art's detail (crowd, kits, pitch) is where the window build has it",
        drawn.texturedAlike + " of " + drawn.textured + " detailed cells alike");
  // The comparison tells art from the stand-in shapes: without the art it fails.
  const shapes = await practiceLook(browser, base, "?art=off", outDir, shot);
  check(shapes.texturedAlike < 0.8 * shapes.textured,
        "the stand-in shapes (art off) do not pass for the art",
        shapes.texturedAlike + " of " + shapes.textured + " detailed cells alike");
}

const kPracticeSteps = ["tap RegisterLater", "tap OpenModeSelection", "run 1", "tap obj_mode3", "run 2.5"];

// A fresh player's page (query: page options) stepped to the practice screen; its cells
// compared with the window's screenshot `shot`, when there is one.
async function practiceLook(browser, base, query, outDir, shot) {
  const context = await browser.createBrowserContext();
  try {
    return await practiceLookIn(context, base, query, outDir, shot);
  } finally {
    await context.close();
  }
}

async function practiceLookIn(context, base, query, outDir, shot) {
  const page = await openPage(context, base);
  await page.goto(base + "/" + query, {waitUntil: "load"});
  await page.waitForFunction(() => window.cricket && window.Module && Module.cricketFirstMenuFrameMs > 0,
                             {timeout: 20000});
  await ok(page, "realtime off");
  for (const line of kPracticeSteps) {
    const a = await port(page, line);
    if (!a.ok && line !== "tap RegisterLater") throw new Error(line + ": " + a.error);
  }
  const art = await ok(page, "art");
  if (artDir && !query) {
    const svgs = fs.readdirSync(artDir).filter((f) => f.endsWith(".svg")).map((f) => f.slice(0, -4)).sort();
    const missing = svgs.filter((n) => !art.images.includes(n));
    check(missing.length === 0 && svgs.length > 0, "every drawing of the art folder is in the page's atlas",
          art.images.length + " of " + svgs.length + (missing.length ? ", missing " + missing.join(" ") : ""));
  }
  const view = await page.evaluate(() => {
    const c = document.getElementById("game"), s = Math.min(c.width / 1280, c.height / 720);
    return {x: (c.width - 1280 * s) / 2, y: (c.height - 720 * s) / 2, w: 1280 * s, h: 720 * s, scale: s};
  });
  if (!query)
    check(Math.abs(art.scale - view.scale) < 0.01, "the art is rasterised at the canvas's pixels a unit",
          art.scale + " vs " + view.scale.toFixed(3));
  await page.screenshot({path: path.join(outDir, "practice" + (query ? "_" + query.replace(/\W/g, "") : "") + ".png")});
  if (!shot) return null;
  const png = fs.readFileSync(shot).toString("base64");
  const columns = 32, rows = 18;
  await page.addScriptTag({content: "window.cellLook = " + cellLook.toString()});
  const looks = await page.evaluate(async (png, view, columns, rows) => {
    const c = document.getElementById("game"), copy = document.createElement("canvas");
    copy.width = c.width;
    copy.height = c.height;
    copy.getContext("2d").drawImage(c, 0, 0);
    const web = cellLook(copy.getContext("2d").getImageData(0, 0, c.width, c.height).data, c.width, view, columns, rows);
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const w = document.createElement("canvas");
    w.width = img.width;
    w.height = img.height;
    w.getContext("2d").drawImage(img, 0, 0);
    const win = cellLook(w.getContext("2d").getImageData(0, 0, img.width, img.height).data, img.width,
                         {x: 0, y: 0, w: img.width, h: img.height}, columns, rows);
    return {web, win};
  }, png, view, columns, rows);
  // Alike: the mean colours within 40 of each other (two SVG renderers shade a gradient
  // differently) and the spread of colours within the cell alike too.
  const result = {cells: looks.web.length, alike: 0, textured: 0, texturedAlike: 0};
  for (let i = 0; i < looks.web.length; ++i) {
    const a = looks.web[i], b = looks.win[i];
    const meanOff = Math.max(...a.mean.map((v, k) => Math.abs(v - b.mean[k])));
    const same = meanOff < 40 && Math.abs(a.spread - b.spread) < Math.max(12, 0.4 * b.spread);
    if (same) ++result.alike;
    // Cells where the window's art has detail (a flat stand-in shape has none).
    if (b.spread > 12) {
      ++result.textured;
      if (same) ++result.texturedAlike;
    }
  }
  return result;
}

// Held upright, a phone shows the game letterboxed across the middle with the hint to
// turn it, and touches still land where the buttons are drawn.
async function portrait(browser, base, outDir) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({
      userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36",
      viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false},
    });
    await load(page, base);
    await ok(page, "realtime off");
    await ok(page, "run 0.2");
    await page.screenshot({path: path.join(outDir, "portrait.png")});
    const drawn = await page.evaluate(() => {
      const c = document.getElementById("game"), copy = document.createElement("canvas");
      copy.width = c.width;
      copy.height = c.height;
      const g = copy.getContext("2d");
      g.drawImage(c, 0, 0);
      const s = Math.min(c.width / 1280, c.height / 720), top = Math.round((c.height - 720 * s) / 2);
      const colours = (y0, y1) => {
        const d = g.getImageData(0, y0, c.width, y1 - y0).data, seen = new Set();
        for (let i = 0; i < d.length; i += 4 * 31) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
        return seen.size;
      };
      const hint = document.getElementById("turn");
      return {width: c.width, height: c.height, top, bar: colours(0, top - 2), view: colours(top + 2, c.height - top - 2),
              hint: getComputedStyle(hint).display !== "none" ? hint.textContent : ""};
    });
    check(drawn.width === 390 * 3 && drawn.height === 844 * 3 && drawn.top > 600,
          "upright, the view is letterboxed across the middle of the screen", JSON.stringify(drawn));
    check(drawn.bar === 1 && drawn.view > 20, "upright, bars above and below and the game between them",
          drawn.bar + " colour(s) in the bar, " + drawn.view + " in the view");
    check(/turn/i.test(drawn.hint), "upright, the page asks to turn the phone", JSON.stringify(drawn.hint));
    const before = (await ok(page, "find EnterNameBox")).on_screen;
    await touch(page, "RegisterLater");
    await ok(page, "run 0.2");
    const after = (await ok(page, "find EnterNameBox")).on_screen;
    check(before && !after, "upright, a touch lands on the button drawn under it (the name box's Later)",
          "on screen " + before + " -> " + after);

    // Turned sideways: the hint goes, and the art is rasterised again for the larger view.
    const upright = await ok(page, "art");
    await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                            isLandscape: true});
    const redrawn = await until(page, async () => {
      const a = await ok(page, "art");
      return a.generation > upright.generation && !a.pending;
    }, 10, 0.1);
    const turned = await ok(page, "art");
    const hint = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    check(redrawn && Math.abs(turned.scale - 1170 / 720) < 0.01 && turned.images.length === upright.images.length,
          "turned sideways, the art is rasterised again at the new scale",
          upright.scale.toFixed(3) + " -> " + turned.scale.toFixed(3) + ", " + turned.images.length + " drawings");
    check(hint === "none", "turned sideways, the hint to turn goes", hint);
  } finally {
    await context.close();
  }
}

// CPU time (ms) used so far by the browser and every process it started (the page's
// renderer, the GPU process that runs SwiftShader, ...), from /proc.
function browserCpuMs() {
  const parent = new Map(), ticks = new Map();
  for (const pid of fs.readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync("/proc/" + pid + "/stat", "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));
    } catch (e) { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0)
      if (p === browserPid) { total += t; break; }
  }
  return total * 10;  // clock ticks of 10 ms
}

// The screen as the phone shows it (the browser's own screenshot), as cells.
async function screenLook(page, view, columns, rows) {
  const png = await page.screenshot({encoding: "base64"});
  await page.addScriptTag({content: "window.cellLook = " + cellLook.toString()});
  return page.evaluate(async (png, view, columns, rows) => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    c.getContext("2d").drawImage(img, 0, 0);
    return cellLook(c.getContext("2d").getImageData(0, 0, img.width, img.height).data, img.width, view, columns, rows);
  }, png, view, columns, rows);
}

// Canvas 2D and WebGL, each in a fresh page in this browser at the phone's viewport:
// the practice screen alike in both, then 5 s of play in real time with the bot batting,
// measured (frame CPU in the page, frames drawn, CPU of all the browser's processes).
async function compareRenderers(browser, base, outDir) {
  const looks = {}, figures = {};
  for (const renderer of ["2d", "webgl"]) {
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, base);
      await page.goto(base + "/?renderer=" + renderer, {waitUntil: "load"});
      await page.waitForFunction(() => window.cricket && window.Module && Module.cricketFirstMenuFrameMs > 0,
                                 {timeout: 20000});
      const used = await page.evaluate(() => Module.cricketBackend.renderer);
      if (renderer === "webgl" && used === "2d") {
        // A browser without WebGL (no SwiftShader either) gets Canvas 2D: nothing to compare.
        console.log("note: no WebGL in this browser; the page fell back to Canvas 2D, which alone is measured");
        return;
      }
      check(used === renderer, "the page draws with " + renderer + " when asked", used);
      await ok(page, "realtime off");
      for (const line of kPracticeSteps) {
        const a = await port(page, line);
        if (!a.ok && line !== "tap RegisterLater") throw new Error(line + ": " + a.error);
      }
      const view = await page.evaluate(() => {
        const c = document.getElementById("game"), s = Math.min(c.width / 1280, c.height / 720);
        return {x: (c.width - 1280 * s) / 2, y: (c.height - 720 * s) / 2, w: 1280 * s, h: 720 * s};
      });
      looks[renderer] = await screenLook(page, view, 32, 18);
      await ok(page, "autoplay on");
      await ok(page, "perf reset");
      const cpu0 = browserCpuMs(), t0 = Date.now();
      await ok(page, "realtime on");
      await new Promise((r) => setTimeout(r, 5000));
      await ok(page, "realtime off");
      const cpu = browserCpuMs() - cpu0, seconds = (Date.now() - t0) / 1000;
      const perf = await ok(page, "perf");
      const calls = await page.evaluate(() => Module.cricketBackend.drawCalls());
      figures[renderer] = {median: perf.median_ms, p95: perf.p95_ms, fps: perf.frames / seconds,
                           browserCpuPerFrame: cpu / Math.max(1, perf.frames)};
      console.log("figure renderer " + renderer + " frame_cpu_ms median " + perf.median_ms.toFixed(2) + " p95 " +
                  perf.p95_ms.toFixed(2) + " frames_per_s " + (perf.frames / seconds).toFixed(1) +
                  " browser_cpu_ms_per_frame " + (cpu / Math.max(1, perf.frames)).toFixed(1) +
                  (calls >= 0 ? " draw_calls " + calls : ""));
      check(perf.frames >= 3, renderer + " drew frames in real time", perf.frames);
    } finally {
      await context.close();
    }
  }
  let alike = 0;
  for (let i = 0; i < looks["2d"].length; ++i) {
    const a = looks["2d"][i], b = looks.webgl[i];
    if (Math.max(...a.mean.map((v, k) => Math.abs(v - b.mean[k]))) < 24 &&
        Math.abs(a.spread - b.spread) < Math.max(12, 0.4 * a.spread)) ++alike;
  }
  check(alike >= 0.95 * looks["2d"].length, "WebGL draws the practice screen as Canvas 2D does",
        alike + " of " + looks["2d"].length + " cells alike");
}
