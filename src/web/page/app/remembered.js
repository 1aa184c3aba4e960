// The ROM folder last checked for each list, kept by the browser as the
// folder's handle (IndexedDB can hold one), so that the next check's folder
// chooser opens in it, as the desktop's opens in the folder it remembers.
// Browsers without directory handles keep nothing: their folder input
// cannot be told where to start.

const STORE = "romFolders";

function database() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("tessellon", 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function inStore(mode, work) {
  const db = await database();
  try {
    return await new Promise((resolve, reject) => {
      const transaction = db.transaction(STORE, mode);
      const request = work(transaction.objectStore(STORE));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    db.close();
  }
}

// The folder remembered for the list called `listName`, or null. Where the
// list came with a file handle, a folder remembered for another file of the
// same name does not count.
export async function rememberedRomFolder(listName, listHandle) {
  if (!listName || !window.indexedDB) return null;
  try {
    const kept = await inStore("readonly", (store) => store.get(listName));
    if (!kept || !kept.folder) return null;
    if (kept.list && listHandle && !(await kept.list.isSameEntry(listHandle))) return null;
    return kept.folder;
  } catch {
    return null;  // storage refused or a record of another version: nothing remembered
  }
}

// Keeps `folder` (a FileSystemDirectoryHandle) for the list; a list without
// a name keeps nothing, as the desktop keeps nothing for an unsaved list.
export async function rememberRomFolder(listName, listHandle, folder) {
  if (!listName || !folder || !window.indexedDB) return;
  try {
    await inStore("readwrite", (store) => store.put({ list: listHandle || null, folder }, listName));
  } catch { /* storage refused: the next check starts where the browser chooses */ }
}
