import { useRef, type MouseEvent, type ReactNode } from "react";
import { cn } from "@/lib/utils";

interface ModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  children?: ReactNode;
}

/**
 * A dark layer over the window that centres its panel. A click on the layer closes it; Escape does not.
 * A press that began inside the panel (say, selecting text) and ends on the layer is not a click on it.
 */
export function Modal({ open, onOpenChange, children }: ModalProps) {
  const pressStartedInside = useRef(false);
  if (!open) return null;

  const rememberPressStart = (event: MouseEvent<HTMLDivElement>) => {
    pressStartedInside.current = event.target !== event.currentTarget;
  };
  const closeOnLayerClick = () => {
    const startedInside = pressStartedInside.current;
    pressStartedInside.current = false;
    if (!startedInside) onOpenChange(false);
  };

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
      onMouseDown={rememberPressStart}
      onClick={closeOnLayerClick}
    >
      {children}
    </div>
  );
}

export function ModalContent({ className, children }: { className?: string; children?: ReactNode }) {
  return (
    <div
      className={cn("rounded bg-launcher-bg-light p-6 text-launcher-text shadow-lg", className)}
      onClick={(event) => event.stopPropagation()}
    >
      {children}
    </div>
  );
}

export function ModalHeader({ children }: { children?: ReactNode }) {
  return <div className="mb-4">{children}</div>;
}

export function ModalTitle({ children }: { children?: ReactNode }) {
  return <h2 className="text-lg font-semibold text-launcher-text-light">{children}</h2>;
}

export function ModalDescription({ children }: { children?: ReactNode }) {
  return <p className="text-sm text-launcher-text">{children}</p>;
}

export function ModalFooter({ children }: { children?: ReactNode }) {
  return <div className="mt-4 flex justify-end gap-2">{children}</div>;
}
