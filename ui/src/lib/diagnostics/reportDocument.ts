// The report window's document. The report quotes whatever the manifest server answered, so
// every character that could start markup is escaped before the verdict words are coloured.

const HTML_ESCAPES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => HTML_ESCAPES[character]);
}

// Case-sensitive and also inside longer words: in "JSON_PARSE_ERROR" the ERROR is coloured.
const VERDICT_WORDS = [
  ["SUCCESS", "success"],
  ["ERROR", "error"],
  ["WARNING", "warning"],
] as const;

function colourVerdicts(escapedReport: string): string {
  return VERDICT_WORDS.reduce(
    (html, [word, className]) => html.replaceAll(word, `<span class="${className}">${word}</span>`),
    escapedReport,
  );
}

const REPORT_STYLE =
  "body { font-family: monospace; white-space: pre-wrap; padding: 20px; background: #1a1a1a; color: #fff; }\n" +
  ".success { color: #4ade80; }\n" +
  ".error { color: #f87171; }\n" +
  ".warning { color: #fbbf24; }";

/** The whole HTML document that shows `report` as text, verdict words coloured. */
export function buildReportDocument(report: string): string {
  return (
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n" +
    "<title>Manifest Diagnostics Report</title>\n" +
    `<style>\n${REPORT_STYLE}\n</style>\n</head>\n` +
    `<body>${colourVerdicts(escapeHtml(report))}</body></html>`
  );
}
