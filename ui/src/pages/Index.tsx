import Dashboard from "@/components/Dashboard";

export default function Index() {
  return <Dashboard />;
}
