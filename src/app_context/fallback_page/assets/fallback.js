// Shows the launcher version, which also proves the bridge answers.
const version = document.getElementById("version");
window.__LAUNCHER_IPC__
  .invoke("plugin:app|version")
  .then((text) => { version.textContent = text; })
  .catch((error) => { version.textContent = `unavailable (${error})`; });
