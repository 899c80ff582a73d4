import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { toast } from "@/hooks/use-toast";
import { Toaster } from "./toaster";

describe("Toaster", () => {
  it("shows back-end texts as text, never as markup, and closes on its close button", async () => {
    render(<Toaster />);
    const text = 'Failed to create file "<img src=x onerror=alert(1)>": Permission denied (os error 13)';
    act(() => {
      toast({ title: "Download Error", description: text, variant: "destructive" });
    });

    expect(screen.getByText(text)).toBeTruthy();
    expect(document.querySelector("img")).toBeNull();

    const close = document.querySelector<HTMLButtonElement>("[toast-close]")!;
    expect(close.closest(".destructive")).not.toBeNull();
    await userEvent.click(close);
    expect(screen.queryByText(text)).toBeNull();
  });

  it("keeps the line breaks of a back-end text", () => {
    render(<Toaster />);
    const text = "The game server is temporarily down\nTechnical details: HTTP 503";
    act(() => {
      toast({ title: "Download Error", description: text, variant: "destructive" });
    });

    // Line feeds stay in the text; the style draws them as lines (the page check measures them).
    const description = screen.getByText(/^The game server/);
    expect(description.textContent).toBe(text);
    expect(description.classList.contains("whitespace-pre-line")).toBe(true);
  });
});
