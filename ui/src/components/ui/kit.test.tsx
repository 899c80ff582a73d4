import { createRef } from "react";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Button } from "./button";
import { Checkbox } from "./checkbox";
import { Modal, ModalContent } from "./modal";
import { Progress } from "./progress";
import { Select, SelectItem } from "./select";
import { Separator } from "./separator";

describe("Button", () => {
  it("lets the caller's gradient and white text replace the outline's colours but keeps its border", () => {
    render(
      <Button variant="outline" className="purple-gradient text-white">
        Play
      </Button>,
    );
    const classes = screen.getByRole("button", { name: "Play" }).classList;
    expect([...classes]).toEqual(expect.arrayContaining(["purple-gradient", "text-white", "border", "border-launcher-text"]));
    expect(classes.contains("text-launcher-text-light")).toBe(false);
  });

  it("uses the purple gradient by default", () => {
    render(<Button>Setup</Button>);
    expect(screen.getByRole("button").classList.contains("purple-gradient")).toBe(true);
  });
});

describe("Modal", () => {
  function renderModal(open: boolean) {
    const onOpenChange = vi.fn();
    render(
      <Modal open={open} onOpenChange={onOpenChange}>
        <ModalContent>
          <p>Panel text</p>
        </ModalContent>
      </Modal>,
    );
    return onOpenChange;
  }
  const layer = () => screen.getByText("Panel text").parentElement!.parentElement!;

  it("renders nothing while closed", () => {
    renderModal(false);
    expect(screen.queryByText("Panel text")).toBeNull();
  });

  it("closes once on a click on the layer", async () => {
    const onOpenChange = renderModal(true);
    await userEvent.click(layer());
    expect(onOpenChange.mock.calls).toEqual([[false]]);
  });

  it("stays open on a click inside the panel", async () => {
    const onOpenChange = renderModal(true);
    await userEvent.click(screen.getByText("Panel text"));
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it("stays open when a press starts in the panel and ends on the layer", async () => {
    const onOpenChange = renderModal(true);
    const user = userEvent.setup();
    await user.pointer([
      { keys: "[MouseLeft>]", target: screen.getByText("Panel text") },
      { keys: "[/MouseLeft]", target: layer() },
    ]);
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it("ignores Escape", async () => {
    const onOpenChange = renderModal(true);
    await userEvent.keyboard("{Escape}");
    expect(onOpenChange).not.toHaveBeenCalled();
  });
});

describe("Progress", () => {
  it.each([
    [undefined, "translateX(-100%)"],
    [0, "translateX(-100%)"],
    [50, "translateX(-50%)"],
    [100, "translateX(0%)"],
    [150, "translateX(50%)"],
    [-20, "translateX(-120%)"],
  ])("moves the fill for value %s to %s", (value, transform) => {
    const { container } = render(<Progress value={value} />);
    expect((container.firstElementChild!.firstElementChild as HTMLElement).style.transform).toBe(transform);
  });
});

describe("Checkbox", () => {
  it("reports the new state before calling the caller's change handler", async () => {
    const order: string[] = [];
    render(
      <Checkbox
        aria-label="I own the game"
        onCheckedChange={(checked) => order.push(`checked ${checked}`)}
        onChange={(event) => order.push(`change ${event.target.checked}`)}
      />,
    );
    const box = screen.getByRole("checkbox", { name: "I own the game" });
    await userEvent.click(box);
    await userEvent.click(box);
    expect(order).toEqual(["checked true", "change true", "checked false", "change false"]);
  });
});

describe("Select", () => {
  it("hands its element to an object ref and to a function ref", () => {
    const objectRef = createRef<HTMLSelectElement>();
    const functionRef = vi.fn();
    const { unmount } = render(
      <>
        <Select ref={objectRef} aria-label="first" />
        <Select ref={functionRef} aria-label="second" />
      </>,
    );
    expect(objectRef.current).toBe(screen.getByRole("combobox", { name: "first" }));
    expect(functionRef).toHaveBeenCalledWith(screen.getByRole("combobox", { name: "second" }));
    unmount();
    expect(objectRef.current).toBeNull();
  });

  it("colours itself and the options it holds when it mounts", () => {
    render(
      <Select aria-label="server" defaultValue="test">
        <option value="live">Live Server</option>
        <SelectItem value="test">Test Server</SelectItem>
      </Select>,
    );
    const select = screen.getByRole("combobox", { name: "server" });
    expect(select.style.backgroundColor).toBe("rgb(26, 31, 44)");
    expect(select.style.color).toBe("rgb(199, 201, 209)");
    for (const option of screen.getAllByRole("option")) {
      expect(option.style.backgroundColor).toBe("rgb(35, 39, 58)");
      expect(option.style.color).toBe("rgb(199, 201, 209)");
    }
    expect(select.classList.contains("bg-select-chevron")).toBe(true);
  });
});

describe("Separator", () => {
  it.each([
    [{}, "none", "horizontal", null],
    [{ orientation: "vertical" as const }, "none", "vertical", null],
    [{ decorative: false, orientation: "vertical" as const }, "separator", "vertical", "vertical"],
    [{ decorative: false }, "separator", "horizontal", null],
  ])("renders %o with role %s", (props, role, orientation, ariaOrientation) => {
    const { container } = render(<Separator {...props} />);
    const rule = container.firstElementChild!;
    expect(rule.getAttribute("role")).toBe(role);
    expect(rule.getAttribute("data-orientation")).toBe(orientation);
    expect(rule.getAttribute("aria-orientation")).toBe(ariaOrientation);
  });
});
