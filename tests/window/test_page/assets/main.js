export const marker = "shared";
window.mainLoaded = true;
window.received = [];
import("./chunk.js").then((chunk) => { window.chunkValue = chunk.value(); },
                          (error) => { window.chunkValue = `failed: ${error}`; });
