// The page's behaviour: a dropped or chosen file is read in pieces into the module's one buffer,
// each piece handed to the library's search; the header's bytes are decoded with the code page
// of the browser's language and handed back, and the boxes show what the window would show.
(() => {
  'use strict';

  // The texts the module gives (orvanta_text).
  const Text = {
    refusal: 0, unknown: 1, searching: 2, tooLarge: 3, readError: 4,
    fileVersion: 10, creatorVersion: 11, missingLine: 12,
  };

  const $ = (id) => document.getElementById(id);
  const fileBox = $('E_fn');
  const versionBox = $('E_Ver');
  const creatorBox = $('E_Creator');
  const status = $('status');
  const message = $('message');
  const chooser = $('chooser');
  const chooseButton = $('choose');
  const several = $('several');
  const rows = $('results').tBodies[0];
  const copied = $('copied');
  const prompt = status.textContent;

  let wasm = null;
  let busy = false;

  async function startModule() {
    const encoded = atob($('module').textContent.trim());
    const bytes = new Uint8Array(encoded.length);
    for (let i = 0; i < encoded.length; ++i) bytes[i] = encoded.charCodeAt(i);
    const module = await WebAssembly.compile(bytes);
    // The module calls out only to stop: nothing of it is meant to run.
    const imports = {};
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      (imports[from] ??= {})[name] = () => { throw new Error(`the module stopped (${name})`); };
    }
    const instance = await WebAssembly.instantiate(module, imports);
    wasm = instance.exports;
    wasm._initialize();
  }

  function units(pointer, length) {
    return new Uint16Array(wasm.memory.buffer, pointer, length);
  }

  function moduleText(which) {
    const length = wasm.orvanta_text(which);
    if (length < 0) return null;
    const codes = units(wasm.orvanta_text_data(), length);
    let text = '';
    for (let i = 0; i < codes.length; i += 4096) {
      text += String.fromCharCode.apply(null, codes.subarray(i, i + 4096));
    }
    return text;
  }

  // Puts text into the module's text buffer; false when it does not fit.
  function putText(text) {
    if (text.length > wasm.orvanta_text_buffer_size()) return false;
    const codes = units(wasm.orvanta_text_buffer(), text.length);
    for (let i = 0; i < text.length; ++i) codes[i] = text.charCodeAt(i);
    return true;
  }

  function isCandidate(name) {
    return putText(name) && wasm.orvanta_is_candidate(name.length) === 1;
  }

  // The POSIX form of the browser's language ("ja-JP" is "ja_JP", "sr-Latn-RS" "sr_RS@latin"),
  // which the library's table of languages reads.
  function posixLocale(tag) {
    const parts = String(tag || '').split(/[-_]/);
    const language = (parts.shift() || '').toLowerCase();
    let territory = '';
    let modifier = '';
    for (const part of parts) {
      if (/^[A-Za-z]{4}$/.test(part)) {
        const script = part.toLowerCase();
        if (script === 'latn') modifier = '@latin';
        else if (script === 'cyrl') modifier = '@cyrillic';
        else if (script === 'hant' && !territory) territory = '_TW';
      } else if (/^([A-Za-z]{2}|[0-9]{3})$/.test(part)) {
        territory = `_${part.toUpperCase()}`;
      }
    }
    return language + territory + modifier;
  }

  function codePageOf(language) {
    const name = new TextEncoder().encode(posixLocale(language));
    if (name.length > wasm.orvanta_buffer_size()) return 0;
    new Uint8Array(wasm.memory.buffer, wasm.orvanta_buffer(), name.length).set(name);
    return wasm.orvanta_code_page(name.length);
  }

  // Reads the file to its end through the module's buffer and returns the boxes' texts, or the
  // failure's text.
  async function scanFile(file) {
    if (wasm.orvanta_begin(file.size) !== 0) return { failure: moduleText(Text.tooLarge) };
    const buffer = wasm.orvanta_buffer();
    const capacity = wasm.orvanta_buffer_size();
    const memory = new Uint8Array(wasm.memory.buffer);
    let taken = 0;
    try {
      const reader = file.stream().getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        for (let at = 0; at < value.length && taken < file.size; at += capacity) {
          const piece = value.subarray(at, Math.min(at + capacity, value.length, at + file.size - taken));
          memory.set(piece, buffer);
          wasm.orvanta_take(piece.length);
          taken += piece.length;
        }
      }
    } catch {
      // The browser says only that the file could not be read (gone, changed, unreadable).
      return { failure: moduleText(Text.readError) };
    }
    // A file that ended early cannot be read whole.
    if (taken < file.size) return { failure: moduleText(Text.readError) };
    const length = wasm.orvanta_block();
    if (length < 0) {
      wasm.orvanta_finish(-1);
    } else {
      const text = decodeWithCodePage(memory.slice(buffer, buffer + length), codePageOf(navigator.language));
      if (!putText(text)) throw new Error('the decoded header does not fit');
      wasm.orvanta_finish(text.length);
    }
    return {
      fileVersion: moduleText(Text.fileVersion),
      creatorVersion: moduleText(Text.creatorVersion),
      missingLine: moduleText(Text.missingLine),
    };
  }

  function showMessage(text) {
    message.textContent = text;
    message.hidden = text === null;
  }

  async function inspectOne(file) {
    several.hidden = true;
    if (!isCandidate(file.name)) {
      showMessage(moduleText(Text.refusal));
      return;
    }
    fileBox.value = file.name;
    const searching = moduleText(Text.searching);
    versionBox.value = searching;
    creatorBox.value = searching;
    status.textContent = searching;
    const started = performance.now();
    const outcome = await scanFile(file);
    document.body.dataset.scanMilliseconds = String(performance.now() - started);
    // A box is filled before a later line is found missing, as in the window.
    if (outcome.failure !== undefined) {
      showMessage(outcome.failure);
    } else {
      if (outcome.fileVersion !== null) versionBox.value = outcome.fileVersion;
      if (outcome.creatorVersion !== null) creatorBox.value = outcome.creatorVersion;
      if (outcome.missingLine !== null) showMessage(outcome.missingLine);
    }
    status.textContent = prompt;
  }

  function cell(row, text, failure, span) {
    const td = row.insertCell();
    td.textContent = text;
    if (failure) td.className = 'failure';
    if (span) td.colSpan = span;
  }

  async function inspectSeveral(files) {
    rows.replaceChildren();
    copied.textContent = '';
    several.hidden = false;
    status.textContent = moduleText(Text.searching);
    for (const file of files) {
      const row = rows.insertRow();
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = file.name;
      row.append(th);
      const outcome = isCandidate(file.name) ? await scanFile(file) : { failure: moduleText(Text.refusal) };
      if (outcome.failure !== undefined) {
        cell(row, outcome.failure, true, 2);
      } else if (outcome.missingLine !== null) {
        if (outcome.fileVersion !== null) cell(row, outcome.fileVersion);
        cell(row, outcome.missingLine, true, outcome.fileVersion !== null ? 1 : 2);
      } else {
        cell(row, outcome.fileVersion);
        cell(row, outcome.creatorVersion);
      }
    }
    status.textContent = prompt;
  }

  async function inspect(files) {
    if (busy || !wasm || files.length === 0) return;
    busy = true;
    document.body.dataset.state = 'busy';
    showMessage(null);
    try {
      if (files.length === 1) await inspectOne(files[0]);
      else await inspectSeveral(Array.from(files));
    } catch (error) {
      showMessage(String(error && error.message ? error.message : error));
      status.textContent = prompt;
    } finally {
      busy = false;
      // What a test or a curious user can read off the page: how many inspections have ended
      // and the module's memory, which no file's size changes.
      document.body.dataset.inspections = String(Number(document.body.dataset.inspections || 0) + 1);
      document.body.dataset.moduleMemory = String(wasm.memory.buffer.byteLength);
      document.body.dataset.state = 'done';
    }
  }

  // The table as tab-separated values, a field with a tab, a line break or a quote quoted as
  // spreadsheets read it.
  function tableAsTsv() {
    const field = (text) => (/[\t\r\n"]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);
    const lines = [];
    for (const row of $('results').rows) {
      const fields = [];
      for (const c of row.cells) {
        fields.push(field(c.textContent));
        for (let extra = 1; extra < c.colSpan; ++extra) fields.push('');
      }
      lines.push(fields.join('\t'));
    }
    return `${lines.join('\r\n')}\r\n`;
  }

  async function copyTable() {
    const tsv = tableAsTsv();
    try {
      await navigator.clipboard.writeText(tsv);
    } catch {
      // Without the clipboard interface (a page served over plain HTTP), the editing command.
      const area = document.createElement('textarea');
      area.value = tsv;
      area.className = 'hidden-input';
      document.body.append(area);
      area.select();
      document.execCommand('copy');
      area.remove();
      $('copy').focus();
    }
    copied.textContent = 'コピーしました';
  }

  let dragDepth = 0;
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    if (++dragDepth === 1) document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) { dragDepth = 0; document.body.classList.remove('dragging'); }
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    if (event.dataTransfer) inspect(event.dataTransfer.files);
  });
  chooseButton.addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', async () => {
    await inspect(Array.from(chooser.files));
    // The same file chosen again is read again.
    chooser.value = '';
  });
  $('copy').addEventListener('click', copyTable);

  startModule().then(() => {
    chooseButton.disabled = false;
    document.body.dataset.moduleMemory = String(wasm.memory.buffer.byteLength);
    document.body.dataset.state = 'ready';
  }, (error) => {
    showMessage(`このページのモジュールを開始できませんでした: ${error.message}`);
    document.body.dataset.state = 'failed';
  });
})();
