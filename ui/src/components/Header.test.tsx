import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Header } from "./Header";

describe("Header", () => {
  it("shows the logo and opens the settings dialog from the gear only", () => {
    render(<Header />);
    expect(screen.getByAltText("Quellmar Vostrand 2 Logo").getAttribute("src")).toBe("/Quellmar-Vostrand_2_white_long.png");

    fireEvent.click(screen.getByRole("button", { name: "Notifications" }));
    fireEvent.click(screen.getByRole("button", { name: "Account" }));
    expect(screen.queryByRole("heading", { name: "Settings" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    const title = screen.getByRole("heading", { name: "Settings" });
    fireEvent.click(title.closest(".fixed")!);
    expect(screen.queryByRole("heading", { name: "Settings" })).toBeNull();
  });
});
