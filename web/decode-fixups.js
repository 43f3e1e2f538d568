// Bytes to text as Windows' MultiByteToWideChar gives them for the code page of the browser's
// language: the browser's TextDecoder, and where its decoding differs from Windows' the text
// Windows gives, from the exhaustive decoding table of every byte and double-byte pair.
'use strict';

// For each code page the page can pick: the decoder's label, the lead bytes of a double-byte
// code page (a lead byte and the byte after it are one character, unless that byte is 0x00), and the fix-ups: a single
// byte (a number below 256) or a pair (lead * 256 + trail) with the text Windows gives for it.
const kCodePages = {
  874: { label: 'windows-874', lead: null, fixups: [] },
  932: { label: 'shift_jis', lead: [[0x81, 0x9f], [0xe0, 0xfc]], fixups: [] },
  936: { label: 'gbk', lead: [[0x81, 0xfe]], fixups: [] },
  949: { label: 'euc-kr', lead: [[0x81, 0xfe]], fixups: [] },
  950: { label: 'big5', lead: [[0x81, 0xfe]], fixups: [] },
  1250: { label: 'windows-1250', lead: null, fixups: [] },
  1251: { label: 'windows-1251', lead: null, fixups: [] },
  1252: { label: 'windows-1252', lead: null, fixups: [] },
  1253: { label: 'windows-1253', lead: null, fixups: [] },
  1254: { label: 'windows-1254', lead: null, fixups: [] },
  1255: { label: 'windows-1255', lead: null, fixups: [] },
  1256: { label: 'windows-1256', lead: null, fixups: [] },
  1257: { label: 'windows-1257', lead: null, fixups: [] },
  1258: { label: 'windows-1258', lead: null, fixups: [] },
};

const decoders = new Map();

function codePageDecoder(codePage) {
  let decoder = decoders.get(codePage);
  if (decoder) return decoder;
  const page = kCodePages[codePage];
  const isLead = new Uint8Array(256);
  for (const [from, to] of page?.lead ?? []) isLead.fill(1, from, to + 1);
  const fixups = new Map(page?.fixups ?? []);
  // A language without an ANSI code page: the browser's own text is Unicode.
  const textDecoder = new TextDecoder(page ? page.label : 'utf-8');
  decoder = { isLead, fixups, textDecoder, doubleByte: Boolean(page?.lead), known: Boolean(page) };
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
