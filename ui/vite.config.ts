import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
  base: "/",
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
  },
  // The launcher's development URL points at this port.
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  build: {
    // The embedded files are served as they are; no source maps ship.
    sourcemap: false,
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    // The tests share the machine with the C++ build and its tests: few workers, generous limits.
    pool: "threads",
    maxWorkers: 3,
    testTimeout: 30_000,
    unstubGlobals: true,
  },
});
