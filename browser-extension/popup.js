// Opening the popup is the click on the toolbar button: it asks the background to import the current tab's
// PDF and shows the outcome.
"use strict";

const status = document.getElementById("status");

chrome.tabs.query({ active: true, currentWindow: true }, (tabs) => {
  const tab = tabs && tabs[0];
  chrome.runtime.sendMessage({ type: "import_tab", tab: tab ? { id: tab.id, url: tab.url } : null }, (result) => {
    if (chrome.runtime.lastError || !result) {
      status.textContent = "Не удалось добавить PDF";
      status.className = "failed";
      return;
    }
    status.textContent = result.text;
    status.className = result.ok ? "ok" : "failed";
  });
});
