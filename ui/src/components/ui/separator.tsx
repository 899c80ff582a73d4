import { forwardRef, type HTMLAttributes } from "react";
import { cn } from "@/lib/utils";

export interface SeparatorProps extends HTMLAttributes<HTMLDivElement> {
  orientation?: "horizontal" | "vertical";
  /** A purely visual rule is hidden from assistive technology. */
  decorative?: boolean;
}

export const Separator = forwardRef<HTMLDivElement, SeparatorProps>(
  ({ className, orientation, decorative = true, ...props }, ref) => {
    const direction = orientation === "vertical" ? "vertical" : "horizontal";
    return (
      <div
        ref={ref}
        data-orientation={direction}
        role={decorative ? "none" : "separator"}
        aria-orientation={!decorative && direction === "vertical" ? "vertical" : undefined}
        className={cn(
          "shrink-0 bg-border",
          direction === "horizontal" ? "h-[1px] w-full" : "h-full w-[1px]",
          className,
        )}
        {...props}
      />
    );
  },
);
Separator.displayName = "Separator";
