// The ROM check: its findings beside the list, each game one click away,
// closed once the list changes under them.
import { ask, showError } from "./dialogs.js";
import { chooseFolder, withNamesFolder } from "./folders.js";
import { selectRow } from "./list.js";
import { $, state } from "./state.js";
import { text } from "./texts.js";

const checkTitle = () => text(84).replace("...", "");

// The list's names, one a line.
function listNames() {
  const names = [];
  for (let row = 0; row < state.doc.count(); ++row) names.push(state.doc.name(row));
  return names.join("\n");
}

// The findings name games by their place in the list, so they close once the
// list changes under them, and the user is told why.
export async function closeOutdatedFindings() {
  const findings = $("findings");
  if (!findings.open || listNames() === state.findingsNames) return;
  findings.close();
  await ask(checkTitle(), text(128));
}

// The findings stay open beside the list (not modal), each game one click away.
export async function checkRoms() {
  const folder = await chooseFolder();
  if (!folder) return;
  const result = withNamesFolder(folder, (path) => state.doc.checkRoms(path));
  const title = checkTitle();
  if (!result.folderRead) {
    await showError(17, result.error);
    return;
  }
  if (result.findings.length === 0) {
    await ask(title, text(99));
    return;
  }
  const list = $("findings-list");
  list.replaceChildren();
  const headings = [95, 96, 97, 98];
  let kind = -1;
  let group = null;
  for (const finding of result.findings) {
    if (finding.kind !== kind) {
      kind = finding.kind;
      const heading = document.createElement("h4");
      heading.textContent = text(headings[kind]);
      group = document.createElement("ul");
      list.append(heading, group);
    }
    const item = document.createElement("li");
    item.textContent = finding.kind === 2 ? `${finding.name} (${finding.nameItWouldGet})` : finding.name;
    for (const game of finding.games) {
      const button = document.createElement("button");
      button.textContent = `${text(89)} ${game + 1}`;
      button.dataset.game = String(game);
      button.addEventListener("click", () => selectRow(game));
      item.append(" ", button);
    }
    group.append(item);
  }
  $("findings-title").textContent = title;
  state.findingsNames = listNames();
  $("findings").show();
}
