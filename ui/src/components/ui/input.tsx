import { forwardRef, type InputHTMLAttributes } from "react";
import { cn } from "@/lib/utils";

export const Input = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(
  ({ className, ...props }, ref) => (
    <input
      ref={ref}
      className={cn(
        "block h-10 w-full border border-launcher-text bg-launcher-bg-dark px-3 py-2 text-sm text-launcher-text-light " +
          "placeholder:text-launcher-text focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-launcher-accent " +
          "focus-visible:ring-offset-2 focus-visible:ring-offset-launcher-bg-light disabled:cursor-not-allowed disabled:opacity-50",
        className,
      )}
      {...props}
    />
  ),
);
Input.displayName = "Input";
