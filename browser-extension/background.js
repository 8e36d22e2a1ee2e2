// Hands the PDF of the current tab to the Vexlo application through its native-messaging host: a PDF on
// the web is downloaded first (the browser's own download, with the page's cookies), a local PDF is passed
// by its path.
"use strict";

const HOST_NAME = "vexlo.browser_bridge";
const PDF_URL = "(?i)\\.pdf([?#].*)?$";

// The toolbar button is enabled only on tabs whose address names a PDF.
function installRules() {
  chrome.action.disable();
  chrome.declarativeContent.onPageChanged.removeRules(undefined, () => {
    chrome.declarativeContent.onPageChanged.addRules([
      {
        conditions: [
          new chrome.declarativeContent.PageStateMatcher({ pageUrl: { schemes: ["http", "https", "file"], urlMatches: PDF_URL } }),
        ],
        actions: [new chrome.declarativeContent.ShowAction()],
      },
    ]);
  });
}
chrome.runtime.onInstalled.addListener(installRules);
chrome.runtime.onStartup.addListener(installRules);

// file:///home/a/b.pdf → /home/a/b.pdf; file:///C:/a/b.pdf → C:\a\b.pdf.
function localPath(url) {
  const path = decodeURIComponent(new URL(url).pathname);
  if (/^\/[A-Za-z]:\//.test(path)) return path.slice(1).replace(/\//g, "\\");
  return path;
}

function baseName(path) {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] || "document.pdf";
}

// Downloads `url` into the browser's download folder; resolves with the full path of the finished file.
function download(url) {
  return new Promise((resolve, reject) => {
    let id = null;
    const early = new Map();
    const settle = (delta) => {
      if (!delta.state) return;
      if (delta.state.current === "complete") {
        chrome.downloads.onChanged.removeListener(listener);
        chrome.downloads.search({ id }, (items) => {
          if (items && items.length && items[0].filename) resolve(items[0].filename);
          else reject(new Error("Браузер не сообщил, куда сохранён PDF"));
        });
      } else if (delta.state.current === "interrupted") {
        chrome.downloads.onChanged.removeListener(listener);
        reject(new Error("Загрузка PDF прервана" + (delta.error ? ": " + delta.error.current : "")));
      }
    };
    const listener = (delta) => {
      if (id === null) early.set(delta.id, delta);
      else if (delta.id === id) settle(delta);
    };
    chrome.downloads.onChanged.addListener(listener);
    chrome.downloads.download({ url, conflictAction: "uniquify", saveAs: false }, (downloadId) => {
      if (chrome.runtime.lastError || downloadId === undefined) {
        chrome.downloads.onChanged.removeListener(listener);
        reject(new Error("Не удалось скачать PDF: " + (chrome.runtime.lastError ? chrome.runtime.lastError.message : "")));
        return;
      }
      id = downloadId;
      if (early.has(id)) settle(early.get(id));
      // A small file may have finished before any change was reported.
      chrome.downloads.search({ id }, (items) => {
        if (items && items.length && items[0].state !== "in_progress") settle({ state: { current: items[0].state }, error: items[0].error ? { current: items[0].error } : undefined });
      });
    });
  });
}

function sendToHost(request) {
  return new Promise((resolve) => {
    chrome.runtime.sendNativeMessage(HOST_NAME, request, (reply) => {
      if (chrome.runtime.lastError) {
        resolve({
          ok: false,
          error: "Vexlo недоступен (" + chrome.runtime.lastError.message + "). Запустите Vexlo один раз, чтобы браузер узнал о нём.",
        });
      } else {
        resolve(reply && typeof reply === "object" ? reply : { ok: false, error: "Vexlo не ответил" });
      }
    });
  });
}

function describe(reply) {
  if (!reply.ok) return reply.error || "Не удалось добавить PDF";
  return reply.duplicate ? reply.name + " уже был в Vexlo и снова скопирован" : reply.name + " добавлен и готов к вставке";
}

// The name the page gives the PDF; the downloaded file's may carry a " (1)" of the download folder.
function displayName(url, path) {
  try {
    const segments = new URL(url).pathname.split("/");
    const last = decodeURIComponent(segments[segments.length - 1]);
    if (/\.pdf$/i.test(last)) return last;
  } catch (error) {
    // an undecodable address: the file's own name
  }
  return baseName(path);
}

async function importTab(tab) {
  let reply;
  try {
    if (!tab || !tab.url) throw new Error("Не удалось узнать адрес открытого PDF");
    let path;
    if (tab.url.startsWith("file:")) path = localPath(tab.url);
    else if (/^https?:/.test(tab.url)) path = await download(tab.url);
    else throw new Error("Этот PDF нельзя скачать");
    reply = await sendToHost({ action: "import_pdf", path, name: displayName(tab.url, path) });
  } catch (error) {
    reply = { ok: false, error: error.message };
  }
  const text = describe(reply);
  chrome.action.setBadgeBackgroundColor({ tabId: tab ? tab.id : undefined, color: reply.ok ? "#2e7d32" : "#c62828" });
  chrome.action.setBadgeText({ tabId: tab ? tab.id : undefined, text: reply.ok ? "✓" : "!" });
  chrome.action.setTitle({ tabId: tab ? tab.id : undefined, title: text });
  return { ok: !!reply.ok, text };
}

chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (sender.id !== chrome.runtime.id || !message || message.type !== "import_tab") return false;
  importTab(message.tab).then(sendResponse);
  return true;
});
