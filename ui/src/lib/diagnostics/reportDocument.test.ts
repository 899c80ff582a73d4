import { describe, expect, it } from "vitest";
import { buildReportDocument, escapeHtml } from "./reportDocument";

function body(report: string): string {
  return /<body>([\s\S]*)<\/body>/.exec(buildReportDocument(report))![1];
}

describe("escapeHtml", () => {
  it("replaces the five characters that can start or end markup", () => {
    expect(escapeHtml(`a & b < c > d " e ' f`)).toBe("a &amp; b &lt; c &gt; d &quot; e &#39; f");
  });

  it("escapes an ampersand first, so existing references stay visible as text", () => {
    expect(escapeHtml("&lt;")).toBe("&amp;lt;");
  });
});

describe("buildReportDocument", () => {
  it.each([
    ["a verdict word", "SUCCESS: manifest is valid", '<span class="success">SUCCESS</span>: manifest is valid'],
    ["ERROR inside a longer word", "JSON_PARSE_ERROR: bad",
      'JSON_PARSE_<span class="error">ERROR</span>: bad'],
    ["every occurrence", "ERROR: a\nERROR: b",
      '<span class="error">ERROR</span>: a\n<span class="error">ERROR</span>: b'],
    ["a warning", "WARNING: slow", '<span class="warning">WARNING</span>: slow'],
    ["lower case left alone", "success error warning Error", "success error warning Error"],
    ["a quoted script stays text", "Body: <script>alert('x')</script>",
      "Body: &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"],
    ["an image with a handler stays text", `<img src=x onerror="alert(1)">`,
      "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;"],
    ["a word inside quoted markup", "<b>ERROR</b>", '&lt;b&gt;<span class="error">ERROR</span>&lt;/b&gt;'],
    ["line breaks and indentation kept", "MANIFEST ACCESS DIAGNOSTIC REPORT\n  Status: 200\n\tx",
      "MANIFEST ACCESS DIAGNOSTIC REPORT\n  Status: 200\n\tx"],
  ])("%s", (_, report, expected) => {
    expect(body(report)).toBe(expected);
  });

  it("parses to a document whose text is the report and which holds no element from it", () => {
    const report = 'ERROR: server said <script>alert(1)</script><img src=x onerror="alert(2)"> & "more"';
    const parsed = new DOMParser().parseFromString(buildReportDocument(report), "text/html");
    expect(parsed.title).toBe("Manifest Diagnostics Report");
    expect(parsed.body.textContent).toBe(report);
    expect(parsed.querySelectorAll("body script, body img")).toHaveLength(0);
    expect([...parsed.body.children].map((element) => element.outerHTML)).toEqual(['<span class="error">ERROR</span>']);
  });

  it("styles the report in one sheet: monospace, wrapped, dark, and the three word colours", () => {
    const parsed = new DOMParser().parseFromString(buildReportDocument(""), "text/html");
    const sheets = parsed.querySelectorAll("style");
    expect(sheets).toHaveLength(1);
    const css = sheets[0].textContent!;
    for (const rule of ["font-family: monospace", "white-space: pre-wrap", "padding: 20px", "background: #1a1a1a",
      "color: #fff", ".success { color: #4ade80; }", ".error { color: #f87171; }", ".warning { color: #fbbf24; }"]) {
      expect(css).toContain(rule);
    }
  });
});
