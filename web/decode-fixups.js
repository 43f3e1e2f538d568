// Bytes to text as Windows' MultiByteToWideChar gives them for the code page of the browser's
// language: the browser's TextDecoder, and where its decoding differs from Windows' the text
// Windows gives, from the exhaustive decoding table of every byte and double-byte pair.
'use strict';

// The decoder's label of each code page the page can pick; their lead bytes and fix-ups are in
// code-page-fixups.js (kCodePageFixups), made from the table.
const kCodePageLabels = {
  874: 'windows-874', 932: 'shift_jis', 936: 'gbk', 949: 'euc-kr', 950: 'big5',
  1250: 'windows-1250', 1251: 'windows-1251', 1252: 'windows-1252', 1253: 'windows-1253',
  1254: 'windows-1254', 1255: 'windows-1255', 1256: 'windows-1256', 1257: 'windows-1257',
  1258: 'windows-1258',
};

const decoders = new Map();

function codePageDecoder(codePage) {
  let decoder = decoders.get(codePage);
  if (decoder) return decoder;
  const label = kCodePageLabels[codePage];
  const page = kCodePageFixups[codePage];
  const isLead = new Uint8Array(256);
  for (const [from, to] of page?.lead ?? []) isLead.fill(1, from, to + 1);
  const fixups = new Map();
  for (const [first, count, unit, step] of page?.fixups ?? []) {
    for (let i = 0; i < count; ++i) fixups.set(first + i, String.fromCharCode(unit + i * step));
  }
  // A language without an ANSI code page: the browser's own text is Unicode.
  const textDecoder = new TextDecoder(label ?? 'utf-8');
  decoder = { isLead, fixups, textDecoder, doubleByte: isLead.includes(1), known: Boolean(label && page) };
  decoders.set(codePage, decoder);
  return decoder;
}

// Decodes the header's bytes (a Uint8Array) with the code page; 0 stands for none (UTF-8).
function decodeWithCodePage(bytes, codePage) {
  const decoder = codePageDecoder(codePage);
  if (!decoder.known) return decoder.textDecoder.decode(bytes);
  let text = '';
  for (let i = 0; i < bytes.length;) {
    const length = decoder.doubleByte && decoder.isLead[bytes[i]] && i + 1 < bytes.length && bytes[i + 1] !== 0 ? 2 : 1;
    const key = length === 2 ? bytes[i] * 256 + bytes[i + 1] : bytes[i];
    const fixed = decoder.fixups.get(key);
    text += fixed ?? decoder.textDecoder.decode(bytes.subarray(i, i + length));
    i += length;
  }
  return text;
}
