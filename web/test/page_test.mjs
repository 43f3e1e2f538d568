// The web page in a real browser (Debian's chromium, headless, driven by puppeteer-core): files
// dropped and chosen give orvanta-scan's texts, the refusals, several files, a 1 GiB file in flat
// memory, a Shift_JIS header under a Japanese browser, no request after load, and screenshots.
// Usage: node page_test.mjs CASE --page HTML --scan ORVANTA-SCAN --source TREE --artefacts FOLDER
// (the cases are at the end; CHROMIUM names the browser where it is not chromium on PATH).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync,
  writeSync, ftruncateSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const options = {};
for (let i = 3; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const option = (name) => {
  if (!options[name]) throw new Error(`--${name} is missing`);
  return options[name];
};
const pagePath = option('page');
const scanPath = option('scan');
const sourceDir = option('source');
const pageUrl = pathToFileURL(pagePath).href;

const kUnknown = '不明';
const kSearching = '検索中';
const kRefusal = '.aiファイル又は.epsファイルをドロップしてください';
const kTooLarge = 'メモリーストリームを拡張しているときにメモリーが不足しました';
const kReadError = 'ストリームからの読み取りエラー';
const missingLine = (index) => `リストのインデックスが範囲を超えています (${index})`;  // the window's text

// ---------------------------------------------------------------------------------------------
// The browser.

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(folder, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium is not on PATH (set CHROMIUM to the browser)');
}

async function launch({ language = 'en-US' } = {}) {
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--accept-lang=${language}`,
  ];
  // The browser's sandbox cannot start as root; users are not root, and keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const userDataDir = mkdtempSync(join(tmpdir(), 'orvanta-web-profile-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); rmSync(userDataDir, { recursive: true, force: true }); };
  return browser;
}

async function openPage(browser, url = pageUrl) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  page.problems = problems;
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-state="ready"], body[data-state="failed"]');
  assert.equal(await page.$eval('body', (b) => b.dataset.state), 'ready', `the page did not start: ${problems}`);
  return page;
}

// What the user sees: the three boxes, the message, the status line, the table's rows.
function seen(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      name: $('E_fn').value,
      fileVersion: $('E_Ver').value,
      creatorVersion: $('E_Creator').value,
      message: $('message').hidden ? null : $('message').textContent,
      status: $('status').textContent,
      table: $('several').hidden ? null : Array.from($('results').tBodies[0].rows, (row) =>
        Array.from(row.cells, (cell) => cell.textContent)),
      // The table as it is drawn: a blank that the style folds away is missing here.
      tableDrawn: $('several').hidden ? null : Array.from($('results').tBodies[0].rows, (row) =>
        Array.from(row.cells, (cell) => cell.innerText)),
    };
  });
}

async function inspected(page, start) {
  const before = await page.$eval('body', (b) => Number(b.dataset.inspections || 0));
  await start();
  await page.waitForFunction((n) => Number(document.body.dataset.inspections || 0) > n, { timeout: 120000 }, before);
  return seen(page);
}

// Drops files as a drag from another program would: a DataTransfer with the files' bytes.
function drop(page, paths) {
  const files = paths.map((path) => ({ name: basename(path), data: readFileSync(path).toString('base64') }));
  return inspected(page, () => page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const { name, data } of list) {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], name));
    }
    const target = document.getElementById('page');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
  }, files));
}

// Chooses files in the file chooser that the page's button opens, from the keyboard when asked.
function choose(page, paths, { keyboard = false } = {}) {
  return inspected(page, async () => {
    const opened = page.waitForFileChooser({ timeout: 10000 });
    if (keyboard) {
      await page.focus('#choose');
      await page.keyboard.press('Enter');
    } else {
      await page.click('#choose');
    }
    await (await opened).accept(paths);
  });
}

// ---------------------------------------------------------------------------------------------
// The files and what orvanta-scan says of them.

const folder = mkdtempSync(join(tmpdir(), 'orvanta-web-test-'));
process.on('exit', () => rmSync(folder, { recursive: true, force: true }));

function makeFile(name, ...parts) {
  const path = join(folder, name);
  writeFileSync(path, Buffer.concat(parts.map((part) => (typeof part === 'string' ? Buffer.from(part, 'latin1') : part))));
  return path;
}
const padding = (size, byte = 0x20) => Buffer.alloc(size, byte);
const kHeader = '%!PS-Adobe-3.0 \r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n%%For: (someone) ()\r\n';

// A sparse file of `size` bytes with `text` at `at`, without writing the rest.
function makeSparse(name, size, at, text) {
  const path = join(folder, name);
  const fd = openSync(path, 'w');
  ftruncateSync(fd, size);
  if (text) writeSync(fd, Buffer.from(text, 'latin1'), 0, text.length, at);
  closeSync(fd);
  return path;
}

function scanJson(paths, language = 'en_US.UTF-8') {
  const run = spawnSync(scanPath, ['--json', ...paths], {
    encoding: 'utf8',
    env: { ...process.env, LANG: language, LC_ALL: '', LC_CTYPE: '', ORVANTA_CODEPAGE: '' },
  });
  return run.stdout.trim().split('\n').map((line) => JSON.parse(line));
}

// The boxes and message the window shows for one of orvanta-scan's answers: 不明 in both without a
// header; a missing line leaves its box (and the one after) at 検索中, and its message, which
// orvanta-scan gives as the file's error, is shown.
function windowTexts(answer) {
  if (!answer.found) {
    assert.equal(answer.error, null, `orvanta-scan failed on ${answer.path}: ${answer.error}`);
    return { fileVersion: kUnknown, creatorVersion: kUnknown, message: null };
  }
  return {
    fileVersion: answer.fileVersion ?? kSearching,
    creatorVersion: answer.fileVersion === null ? kSearching : (answer.creatorVersion ?? kSearching),
    message: answer.error,
  };
}

// Headers that take each path of the search and of the block's texts; the marker placed across
// the module's 256 KiB buffer and the browser's 64 KiB pieces.
function headerFiles() {
  return [
    join(sourceDir, 'examples/sample.ai'),
    join(sourceDir, 'examples/sample.eps'),
    join(sourceDir, 'examples/no-header.eps'),
    makeFile('crlf.ai', padding(100), kHeader, padding(500)),
    makeFile('lf.eps', '%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Lf Program 1.0\n%%AI8_CreatorVersion: 9.9.9\n', padding(80)),
    makeFile('cr.ai', '%!PS-Adobe-3.0\r%%Creator: Cr Program 2.0\r%%AI8_CreatorVersion: 3.3\r', padding(80)),
    makeFile('buffer-edge.ai', padding((1 << 18) - 5), kHeader, padding(200)),
    makeFile('piece-edge.eps', padding((1 << 16) - 7, 0x50), kHeader, padding(200)),
    makeFile('block-edge.ai', padding((1 << 18) - 14), kHeader, padding(200)),
    makeFile('creator-missing.ai', '%!PS-Adobe-3.0\r\n%%Creator: Only One Line', Buffer.from([0]), padding(100)),
    makeFile('both-missing.eps', '%!PS-Adobe-3.0 nothing after', padding(60, 0)),
    makeFile('zero-cut.ai', '%!PS-Adobe-3.0\r\n%%Creator: Cut Here 1.0\r\n%%AI8_CreatorVersion: 1', Buffer.from([0]), '2.3\r\n', padding(60)),
    makeFile('in-the-tail.ai', padding(100), '%!PS-Adobe-3.0\r\n%%Creator: x'),
    makeFile('short.ai', 'PS-Adobe-3.0'),
    makeFile('empty.eps'),
    makeFile('UPPER.EPS', kHeader, padding(40)),
    makeFile('western.ai', '%!PS-Adobe-3.0\r\n%%Creator: Caf\xe9 \x80 \x93Pro\x94 5\r\n%%AI8_CreatorVersion: \xbd\xae\r\n', padding(40)),
  ];
}

// Times, in turns, `rounds` times each: the page on the file (chosen), the file's bytes read by
// the browser alone without the page's code, and orvanta-scan as a whole process; the medians, in
// seconds, all with the file in the page cache. Figures to read, never asserted.
async function measure(page, path, rounds) {
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const times = { page: [], read: [], scan: [] };
  const inputHandle = await page.evaluateHandle(() => {
    const input = document.createElement('input');
    input.type = 'file';
    document.body.append(input);
    return input;
  });
  await inputHandle.uploadFile(path);
  for (let round = 0; round < rounds; ++round) {
    await choose(page, [path]);
    times.page.push(Number(await page.$eval('body', (b) => b.dataset.scanMilliseconds)) / 1000);
    times.read.push(await page.evaluate(async (input) => {
      const started = performance.now();
      const reader = input.files[0].stream().getReader();
      while (!(await reader.read()).done);
      return (performance.now() - started) / 1000;
    }, inputHandle));
    const started = process.hrtime.bigint();
    execFileSync(scanPath, ['--json', path]);
    times.scan.push(Number(process.hrtime.bigint() - started) / 1e9);
  }
  await page.evaluate((input) => input.remove(), inputHandle);
  return { page: median(times.page), read: median(times.read), scan: median(times.scan) };
}

// ---------------------------------------------------------------------------------------------
// The cases.

const cases = {
  // For scripts/bench, not CTest: the page, the browser's own read and orvanta-scan on --file, in
  // turns; prints the three medians in seconds on one line.
  async bench() {
    const browser = await launch();
    try {
      const page = await openPage(browser);
      const { page: pageSeconds, read, scan } = await measure(page, option('file'), Number(options.rounds || 5));
      console.log([pageSeconds, read, scan].map((seconds) => seconds.toFixed(3)).join(" "));
    } finally {
      await browser.close();
    }
  },

  // Each file dropped, and each chosen, shows what orvanta-scan says of it, as the window shows it.
  async samples() {
    const files = headerFiles();
    const answers = scanJson(files);
    const browser = await launch();
    try {
      const page = await openPage(browser);
      for (const [how, inspect] of [['dropped', drop], ['chosen', choose]]) {
        for (const [i, path] of files.entries()) {
          const shown = await inspect(page, [path]);
          const expected = windowTexts(answers[i]);
          assert.deepEqual(
            { name: shown.name, fileVersion: shown.fileVersion, creatorVersion: shown.creatorVersion, message: shown.message },
            { name: basename(path), ...expected }, `${basename(path)} ${how}`);
          assert.equal(shown.status, '*.aiファイル又は*.epsファイルをドラッグドロップしてください');
        }
      }
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
    }
  },

  // A name without .ai or .eps is refused before any read, the boxes left as they were; several
  // files give a table, one row per file, and the TSV copy holds the same rows.
  async refusals() {
    const sample = join(sourceDir, 'examples/sample.ai');
    const wrong = makeFile('drawing.ai.txt', kHeader);
    const noExtension = makeFile('eps', kHeader);
    const browser = await launch();
    try {
      // The copy is read back from the clipboard, which the page may write to and the test read.
      await browser.defaultBrowserContext().overridePermissions(pageUrl,
        ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      const page = await openPage(browser);
      const before = await drop(page, [sample]);
      for (const path of [wrong, noExtension]) {
        const shown = await drop(page, [path]);
        assert.equal(shown.message, kRefusal);
        assert.deepEqual([shown.name, shown.fileVersion, shown.creatorVersion], [before.name, before.fileVersion, before.creatorVersion]);
      }

      const several = [sample, join(sourceDir, 'examples/no-header.eps'), wrong,
        makeFile('creator-missing.eps', '%!PS-Adobe-3.0\r\n%%Creator: One Line', Buffer.from([0])),
        makeFile('tab\tin.ai', '%!PS-Adobe-3.0\r\n%%Creator: A\tB "quoted"\r\n%%AI8_CreatorVersion: 1.0\r\n', padding(40)),
        makeFile(' two  blanks.eps', '%!PS-Adobe-3.0\r\n%%Creator:  PIL  0.1\r\n%%AI8_CreatorVersion:  100\r\n', padding(40))];
      const shown = await drop(page, several);
      assert.deepEqual(shown.table, [
        ['sample.ai', 'Adobe Illustrator(R) 24.0', '24.1.2'],
        ['no-header.eps', kUnknown, kUnknown],
        ['drawing.ai.txt', kRefusal],
        ['creator-missing.eps', 'One Line', missingLine(2)],
        ['tab\tin.ai', 'A\tB "quoted"', '1.0'],
        [' two  blanks.eps', ' PIL  0.1', ' 100'],
      ]);
      assert.deepEqual(shown.tableDrawn, shown.table, 'the table does not draw each text with its blanks and tabs');
      await page.click('#copy');
      await page.waitForFunction(() => document.getElementById('copied').textContent !== '');
      const tsv = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(tsv, [
        'ファイル名\tファイルバージョン\tファイルを作成したソフトのバージョン',
        'sample.ai\tAdobe Illustrator(R) 24.0\t24.1.2',
        `no-header.eps\t${kUnknown}\t${kUnknown}`,
        `drawing.ai.txt\t${kRefusal}\t`,
        `creator-missing.eps\tOne Line\t${missingLine(2)}`,
        '"tab\tin.ai"\t"A\tB ""quoted"""\t1.0',
        ' two  blanks.eps\t PIL  0.1\t 100',
      ].join('\r\n') + '\r\n');
      assert.ok((await seen(page)).message === null, 'a table leaves no message');
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
    }
  },

  // A 1 GiB file is read to its end in the module's fixed memory; a 2 GiB one is refused unread.
  async large() {
    const size = 1 << 30;
    const at = size - 200;
    const big = makeSparse('large.ai', size, at, kHeader);
    const huge = makeSparse('huge.eps', 2 ** 31, 0, kHeader);
    const almost = makeSparse('almost.eps', 2 ** 31 - 1, 2 ** 31 - 1 - 200, kHeader);
    const answers = scanJson([big, almost]);
    const browser = await launch();
    try {
      const page = await openPage(browser);
      const memoryBefore = Number(await page.$eval('body', (b) => b.dataset.moduleMemory));
      const shown = await choose(page, [big]);
      const memoryAfter = Number(await page.$eval('body', (b) => b.dataset.moduleMemory));
      const pageSeconds = Number(await page.$eval('body', (b) => b.dataset.scanMilliseconds)) / 1000;
      assert.deepEqual([shown.fileVersion, shown.creatorVersion, shown.message],
        [answers[0].fileVersion, answers[0].creatorVersion, null]);
      assert.equal(memoryAfter, memoryBefore, 'the module grew');
      assert.ok(memoryAfter <= 8 * 1024 * 1024, `the module holds ${memoryAfter} bytes`);
      console.log(`module memory: ${memoryBefore} bytes before the 1 GiB file, ${memoryAfter} after`);

      const timing = await measure(page, big, 1);
      console.log(`1 GiB: the page ${pageSeconds.toFixed(3)} s, the browser's own read ${timing.read.toFixed(3)} s, ` +
        `orvanta-scan ${timing.scan.toFixed(3)} s; page / orvanta-scan ${(pageSeconds / timing.scan).toFixed(2)} ` +
        `(goal 3), page / the browser's read ${(pageSeconds / timing.read).toFixed(2)}`);

      const refused = await choose(page, [huge]);
      assert.equal(refused.message, kTooLarge);
      // One byte less is read to its end.
      const read = await choose(page, [almost]);
      assert.deepEqual([read.fileVersion, read.creatorVersion, read.message],
        [answers[1].fileVersion, answers[1].creatorVersion, null]);

      // A file that is gone by the time it is read.
      const gone = makeFile('gone.ai', kHeader);
      const failure = await inspected(page, async () => {
        const opened = page.waitForFileChooser();
        await page.click('#choose');
        const chooser = await opened;
        rmSync(gone);
        await chooser.accept([gone]);
      });
      assert.equal(failure.message, kReadError);
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
    }
  },

  // Under a Japanese browser the header is read as code page 932, as orvanta-scan under ja_JP;
  // under others with their code pages, bytes where the browser's decoder and Windows differ too.
  async languages() {
    const sjis = Buffer.from('%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 10\r\n%%AI8_CreatorVersion: ', 'latin1');
    // 日本語版 ｶﾅ ① in Shift_JIS as Windows writes it (① is one of its NEC extensions).
    const words = Buffer.from([0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea, 0x94, 0xc5, 0x20, 0xb6, 0xc5, 0x20, 0x87, 0x40]);
    const file = makeFile('日本語.ai', sjis, words, '\r\n', padding(40));
    const [answer] = scanJson([file], 'ja_JP.UTF-8');
    assert.equal(answer.creatorVersion, '日本語版 ｶﾅ ①');
    const browser = await launch({ language: 'ja' });
    try {
      const page = await openPage(browser);
      assert.equal(await page.evaluate(() => navigator.language), 'ja');
      for (const inspect of [drop, choose]) {
        const shown = await inspect(page, [file]);
        assert.deepEqual([shown.name, shown.fileVersion, shown.creatorVersion], ['日本語.ai', answer.fileVersion, answer.creatorVersion]);
      }
    } finally {
      await browser.close();
    }
    // The same bytes under a western browser are code page 1252's.
    const western = await launch({ language: 'de-DE' });
    try {
      const page = await openPage(western);
      const shown = await drop(page, [file]);
      const [german] = scanJson([file], 'de_DE.UTF-8');
      assert.equal(shown.creatorVersion, german.creatorVersion);
      assert.notEqual(shown.creatorVersion, answer.creatorVersion);
    } finally {
      await western.close();
    }
    // Bytes the browser's decoders read otherwise than Windows: 932's 0xA0 and an unassigned
    // pair, 950's user-defined pairs and 0x80, 949's and 936's lone lead bytes before a line end.
    const cases = [
      ['ja', 'ja_JP.UTF-8', [0xa0, 0x20, 0x85, 0x40, 0x20, 0xfd, 0x81]],
      ['zh-TW', 'zh_TW.UTF-8', [0x81, 0x40, 0x20, 0xa1, 0x40, 0x20, 0x80, 0x20, 0xfe, 0xfe]],
      ['ko', 'ko_KR.UTF-8', [0xc9, 0xa1, 0x20, 0xb0, 0xa1, 0x20, 0x80, 0x20, 0xff]],
      ['zh-CN', 'zh_CN.UTF-8', [0x80, 0x20, 0xa1, 0xa1, 0x20, 0xff, 0x20, 0x81]],
      ['th', 'th_TH.UTF-8', [0xdb, 0x20, 0xfc, 0x20, 0xa1]],
    ];
    for (const [language, locale, bytes] of cases) {
      const path = makeFile(`${language}.eps`, '%!PS-Adobe-3.0\r\n%%Creator: Some Program\r\n%%AI8_CreatorVersion: ',
        Buffer.from(bytes), '\r\n', padding(40));
      const [expected] = scanJson([path], locale);
      const other = await launch({ language });
      try {
        const page = await openPage(other);
        const shown = await drop(page, [path]);
        assert.equal(shown.creatorVersion, expected.creatorVersion, `${language}: ${JSON.stringify(shown.creatorVersion)}`);
      } finally {
        await other.close();
      }
    }
  },

  // Every byte and every pair of each code page, and random longer strings, decode in the page as
  // the exhaustive table of Windows' decoding says; the table's rule is written out here once more
  // as the oracle for the longer strings.
  async decoding() {
    const table = readFileSync(join(sourceDir, 'header/data/code-pages.bin')).toString('base64');
    const browser = await launch();
    try {
      const page = await openPage(browser);
      const report = await page.evaluate((encoded) => {
        const raw = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
        const units = new Uint16Array(raw.buffer);
        const out = { codePages: [], checked: 0, wrong: [] };
        let seed = 12345;
        const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; };
        for (let at = 0; at < units.length;) {
          const codePage = units[at];
          const leads = units[at + 1];
          const single = units.subarray(at + 2, at + 258);
          at += 258;
          const pairs = new Map();
          for (let i = 0; i < leads; ++i) { pairs.set(units[at], units.subarray(at + 1, at + 257)); at += 257; }
          out.codePages.push(codePage);
          const expect = (bytes) => {
            let text = '';
            for (let i = 0; i < bytes.length;) {
              const row = pairs.get(bytes[i]);
              if (row && i + 1 < bytes.length && bytes[i + 1] !== 0) { text += String.fromCharCode(row[bytes[i + 1]]); i += 2; }
              else { text += String.fromCharCode(single[bytes[i]]); i += 1; }
            }
            return text;
          };
          const check = (bytes) => {
            ++out.checked;
            const got = decodeWithCodePage(bytes, codePage);
            const want = expect(bytes);
            if (got !== want && out.wrong.length < 10) {
              out.wrong.push({ codePage, bytes: Array.from(bytes, (b) => b.toString(16)).join(' '),
                got: Array.from(got, (c) => c.charCodeAt(0).toString(16)).join(' '),
                want: Array.from(want, (c) => c.charCodeAt(0).toString(16)).join(' ') });
            }
          };
          for (let b = 0; b < 256; ++b) check(new Uint8Array([b]));
          for (const lead of pairs.keys()) {
            for (let trail = 0; trail < 256; ++trail) check(new Uint8Array([lead, trail]));
            check(new Uint8Array([0x41, lead]));
          }
          // Strings as long as a header's block, most bytes high, so that pairs follow pairs.
          for (let n = 0; n < 3000; ++n) {
            const bytes = new Uint8Array(1 + (random() % 80));
            for (let i = 0; i < bytes.length; ++i) bytes[i] = random() % 4 === 0 ? random() % 128 : 128 + (random() % 128);
            check(bytes);
          }
        }
        return out;
      }, table);
      assert.deepEqual(report.wrong, [], 'the page decodes otherwise than Windows');
      assert.deepEqual(report.codePages, [874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]);
      console.log(`decoding: ${report.checked} strings in ${report.codePages.length} code pages as Windows decodes them`);
    } finally {
      await browser.close();
    }
  },

  // Loaded from disk or over HTTP, the page makes no request after its own load, and its policy
  // allows none: a fetch the page's script might try is refused before it leaves.
  async network() {
    let served = [];
    const server = createServer((request, response) => {
      served.push(request.url);
      if (request.url === '/orvanta-web.html') {
        response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        response.end(readFileSync(pagePath));
      } else {
        response.writeHead(404);
        response.end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const browser = await launch();
    try {
      for (const url of [pageUrl, `${base}/orvanta-web.html`]) {
        served = [];
        const page = await browser.newPage();
        const requests = [];
        page.on('request', (request) => requests.push(request.url()));
        await page.goto(url, { waitUntil: 'networkidle0' });
        await page.waitForSelector('body[data-state="ready"]');
        const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
        assert.match(policy, /^default-src 'none'; script-src 'sha256-[A-Za-z0-9+/=]+' 'wasm-unsafe-eval'; style-src 'sha256-[A-Za-z0-9+/=]+';/);
        assert.doesNotMatch(policy, /unsafe-inline|https?:|\*/);
        const loaded = requests.length;
        assert.deepEqual(requests, [url], 'the page asked for more than itself');

        const shown = await drop(page, [join(sourceDir, 'examples/sample.ai')]);
        assert.equal(shown.creatorVersion, '24.1.2');
        const attempt = await page.evaluate((target) => fetch(target).then(() => 'fetched', (e) => e.name), `${base}/leak`);
        assert.equal(attempt, 'TypeError');
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.deepEqual(requests.slice(loaded), [], 'a request left the page after load');
        assert.ok(!served.includes('/leak') && !served.includes('/favicon.ico'), `the server was asked for ${served}`);
        await page.close();
      }
      assert.ok(readFileSync(pagePath).length <= 300 * 1000, 'the page is larger than 300 KB');
    } finally {
      await browser.close();
      server.close();
    }
  },

  // Keyboard, screen-reader names, 100 % and 200 % in light and dark, kept as pictures.
  async presentation() {
    const artefacts = option('artefacts');
    mkdirSync(artefacts, { recursive: true });
    const browser = await launch({ language: 'ja' });
    try {
      const page = await openPage(browser);
      // Tab reaches the boxes and then the button, whose Enter opens the file chooser.
      const order = [];
      for (let i = 0; i < 4; ++i) {
        await page.keyboard.press('Tab');
        order.push(await page.evaluate(() => document.activeElement.id));
      }
      assert.deepEqual(order, ['E_fn', 'E_Ver', 'E_Creator', 'choose']);
      await choose(page, [join(sourceDir, 'examples/sample.ai')], { keyboard: true });

      const tree = await page.accessibility.snapshot();
      const named = [];
      const walk = (node) => { if (node.name) named.push([node.role, node.name]); (node.children || []).forEach(walk); };
      walk(tree);
      for (const name of ['ファイル名：', 'ファイルバージョン：', 'ファイルを作成したソフトのバージョン：']) {
        assert.ok(named.some(([role, n]) => role === 'textbox' && n === name), `no box named ${name}: ${JSON.stringify(named)}`);
      }
      assert.ok(named.some(([role, n]) => role === 'button' && n === 'ファイルを選ぶ…'));

      await drop(page, [join(sourceDir, 'examples/sample.ai'), join(sourceDir, 'examples/sample.eps')]);
      for (const scheme of ['light', 'dark']) {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        for (const zoom of [1, 2]) {
          // 200 % zoom of a 1280 × 800 window: half the CSS pixels, each drawn twice as large.
          await page.setViewport({ width: 1280 / zoom, height: 800 / zoom, deviceScaleFactor: zoom });
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
          assert.ok(overflow <= 0, `at ${zoom * 100} % the page is ${overflow} px wider than the window`);
          await page.screenshot({ path: join(artefacts, `page-${zoom * 100}-${scheme}.png`), fullPage: true });
        }
      }
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
    }
  },
};

const name = process.argv[2];
if (!cases[name]) {
  console.error(`usage: node page_test.mjs ${Object.keys(cases).join('|')}`);
  process.exit(2);
}
await cases[name]();
if (name !== 'bench') console.log(`${name}: passed`);
