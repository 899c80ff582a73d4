import { configure } from "@testing-library/react";

// jsdom has no pointer capture; the toast primitive's swipe handling asks for it.
Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.setPointerCapture ??= () => {};
Element.prototype.releasePointerCapture ??= () => {};

// Waiting for an element is not a timing check: allow for a busy machine.
configure({ asyncUtilTimeout: 10_000 });
