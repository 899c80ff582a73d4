type VersionModule = Pick<typeof import("./app"), "getVersion">;

/** A version reader that loads its module on first use and reuses it afterwards. */
export function createVersionReader(load: () => Promise<VersionModule>): () => Promise<string> {
  let module: Promise<VersionModule> | undefined;
  return async () => {
    module ??= load();
    return (await module).getVersion();
  };
}

/** The launcher's version ("plugin:app|version"), asked by a module loaded on demand. */
export const getVersion = createVersionReader(() => import("./app"));
