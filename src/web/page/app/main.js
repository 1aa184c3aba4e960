// The page's start: the module loaded, the texts and choices restored, the
// page wired to the document.
import { editSettled, whileBusy } from "./commands.js";
import { wire } from "./events.js";
import { openBlob, settleChanges } from "./files.js";
import { listen, refresh } from "./list.js";
import { restoreChoices, restoreListChoices } from "./panel.js";
import { state } from "./state.js";
import { loadTexts } from "./texts.js";

async function start() {
  const module = await TessellonModule(TessellonSite.moduleOptions());
  state.module = module;
  state.Document = module.Document;
  state.doc = new module.Document();
  state.doc.listen(listen);
  await loadTexts();
  await restoreChoices();
  restoreListChoices();
  wire();
  refresh();
  document.body.dataset.ready = "true";
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
  // Opened from the system as a web app's file handler.
  if ("launchQueue" in window) {
    window.launchQueue.setConsumer(async (params) => {
      const [handle] = params.files || [];
      if (!handle) return;
      await whileBusy(async () => {
        if ((await editSettled("Open")) && (await settleChanges()))
          await openBlob(await handle.getFile(), handle.name, handle);
      });
    });
  }
}

TessellonSite.start(start);
