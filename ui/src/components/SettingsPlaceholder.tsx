import { Modal, ModalContent, ModalHeader, ModalTitle } from "@/components/ui/modal";

export interface SettingsDialogProps {
  openModal: boolean;
  onOpenChange: (open: boolean) => void;
}

/** Stands in for the settings dialog until it exists; closed by a click outside. */
export function SettingsPlaceholder({ openModal, onOpenChange }: SettingsDialogProps) {
  return (
    <Modal open={openModal} onOpenChange={onOpenChange}>
      <ModalContent>
        <ModalHeader>
          <ModalTitle>Settings</ModalTitle>
        </ModalHeader>
      </ModalContent>
    </Modal>
  );
}
