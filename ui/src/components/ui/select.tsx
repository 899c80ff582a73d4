import {
  forwardRef,
  useCallback,
  useEffect,
  useRef,
  type CSSProperties,
  type OptionHTMLAttributes,
  type Ref,
  type SelectHTMLAttributes,
} from "react";
import { cn } from "@/lib/utils";

const FIELD_BACKGROUND = "#1A1F2C";
const OPTION_BACKGROUND = "#23273A";
const TEXT_COLOUR = "#C7C9D1";

// Some engines ignore the stylesheet on native selects and their option lists, so the colours
// are also set inline and once more after mounting. WebKit rounds a select's corners by default,
// even without its native look; ours are square like every other field.
const selectStyle: CSSProperties = {
  backgroundColor: FIELD_BACKGROUND,
  color: TEXT_COLOUR,
  WebkitAppearance: "none",
  MozAppearance: "none",
};

const optionStyle: CSSProperties = { backgroundColor: OPTION_BACKGROUND, color: TEXT_COLOUR, cursor: "pointer" };

function paintOption(option: HTMLOptionElement) {
  option.style.backgroundColor = OPTION_BACKGROUND;
  option.style.color = TEXT_COLOUR;
}

function assignRef<T>(ref: Ref<T> | undefined, value: T | null) {
  if (typeof ref === "function") ref(value);
  else if (ref) ref.current = value;
}

export const Select = forwardRef<HTMLSelectElement, SelectHTMLAttributes<HTMLSelectElement>>(
  ({ className, style, children, ...props }, ref) => {
    const element = useRef<HTMLSelectElement | null>(null);
    const setRefs = useCallback(
      (node: HTMLSelectElement | null) => {
        element.current = node;
        assignRef(ref, node);
      },
      [ref],
    );

    useEffect(() => {
      const select = element.current;
      if (!select) return;
      select.style.backgroundColor = FIELD_BACKGROUND;
      select.style.color = TEXT_COLOUR;
      Array.from(select.options).forEach(paintOption);
    }, []);

    return (
      <select
        ref={setRefs}
        className={cn(
          "block h-10 w-full cursor-pointer appearance-none rounded-none border border-launcher-text bg-launcher-bg-dark " +
            "bg-select-chevron bg-[length:16px_16px] bg-[position:right_10px_center] bg-no-repeat " +
            "px-3 py-2 pr-8 text-sm text-launcher-text-light placeholder:text-launcher-text " +
            "focus:outline-none focus:ring-2 focus:ring-launcher-accent focus:ring-offset-2 " +
            "focus:ring-offset-launcher-bg-light disabled:cursor-not-allowed disabled:opacity-50",
          className,
        )}
        style={{ ...selectStyle, ...style }}
        {...props}
      >
        {children}
      </select>
    );
  },
);
Select.displayName = "Select";

export const SelectItem = forwardRef<HTMLOptionElement, OptionHTMLAttributes<HTMLOptionElement>>(
  ({ style, ...props }, ref) => {
    const element = useRef<HTMLOptionElement | null>(null);
    const setRefs = useCallback(
      (node: HTMLOptionElement | null) => {
        element.current = node;
        assignRef(ref, node);
      },
      [ref],
    );

    useEffect(() => {
      if (element.current) paintOption(element.current);
    }, []);

    return <option ref={setRefs} style={{ ...optionStyle, ...style }} {...props} />;
  },
);
SelectItem.displayName = "SelectItem";
