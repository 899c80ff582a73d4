import { BrowserRouter } from "react-router-dom";
import { Toaster } from "@/components/ui/toaster";
import { AppRoutes } from "./routes";

// Exactly the window's size: the page never scrolls, what does not fit is clipped.
export default function App() {
  return (
    <div className="h-screen w-screen overflow-hidden">
      <Toaster />
      <BrowserRouter>
        <AppRoutes />
      </BrowserRouter>
    </div>
  );
}
