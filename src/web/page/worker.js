// The folder commands, run away from the page so that it never freezes:
// the folder's files are copied into the module's memory file system (the
// pictures decoded by the browser first), then the same C++ commands as the
// desktop's run over them. The page ends a command by ending this worker.
"use strict";
// Started from a Blob (the single-file page) the scripts come inside it.
if (typeof TessellonModule === "undefined") importScripts("tessellon.js", "decode.js");

const ready = TessellonModule(self.tessellonModuleOptions || {});

// One bar for the whole command: reading the pictures fills its first half
// where there are pictures to read, the command itself the rest.
let workStart = 0;
function progress(stage, percent) {
  const overall = stage === "reading" ? percent / 2 : workStart + (percent * (100 - workStart)) / 100;
  postMessage({ progress: { stage, percent: Math.floor(overall) } });
}

// Writes a folder's entries to `path`: subfolders as empty folders, ROM files
// as empty files (only their names count), pictures with their bytes and the
// pixels the browser decoded for them, when their header passed our reader.
async function copyFolder(module, path, entries, withPictures) {
  const FS = module.FS;
  FS.mkdirTree(path);
  let done = 0;
  for (const entry of entries) {
    const at = `${path}/${entry.name}`;
    if (!entry.file) {
      FS.mkdir(at);
    } else if (withPictures && module.Document.pictureFormatOf(entry.name)) {
      const bytes = new Uint8Array(await entry.file.arrayBuffer());
      FS.writeFile(at, bytes);
      const format = module.Document.pictureFormatOf(entry.name);
      if (module.Document.peekPicture(format, bytes).kind === "ok") {
        try {
          const decoded = await decodePicture(entry.file);
          module.Document.addDecoded(bytes, decoded.rgba, decoded.width, decoded.height);
        } catch { /* not decodable: the import reports it as unreadable */ }
      }
    } else {
      FS.writeFile(at, new Uint8Array(0));
    }
    ++done;
    if (withPictures) {
      progress("reading", Math.floor((done * 100) / Math.max(1, entries.length)));
      workStart = 50;
    }
  }
}

function listFiles(FS, path, prefix = "") {
  const files = [];
  for (const name of FS.readdir(path)) {
    if (name === "." || name === "..") continue;
    const at = `${path}/${name}`;
    // One by one: a catalogue's images folder holds up to 65,535 pictures,
    // more than a call's arguments may be.
    if (FS.isDir(FS.stat(at).mode)) for (const file of listFiles(FS, at, `${prefix}${name}/`)) files.push(file);
    else files.push({ path: `${prefix}${name}`, bytes: FS.readFile(at) });
  }
  return files;
}

const onProgress = (percent) => progress("working", percent);

// Picture blocks read per piece while a list is checked: 4 MB.
const blocksPerRead = 256;
const blockSize = 16384;

const commands = {
  // The check an open makes of `count` picture blocks from byte `first` of a
  // list's File, read piece by piece; the page splits a list among workers.
  // With `hold` every piece read goes to the page too, for a list that keeps
  // its pictures in memory.
  async checkBlocks(module, { file, first, count, hold }) {
    const reader = new FileReaderSync();
    const facts = new Uint32Array(count * 2);
    let bad = 0;
    for (let done = 0; done < count; done += blocksPerRead) {
      const blocks = Math.min(blocksPerRead, count - done);
      const at = first + done * blockSize;
      const stored = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + blocks * blockSize)));
      if (stored.length !== blocks * blockSize) throw new Error("The list's file is shorter than when it was opened");
      const checked = module.Document.checkBlocks(stored);
      facts.set(checked.facts, done * 2);
      bad += checked.bad;
      if (hold) postMessage({ checked: blocks, at: done, piece: stored.buffer }, [stored.buffer]);
      else postMessage({ checked: blocks });
    }
    return { facts, bad };
  },

  async importPictures(module, { folder, choices, room, language }) {
    await copyFolder(module, "/folders/pictures", folder, true);
    return module.importPictures("/folders/pictures", choices, room, onProgress, language);
  },
  async importGames(module, { roms, pictures, choices, room, language }) {
    // Without a picture folder every game gets a blank picture.
    await copyFolder(module, "/folders/roms", roms, false);
    if (pictures) await copyFolder(module, "/folders/pictures", pictures, true);
    return module.importGames("/folders/roms", pictures ? "/folders/pictures" : "", choices, room,
      onProgress, language);
  },
  // The list comes as its stored form in a Blob (its pictures mostly slices
  // of the opened file), read picture by picture.
  async catalogue(module, { list, pageName, language }) {
    module.FS.mkdirTree("/out");
    module.listFiles = { 1: list };
    const start = new Uint8Array(await list.slice(0, module.Document.listStartBytes()).arrayBuffer());
    const result = module.exportCatalogue(start, list.size, 1, `/out/${pageName}`, onProgress, language);
    result.files = result.pageWritten ? listFiles(module.FS, "/out") : [];
    return result;
  },
};

onmessage = async (event) => {
  try {
    const module = await ready;
    const result = await commands[event.data.command](module, event.data);
    const transfer = (result.files || []).map((file) => file.bytes.buffer);
    if (result.games) transfer.push(result.games.buffer);
    if (result.facts) transfer.push(result.facts.buffer);
    postMessage({ done: result }, transfer);
  } catch (error) {
    postMessage({ failed: String((error && error.message) || error) });
  }
};
