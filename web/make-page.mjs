// Makes the one HTML file of the web page: the template with the form's texts from the window's
// form description, the style and the scripts inline, the module embedded in base64, and a
// Content-Security-Policy that allows exactly these inline parts and nothing from the network.
// Usage: node make-page.mjs --template T --style S --script J... --form UI --module WASM
//          --version V --output HTML
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const options = { script: [] };
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i += 2) {
  const name = args[i].replace(/^--/, '');
  if (Array.isArray(options[name])) options[name].push(args[i + 1]);
  else options[name] = args[i + 1];
}
for (const name of ['template', 'style', 'form', 'module', 'version', 'output']) {
  if (!options[name]) throw new Error(`make-page: --${name} is missing`);
}

const read = (path) => readFileSync(path, 'utf8');
const xmlText = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
  .replace(/&apos;/g, "'").replace(/&amp;/g, '&');
const htmlText = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/"/g, '&quot;');

// The window's texts, where the window takes them: its form description.
const form = read(options.form);
function formString(widget, property) {
  const start = form.indexOf(`name="${widget}"`);
  if (start < 0) throw new Error(`make-page: the form has no ${widget}`);
  const after = form.slice(start);
  const match = after.match(new RegExp(`<property name="${property}"[^>]*>\\s*<string>([^<]*)</string>`));
  if (!match) throw new Error(`make-page: ${widget} has no ${property}`);
  return xmlText(match[1]);
}
const texts = {
  caption: formString('Form1', 'windowTitle'),
  label1: formString('Label1', 'text'),
  label2: formString('Label2', 'text'),
  label3: formString('Label3', 'text'),
  prompt: formString('StatusBar1', 'SimpleText'),
  version: options.version,
};
// The table's column heads are the labels without their colon.
for (const n of ['1', '2', '3']) texts[`column${n}`] = texts[`label${n}`].replace(/[:：]$/, '');

const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const style = read(options.style);
const script = options.script.map(read).join('\n');
const module = readFileSync(options.module).toString('base64');
const csp = [
  "default-src 'none'",
  `script-src ${sha256(script)} 'wasm-unsafe-eval'`,
  `style-src ${sha256(style)}`,
  'img-src data:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

let page = read(options.template);
const fill = (name, value) => {
  if (!page.includes(`{{${name}}}`)) throw new Error(`make-page: the template has no {{${name}}}`);
  page = page.split(`{{${name}}}`).join(value);
};
for (const [name, value] of Object.entries(texts)) fill(name, htmlText(value));
fill('csp', htmlText(csp));
// The inline parts go in last and as they are, so that their hashes are those of what the page holds.
fill('module', module);
fill('style', style);
fill('script', script);
if (/\{\{[a-z0-9]+\}\}/.test(page)) throw new Error('make-page: a placeholder is left unfilled');
writeFileSync(options.output, page);
