// The menu bar: the window's four menus, worked with the mouse or with the
// keys as a desktop menu bar is (F10 or Alt alone to reach it, Alt and a
// menu's letter to open it, the arrows, Home, End, Enter, Escape). An item
// runs its command by a click on it, which the page's command wiring hears;
// whether it may run is the page's to say (aria-disabled).
"use strict";

const TessellonMenus = (() => {
  let bar = null;
  let tops = [];
  let openMenu = null;       // the top item whose menu is open
  let returnFocus = null;    // where the keys were before the menu bar took them
  let altAlone = false;      // Alt is down and no other key came with it
  let openedByPointer = false;  // the open menu came with the pointer, not a click

  const menuOf = (top) => document.getElementById(top.getAttribute("aria-controls"));
  const itemsOf = (top) => [...menuOf(top).querySelectorAll('[role=menuitem]')];
  const disabled = (item) => item.getAttribute("aria-disabled") === "true";

  function focusTop(top) {
    for (const other of tops) other.tabIndex = other === top ? 0 : -1;
    top.focus();
  }

  function close({ focusTopItem = false } = {}) {
    if (!openMenu) return;
    const top = openMenu;
    menuOf(top).hidden = true;
    top.setAttribute("aria-expanded", "false");
    openMenu = null;
    if (focusTopItem) focusTop(top);
  }

  // Opens a menu under its top item, kept inside the screen, and puts the
  // keys on its first or last item (or leaves them on the top item).
  function open(top, focus = "first") {
    if (openMenu && openMenu !== top) close();
    const menu = menuOf(top);
    menu.hidden = false;
    top.setAttribute("aria-expanded", "true");
    openMenu = top;
    menu.style.left = "0px";
    const overflow = menu.getBoundingClientRect().right - (document.documentElement.clientWidth - 4);
    if (overflow > 0) menu.style.left = `${-Math.min(overflow, top.getBoundingClientRect().left - 4)}px`;
    for (const other of tops) other.tabIndex = other === top ? 0 : -1;
    const items = itemsOf(top);
    if (focus === "first") items[0].focus();
    else if (focus === "last") items[items.length - 1].focus();
    else top.focus();
  }

  // Gives the keys back to where they were before the menu bar took them.
  function leave() {
    close();
    const back = returnFocus;
    returnFocus = null;
    if (back && back.isConnected && back !== document.body) back.focus();
    else if (document.activeElement && bar.contains(document.activeElement)) document.activeElement.blur();
  }

  function activate(item) {
    if (disabled(item)) return;
    leave();
    item.click();
  }

  function neighbour(top, step) {
    return tops[(tops.indexOf(top) + step + tops.length) % tops.length];
  }

  function mnemonicTop(letter) {
    return tops.find((top) => top.dataset.mnemonic && top.dataset.mnemonic === letter.toLowerCase());
  }

  function onTopKey(event, top) {
    const keys = {
      ArrowRight: () => (openMenu ? open(neighbour(top, 1)) : focusTop(neighbour(top, 1))),
      ArrowLeft: () => (openMenu ? open(neighbour(top, -1)) : focusTop(neighbour(top, -1))),
      ArrowDown: () => open(top, "first"),
      Enter: () => open(top, "first"),
      " ": () => open(top, "first"),
      ArrowUp: () => open(top, "last"),
      Home: () => focusTop(tops[0]),
      End: () => focusTop(tops[tops.length - 1]),
      Escape: () => (openMenu ? close({ focusTopItem: true }) : leave()),
    };
    if (keys[event.key]) return keys[event.key]();
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey) {
      const chosen = mnemonicTop(event.key);
      if (chosen) return open(chosen, "first");
    }
    return false;
  }

  function onItemKey(event, item) {
    const top = openMenu;
    const items = itemsOf(top);
    const at = items.indexOf(item);
    const keys = {
      ArrowDown: () => items[(at + 1) % items.length].focus(),
      ArrowUp: () => items[(at - 1 + items.length) % items.length].focus(),
      Home: () => items[0].focus(),
      End: () => items[items.length - 1].focus(),
      ArrowRight: () => open(neighbour(top, 1)),
      ArrowLeft: () => open(neighbour(top, -1)),
      Enter: () => activate(item),
      " ": () => activate(item),
      Escape: () => close({ focusTopItem: true }),
    };
    if (keys[event.key]) return keys[event.key]();
    // A letter goes to the next item whose caption starts with it.
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      const letter = event.key.toLowerCase();
      const next = [...items.slice(at + 1), ...items.slice(0, at + 1)]
        .find((candidate) => candidate.textContent.trim().toLowerCase().startsWith(letter));
      if (next) return next.focus();
    }
    return false;
  }

  function enterBar(top = tops[0]) {
    if (!bar.contains(document.activeElement)) returnFocus = document.activeElement;
    focusTop(top);
  }

  function setUp() {
    bar = document.getElementById("menubar");
    tops = [...bar.querySelectorAll('[aria-haspopup=menu]')];
    for (const top of tops) {
      top.setAttribute("aria-controls", `${top.id}-items`);
      top.addEventListener("mousedown", (event) => {
        event.preventDefault();
        if (!bar.contains(document.activeElement)) returnFocus = document.activeElement;
        // A click closes the menu it opened, not one the pointer opened on its way.
        if (openMenu === top && !openedByPointer) close({ focusTopItem: true });
        else open(top, "none");
        openedByPointer = false;
      });
      // With one menu open the pointer moves the opening along the bar.
      top.addEventListener("mouseenter", () => {
        if (openMenu && openMenu !== top) {
          open(top, "none");
          openedByPointer = true;
        }
      });
      top.addEventListener("mouseleave", () => { openedByPointer = false; });
    }
    tops[0].tabIndex = 0;
    bar.addEventListener("focusin", (event) => {
      if (!returnFocus && event.relatedTarget && !bar.contains(event.relatedTarget)) returnFocus = event.relatedTarget;
    });
    bar.addEventListener("keydown", (event) => {
      const target = event.target;
      const handled = tops.includes(target) ? onTopKey(event, target)
        : target.getAttribute("role") === "menuitem" && openMenu ? onItemKey(event, target) : false;
      if (handled !== false) {
        event.preventDefault();
        event.stopPropagation();
      }
    });
    bar.addEventListener("click", (event) => {
      const item = event.target.closest('[role=menu] [role=menuitem]');
      if (!item || !event.isTrusted) return;
      // The page's wiring hears this same click; a disabled item is not run.
      if (disabled(item)) {
        event.stopImmediatePropagation();
        return;
      }
      leave();
    }, true);
    // The pointer takes the keys' place only when it moves: a menu opening
    // under a resting pointer must not pull the keys back to the item there.
    let pointer = { x: -1, y: -1 };
    bar.addEventListener("mousemove", (event) => {
      if (event.clientX === pointer.x && event.clientY === pointer.y) return;
      pointer = { x: event.clientX, y: event.clientY };
      const item = event.target.closest('[role=menu] [role=menuitem]');
      if (item) item.focus();
    });
    // Leaving the bar, by Tab or by a click elsewhere, closes it.
    document.addEventListener("mousedown", (event) => {
      if (openMenu && !bar.contains(event.target)) close();
    });
    bar.addEventListener("focusout", (event) => {
      if (!event.relatedTarget || !bar.contains(event.relatedTarget)) {
        close();
        for (const top of tops) top.tabIndex = top === tops[0] ? 0 : -1;
      }
    });
    // F10, or Alt pressed and let go alone, reaches the bar; Alt and a
    // menu's letter opens that menu. A modal dialog keeps the keys.
    document.addEventListener("keydown", (event) => {
      if (document.querySelector("dialog[open]:modal")) return;
      altAlone = event.key === "Alt" && !event.ctrlKey && !event.shiftKey && !event.metaKey;
      if (event.key === "F10" && !event.ctrlKey && !event.altKey && !event.shiftKey) {
        event.preventDefault();
        if (bar.contains(document.activeElement)) leave();
        else enterBar();
        return;
      }
      if (event.altKey && !event.ctrlKey && !event.metaKey && event.key !== "Alt") {
        const letter = /^Key([A-Z])$/.exec(event.code || "");
        const chosen = letter && mnemonicTop(event.key.length === 1 ? event.key : letter[1]);
        if (chosen) {
          event.preventDefault();
          event.stopPropagation();
          if (!bar.contains(document.activeElement)) returnFocus = document.activeElement;
          open(chosen, "first");
        }
      }
    }, true);
    document.addEventListener("keyup", (event) => {
      if (event.key !== "Alt" || !altAlone) return;
      altAlone = false;
      if (document.querySelector("dialog[open]:modal")) return;
      event.preventDefault();
      if (bar.contains(document.activeElement)) leave();
      else enterBar();
    });
  }

  // Keys as aria-keyshortcuts names them, where the command table's names differ.
  const ariaKeys = { Ctrl: "Control", Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight",
    Ins: "Insert", Del: "Delete", PgUp: "PageUp", PgDown: "PageDown", Esc: "Escape" };

  // The menus' captions (a "&" marks the letter that opens the menu with
  // Alt, as the desktop's captions write it) and each item's key.
  function showTexts(captionOf, keyOf) {
    for (const top of tops) {
      const caption = captionOf(Number(top.dataset.menuSlot));
      const at = caption.indexOf("&");
      top.dataset.mnemonic = at >= 0 && at + 1 < caption.length ? caption[at + 1].toLowerCase() : "";
      const plain = caption.replace("&", "");
      if (at < 0) {
        top.textContent = plain;
      } else {
        const letter = document.createElement("span");
        letter.className = "mnemonic";
        letter.textContent = plain.slice(at, at + 1);
        top.replaceChildren(plain.slice(0, at), letter, plain.slice(at + 1));
      }
      if (top.dataset.mnemonic) top.setAttribute("aria-keyshortcuts", `Alt+${top.dataset.mnemonic.toUpperCase()}`);
    }
    for (const item of bar.querySelectorAll("[role=menu] [data-command]")) {
      const key = keyOf(item.dataset.command);
      item.querySelector(".key").textContent = key;
      if (key) item.setAttribute("aria-keyshortcuts", key.split("+").map((part) => ariaKeys[part] || part).join("+"));
      else item.removeAttribute("aria-keyshortcuts");
    }
  }

  // The bar works from the start; the page gives it its texts once it has them.
  setUp();
  return { showTexts, close };
})();
