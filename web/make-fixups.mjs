// Writes code-page-fixups.js: for each code page of header/data/code-pages.bin, every byte and
// every pair (a lead byte and a byte other than 0x00) whose text from the browser's TextDecoder
// is not the one Windows gives, with Windows' text, in runs. It asks Debian's chromium, through
// the tests' puppeteer-core: run it when the table or the browser changes, and commit the file.
// Usage: node web/make-fixups.mjs   (from the source tree, after npm ci in build/default/web/test)
import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const require = createRequire(join(root, 'build/default/web/test/package.json'));
const puppeteer = require('puppeteer-core');

// The table: [code page, L, 256 units, L × (lead, 256 units)]...
function readTable(path) {
  const bytes = readFileSync(path);
  const units = new Uint16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
  const pages = [];
  for (let at = 0; at < units.length;) {
    const codePage = units[at];
    const leads = units[at + 1];
    const single = Array.from(units.subarray(at + 2, at + 258));
    at += 258;
    const pairs = {};
    for (let i = 0; i < leads; ++i) {
      pairs[units[at]] = Array.from(units.subarray(at + 1, at + 257));
      at += 257;
    }
    pages.push({ codePage, single, pairs });
  }
  return pages;
}

const pages = readTable(join(root, 'header/data/code-pages.bin'));
const source = readFileSync(join(here, 'decode-fixups.js'), 'utf8');
const labels = Object.fromEntries([...source.matchAll(/(\d+): '([a-z0-9_-]+)'/g)].map((m) => [m[1], m[2]]));
for (const { codePage } of pages) {
  if (!labels[codePage]) throw new Error(`decode-fixups.js has no label for code page ${codePage}`);
}

const args = ['--headless', '--no-first-run', '--disable-background-networking'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
const page = await browser.newPage();
const differences = await page.evaluate((tables, labelOf) => {
  const out = {};
  for (const { codePage, single, pairs } of tables) {
    const decoder = new TextDecoder(labelOf[codePage]);
    const fixups = [];
    for (let b = 0; b < 256; ++b) {
      if (decoder.decode(new Uint8Array([b])) !== String.fromCharCode(single[b])) fixups.push([b, single[b]]);
    }
    for (const [lead, row] of Object.entries(pairs)) {
      for (let trail = 1; trail < 256; ++trail) {
        const key = Number(lead) * 256 + trail;
        if (decoder.decode(new Uint8Array([Number(lead), trail])) !== String.fromCharCode(row[trail])) fixups.push([key, row[trail]]);
      }
    }
    out[codePage] = { leads: Object.keys(pairs).map(Number), fixups };
  }
  return out;
}, pages, labels);
const version = await browser.version();
await browser.close();

// Runs of keys one after another whose units are equal, or one after another too.
function runs(fixups) {
  const out = [];
  for (const [key, unit] of fixups) {
    const last = out[out.length - 1];
    if (last && key === last[0] + last[1]) {
      const step = last[1] === 1 ? unit - last[2] : last[3];
      if ((step === 0 || step === 1) && unit === last[2] + last[1] * step) {
        last[3] = step;
        ++last[1];
        continue;
      }
    }
    out.push([key, 1, unit, 0]);
  }
  return out;
}
// Lead bytes as ranges.
function ranges(leads) {
  const out = [];
  for (const lead of leads) {
    const last = out[out.length - 1];
    if (last && lead === last[1] + 1) last[1] = lead;
    else out.push([lead, lead]);
  }
  return out;
}

let text = `// Made by make-fixups.mjs from header/data/code-pages.bin and ${version}'s
// TextDecoder; do not edit. For each code page: its lead bytes as ranges, and the runs
// [first key, count, first unit, step] of the bytes (keys below 256) and pairs (lead * 256 +
// trail) that TextDecoder decodes otherwise than Windows: key first + i is unit first + i * step.
'use strict';

const kCodePageFixups = {
`;
for (const [codePage, { leads, fixups }] of Object.entries(differences)) {
  const r = runs(fixups);
  console.log(`${codePage}: ${fixups.length} differences in ${r.length} runs`);
  // Lines of a readable width: a packaging check takes a file of very long lines for a built one.
  const lines = [];
  for (const run of r) {
    const item = JSON.stringify(run);
    if (lines.length && lines[lines.length - 1].length + item.length < 96) lines[lines.length - 1] += `,${item}`;
    else lines.push(item);
  }
  text += `  ${codePage}: {\n    lead: ${JSON.stringify(ranges(leads))},\n    fixups: [\n${lines.map((l) => `      ${l},\n`).join('')}    ],\n  },\n`;
}
text += '};\n';
writeFileSync(join(here, 'code-page-fixups.js'), text);
