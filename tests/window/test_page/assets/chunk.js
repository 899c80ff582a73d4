import { marker } from "./main.js";
export const value = () => `chunk sees ${marker}`;
