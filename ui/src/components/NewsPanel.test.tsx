import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { NEWS, type NewsItem } from "@/data/news";
import { NewsPanel } from "./NewsPanel";

const item = (id: number, fields: Partial<NewsItem>): NewsItem => ({
  id,
  title: `Item ${id}`,
  date: "May 30, 2025",
  content: "Text",
  category: "update",
  ...fields,
});

describe("NewsPanel", () => {
  it("shows the built-in item with its image and badge", () => {
    render(<NewsPanel news={NEWS} />);
    expect(screen.getByText("News & Updates")).toBeTruthy();
    expect(screen.getByRole("heading", { level: 3, name: "Launching Quellmar Vostrand 2" })).toBeTruthy();
    expect(screen.getByRole("img", { name: "Launching Quellmar Vostrand 2" }).getAttribute("src")).toBe("/duskweaver3.png");
    expect(screen.getByText("May 30, 2025")).toBeTruthy();
    expect(screen.getByText("Update").className).toContain("text-launcher-purple");
  });

  it.each([
    ["update", "Update", "text-launcher-purple"],
    ["event", "Event", "text-launcher-accent"],
    ["Update", "Update", "text-yellow-500"],
    ["", "", "text-yellow-500"],
  ])("badge for %j reads %j in %s", (category, text, colour) => {
    const { container } = render(<NewsPanel news={[item(1, { category })]} />);
    const badge = container.querySelector("[data-category]")!;
    expect(badge.textContent).toBe(text);
    expect(badge.className).toContain(colour);
  });

  it("lists items in order, with an image box only for a non-empty image", () => {
    render(<NewsPanel news={[item(1, { imageUrl: "/a.png" }), item(2, { imageUrl: "" }), item(3, {})]} />);
    const titles = screen.getAllByRole("heading", { level: 3 }).map((h) => h.textContent);
    expect(titles).toEqual(["News & Updates", "Item 1", "Item 2", "Item 3"]);
    expect(screen.getAllByRole("img").map((img) => img.getAttribute("alt"))).toEqual(["Item 1"]);
  });

  it("shows markup in texts as text", () => {
    render(<NewsPanel news={[item(1, { title: "<img src=x onerror=alert(1)>" })]} />);
    expect(within(document.body).getByText("<img src=x onerror=alert(1)>")).toBeTruthy();
    expect(screen.queryByRole("img")).toBeNull();
  });
});
